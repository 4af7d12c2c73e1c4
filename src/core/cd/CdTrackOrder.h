#pragma once

#include "cd/CCdWriterTrackItem.h"

#include <memory>
#include <string>
#include <vector>

namespace sonnelo {

// The tracks of the disc in order, without a table: row i is item i, and every
// operation that removes or moves items rewrites the track text ("%d" of the position
// plus 1) of each item whose position changed. Adding and inserting take the track text
// from the caller. Positions out of range change nothing.
class CdTrackOrder {
public:
    int getItemCount() const { return static_cast<int>(m_arrayItemList.size()); }
    CCdWriterTrackItem* item(int index);
    const CCdWriterTrackItem* item(int index) const;

    void addItem(const std::string& track, const std::string& fileName, const std::string& filePath,
                 const std::string& time);
    // index 0 to the item count; false (nothing inserted) otherwise.
    bool insertItem(const std::string& track, const std::string& fileName, const std::string& filePath,
                    const std::string& time, int index);
    // Removes one item and renumbers from its position to the end.
    bool deleteItem(int index);
    // Removes the item without renumbering (for callers that remove several).
    bool removeAt(int index);
    // Removes the items at the rows (any order; repeats and rows out of range ignored),
    // the highest row first so each removal hits the item that was chosen, then
    // renumbers from the lowest removed row (0 when none) to the end.
    void deleteItems(const std::vector<int>& rows);
    void deleteAllItems() { m_arrayItemList.clear(); }
    // Moves the item at source to dest and renumbers the range it crossed, both ends
    // included; source = dest renumbers that one position.
    bool moveItemPosition(int source, int dest);
    // Sets the track text of positions from..to (clamped to the list) to "%d" of p + 1.
    void renumber(int from, int to);

    // Sub-index 0 track, 1 file name, 2 time, 4 file path; any other gives no text.
    std::string getItemText(int index, int subIndex) const;

private:
    std::vector<std::unique_ptr<CCdWriterTrackItem>> m_arrayItemList;
};

// Selection queries over a snapshot of a table's selected rows (any order, repeats
// allowed), each bounded by the table's row count. -1 means none.
namespace cdrows {

// The selected rows within [0, count), ascending, each once.
std::vector<int> normalized(const std::vector<int>& rows, int count);
int first(const std::vector<int>& rows, int count);
// The lowest selected row after the given one.
int next(const std::vector<int>& rows, int after, int count);
int last(const std::vector<int>& rows, int count);
// The highest selected row at or before the given one (the row itself is looked at first).
int prev(const std::vector<int>& rows, int atOrBefore, int count);

}  // namespace cdrows

}  // namespace sonnelo
