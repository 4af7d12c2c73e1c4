/*
 * Carries out file operations on local paths through POSIX calls and std::filesystem, and turns
 * errno values and error codes into Result values. openFile() and createFile() hand out a
 * LocalFile and tryLock() a LocalLock, each the owner of one descriptor that its destructor
 * closes. scanFolder() passes entries to a visitor in the order the system gives them, while the
 * two list methods gather everything first and then sort. The LocalFileSystem methods here keep no
 * state between calls, so an answer holds only for the moment it was given.
 */
#include "linux/LocalFileSystem.h"

#include "linux/PosixErrors.h"
#include "linux/PosixIo.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sonnelo {

namespace {

EntryType typeOf(fs::file_type t)
{
    switch (t) {
    case fs::file_type::directory:
        return EntryType::Directory;
    case fs::file_type::regular:
        return EntryType::RegularFile;
    case fs::file_type::not_found:
    case fs::file_type::none:
        return EntryType::Missing;
    default:
        return EntryType::Other;
    }
}

// The entry's type, links followed. For anything but a link the listing itself has
// told the type, so no stat call is made: large folders are listed often.
EntryType typeOfEntry(const fs::directory_entry& e)
{
    std::error_code ec;
    if (!e.is_symlink(ec) && !ec) {
        if (e.is_directory(ec))
            return EntryType::Directory;
        // Where the listing gave no type, these calls have to ask the disk; an entry that has
        // vanished since then fails here and counts as missing.
        if (ec)
            return EntryType::Missing;
        if (e.is_regular_file(ec))
            return EntryType::RegularFile;
        return ec ? EntryType::Missing : EntryType::Other;
    }
    // Reached for links and when the link check itself failed; a link whose target is gone becomes
    // Missing.
    const fs::file_status st = fs::status(e.path(), ec);
    return ec ? EntryType::Missing : typeOf(st.type());
}

// One open descriptor of a regular file.
class LocalFile final : public File {
public:
    explicit LocalFile(int fd)
        : m_fd(fd)
    { }
    ~LocalFile() override
    {
        // close() leaves -1 behind, so a file closed by hand is not closed twice, which could hit
        // a descriptor number already reused elsewhere.
        if (m_fd >= 0)
            fileio::Close(m_fd);
    }

    ResultOf<std::size_t> readAt(std::uint64_t offset, void* buffer, std::size_t count) override
    {
        // Negative is an error; a count smaller than asked, 0 included, is a success, so callers
        // must look at the size they get back.
        const ssize_t n = fileio::PreadFull(m_fd, buffer, count, static_cast<std::int64_t>(offset));
        if (n < 0)
            return errnoFailureOf<std::size_t>(errno);
        return ResultOf<std::size_t>::success(static_cast<std::size_t>(n));
    }
    Result writeAt(std::uint64_t offset, const void* buffer, std::size_t count) override
    {
        // Anything short of count is a failure, even if part of the data has landed.
        if (fileio::PwriteFull(m_fd, buffer, count, static_cast<std::int64_t>(offset)) != count)
            return errnoFailure(errno);
        return Result::success();
    }
    ResultOf<std::uint64_t> size() override
    {
        struct ::stat st;
        if (::fstat(m_fd, &st) != 0)
            return errnoFailureOf<std::uint64_t>(errno);
        return ResultOf<std::uint64_t>::success(static_cast<std::uint64_t>(st.st_size));
    }
    Result truncate(std::uint64_t length) override
    {
        return fileio::Truncate(m_fd, static_cast<std::int64_t>(length)) ? Result::success()
                                                                         : errnoFailure(errno);
    }
    ResultOf<std::uint32_t> permissions() override
    {
        struct ::stat st;
        if (::fstat(m_fd, &st) != 0)
            return errnoFailureOf<std::uint32_t>(errno);
        return ResultOf<std::uint32_t>::success(static_cast<std::uint32_t>(st.st_mode & 07777));
    }
    Result setPermissions(std::uint32_t permissions) override
    {
        if (::fchmod(m_fd, static_cast<mode_t>(permissions & 07777)) != 0)
            return errnoFailure(errno);
        return Result::success();
    }
    Result syncData() override { return fileio::SyncData(m_fd) ? Result::success() : errnoFailure(errno); }
    Result sync() override { return fileio::SyncFile(m_fd) ? Result::success() : errnoFailure(errno); }
    Result close() override
    {
        // The descriptor is given up before the call, since Linux frees it even when close reports
        // an error, and a retry could close someone else's. A second close() finds -1 and
        // succeeds.
        const int fd = m_fd;
        m_fd = -1;
        if (fd < 0 || fileio::Close(fd))
            return Result::success();
        return errnoFailure(errno);
    }

private:
    int m_fd;
};

// An flock on its own descriptor: released when the descriptor closes.
class LocalLock final : public FileLock {
public:
    explicit LocalLock(int fd)
        : m_fd(fd)
    { }
    ~LocalLock() override { fileio::Close(m_fd); }

private:
    int m_fd;
};

}  // namespace

