/*
 * Sends each file system call on, arguments and result unchanged, to the object target() returns.
 * A derived layer supplies target() and overrides just the calls it wants to change. target() is
 * const yet returns a non-const reference, so const queries and changing calls share the one
 * route. It is asked anew at each call, and returning the object itself would recurse without end.
 */
#pragma once

#include "platform/FileSystem.h"

namespace sonnelo::test {

// A file system that hands every call to another one, target(): the base of the test
// layers that change a few calls and pass the rest on.
class ForwardingFileSystem : public FileSystem {
public:
    EntryType entryType(const std::string& path) const override { return target().entryType(path); }
    // The three listing calls go to the target's own versions, so overriding scanFolder in a
    // derived layer does not alter what listFolder and listFolderEntries return.
    Result listFolder(const std::string& path, std::vector<std::string>& names) const override
    {
        return target().listFolder(path, names);
    }
    Result listFolderEntries(const std::string& path, std::vector<FsEntry>& entries) const override
    {
        return target().listFolderEntries(path, entries);
    }
    Result scanFolder(const std::string& path,
                      const std::function<bool(const FsEntry&)>& visit) const override
    {
        return target().scanFolder(path, visit);
    }
    Result makeFolder(const std::string& path) override { return target().makeFolder(path); }
    Result removeFolder(const std::string& path) override { return target().removeFolder(path); }
    Result removeFile(const std::string& path) override { return target().removeFile(path); }
    // The file comes back as the target made it; a layer that wants to see the reads and writes on
    // it has to override this and createFile.
    ResultOf<std::unique_ptr<File>> openFile(const std::string& path, OpenMode mode,
                                             Links links = Links::Follow) override
    {
        return target().openFile(path, mode, links);
    }
    ResultOf<std::unique_ptr<File>> createFile(const std::string& path) override
    {
        return target().createFile(path);
    }
    Result rename(const std::string& from, const std::string& to) override
    {
        return target().rename(from, to);
    }
    Result renameNoReplace(const std::string& from, const std::string& to) override
    {
        return target().renameNoReplace(from, to);
    }
    Result syncFolder(const std::string& path) override { return target().syncFolder(path); }
    ResultOf<FileInfo> stat(const std::string& path, Links links = Links::Follow) const override
    {
        return target().stat(path, links);
    }
    ResultOf<std::unique_ptr<FileLock>> tryLock(const std::string& path, LockMode mode) override
    {
        return target().tryLock(path, mode);
    }

protected:
    // Never this object itself.
    virtual FileSystem& target() const = 0;
};

}  // namespace sonnelo::test
