#pragma once

#include "analysis/LevelAnalysis.h"
#include "cd/CdTrackOrder.h"
#include "gui/widgets/LevelCells.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QItemSelectionModel;

namespace sonnelo {

// The model of the CD writer's track table: the disc's tracks in order (row i is
// track i), their numbering and pre-gaps. The selection is the table's own: the
// selection queries read the selection model they are given and are bounded by the row
// count.
//
// Every change reaches the table as it happens, the way the panel's other lists tell
// theirs: rows inserted, removed or moved as such, changed texts as changed data, a
// cleared list as a reset, so Qt keeps the table's selection on the rows it belongs to;
// reloadData repaints. Operations that touch several rows take a snapshot of the
// selected rows before they change anything.
class CCdWriterTrackList : public QAbstractTableModel {
    Q_OBJECT
public:
    // The model's columns, in order. The title (CD-TEXT) comes after the older columns so
    // that they keep their places; the table shows it where it likes, and edits it in
    // place. The levels of what the CD will hold (sample peak, integrated loudness) come
    // last, filled in as each file is measured (setTrackLevels).
    enum class Column { Track, FileName, Time, PreGap, FilePath, Title, Peak, Loudness };

    // Column identifiers, in the model's column order.
    static constexpr const char* kColumnTrack = "track";
    static constexpr const char* kColumnFileName = "fileName";
    static constexpr const char* kColumnTime = "time";
    static constexpr const char* kColumnPreGap = "preGap";
    static constexpr const char* kColumnFilePath = "filePath";
    static constexpr const char* kColumnTitle = "title";
    static constexpr const char* kColumnPeak = "peak";
    static constexpr const char* kColumnLoudness = "loudness";
    static constexpr int kColumnCount = 8;

    // What a drag of source rows carries: their file names, one a line (UTF-8).
    static constexpr const char* kSourceMimeType = "application/x-sonnelo-cd-sources";
    // What a drag of track rows inside the table carries: their rows, one a line.
    static constexpr const char* kTrackMimeType = "application/x-sonnelo-cd-tracks";
    static constexpr int kMaxPreGapEdit = 99;  // seconds, when edited in place
    // A track too short for a CD: a warning, apart from the red of a disc that does not fit.
    static constexpr QRgb kShortTrackColor = 0xffb35900;
    // A track that will clip on the CD: its peak in this colour, with a warning icon.
    static constexpr QRgb kClipColor = levelcells::kClipColor;

    explicit CCdWriterTrackList(QObject* parent = nullptr);

    void addItem(const std::string& track, const std::string& fileName, const std::string& filePath,
                 const std::string& time);
    // index 0 to the item count; any other index inserts nothing.
    void insertItem(const std::string& track, const std::string& fileName, const std::string& filePath,
                    const std::string& time, int index);
    void deleteItem(int index);
    // Removes every selected item, the highest row first, and renumbers from the first
    // selected row (0 when none) to the end.
    void deleteSelectedItems(const QItemSelectionModel& selection);
    void deleteAllItems();
    void moveItemPosition(int source, int dest);
    // Sets every track text to its position plus 1.
    void renumber();
    // Moves the rows (any order, repeats and rows out of range ignored) as one block,
    // in their order, before the row `before` of the list as it is (the count: to the
    // end); every move reaches the table as a move, so the selection stays on them.
    // Renumbers the whole list.
    void moveRowsBefore(const std::vector<int>& rows, int before);

    int getItemCount() const { return m_arrayItemList.getItemCount(); }
    // The item's track, file name, time, file path, title, or its peak and loudness as the
    // cells show them. The pre-gap gives no text here: it is read as a number or through
    // getPreGapString.
    std::string getItemText(int index, Column column) const;
    std::uint16_t getPreGapValue(int index) const;
    void setPreGapValue(std::uint16_t seconds, int itemIndex);
    std::string getPreGapString(int index) const;
    void setTitle(const std::string& title, int itemIndex);
    // Marks the track as shorter than the CD's 4-second minimum: a warning icon by its
    // number, its texts in the warning colour, the reason as every cell's tool tip.
    void setShortTrack(bool isShort, int itemIndex);
    bool isShortTrack(int index) const;
    int shortTrackCount() const;
    void setPreGapString(const std::string& text, int itemIndex);
    const CCdWriterTrackItem* itemAtIndex(int index) const { return m_arrayItemList.item(index); }

    // The levels of the converted stream of levels.path's file (every track of that file
    // shows them): its peak and loudness cells, and a flag when it clips.
    void setTrackLevels(const FileLevels& levels);
    // The levels of the track's file once measured; null before.
    const FileLevels* trackLevels(int index) const;
    // The track's file was measured and clips on the CD.
    bool clipsOnCd(int index) const;
    // The files of the tracks not measured yet, each once, in track order.
    std::vector<std::string> unmeasuredPaths() const;

    int getFirstSelectedItemPosition(const QItemSelectionModel& selection) const;
    int getNextSelectedItemPosition(const QItemSelectionModel& selection, int after) const;
    int getLastSelectedItemPosition(const QItemSelectionModel& selection) const;
    int getPrevSelectedItemPosition(const QItemSelectionModel& selection, int atOrBefore) const;
    // The selected rows now, ascending, each below the row count.
    std::vector<int> selectedRows(const QItemSelectionModel& selection) const;
    // Selects the row; with extend it joins the selection, else it replaces it.
    void selectItem(QItemSelectionModel& selection, int index, bool extend) const;
    void deselectItem(QItemSelectionModel& selection, int index) const;
    void reloadData();

    static QString columnIdentifier(Column column);
    static QString columnIdentifier(int column);
    static int columnOfIdentifier(const QString& identifier);  // -1 when unknown
    // The item's text that the column identifier names (the pre-gap as "%d").
    static QString textForIdentifier(const CCdWriterTrackItem& item, const QString& identifier);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The title and the pre-gap (0..99 seconds) are edited in place; every other column
    // is read-only. Rows drag, and take drops between them.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Drops: source rows and local files are handed to the panel (sourcesDropped,
    // filesDropped), which applies the capacity rules; track rows move here.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // Names of the source list's files, to go in before the row (the count: at the end).
    void sourcesDropped(const QStringList& fileNames, int row);
    // Local file paths, from a file manager, to go in before the row.
    void filesDropped(const QStringList& paths, int row);

private:
    void rowsChanged(int from, int to);
    // A file taken off the list is measured again if it comes back: it may have changed.
    void forgetUnlistedLevels();
    // The peak and loudness cells' roles; an invalid value when the column is another.
    QVariant levelData(const CCdWriterTrackItem& item, Column column, int role) const;
    static QFont levelFont();

    CdTrackOrder m_arrayItemList;
    std::map<std::string, FileLevels> m_mapLevels;  // by file path
};

}  // namespace sonnelo
