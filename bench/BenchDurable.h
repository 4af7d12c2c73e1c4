#pragma once

// What a floor does to make a file it wrote durable, as our engines do for every output
// file: the file's data flushed to the disk (fsync), then its folder's entry (fsync of
// the folder), once per file.

#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace sonnelo::bench {

// fsync of an open file; false when it failed.
inline bool syncFile(int fd)
{
    return ::fsync(fd) == 0;
}

// fsync of a folder, so that a file's name in it is on the disk too; false when it failed.
inline bool syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace sonnelo::bench
