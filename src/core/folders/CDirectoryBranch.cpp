/*
 * Keeps a folder's child items in a vector and, with each change, the back links (parent and row)
 * in the items themselves. Items come in through adopt and are handed out with a null parent and
 * row 0; edits that shift later children end in renumberFrom, so that each child's row equals its
 * index again. Ownership moves with the unique_ptr in both directions.
 */
#include "folders/CDirectoryBranch.h"

#include <iterator>
#include <utility>

namespace sonnelo {

CDirectoryBranch::CDirectoryBranch(std::string strDirectory, std::string strPath)
    : CDirectoryItem(std::move(strDirectory), std::move(strPath))
{ }

CDirectoryBranch::~CDirectoryBranch() = default;

std::unique_ptr<CDirectoryBranch> CDirectoryBranch::directoryWithPath(const std::string& strDirectory,
                                                                      const std::string& strPath)
{
    return std::make_unique<CDirectoryBranch>(strDirectory, strPath);
}

void CDirectoryBranch::adopt(CDirectoryItem& item, int row)
{
    item.m_pParentBranch = this;
    item.m_row = row;
}

void CDirectoryBranch::renumberFrom(int index)
{
    for (int i = index; i < countChildItem(); ++i)
        m_arrayItemList[static_cast<std::size_t>(i)]->m_row = i;
}

void CDirectoryBranch::addChildItem(std::unique_ptr<CDirectoryItem> item)
{
    if (!item)
        return;
    // Adopted before the push, while the count is still the new item's index.
    adopt(*item, countChildItem());
    m_arrayItemList.push_back(std::move(item));
}

CDirectoryItem* CDirectoryBranch::childItemAtIndex(int index) const
{
    if (index < 0 || index >= countChildItem())
        return nullptr;
    return m_arrayItemList[static_cast<std::size_t>(index)].get();
}

void CDirectoryBranch::deleteAllItems()
{
    m_arrayItemList.clear();
}

void CDirectoryBranch::insertChildItems(int index, std::vector<std::unique_ptr<CDirectoryItem>> items)
{
    if (index < 0)
        index = 0;
    if (index > countChildItem())
        index = countChildItem();
    // Row 0 is a placeholder: renumberFrom sets the real rows after the insertion. The entries
    // must not be null, since each is dereferenced here.
    for (auto& item : items)
        adopt(*item, 0);
    m_arrayItemList.insert(m_arrayItemList.begin() + index, std::make_move_iterator(items.begin()),
                           std::make_move_iterator(items.end()));
    renumberFrom(index);
}

std::vector<std::unique_ptr<CDirectoryItem>> CDirectoryBranch::takeChildItems(int index, int count)
{
    std::vector<std::unique_ptr<CDirectoryItem>> taken;
    if (index < 0 || count <= 0 || index >= countChildItem())
        return taken;
    // Compared by subtraction, so a huge count cannot overflow index + count; with 5 children,
    // index 3 and count 10 give 2.
    if (count > countChildItem() - index)
        count = countChildItem() - index;
    auto first = m_arrayItemList.begin() + index;
    taken.assign(std::make_move_iterator(first), std::make_move_iterator(first + count));
    // The moved-from slots hold null by now, so erasing them destroys no item.
    m_arrayItemList.erase(first, first + count);
    for (auto& item : taken) {
        item->m_pParentBranch = nullptr;
        item->m_row = 0;
    }
    renumberFrom(index);
    return taken;
}

std::unique_ptr<CDirectoryItem> CDirectoryBranch::replaceChildItem(int index,
                                                                   std::unique_ptr<CDirectoryItem> item)
{
    // A refused item goes back to the caller instead of being destroyed.
    if (!item || index < 0 || index >= countChildItem())
        return item;
    adopt(*item, index);
    std::unique_ptr<CDirectoryItem> old = std::move(m_arrayItemList[static_cast<std::size_t>(index)]);
    m_arrayItemList[static_cast<std::size_t>(index)] = std::move(item);
    old->m_pParentBranch = nullptr;
    old->m_row = 0;
    return old;
}

}  // namespace sonnelo
