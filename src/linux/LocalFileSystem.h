#pragma once

#include "platform/FileSystem.h"

namespace sonnelo {

// The computer's own file system, through std::filesystem and POSIX calls: every call
// retries on EINTR, reads and writes run to their whole length, a failure carries the
// kind of its errno.
class LocalFileSystem : public FileSystem {
public:
    EntryType entryType(const std::string& path) const override;
    Result listFolder(const std::string& path, std::vector<std::string>& names) const override;
    Result listFolderEntries(const std::string& path, std::vector<FsEntry>& entries) const override;
    Result scanFolder(const std::string& path,
                      const std::function<bool(const FsEntry&)>& visit) const override;
    Result makeFolder(const std::string& path) override;
    Result removeFolder(const std::string& path) override;
    Result removeFile(const std::string& path) override;

    ResultOf<std::unique_ptr<File>> openFile(const std::string& path, OpenMode mode,
                                             Links links = Links::Follow) override;
    ResultOf<std::unique_ptr<File>> createFile(const std::string& path) override;
    Result rename(const std::string& from, const std::string& to) override;
    Result renameNoReplace(const std::string& from, const std::string& to) override;
    Result syncFolder(const std::string& path) override;
    ResultOf<FileInfo> stat(const std::string& path, Links links = Links::Follow) const override;
    ResultOf<std::unique_ptr<FileLock>> tryLock(const std::string& path, LockMode mode) override;

    // The one this process installs as FileSystem::current() (made on first use).
    static LocalFileSystem& instance();
};

}  // namespace sonnelo
