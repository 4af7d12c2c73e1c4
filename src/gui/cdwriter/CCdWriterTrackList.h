#pragma once

#include "cd/CdTrackOrder.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

class QAbstractItemView;

namespace sonnelo {

// The model of the CD writer's track table: the disc's tracks in order (row i is
// track i), their numbering and pre-gaps. The selection is the table's own; the
// selection queries read it from the table linked with setTableView and are bounded by
// the row count.
//
// Every change reaches the table as it happens (row insertions, removals and moves,
// changed cells), so Qt keeps the table's selection on the rows it belongs to;
// reloadData repaints. Operations that touch several rows take a snapshot of the
// selected rows before they change anything.
class CCdWriterTrackList : public QAbstractTableModel {
    Q_OBJECT
public:
    // Column identifiers, in the model's column order.
    static constexpr const char* kColumnTrack = "track";
    static constexpr const char* kColumnFileName = "fileName";
    static constexpr const char* kColumnTime = "time";
    static constexpr const char* kColumnPreGap = "preGap";
    static constexpr const char* kColumnFilePath = "filePath";
    static constexpr int kColumnCount = 5;

    explicit CCdWriterTrackList(QObject* parent = nullptr);

    // The table that shows the list (not owned); its selection is the list's selection.
    void setTableView(QAbstractItemView* view);

    void addItem(const std::string& track, const std::string& fileName, const std::string& filePath,
                 const std::string& time);
    // index 0 to the item count; any other index inserts nothing.
    void insertItem(const std::string& track, const std::string& fileName, const std::string& filePath,
                    const std::string& time, int index);
    void deleteItem(int index);
    // Removes every selected item, the highest row first, and renumbers from the first
    // selected row (0 when none) to the end.
    void deleteSelectedItems();
    void deleteAllItems();
    void moveItemPosition(int source, int dest);

    int getItemCount() const { return m_arrayItemList.getItemCount(); }
    // Sub-index 0 track, 1 file name, 2 time, 4 file path; any other gives no text.
    std::string getItemText(int index, int subIndex) const;
    std::uint16_t getPreGapValue(int index) const;
    void setPreGapValue(std::uint16_t seconds, int itemIndex);
    std::string getPreGapString(int index) const;
    void setPreGapString(const std::string& text, int itemIndex);
    const CCdWriterTrackItem* itemAtIndex(int index) const { return m_arrayItemList.item(index); }

    int getFirstSelectedItemPosition() const;
    int getNextSelectedItemPosition(int after) const;
    int getLastSelectedItemPosition() const;
    int getPrevSelectedItemPosition(int atOrBefore) const;
    // The selected rows now, ascending, each below the row count.
    std::vector<int> selectedRows() const;
    // Selects the row; with extend it joins the selection, else it replaces it.
    void selectItem(int index, bool extend);
    void deselectItem(int index);
    void reloadData();

    static QString columnIdentifier(int column);
    static int columnOfIdentifier(const QString& identifier);  // -1 when unknown
    // The item's text that the column identifier names (the pre-gap as "%d").
    static QString textForIdentifier(const CCdWriterTrackItem& item, const QString& identifier);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void rowsChanged(int from, int to);

    CdTrackOrder m_arrayItemList;
    QPointer<QAbstractItemView> m_listAudioTrack;
};

}  // namespace sonnelo
