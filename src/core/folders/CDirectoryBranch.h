#pragma once

#include "folders/CDirectoryItem.h"

#include <memory>
#include <string>
#include <vector>

namespace sonnelo {

// A folder that has visible subfolders. It owns its child items, in listing order.
class CDirectoryBranch : public CDirectoryItem {
public:
    CDirectoryBranch(std::string strDirectory, std::string strPath);
    ~CDirectoryBranch() override;

    static std::unique_ptr<CDirectoryBranch> directoryWithPath(const std::string& strDirectory,
                                                               const std::string& strPath);

    bool isChildItem() const override { return false; }

    void addChildItem(std::unique_ptr<CDirectoryItem> item);
    CDirectoryItem* childItemAtIndex(int index) const;  // null when out of range
    int countChildItem() const { return static_cast<int>(m_arrayItemList.size()); }
    void deleteAllItems();

    // Editing in place, for a model that keeps unchanged items while others come and go.
    void insertChildItems(int index, std::vector<std::unique_ptr<CDirectoryItem>> items);
    std::vector<std::unique_ptr<CDirectoryItem>> takeChildItems(int index, int count);
    std::unique_ptr<CDirectoryItem> replaceChildItem(int index, std::unique_ptr<CDirectoryItem> item);

    // Whether the children have been read from disk (the tree reads them when first asked).
    bool isChildrenRead() const { return m_isChildrenReadFlg; }
    void setChildrenRead(bool flag) { m_isChildrenReadFlg = flag; }

private:
    void adopt(CDirectoryItem& item, int row);
    void renumberFrom(int index);

    std::vector<std::unique_ptr<CDirectoryItem>> m_arrayItemList;
    bool m_isChildrenReadFlg = false;
};

// The item as a branch, or null for a leaf (told apart by isChildItem alone).
inline CDirectoryBranch* asBranch(CDirectoryItem* item)
{
    return (item && !item->isChildItem()) ? static_cast<CDirectoryBranch*>(item) : nullptr;
}
inline const CDirectoryBranch* asBranch(const CDirectoryItem* item)
{
    return (item && !item->isChildItem()) ? static_cast<const CDirectoryBranch*>(item) : nullptr;
}

}  // namespace sonnelo
