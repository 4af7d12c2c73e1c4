#include "linux/LocalFileSystem.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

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
        if (ec)
            return EntryType::Missing;
        if (e.is_regular_file(ec))
            return EntryType::RegularFile;
        return ec ? EntryType::Missing : EntryType::Other;
    }
    const fs::file_status st = fs::status(e.path(), ec);
    return ec ? EntryType::Missing : typeOf(st.type());
}

Result errnoFailure(int err)
{
    return Result::failure(std::strerror(err));
}

}  // namespace

EntryType LocalFileSystem::entryType(const std::string& path) const
{
    if (path.empty())
        return EntryType::Missing;
    std::error_code ec;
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
    FsEntry entry;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            return Result::failure(ec.message());
        entry.name = it->path().filename().string();
        entry.type = typeOfEntry(*it);
        if (!visit(entry))
            break;
    }
    if (ec)
        return Result::failure(ec.message());
    return Result::success();
}

Result LocalFileSystem::listFolderEntries(const std::string& path, std::vector<FsEntry>& entries) const
{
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

}  // namespace sonnelo