EntryType LocalFileSystem::entryType(const std::string& path) const
{
    if (path.empty())
        return EntryType::Missing;
    std::error_code ec;
    // Any error, a denied permission included, comes out as Missing, so Missing does not prove
    // that the path is free.
    const fs::file_status st = fs::status(path, ec);
    if (ec)
        return EntryType::Missing;
    return typeOf(st.type());
}

Result LocalFileSystem::scanFolder(const std::string& path,
                                   const std::function<bool(const FsEntry&)>& visit) const
{
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec)
        return Result::failure(ec.message());
    // One entry is reused for the whole walk, so a visitor that wants to keep it must copy it, as
    // listFolderEntries() does.
    FsEntry entry;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            return Result::failure(ec.message());
        entry.name = it->path().filename().string();
        entry.type = typeOfEntry(*it);
        if (!visit(entry))
            break;
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops without
    // running its body again; this check is what tells a broken walk from a finished one.
    if (ec)
        return Result::failure(ec.message());
    return Result::success();
}

Result LocalFileSystem::listFolderEntries(const std::string& path, std::vector<FsEntry>& entries) const
{
    // Cleared at the start and again on failure, so the caller never sees old entries or half a
    // folder.
    entries.clear();
    Result r = scanFolder(path, [&entries](const FsEntry& e) {
        entries.push_back(e);
        return true;
    });
    if (!r) {
        entries.clear();
        return r;
    }
    sortNatural(entries);
    return r;
}

Result LocalFileSystem::listFolder(const std::string& path, std::vector<std::string>& names) const
{
    names.clear();
    std::error_code ec;
    // Walks the folder itself and not through scanFolder(), which would also work out a type for
    // each entry that nobody here needs.
    fs::directory_iterator it(path, ec);
    if (ec)
        return Result::failure(ec.message());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        names.push_back(it->path().filename().string());
    }
    if (ec) {
        names.clear();
        return Result::failure(ec.message());
    }
    sortNatural(names);
    return Result::success();
}

Result LocalFileSystem::makeFolder(const std::string& path)
{
    // mkdir itself, not create_directory: an existing folder must count as a failure
    // (the recorder's writability probe relies on that).
    if (::mkdir(path.c_str(), 0777) != 0)
        return errnoFailure(errno);
    return Result::success();
}

Result LocalFileSystem::removeFolder(const std::string& path)
{
    // rmdir takes only an empty folder, so contents are never deleted along with it.
    if (::rmdir(path.c_str()) != 0)
        return errnoFailure(errno);
    return Result::success();
}

Result LocalFileSystem::removeFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0)
        return errnoFailure(errno);
    return Result::success();
}

ResultOf<std::unique_ptr<File>> LocalFileSystem::openFile(const std::string& path, OpenMode mode, Links links)
{
    using Opened = ResultOf<std::unique_ptr<File>>;
    int flags = mode == OpenMode::Read ? O_RDONLY : O_RDWR;
    // O_NOFOLLOW looks at the last path component only; links in the folders above it are still
    // followed.
    if (links == Links::Refuse)
        flags |= O_NOFOLLOW;
    const int fd = fileio::OpenRegular(path.c_str(), flags);
    if (fd < 0) {
        // Kept at once, because the ::stat call below may overwrite errno.
        const int err = errno;
        if (err == ELOOP && links == Links::Refuse)
            return Opened::failure(ErrorKind::Link, "a symbolic link");
        // A socket refuses every open (ENXIO): it is no regular file, not a lost volume.
        struct ::stat st;
        if (err == fileio::kNotRegularFile ||
            (err == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)))
            return Opened::failure(ErrorKind::NotRegularFile, "not a regular file");
        // A folder opened for writing: the system's words, the kind of any folder.
        if (err == EISDIR)
            return Opened::failure(ErrorKind::NotRegularFile, errnoFailure(err).reason());
        return errnoFailureOf<std::unique_ptr<File>>(err);
    }
    return Opened::success(std::make_unique<LocalFile>(fd));
}

