#pragma once

#include "platform/Result.h"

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

// The words of a format's failure (CWave's GetSystemError); a success, or a failure
// without words, has none of its own, so the caller's fallback is used.
std::string systemErrorText(const Result& failure, const std::string& fallback);
// The same for a system error number, which the ADL writer still leaves in errno.
std::string systemErrorText(int err, const std::string& fallback);

}  // namespace sonnelo
