/*
 * Turns errno values into the program's own failures, each with a kind to branch on and the
 * system's words to show. The number picks the kind through one switch, and what that does not
 * list becomes Other.
 */
#include "linux/PosixErrors.h"

#include "linux/PosixIo.h"

#include <cerrno>

namespace sonnelo {

ErrorKind errorKindOf(int err)
{
    switch (err) {
    case 0:
        return ErrorKind::Other;
    case ENOENT:
    case ENOTDIR:
        return ErrorKind::Missing;
    case EEXIST:
    case ENOTEMPTY:
        return ErrorKind::Exists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ErrorKind::NoSpace;
    case EROFS:
        return ErrorKind::ReadOnly;
    case EACCES:
    case EPERM:
        return ErrorKind::Permission;
    case ELOOP:
        return ErrorKind::Link;
    case ENAMETOOLONG:
        return ErrorKind::NameTooLong;
    // What a removed medium, a lazily unmounted volume or a FUSE mount whose daemon
    // ended give.
    case ENODEV:
    case ENXIO:
    case ESTALE:
    case ENOTCONN:
    case ENOMEDIUM:
        return ErrorKind::Gone;
    case EIO:
        return ErrorKind::Io;
    case ENOMEM:
        return ErrorKind::OutOfMemory;
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so EAGAIN is covered; a case of its own
    // would not compile.
    case EWOULDBLOCK:
    case EBUSY:
    case ETXTBSY:
        return ErrorKind::Busy;
    default:
        return ErrorKind::Other;
    }
}

Result errnoFailure(int err)
{
    // Tested before the switch, which has no entry for this value and would call it Other.
    if (err == fileio::kNotRegularFile)
        return Result::failure(ErrorKind::NotRegularFile, fileio::ErrorText(err));
    return Result::failure(errorKindOf(err), fileio::ErrorText(err));
}

}  // namespace sonnelo
