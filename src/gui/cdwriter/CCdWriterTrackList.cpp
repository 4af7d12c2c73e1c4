/*
 * Keeps the disc's tracks in m_arrayItemList and presents them to Qt views as a table, one row per
 * track. Changes to the row count or order run between Qt's begin and end calls, and changes
 * inside rows are announced through rowsChanged or dataChanged, so attached views follow. Measured
 * levels are held apart in m_mapLevels, keyed by file path, so rows of the same file share one
 * result and reordering leaves it untouched. unmeasuredPaths names the files without a result, and
 * setTrackLevels takes the results in. A drop of the list's own rows is carried out here; dropped
 * sources and files are only passed on by signal, with the row they should go before.
 */
#include "gui/cdwriter/CCdWriterTrackList.h"

#include "gui/widgets/TableColumns.h"

#include "gui/widgets/RowSelection.h"

#include "analysis/LevelText.h"
#include "cd/CdTrackPlan.h"

#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QStyle>
#include <QUrl>

#include <algorithm>

namespace sonnelo {

namespace {

// Indexed by CCdWriterTrackList::Column.
const char* const kIdentifiers[CCdWriterTrackList::kColumnCount] = {
    CCdWriterTrackList::kColumnTrack,  CCdWriterTrackList::kColumnFileName, CCdWriterTrackList::kColumnTime,
    CCdWriterTrackList::kColumnPreGap, CCdWriterTrackList::kColumnFilePath, CCdWriterTrackList::kColumnTitle,
    CCdWriterTrackList::kColumnPeak,   CCdWriterTrackList::kColumnLoudness};

// Same order as kIdentifiers: headerData picks the title by section number, so a new column needs
// its entry at the same place in both tables.
const char* const kTitles[CCdWriterTrackList::kColumnCount] = {"Track",     "File Name", "Time", "Pre-gap",
                                                               "File Path", "Title",     "dBFS", "LUFS"};

}  // namespace

CCdWriterTrackList::CCdWriterTrackList(QObject* parent)
    : QAbstractTableModel(parent)
{ }

void CCdWriterTrackList::addItem(const std::string& track, const std::string& fileName,
                                 const std::string& filePath, const std::string& time)
{
    insertItem(track, fileName, filePath, time, getItemCount());
}

void CCdWriterTrackList::insertItem(const std::string& track, const std::string& fileName,
                                    const std::string& filePath, const std::string& time, int index)
{
    // An index equal to the count is allowed and appends: with 3 rows, 0 to 3 are accepted.
    // Anything else leaves the list unchanged, with no signal.
    if (index < 0 || index > getItemCount())
        return;
    beginInsertRows(QModelIndex(), index, index);
    m_arrayItemList.insertItem(track, fileName, filePath, time, index);
    endInsertRows();
}

void CCdWriterTrackList::deleteItem(int index)
{
    if (index < 0 || index >= getItemCount())
        return;
    beginRemoveRows(QModelIndex(), index, index);
    m_arrayItemList.removeAt(index);
    endRemoveRows();
    // Has to come after the removal, so that the removed row no longer counts as a user of its
    // file. Another row of the same file keeps the levels.
    forgetUnlistedLevels();
    // Only the rows from index on have changed position. Deleting row 2 of 5 covers rows 2 to 3;
    // deleting the last one gives an empty range (4 to 3), which rowsChanged ignores.
    m_arrayItemList.renumber(index, getItemCount() - 1);
    rowsChanged(index, getItemCount() - 1);
}

void CCdWriterTrackList::deleteSelectedItems(const QItemSelectionModel& selection)
{
    // The removals move the selection: take it first.
    const std::vector<int> rows = selectedRows(selection);
    // Goes from the bottom up so that the row numbers still to be removed stay right. With rows 1
    // and 3 selected, removing 1 first would turn the old row 3 into row 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        beginRemoveRows(QModelIndex(), *it, *it);
        m_arrayItemList.removeAt(*it);
        endRemoveRows();
    }
    // Once after the loop is enough, since this compares the levels with the whole remaining list.
    forgetUnlistedLevels();
    // The lowest removed row is the first whose position can have changed: with rows 1 and 3 of 5
    // removed, rows 1 to 2 are covered. An empty selection goes over the whole list.
    const int from = rows.empty() ? 0 : rows.front();
    m_arrayItemList.renumber(from, getItemCount() - 1);
    rowsChanged(from, getItemCount() - 1);
}

