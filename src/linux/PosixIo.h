#pragma once

#include "platform/Paths.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include <fcntl.h>
#include <sys/types.h>

// The POSIX calls behind LocalFileSystem (and the Linux backends): every call retries on
// EINTR, and reads and writes loop until the whole length is done. Failures return
// -1 / false / a short count with errno set.
namespace sonnelo::fileio {

// Opens with the flags given (O_CLOEXEC is added).
int Open(const char* path, int flags, mode_t mode = 0666);
// Opens only a regular file and never blocks: the open is non-blocking (a FIFO with no
// writer would hang), the kind is checked on the open descriptor, then O_NONBLOCK is
// cleared. A FIFO, device, socket or folder gives -1 with errno kNotRegularFile.
int OpenRegular(const char* path, int flags, mode_t mode = 0666);
constexpr int kNotRegularFile = EINVAL;
// The system's reason for err, in words for the user; kNotRegularFile after OpenRegular
// reads "not a regular file" rather than the system's "Invalid argument".
std::string ErrorText(int err);
// Creates a new file, failing (EEXIST) when anything, a link included, has the name.
int CreateExclusive(const char* path, int flags = O_WRONLY, mode_t mode = 0666);
bool Close(int fd);

// Bytes read, fewer than count only at the end of the file; -1 on an error.
ssize_t ReadFull(int fd, void* buffer, std::size_t count);
ssize_t PreadFull(int fd, void* buffer, std::size_t count, std::int64_t offset);
// Bytes written; fewer than count means failure (errno set).
std::size_t WriteFull(int fd, const void* buffer, std::size_t count);
std::size_t PwriteFull(int fd, const void* buffer, std::size_t count, std::int64_t offset);

bool Truncate(int fd, std::int64_t length);

// Push data to the device; a file kind without sync (EINVAL, ENOTSUP) counts as done.
bool SyncData(int fd);
bool SyncFile(int fd);
// Makes a rename or an unlink in the folder durable.
bool SyncFolder(const std::string& folder);

// rename(2): replaces whatever the final name is, a symbolic link itself, never its target.
bool Rename(const std::string& from, const std::string& to);
bool Unlink(const std::string& path);
// Renames without ever replacing what has the final name: false with EEXIST when
// anything, a link included, has it. renameat2(RENAME_NOREPLACE) where the file system
// offers it; else, for a file, link + unlink; else (FAT takes neither) rename after a
// test of the name: that leaves a window, but rename onto a folder only ever replaces
// an empty folder, and the window between the test and the rename is the one case
// where an entry that appears meanwhile can be replaced.
bool RenameNoReplace(const std::string& from, const std::string& to);

// True when anything has the name; a link is not followed (a dangling link counts).
bool NameTaken(const std::string& path);
// True when the name is a symbolic link itself.
bool IsLink(const std::string& path);

}  // namespace sonnelo::fileio
