#include "gui/cdwriter/CCdWriterTrackList.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>

namespace sonnelo {

namespace {

const char* const kIdentifiers[CCdWriterTrackList::kColumnCount] = {
    CCdWriterTrackList::kColumnTrack, CCdWriterTrackList::kColumnFileName, CCdWriterTrackList::kColumnTime,
    CCdWriterTrackList::kColumnPreGap, CCdWriterTrackList::kColumnFilePath};

const char* const kTitles[CCdWriterTrackList::kColumnCount] = {"Track", "File Name", "Time", "Pre-gap",
                                                               "File Path"};

}  // namespace

CCdWriterTrackList::CCdWriterTrackList(QObject* parent)
    : QAbstractTableModel(parent)
{ }

void CCdWriterTrackList::setTableView(QAbstractItemView* view)
{
    m_listAudioTrack = view;
}

void CCdWriterTrackList::addItem(const std::string& track, const std::string& fileName,
                                 const std::string& filePath, const std::string& time)
{
    insertItem(track, fileName, filePath, time, getItemCount());
}

void CCdWriterTrackList::insertItem(const std::string& track, const std::string& fileName,
                                    const std::string& filePath, const std::string& time, int index)
{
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
    m_arrayItemList.renumber(index, getItemCount() - 1);
    rowsChanged(index, getItemCount() - 1);
}

void CCdWriterTrackList::deleteSelectedItems()
{
    // The removals move the selection: take it first.
    const std::vector<int> rows = selectedRows();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        beginRemoveRows(QModelIndex(), *it, *it);
        m_arrayItemList.removeAt(*it);
        endRemoveRows();
    }
    const int from = rows.empty() ? 0 : rows.front();
    m_arrayItemList.renumber(from, getItemCount() - 1);
    rowsChanged(from, getItemCount() - 1);
}

void CCdWriterTrackList::deleteAllItems()
{
    beginResetModel();
    m_arrayItemList.deleteAllItems();
    endResetModel();
}

void CCdWriterTrackList::moveItemPosition(int source, int dest)
{
    const int count = getItemCount();
    if (source < 0 || source >= count || dest < 0 || dest >= count)
        return;
    if (source != dest) {
        // Qt names the row the item goes before: past dest when moving down.
        beginMoveRows(QModelIndex(), source, source, QModelIndex(), source < dest ? dest + 1 : dest);
        m_arrayItemList.moveItemPosition(source, dest);
        endMoveRows();
    } else {
        m_arrayItemList.moveItemPosition(source, dest);
    }
    rowsChanged(std::min(source, dest), std::max(source, dest));
}

std::string CCdWriterTrackList::getItemText(int index, int subIndex) const
{
    return m_arrayItemList.getItemText(index, subIndex);
}

std::uint16_t CCdWriterTrackList::getPreGapValue(int index) const
{
    const CCdWriterTrackItem* item = m_arrayItemList.item(index);
    return item ? item->getPreGapValue() : 0;
}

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

std::vector<int> CCdWriterTrackList::selectedRows() const
{
    std::vector<int> rows;
    if (!m_listAudioTrack || !m_listAudioTrack->selectionModel())
        return rows;
    // Any selected cell selects its row, whichever columns the user caught.
    for (const QModelIndex& index : m_listAudioTrack->selectionModel()->selectedIndexes())
        if (index.model() == this)
            rows.push_back(index.row());
    return cdrows::normalized(rows, getItemCount());
}

int CCdWriterTrackList::getFirstSelectedItemPosition() const
{
    return cdrows::first(selectedRows(), getItemCount());
}

int CCdWriterTrackList::getNextSelectedItemPosition(int after) const
{
    return cdrows::next(selectedRows(), after, getItemCount());
}

int CCdWriterTrackList::getLastSelectedItemPosition() const
{
    return cdrows::last(selectedRows(), getItemCount());
}

int CCdWriterTrackList::getPrevSelectedItemPosition(int atOrBefore) const
{
    return cdrows::prev(selectedRows(), atOrBefore, getItemCount());
}

void CCdWriterTrackList::selectItem(int index, bool extend)
{
    if (!m_listAudioTrack || !m_listAudioTrack->selectionModel() || index < 0 || index >= getItemCount())
        return;
    const QItemSelectionModel::SelectionFlags how =
        (extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
        QItemSelectionModel::Rows;
    m_listAudioTrack->selectionModel()->select(this->index(index, 0), how);
}

void CCdWriterTrackList::deselectItem(int index)
{
    if (!m_listAudioTrack || !m_listAudioTrack->selectionModel() || index < 0 || index >= getItemCount())
        return;
    m_listAudioTrack->selectionModel()->select(this->index(index, 0),
                                               QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void CCdWriterTrackList::reloadData()
{
    rowsChanged(0, getItemCount() - 1);
}

void CCdWriterTrackList::rowsChanged(int from, int to)
{
    if (from > to || from < 0)
        return;
    emit dataChanged(index(from, 0), index(to, kColumnCount - 1));
}

QString CCdWriterTrackList::columnIdentifier(int column)
{
    if (column < 0 || column >= kColumnCount)
        return QString();
    return QString::fromLatin1(kIdentifiers[column]);
}

int CCdWriterTrackList::columnOfIdentifier(const QString& identifier)
{
    for (int i = 0; i < kColumnCount; ++i)
        if (identifier == QLatin1String(kIdentifiers[i]))
            return i;
    return -1;
}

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
    return QString();
}

int CCdWriterTrackList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : getItemCount();
}

int CCdWriterTrackList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CCdWriterTrackList::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    const CCdWriterTrackItem* item = m_arrayItemList.item(index.row());
    if (!item)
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
    return QVariant();
}

}  // namespace sonnelo