void CCdWriterTrackList::deleteAllItems()
{
    // A reset makes views drop their selection and indexes. The levels are cleared inside it, so a
    // file added again later counts as unmeasured.
    beginResetModel();
    m_arrayItemList.deleteAllItems();
    m_mapLevels.clear();
    endResetModel();
}

// dest is the row the track has after the move, not the row it goes before. An index out of range
// is ignored.
void CCdWriterTrackList::moveItemPosition(int source, int dest)
{
    const int count = getItemCount();
    if (source < 0 || source >= count || dest < 0 || dest >= count)
        return;
    // beginMoveRows refuses to move a row onto its own place, so that case goes without the Qt
    // calls. Moving 1 to 3 passes 4 as Qt's destination; moving 3 to 1 passes 1.
    if (source != dest) {
        // Qt names the row the item goes before: past dest when moving down.
        beginMoveRows(QModelIndex(), source, source, QModelIndex(), source < dest ? dest + 1 : dest);
        m_arrayItemList.moveItemPosition(source, dest);
        endMoveRows();
    } else {
        m_arrayItemList.moveItemPosition(source, dest);
    }
    // Rows outside the span from source to dest keep their positions, so only the span is
    // announced.
    rowsChanged(std::min(source, dest), std::max(source, dest));
}

void CCdWriterTrackList::renumber()
{
    m_arrayItemList.renumber(0, getItemCount() - 1);
    rowsChanged(0, getItemCount() - 1);
}

void CCdWriterTrackList::moveRowsBefore(const std::vector<int>& rows, int before)
{
    const int count = getItemCount();
    // Both loops below need the rows ascending and without repeats: a row listed twice would be
    // moved twice, the second time taking another track along.
    const std::vector<int> moved = cdrows::normalized(rows, count);
    before = std::clamp(before, 0, count);
    // Those above the drop point go, highest first, to just above it; those below go,
    // lowest first, to just below the ones already placed. Each move leaves the other
    // side's rows where they are.
    int placed = 0;
    // With tracks A B C D E F, rows 1 and 4 and before = 3, this loop moves B to row 2 (A C B D E
    // F); the next one moves E to row 3 (A C B E D F). B and E end up together, in their old
    // order, just before D.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        if (*it < before)
            moveItemPosition(*it, before - 1 - placed++);
    placed = 0;
    for (int row : moved)
        if (row >= before)
            moveItemPosition(row, before + placed++);
    renumber();
}

std::string CCdWriterTrackList::getItemText(int index, Column column) const
{
    const CCdWriterTrackItem* item = m_arrayItemList.item(index);
    if (!item)
        return {};
    switch (column) {
    case Column::Track:
        return item->getTrack();
    case Column::FileName:
        return item->getFileName();
    case Column::Time:
        return item->getTime();
    case Column::FilePath:
        return item->getFilePath();
    case Column::Title:
        return item->getTitle();
    // Goes through levelData so the text matches the cell: empty while there is no result, "?"
    // when the file could not be measured.
    case Column::Peak:
    case Column::Loudness:
        return levelData(*item, column, Qt::DisplayRole).toString().toStdString();
    // The pre-gap has accessors of its own, getPreGapString and getPreGapValue; asked for here, it
    // gives an empty string.
    case Column::PreGap:
        break;
    }
    return {};
}

// A missing row gives 0 too, so the result alone does not tell it from a track without a pre-gap.
std::uint16_t CCdWriterTrackList::getPreGapValue(int index) const
{
    const CCdWriterTrackItem* item = m_arrayItemList.item(index);
    return item ? item->getPreGapValue() : 0;
}

