#pragma once

#include "folders/CDirectoryChild.h"

#include <string>

namespace sonnelo {

class CDirectoryBranch;

// One folder of the folder tree: the name shown and the full path. The flag asks the
// tree to open the item when it is first shown (the folders on the way to the
// application's own folder).
class CDirectoryItem : public CDirectoryChild {
public:
    CDirectoryItem(std::string strDirectory, std::string strPath);
    ~CDirectoryItem() override = default;
    CDirectoryItem(const CDirectoryItem&) = delete;
    CDirectoryItem& operator=(const CDirectoryItem&) = delete;

    const std::string& getDirectory() const { return m_strDirectory; }
    const std::string& getPath() const { return m_strPath; }
    void setDirectory(const std::string& strDirectory) { m_strDirectory = strDirectory; }
    void setPath(const std::string& strPath) { m_strPath = strPath; }

    bool isAppDirectory() const { return m_isAppDirectoryFlg; }
    void setAppDirectoryFlag(bool flag) { m_isAppDirectoryFlg = flag; }

    // The branch that holds this item and the item's index in it; null and 0 while the
    // item belongs to no branch. Kept by the branch, so the tree model answers
    // "parent of" without a search.
    CDirectoryBranch* getParentBranch() const { return m_pParentBranch; }
    int getRow() const { return m_row; }

private:
    friend class CDirectoryBranch;

    bool m_isAppDirectoryFlg = false;
    std::string m_strDirectory;
    std::string m_strPath;
    CDirectoryBranch* m_pParentBranch = nullptr;  // not owned
    int m_row = 0;
};

}  // namespace sonnelo
