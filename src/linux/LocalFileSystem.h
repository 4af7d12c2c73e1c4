#pragma once

#include "platform/FileSystem.h"

namespace sonnelo {

// The computer's own file system, through std::filesystem and POSIX calls.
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
};

}  // namespace sonnelo