// Takes the seconds without a range check; the limit for edits in the table is applied in setData
// before it calls this.
void CCdWriterTrackList::setPreGapValue(std::uint16_t seconds, int itemIndex)
{
    if (CCdWriterTrackItem* item = m_arrayItemList.item(itemIndex)) {
        item->setPreGapValue(seconds);
        rowsChanged(itemIndex, itemIndex);
    }
}

std::string CCdWriterTrackList::getPreGapString(int index) const
{
    const CCdWriterTrackItem* item = m_arrayItemList.item(index);
    return item ? item->getPreGap() : std::string();
}

void CCdWriterTrackList::setPreGapString(const std::string& text, int itemIndex)
{
    if (CCdWriterTrackItem* item = m_arrayItemList.item(itemIndex)) {
        item->setPreGapString(text);
        rowsChanged(itemIndex, itemIndex);
    }
}

void CCdWriterTrackList::setShortTrack(bool isShort, int itemIndex)
{
    CCdWriterTrackItem* item = m_arrayItemList.item(itemIndex);
    // Unchanged marks send no change: the panel's capacity bar listens to them.
    if (item && item->isShort() != isShort) {
        item->setShort(isShort);
        rowsChanged(itemIndex, itemIndex);
    }
}

bool CCdWriterTrackList::isShortTrack(int index) const
{
    const CCdWriterTrackItem* item = m_arrayItemList.item(index);
    return item && item->isShort();
}

int CCdWriterTrackList::shortTrackCount() const
{
    int count = 0;
    for (int i = 0; i < getItemCount(); ++i)
        count += isShortTrack(i) ? 1 : 0;
    return count;
}

void CCdWriterTrackList::setTitle(const std::string& title, int itemIndex)
{
    if (CCdWriterTrackItem* item = m_arrayItemList.item(itemIndex)) {
        item->setTitle(title);
        rowsChanged(itemIndex, itemIndex);
    }
}

// The result is stored before the signal goes out, because views read the cells again in answer to
// it. It replaces an earlier result for the path, and every row with that file is announced.
void CCdWriterTrackList::setTrackLevels(const FileLevels& levels)
{
    m_mapLevels[levels.path] = levels;
    for (int i = 0; i < getItemCount(); ++i)
        if (m_arrayItemList.item(i)->getFilePath() == levels.path)
            emit dataChanged(index(i, static_cast<int>(Column::Peak)),
                             index(i, static_cast<int>(Column::Loudness)));
}

void CCdWriterTrackList::forgetUnlistedLevels()
{
    for (auto it = m_mapLevels.begin(); it != m_mapLevels.end();) {
        bool listed = false;
        for (int i = 0; i < getItemCount() && !listed; ++i)
            listed = m_arrayItemList.item(i)->getFilePath() == it->first;
        // erase hands back the next entry; advancing an iterator whose entry has been erased would
        // be invalid.
        it = listed ? std::next(it) : m_mapLevels.erase(it);
    }
}

// Null means no such row or no result yet. A failed measurement does give a pointer, with measured
// false. The pointer leads into m_mapLevels, so it must not be kept across a deletion of tracks.
const FileLevels* CCdWriterTrackList::trackLevels(int index) const
{
    const CCdWriterTrackItem* item = m_arrayItemList.item(index);
    if (!item)
        return nullptr;
    const auto found = m_mapLevels.find(item->getFilePath());
    return found == m_mapLevels.end() ? nullptr : &found->second;
}

// False also covers a track whose levels are not known yet or could not be measured.
bool CCdWriterTrackList::clipsOnCd(int index) const
{
    const FileLevels* levels = trackLevels(index);
    return levels && levels->measured && levels->figures.clips;
}

