/*
 * Holds the disc's tracks in playing order and answers questions about a table's selected rows.
 * Each edit checks its position first, changes the vector of owned items, then calls renumber over
 * the positions that shifted, so the track texts follow the order again. The cdrows functions keep
 * no state: each one works from a fresh normalized copy of the rows, which deleteItems also uses
 * to decide what to remove.
 */
#include "cd/CdTrackOrder.h"

#include <algorithm>

namespace sonnelo {

// The list keeps ownership. The pointer survives moves and inserts, which shift only the
// unique_ptrs, and ends when its item is removed.
CCdWriterTrackItem* CdTrackOrder::item(int index)
{
    if (index < 0 || index >= getItemCount())
        return nullptr;
    return m_arrayItemList[static_cast<std::size_t>(index)].get();
}

const CCdWriterTrackItem* CdTrackOrder::item(int index) const
{
    if (index < 0 || index >= getItemCount())
        return nullptr;
    return m_arrayItemList[static_cast<std::size_t>(index)].get();
}

void CdTrackOrder::addItem(const std::string& track, const std::string& fileName, const std::string& filePath,
                           const std::string& time)
{
    m_arrayItemList.push_back(CCdWriterTrackItem::trackItemWithParam(track, fileName, filePath, time));
}

bool CdTrackOrder::insertItem(const std::string& track, const std::string& fileName,
                              const std::string& filePath, const std::string& time, int index)
{
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > getItemCount())
        return false;
    m_arrayItemList.insert(m_arrayItemList.begin() + index,
                           CCdWriterTrackItem::trackItemWithParam(track, fileName, filePath, time));
    return true;
}

bool CdTrackOrder::removeAt(int index)
{
    if (index < 0 || index >= getItemCount())
        return false;
    m_arrayItemList.erase(m_arrayItemList.begin() + index);
    return true;
}

bool CdTrackOrder::deleteItem(int index)
{
    if (!removeAt(index))
        return false;
    // After the last item is removed, index lies past the new end and renumber does nothing.
    renumber(index, getItemCount() - 1);
    return true;
}

// Rows {3, 1, 3} become {1, 3}; row 3 goes first, because removing row 1 first would shift it to
// row 2. Renumbering then starts at 1.
void CdTrackOrder::deleteItems(const std::vector<int>& rows)
{
    const std::vector<int> chosen = cdrows::normalized(rows, getItemCount());
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
        removeAt(*it);
    renumber(chosen.empty() ? 0 : chosen.front(), getItemCount() - 1);
}

bool CdTrackOrder::moveItemPosition(int source, int dest)
{
    const int count = getItemCount();
    if (source < 0 || source >= count || dest < 0 || dest >= count)
        return false;
    // With A B C D E, moving 1 to 3 gives A C D B E, and moving 3 to 1 gives A D B C E. Only
    // positions 1 to 3 change either way.
    auto begin = m_arrayItemList.begin();
    if (source < dest)
        std::rotate(begin + source, begin + source + 1, begin + dest + 1);
    else if (source > dest)
        std::rotate(begin + dest, begin + source, begin + source + 1);
    renumber(std::min(source, dest), std::max(source, dest));
    return true;
}

void CdTrackOrder::renumber(int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, getItemCount() - 1);
    for (int p = from; p <= to; ++p)
        m_arrayItemList[static_cast<std::size_t>(p)]->setTrack(std::to_string(p + 1));
}

std::string CdTrackOrder::getItemText(int index, int subIndex) const
{
    const CCdWriterTrackItem* it = item(index);
    if (!it)
        return {};
    switch (subIndex) {
    case 0:
        return it->getTrack();
    case 1:
        return it->getFileName();
    case 2:
        return it->getTime();
    case 4:
        return it->getFilePath();
    default:
        return {};
    }
}

namespace cdrows {

std::vector<int> normalized(const std::vector<int>& rows, int count)
{
    std::vector<int> out;
    for (int r : rows)
        if (r >= 0 && r < count)
            out.push_back(r);
    // std::unique drops only neighbouring repeats, so the sort must come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

int first(const std::vector<int>& rows, int count)
{
    const std::vector<int> n = normalized(rows, count);
    return n.empty() ? -1 : n.front();
}

// Passing -1 gives the first selected row, and passing each result back walks the selection
// upwards.
int next(const std::vector<int>& rows, int after, int count)
{
    for (int r : normalized(rows, count))
        if (r > after)
            return r;
    return -1;
}

int last(const std::vector<int>& rows, int count)
{
    const std::vector<int> n = normalized(rows, count);
    return n.empty() ? -1 : n.back();
}

// To walk downwards, pass the last result minus 1, since the row itself would be found again.
int prev(const std::vector<int>& rows, int atOrBefore, int count)
{
    const std::vector<int> n = normalized(rows, count);
    for (auto it = n.rbegin(); it != n.rend(); ++it)
        if (*it <= atOrBefore)
            return *it;
    return -1;
}

}  // namespace cdrows

}  // namespace sonnelo
