#pragma once

#include "folders/CDirectoryItem.h"

#include <memory>
#include <string>

namespace sonnelo {

// A folder without visible subfolders: it cannot be opened and has no child list.
class CDirectoryLeaf : public CDirectoryItem {
public:
    CDirectoryLeaf(std::string strDirectory, std::string strPath)
        : CDirectoryItem(std::move(strDirectory), std::move(strPath))
    { }

    static std::unique_ptr<CDirectoryLeaf> directoryWithPath(const std::string& strDirectory,
                                                             const std::string& strPath)
    {
        return std::make_unique<CDirectoryLeaf>(strDirectory, strPath);
    }

    bool isChildItem() const override { return true; }
};

}  // namespace sonnelo