std::vector<std::string> CCdWriterTrackList::unmeasuredPaths() const
{
    std::vector<std::string> paths;
    for (int i = 0; i < getItemCount(); ++i) {
        const std::string& path = m_arrayItemList.item(i)->getFilePath();
        // Each file is named once, in list order: rows a, b, a without results give a, b. A file
        // whose measurement failed has a result and is not named again.
        if (!trackLevels(i) && std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(path);
    }
    return paths;
}

QFont CCdWriterTrackList::levelFont()
{
    // The figures are a second glance beside the track: smaller type keeps the list as
    // wide as it was.
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

QVariant CCdWriterTrackList::levelData(const CCdWriterTrackItem& item, Column column, int role) const
{
    // Answered before the levels are looked up, so cells still empty have the small type as well.
    if (role == Qt::FontRole)
        return levelFont();
    const auto found = m_mapLevels.find(item.getFilePath());
    if (found == m_mapLevels.end())
        return QVariant();  // not measured yet: empty cells
    const FileLevels& levels = found->second;
    if (!levels.measured) {
        if (role == Qt::DisplayRole)
            return QStringLiteral("?");
        if (role == Qt::ToolTipRole)
            return levelcells::unreadTip(levels);
        return QVariant();
    }
    const LevelFigures& f = levels.figures;
    if (column == Column::Peak) {
        if (role == Qt::DisplayRole)
            return QString::fromStdString(leveltext::decibels(f.samplePeakDb, 1));
        if (role == Qt::ToolTipRole) {
            const std::string truePeak = "Sample peak on the CD: " + leveltext::decibels(f.samplePeakDb, 2) +
                                         " dBFS, true peak " + leveltext::decibels(f.truePeakDb, 2) + " dBTP";
            // For a clipping track the explanation comes first, then the two peak figures, which
            // have two decimals here against one in the cell.
            return QString::fromStdString(
                f.clips ? leveltext::clipTip(levels, LevelStream::CdAudio) + "\n" + truePeak : truePeak);
        }
        if (f.clips && role == Qt::DecorationRole)
            return levelcells::clipIcon();
        if (f.clips && role == Qt::ForegroundRole)
            return levelcells::clipBrush();
        return QVariant();
    }
    // Only the loudness column gets this far: both callers pass Peak or Loudness, and the block
    // above returns for Peak in every case.
    if (role == Qt::DisplayRole)
        return QString::fromStdString(leveltext::decibels(f.integratedLufs, 1));
    if (role == Qt::ToolTipRole)
        return QString::fromStdString(
            "Integrated loudness on the CD: " + leveltext::decibels(f.integratedLufs, 1) +
            " LUFS, loudness range " + leveltext::decibels(f.loudnessRangeLu, 1) + " LU");
    return QVariant();
}

std::vector<int> CCdWriterTrackList::selectedRows(const QItemSelectionModel& selection) const
{
    return rowselection::selectedRows(selection, *this);
}

int CCdWriterTrackList::getFirstSelectedItemPosition(const QItemSelectionModel& selection) const
{
    return cdrows::first(selectedRows(selection), getItemCount());
}

int CCdWriterTrackList::getNextSelectedItemPosition(const QItemSelectionModel& selection, int after) const
{
    return cdrows::next(selectedRows(selection), after, getItemCount());
}

int CCdWriterTrackList::getLastSelectedItemPosition(const QItemSelectionModel& selection) const
{
    return cdrows::last(selectedRows(selection), getItemCount());
}

int CCdWriterTrackList::getPrevSelectedItemPosition(const QItemSelectionModel& selection,
                                                    int atOrBefore) const
{
    return cdrows::prev(selectedRows(selection), atOrBefore, getItemCount());
}

void CCdWriterTrackList::selectItem(QItemSelectionModel& selection, int index, bool extend) const
{
    rowselection::selectRow(selection, *this, index, extend);
}

void CCdWriterTrackList::deselectItem(QItemSelectionModel& selection, int index) const
{
    rowselection::deselectRow(selection, *this, index);
}

void CCdWriterTrackList::reloadData()
{
    // Sends a data change rather than a model reset, so views keep their selection and current
    // row.
    rowsChanged(0, getItemCount() - 1);
}

void CCdWriterTrackList::rowsChanged(int from, int to)
{
    // Callers pass 0 and count - 1 without checking, which is 0 and -1 for an empty list; index()
    // would have no such cells to give.
    if (from > to || from < 0)
        return;
    emit dataChanged(index(from, 0), index(to, kColumnCount - 1));
}

QString CCdWriterTrackList::columnIdentifier(Column column)
{
    return columnIdentifier(static_cast<int>(column));
}

QString CCdWriterTrackList::columnIdentifier(int column)
{
    return identifierOfColumn(kIdentifiers, column);
}

int CCdWriterTrackList::columnOfIdentifier(const QString& identifier)
{
    return columnOfIdentifierIn(kIdentifiers, identifier);
}

// Peak and loudness give an empty string here, as their text depends on m_mapLevels, which this
// static method cannot reach.
QString CCdWriterTrackList::textForIdentifier(const CCdWriterTrackItem& item, const QString& identifier)
{
    if (identifier == QLatin1String(kColumnTrack))
        return QString::fromStdString(item.getTrack());
    if (identifier == QLatin1String(kColumnFileName))
        return QString::fromStdString(item.getFileName());
    if (identifier == QLatin1String(kColumnTime))
        return QString::fromStdString(item.getTime());
    if (identifier == QLatin1String(kColumnPreGap))
        return QString::fromStdString(item.getPreGap());
    if (identifier == QLatin1String(kColumnFilePath))
        return QString::fromStdString(item.getFilePath());
    if (identifier == QLatin1String(kColumnTitle))
        return QString::fromStdString(item.getTitle());
    return QString();
}

int CCdWriterTrackList::rowCount(const QModelIndex& parent) const
{
    // Qt asks with a valid parent for the children of a cell; a flat table has to answer 0.
    return parent.isValid() ? 0 : getItemCount();
}

int CCdWriterTrackList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CCdWriterTrackList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const CCdWriterTrackItem* item = m_arrayItemList.item(index.row());
    if (!item)
        return QVariant();
    const auto column = static_cast<Column>(index.column());
    // The level cells say their own; a short track's colour and tip are for the others.
    if (column == Column::Peak || column == Column::Loudness)
        return levelData(*item, column, role);
    // Stands before the general tool tip below, which would otherwise answer first for the file
    // name and leave out the short-track tip. Roles not handled in this block go on as for other
    // tracks.
    if (item->isShort()) {
        const QString tip = QString::fromLatin1(cdplan::kShortTrackTip);
        if (role == Qt::ToolTipRole)
            return column == Column::FileName ? QString::fromStdString(item->getFilePath()) + "\n" + tip
                                              : tip;
        if (role == Qt::DecorationRole && column == Column::Track)
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        if (role == Qt::ForegroundRole)
            return QBrush(QColor(kShortTrackColor));
    }
    if (role == Qt::ToolTipRole && column == Column::FileName)
        return QString::fromStdString(item->getFilePath());  // the name alone may not say which
    // The editor gets the pre-gap as a number, while the cell shows its text; setData expects a
    // number back.
    if (role == Qt::EditRole && column == Column::PreGap)
        return static_cast<int>(item->getPreGapValue());
    // Beyond this point only display text and the title's edit text remain, so the title editor
    // opens with the present title.
    if (role != Qt::DisplayRole && !(role == Qt::EditRole && column == Column::Title))
        return QVariant();
    return textForIdentifier(*item, columnIdentifier(index.column()));
}

QVariant CCdWriterTrackList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kTitles[section]);
    if (role == Qt::UserRole)
        return columnIdentifier(section);
    const auto column = static_cast<Column>(section);
    if (role == Qt::FontRole && (column == Column::Peak || column == Column::Loudness))
        return levelFont();
    return QVariant();
}

