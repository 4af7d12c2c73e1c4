#pragma once

#include "analysis/LevelAnalysis.h"
#include "folders/CWaveFileItem.h"
#include "gui/widgets/LevelCells.h"

#include <QAbstractTableModel>
#include <QColor>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sonnelo {

// The export panel's table of WAV files: one row per item, text columns chosen by
// identifier (file name, FS, BIT, CH, SIZE, format), then each file's length and peak as
// they are measured (setLevels); a file that clips is flagged with a warning icon, the
// warning colour and the clipping as the tool tip. Items added or inserted show up when
// reloadData is called, which tells the table of the rows it has not seen as inserted
// rows and repaints the others; deleteAllItems empties the table at once (a reset).
class CWaveFileList : public QAbstractTableModel {
    Q_OBJECT

public:
    // The model's columns, in order.
    enum class Column { FileName, FS, BIT, CH, SIZE, Format, Length, Peak };

    // Column identifiers, in the model's column order.
    static constexpr const char* kColumnFileName = "FileName";
    static constexpr const char* kColumnFS = "FS";
    static constexpr const char* kColumnBIT = "BIT";
    static constexpr const char* kColumnCH = "CH";
    static constexpr const char* kColumnSIZE = "SIZE";
    static constexpr const char* kColumnFormat = "Format";  // the format the audio reader found
    static constexpr const char* kColumnLength = "Length";  // m:ss, once measured
    static constexpr const char* kColumnPeak = "Peak";      // the sample peak in dBFS, once measured
    static constexpr int kColumnCount = 8;
    // A file that clips: the colour of its texts.
    static constexpr QRgb kClipColor = levelcells::kClipColor;

    explicit CWaveFileList(QObject* parent = nullptr);
    ~CWaveFileList() override;

    // Appends an item. The table shows it after reloadData.
    void addItem(const std::string& fileName, std::int32_t fs, std::int32_t bit, std::int32_t ch,
                 std::uint64_t size, const std::string& format = std::string());
    // Inserts an item before the one at index (0 to countItem(), inclusive; an index
    // outside that range appends). The table shows it after reloadData.
    void insertItem(const std::string& fileName, std::int32_t fs, std::int32_t bit, std::int32_t ch,
                    std::uint64_t size, int atIndex, const std::string& format = std::string());
    // Removes every item and empties the table at once.
    void deleteAllItems();
    // Makes the table show the current items.
    void reloadData();

    int countItem() const { return static_cast<int>(m_arrayItemList.size()); }
    const CWaveFileItem* itemAtIndex(int index) const;

    // The measured levels of the item named levels.path's file name: its length and peak
    // show, and a file that clips is flagged. Unknown names are left alone.
    void setLevels(const FileLevels& levels);
    // True once the item's file has been measured and it clips.
    bool clips(int index) const;

    static QString columnIdentifier(Column column);
    static QString columnIdentifier(int column);
    static int columnOfIdentifier(const QString& identifier);  // -1 when unknown
    // The text of the item's field that the column identifier names.
    static QString textForIdentifier(const CWaveFileItem& item, const QString& identifier);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // What a row shows of its file's measurement.
    struct RowLevels {
        QString length;
        QString peak;
        QString tip;  // the clipping, or why the file could not be measured
        bool clips = false;
    };
    const RowLevels* levelsOf(const CWaveFileItem& item) const;

    std::vector<std::unique_ptr<CWaveFileItem>> m_arrayItemList;
    std::map<std::string, RowLevels> m_mapLevels;  // by file name
    int m_shownCount = 0;  // rows the table was last told of; never more than the items
};

}  // namespace sonnelo
