/*
 * Wraps the POSIX file calls so that callers get whole transfers and one way to learn of a
 * failure. Open, read, write, truncate and sync go round again on EINTR, and the transfer loops
 * advance by what each call moved until the count, the end of the file or an error stops them. The
 * result says only that something failed; errno says why, so a caller has to read it before
 * another call changes it.
 */
#include "linux/PosixIo.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace sonnelo::fileio {

int Open(const char* path, int flags, mode_t mode)
{
    if (path == nullptr) {
        errno = kNotRegularFile;
        return -1;
    }
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int OpenRegular(const char* path, int flags, mode_t mode)
{
    const int fd = Open(path, flags | O_NONBLOCK, mode);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close, which may change errno itself; a failed fstat is reported the same way.
        errno = EINVAL;
        return -1;
    }
    // A caller that asked for O_NONBLOCK keeps it; for the others it served only the open.
    if ((flags & O_NONBLOCK) == 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::string ErrorText(int err)
{
    return err == kNotRegularFile ? "not a regular file" : std::strerror(err);
}

int CreateExclusive(const char* path, int flags, mode_t mode)
{
    return Open(path, flags | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
}

bool Close(int fd)
{
    // Linux frees the descriptor even when close reports EINTR: never retry.
    return ::close(fd) == 0 || errno == EINTR;
}

ssize_t ReadFull(int fd, void* buffer, std::size_t count)
{
    char* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, p + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        // The end of the file stops the loop without an error: 10 bytes asked of a file with 4
        // left return 4.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

ssize_t PreadFull(int fd, void* buffer, std::size_t count, std::int64_t offset)
{
    char* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, p + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

namespace {

// Both write loops: offset < 0 writes at the descriptor's position.
std::size_t WriteLoop(int fd, const void* buffer, std::size_t count, std::int64_t offset)
{
    const char* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = offset < 0
                              ? ::write(fd, p + done, count - done)
                              : ::pwrite(fd, p + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        if (n == 0) {
            errno = ENOSPC;  // no progress and no error: treat as a full device
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool SyncWith(int fd, int (*sync)(int))
{
    int rc;
    do {
        rc = sync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 || errno == EINVAL || errno == ENOTSUP;
}

}  // namespace

std::size_t WriteFull(int fd, const void* buffer, std::size_t count)
{
    return WriteLoop(fd, buffer, count, -1);
}

std::size_t PwriteFull(int fd, const void* buffer, std::size_t count, std::int64_t offset)
{
    // A negative offset would make WriteLoop write at the descriptor's position, so it is refused
    // here.
    if (offset < 0) {
        errno = EINVAL;
        return 0;
    }
    return WriteLoop(fd, buffer, count, offset);
}

bool Truncate(int fd, std::int64_t length)
{
    int rc;
    do {
        rc = ::ftruncate(fd, static_cast<off_t>(length));
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool SyncData(int fd)
{
    return SyncWith(fd, ::fdatasync);
}

bool SyncFile(int fd)
{
    return SyncWith(fd, ::fsync);
}

bool SyncFolder(const std::string& folder)
{
    const int fd = Open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = SyncFile(fd);
    Close(fd);
    return ok;
}

bool Rename(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool Unlink(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool RenameNoReplace(const std::string& from, const std::string& to)
{
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These three say that the kernel or the file system does not offer the call; another error,
    // such as EEXIST, is the final answer.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
#endif
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return false;
    // Folders take no hard links, so they go straight to the name test below.
    if (!S_ISDIR(st.st_mode)) {
        // link fails with EEXIST in one step if the name is taken. For a moment the file has both
        // names, and it is never without one.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        // Only a refusal of hard links as such goes on to the test and rename.
        if (errno == EEXIST || (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP))
            return false;
    }
    if (NameTaken(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool NameTaken(const std::string& path)
{
    struct stat st;
    // An error other than ENOENT, such as EACCES, counts as taken: what could not be looked at is
    // not assumed to be free.
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

bool IsLink(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace sonnelo::fileio
