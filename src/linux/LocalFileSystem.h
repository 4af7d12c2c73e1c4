#pragma once

#include "platform/FileSystem.h"

namespace sonnelo {

// The computer's own file system, through std::filesystem and POSIX calls.
class LocalFileSystem : public FileSystem {
public:
    EntryType entryType(const std::string& path) const override;
    FsResult listFolder(const std::string& path, std::vector<std::string>& names) const override;
    FsResult listFolderEntries(const std::string& path, std::vector<FsEntry>& entries) const override;
    FsResult scanFolder(const std::string& path,
                        const std::function<bool(const FsEntry&)>& visit) const override;
    FsResult makeFolder(const std::string& path) override;
    FsResult removeFolder(const std::string& path) override;
    FsResult removeFile(const std::string& path) override;
};

}  // namespace sonnelo
