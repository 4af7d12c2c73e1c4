/*
 * Holds the table's items in row order and their measured levels in a separate map keyed by file
 * name; data joins the two each time a cell is asked for. Adding or inserting changes only the
 * items, while the view goes by m_shownCount, which reloadData raises to the item count. Levels
 * may therefore arrive before or after the rows are shown. deleteAllItems clears items, levels and
 * count together.
 */
#include "gui/widgets/CWaveFileList.h"

#include "analysis/LevelText.h"
#include "gui/widgets/TableColumns.h"
#include "platform/Paths.h"

namespace sonnelo {

namespace {

// Indexed by CWaveFileList::Column.
const char* const kIdentifiers[CWaveFileList::kColumnCount] = {
    CWaveFileList::kColumnFileName, CWaveFileList::kColumnFS,   CWaveFileList::kColumnBIT,
    CWaveFileList::kColumnCH,       CWaveFileList::kColumnSIZE, CWaveFileList::kColumnFormat,
    CWaveFileList::kColumnLength,   CWaveFileList::kColumnPeak};

// Parallel to kIdentifiers and indexed the same way: a new column needs an entry in both, in the
// same place as in Column. Titles are what the user reads; identifiers are what code looks up.
const char* const kTitles[CWaveFileList::kColumnCount] = {"File Name", "FS",     "BIT",    "CH",
                                                          "SIZE",      "Format", "Length", "Peak"};

}  // namespace

CWaveFileList::CWaveFileList(QObject* parent)
    : QAbstractTableModel(parent)
{ }

CWaveFileList::~CWaveFileList() = default;

void CWaveFileList::addItem(const std::string& fileName, std::int32_t fs, std::int32_t bit, std::int32_t ch,
                            std::uint64_t size, const std::string& format)
{
    // No model signal here: rowCount still gives m_shownCount, so views have no change to hear of
    // yet.
    m_arrayItemList.push_back(CWaveFileItem::waveItemWithParam(fileName, fs, bit, ch, size, format));
}

void CWaveFileList::insertItem(const std::string& fileName, std::int32_t fs, std::int32_t bit,
                               std::int32_t ch, std::uint64_t size, int atIndex, const std::string& format)
{
    auto item = CWaveFileItem::waveItemWithParam(fileName, fs, bit, ch, size, format);
    // With 3 items, index 3 appends, and -1 or 7 become 3 as well.
    if (atIndex < 0 || atIndex > countItem())
        atIndex = countItem();
    m_arrayItemList.insert(m_arrayItemList.begin() + atIndex, std::move(item));
}

// The levels go too, or a new item with an old file name would show the earlier measurement. The
// count drops to zero inside the reset, so views that ask again at its end find no rows.
void CWaveFileList::deleteAllItems()
{
    beginResetModel();
    m_arrayItemList.clear();
    m_mapLevels.clear();
    m_shownCount = 0;
    endResetModel();
}

void CWaveFileList::reloadData()
{
    // Rows inserted since the last reload may sit anywhere in the list: the table hears
    // of the new count as rows added at its end, and every row is repainted.
    const int shown = m_shownCount;
    if (countItem() > shown) {
        // With 3 rows shown and 5 items this announces rows 3 to 4. The count must change between
        // the begin and end calls, since views read rowCount once the insertion ends.
        beginInsertRows(QModelIndex(), shown, countItem() - 1);
        m_shownCount = countItem();
        endInsertRows();
    }
    // An empty table has no last row to name, so nothing is sent.
    if (m_shownCount > 0)
        emit dataChanged(index(0, 0), index(m_shownCount - 1, kColumnCount - 1));
}

// Null outside the list. The range is that of the items, not of the rows shown; the list keeps
// ownership, and the pointer holds until deleteAllItems.
const CWaveFileItem* CWaveFileList::itemAtIndex(int index) const
{
    if (index < 0 || index >= countItem())
        return nullptr;
    return m_arrayItemList[static_cast<std::size_t>(index)].get();
}

// Builds a fresh row and replaces the earlier one whole, so a second measurement leaves no old tip
// or clip flag behind. The entry is stored even if no item has that name yet; one added later
// picks it up.
void CWaveFileList::setLevels(const FileLevels& levels)
{
    const std::string name = fileio::NameOf(levels.path);
    RowLevels row;
    if (levels.measured) {
        row.length = QString::fromStdString(leveltext::length(levels.frames, levels.rate));
        row.peak = QString::fromStdString(leveltext::decibels(levels.figures.samplePeakDb, 1) + " dBFS");
        row.clips = levels.figures.clips;
        if (row.clips)
            row.tip = QString::fromStdString(leveltext::clipTip(levels, LevelStream::File));
    } else {
        // The length stays empty here; only the peak column and the tip tell of the failure.
        row.peak = QStringLiteral("?");
        row.tip = levelcells::unreadTip(levels);
    }
    m_mapLevels[name] = row;
    // No stop at the first match: items with the same file name share one entry, so each of their
    // rows must be repainted. Items not shown yet are skipped, as views have no rows for them.
    for (int i = 0; i < m_shownCount; ++i) {
        if (itemAtIndex(i)->getFileName() == name)
            emit dataChanged(index(i, 0), index(i, kColumnCount - 1));
    }
}

// False also for an index out of range, a file not measured yet and one that could not be read.
bool CWaveFileList::clips(int index) const
{
    const CWaveFileItem* item = itemAtIndex(index);
    const RowLevels* levels = item ? levelsOf(*item) : nullptr;
    return levels && levels->clips;
}

// Null until setLevels has stored something for the item's file name. The pointer leads into the
// map and ends with deleteAllItems.
const CWaveFileList::RowLevels* CWaveFileList::levelsOf(const CWaveFileItem& item) const
{
    const auto found = m_mapLevels.find(item.getFileName());
    return found == m_mapLevels.end() ? nullptr : &found->second;
}

QString CWaveFileList::columnIdentifier(Column column)
{
    return columnIdentifier(static_cast<int>(column));
}

QString CWaveFileList::columnIdentifier(int column)
{
    return identifierOfColumn(kIdentifiers, column);
}

int CWaveFileList::columnOfIdentifier(const QString& identifier)
{
    return columnOfIdentifierIn(kIdentifiers, identifier);
}

// Length and Peak are not fields of the item, so they give an empty string here like an unknown
// identifier; data answers those columns from the levels before it comes to this.
QString CWaveFileList::textForIdentifier(const CWaveFileItem& item, const QString& identifier)
{
    const std::string* text = nullptr;
    if (identifier == QLatin1String(kColumnFileName))
        text = &item.getFileName();
    else if (identifier == QLatin1String(kColumnFS))
        text = &item.getFS();
    else if (identifier == QLatin1String(kColumnBIT))
        text = &item.getBIT();
    else if (identifier == QLatin1String(kColumnCH))
        text = &item.getCH();
    else if (identifier == QLatin1String(kColumnSIZE))
        text = &item.getSIZE();
    else if (identifier == QLatin1String(kColumnFormat))
        text = &item.getFormat();
    return text ? QString::fromStdString(*text) : QString();
}

// A flat table: a valid parent is a cell, and cells have no children.
int CWaveFileList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shownCount;
}

