#pragma once

// Where the application keeps what it remembers between runs (QSettings): the user's
// configuration folder, organisation "Sonnelo", application "Sonnelo".
namespace sonnelo::settings {

inline const char* const kOrganisation = "Sonnelo";
inline const char* const kApplication = "Sonnelo";

inline const char* const kWindowGeometry = "window/geometry";
inline const char* const kSplitterState = "window/splitter";
inline const char* const kLastFolder = "folders/last";
inline const char* const kLastCdDrive = "cd/drive";

}  // namespace sonnelo::settings