Qt::ItemFlags CCdWriterTrackList::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return f | Qt::ItemIsDropEnabled;  // below the last row: a drop goes to the end
    // These two columns match the cases setData accepts; an editable column without a case there
    // would have its edits refused.
    const auto column = static_cast<Column>(index.column());
    if (column == Column::Title || column == Column::PreGap)
        f |= Qt::ItemIsEditable;
    // Dropped on a row, the tracks go before it.
    return f | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

bool CCdWriterTrackList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !m_arrayItemList.item(index.row()))
        return false;
    // The change signal comes from setTitle and setPreGapValue, through rowsChanged, so none is
    // sent here.
    switch (static_cast<Column>(index.column())) {
    case Column::Title:
        setTitle(value.toString().toStdString(), index.row());
        return true;
    case Column::PreGap: {
        bool ok = false;
        const int seconds = value.toInt(&ok);
        // Checked before the cast to 16 bits, which would turn -1 into 65535. A refused value
        // leaves the track as it was.
        if (!ok || seconds < 0 || seconds > kMaxPreGapEdit)
            return false;
        setPreGapValue(static_cast<std::uint16_t>(seconds), index.row());
        return true;
    }
    default:
        return false;
    }
}

QStringList CCdWriterTrackList::mimeTypes() const
{
    return {QString::fromLatin1(kTrackMimeType), QString::fromLatin1(kSourceMimeType),
            QStringLiteral("text/uri-list")};
}

