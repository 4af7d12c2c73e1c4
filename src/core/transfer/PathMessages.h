#pragma once

#include <string>

// The lines the alerts and reports use to name what they are about, so that every
// message names a file, a folder or a song the same way.
namespace sonnelo {

// "file : PATH"
std::string fileMessage(const std::string& path);
// "folder : PATH"
std::string folderMessage(const std::string& path);
// "song name : SONG"
std::string songMessage(const std::string& song);

// The last name of a path (the whole path when it has no "/").
std::string lastPathName(const std::string& path);

// The words for a system error number that a format still reports as such (CWave's
// GetSystemError); 0 has no words of its own, so the caller's fallback is used.
std::string systemErrorText(int err, const std::string& fallback);

}  // namespace sonnelo
