/*
 * Builds the lines that name a file, folder or song, and picks between a failure's own words and
 * the caller's fallback.
 */
#include "transfer/PathMessages.h"

#include <cerrno>
#include <cstring>

namespace sonnelo {

std::string fileMessage(const std::string& path)
{
    return "file : " + path;
}

std::string folderMessage(const std::string& path)
{
    return "folder : " + path;
}

std::string songMessage(const std::string& song)
{
    return "song name : " + song;
}

std::string lastPathName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    // "REC/take.wav" gives "take.wav"; a path ending in "/" gives an empty string.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string systemErrorText(const Result& failure, const std::string& fallback)
{
    return failure.ok() || failure.reason().empty() ? fallback : failure.reason();
}

std::string systemErrorText(int err, const std::string& fallback)
{
    // Zero is no error, and strerror would word it as a success.
    if (err == 0)
        return fallback;
    // The formats' own refusal of a FIFO, device or folder where a file was wanted.
    if (err == EINVAL)
        return "not a regular file";
    return std::strerror(err);
}

}  // namespace sonnelo