QMimeData* CCdWriterTrackList::mimeData(const QModelIndexList& indexes) const
{
    // A selected row arrives once for each of its cells, so the same number is collected several
    // times before normalized sorts it out.
    std::vector<int> rows;
    for (const QModelIndex& index : indexes)
        rows.push_back(index.row());
    QByteArray text;
    // The drag carries row numbers, not tracks: rows 2 and 4 travel as two lines of text. They are
    // only right as long as the list is not changed before the drop.
    for (int row : cdrows::normalized(rows, getItemCount()))
        text += QByteArray::number(row) + '\n';
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kTrackMimeType), text);
    return data;
}

Qt::DropActions CCdWriterTrackList::supportedDropActions() const
{
    // Copy for every drag: a move would have the view remove the dragged rows after the
    // drop has put them in their place, and a file manager delete the dropped files.
    return Qt::CopyAction;
}

Qt::DropActions CCdWriterTrackList::supportedDragActions() const
{
    return Qt::CopyAction;
}

bool CCdWriterTrackList::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                         const QModelIndex&) const
{
    if (!data || action != Qt::CopyAction)
        return false;
    // Links that are not local files pass this test as well; dropMimeData looks at each one and
    // turns the drop down when none is local.
    return data->hasFormat(QString::fromLatin1(kTrackMimeType)) ||
           data->hasFormat(QString::fromLatin1(kSourceMimeType)) || data->hasUrls();
}

bool CCdWriterTrackList::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                      const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // On a row: before it; between rows: at row; on the empty part: at the end.
    int before = parent.isValid() ? parent.row() : row;
    // Qt passes row -1 without a parent for the empty part. With 3 rows, a drop on row 1 gives 1,
    // between rows 1 and 2 gives 2, and below the last gives 3.
    if (before < 0 || before > getItemCount())
        before = getItemCount();
    // Skipping empty parts matters for the newline after the last number: toInt would read the
    // empty piece as 0 and move the first track too.
    const auto lines = [](const QByteArray& bytes) {
        return QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    // The list's own rows are looked for first, so a drag that starts here is a reorder even if it
    // offers other formats.
    if (data->hasFormat(QString::fromLatin1(kTrackMimeType))) {
        std::vector<int> rows;
        for (const QString& line : lines(data->data(QString::fromLatin1(kTrackMimeType))))
            rows.push_back(line.toInt());
        moveRowsBefore(rows, before);
        return true;
    }
    // No row is added here: the receiver of the signal gets the names and the row, and has to
    // insert the tracks itself.
    if (data->hasFormat(QString::fromLatin1(kSourceMimeType))) {
        emit sourcesDropped(lines(data->data(QString::fromLatin1(kSourceMimeType))), before);
        return true;
    }
    QStringList paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile());
    if (paths.isEmpty())
        return false;
    emit filesDropped(paths, before);
    return true;
}

}  // namespace sonnelo