ResultOf<std::unique_ptr<File>> LocalFileSystem::createFile(const std::string& path)
{
    const int fd = fileio::CreateExclusive(path.c_str(), O_RDWR);
    if (fd < 0)
        return errnoFailureOf<std::unique_ptr<File>>(errno);
    return ResultOf<std::unique_ptr<File>>::success(std::make_unique<LocalFile>(fd));
}

Result LocalFileSystem::rename(const std::string& from, const std::string& to)
{
    return fileio::Rename(from, to) ? Result::success() : errnoFailure(errno);
}

Result LocalFileSystem::renameNoReplace(const std::string& from, const std::string& to)
{
    return fileio::RenameNoReplace(from, to) ? Result::success() : errnoFailure(errno);
}

Result LocalFileSystem::syncFolder(const std::string& path)
{
    return fileio::SyncFolder(path) ? Result::success() : errnoFailure(errno);
}

ResultOf<FileInfo> LocalFileSystem::stat(const std::string& path, Links links) const
{
    struct ::stat st;
    // lstat describes a link itself and stat what it points to, so with Links::Follow a dangling
    // link fails here.
    const int rc = links == Links::Follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0)
        return errnoFailureOf<FileInfo>(errno);
    FileInfo info;
    info.link = S_ISLNK(st.st_mode);
    // stat never reports a link, so with Links::Follow a second look is needed: link then tells
    // about the path itself, while type, size and time belong to the target. If that look fails,
    // link stays false.
    if (links == Links::Follow && !info.link) {
        struct ::stat lst;
        info.link = ::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
    }
    info.type = S_ISDIR(st.st_mode)   ? EntryType::Directory
                : S_ISREG(st.st_mode) ? EntryType::RegularFile
                                      : EntryType::Other;
    info.special = S_ISFIFO(st.st_mode)                         ? SpecialType::Fifo
                   : S_ISSOCK(st.st_mode)                       ? SpecialType::Socket
                   : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? SpecialType::Device
                                                                : SpecialType::None;
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return ResultOf<FileInfo>::success(info);
}

ResultOf<std::unique_ptr<FileLock>> LocalFileSystem::tryLock(const std::string& path, LockMode mode)
{
    using Locked = ResultOf<std::unique_ptr<FileLock>>;
    // Its own descriptor, so the lock conflicts with every other open, of this process
    // too; read-only, so a lock can be taken on a file of a read-only volume, and on a
    // folder. Never blocks: a fifo or a device is refused before it is opened.
    const EntryType type = entryType(path);
    if (type != EntryType::RegularFile && type != EntryType::Directory)
        return type == EntryType::Missing
                   ? errnoFailureOf<std::unique_ptr<FileLock>>(ENOENT)
                   : Locked::failure(ErrorKind::NotRegularFile, "not a file or a folder");
    // entryType() follows links but this open does not, so a link to a file passes the check above
    // and fails here. O_NONBLOCK keeps the open from waiting if the path has become a fifo since
    // the check.
    const int fd = fileio::Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errnoFailureOf<std::unique_ptr<FileLock>>(errno);
    int rc;
    // A signal may interrupt flock, which says nothing about the lock, so the call is repeated.
    // LOCK_NB makes a lock held elsewhere come back at once as EWOULDBLOCK.
    do {
        rc = ::flock(fd, (mode == LockMode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved before Close, which may change errno. No LocalLock owns fd yet, so it has to be
        // closed by hand.
        const int err = errno;
        fileio::Close(fd);
        if (err == EWOULDBLOCK)
            return Locked::failure(ErrorKind::Busy, "in use by another program");
        return errnoFailureOf<std::unique_ptr<FileLock>>(err);
    }
    return Locked::success(std::make_unique<LocalLock>(fd));
}

LocalFileSystem& LocalFileSystem::instance()
{
    // Built on the first call, once even when threads race for it, and shared by the whole
    // process.
    static LocalFileSystem s_fs;
    return s_fs;
}

}  // namespace sonnelo