int CWaveFileList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CWaveFileList::data(const QModelIndex& index, int role) const
{
    // Checked against the rows shown, which can be fewer than the items until the next reload.
    if (!index.isValid() || index.row() >= m_shownCount)
        return QVariant();
    const CWaveFileItem* item = itemAtIndex(index.row());
    if (!item)
        return QVariant();
    const auto column = static_cast<Column>(index.column());
    const RowLevels* levels = levelsOf(*item);
    // The tip is the same in every column, so it appears wherever the pointer rests on the row.
    if (levels && role == Qt::ToolTipRole && !levels->tip.isEmpty())
        return levels->tip;
    if (levels && levels->clips) {
        if (role == Qt::DecorationRole && column == Column::FileName)
            return levelcells::clipIcon();
        if (role == Qt::ForegroundRole && (column == Column::FileName || column == Column::Peak))
            return levelcells::clipBrush();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    if (column == Column::Length)
        return levels ? levels->length : QString();
    if (column == Column::Peak)
        return levels ? levels->peak : QString();
    return textForIdentifier(*item, columnIdentifier(index.column()));
}

QVariant CWaveFileList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kTitles[section]);
    // Lets code find a column by its identifier rather than by the title shown.
    if (role == Qt::UserRole)
        return columnIdentifier(section);
    return QVariant();
}

}  // namespace sonnelo
