/*
 * Holds the rows of a two-column table and answers a Qt view's questions about them. Changes go
 * through insertItem and deleteAllItems, each telling the attached views before and after it
 * touches the list, and data reads back through getItemText. Selection queries keep nothing here:
 * they turn the given selection model into row numbers each time. A drag leaves as the file names
 * of its rows, under the MIME type that the track list declares.
 */
#include "gui/cdwriter/CCdWriterWaveFileList.h"

#include "cd/CdTrackOrder.h"
#include "gui/cdwriter/CCdWriterTrackList.h"
#include "gui/widgets/RowSelection.h"

#include <QItemSelectionModel>
#include <QMimeData>

namespace sonnelo {

CCdWriterWaveFileList::CCdWriterWaveFileList(QObject* parent)
    : QAbstractTableModel(parent)
{ }

void CCdWriterWaveFileList::addItem(const std::string& fileName, const std::string& format)
{
    insertItem(fileName, getItemCount(), format);
}

void CCdWriterWaveFileList::insertItem(const std::string& fileName, int index, const std::string& format)
{
    // An index equal to the count is valid and appends, which is how addItem uses it: with 3
    // items, 0 to 3 insert and 4 does nothing.
    if (index < 0 || index > getItemCount())
        return;
    // First and last are equal because one row comes in. The vector may change only between this
    // call and endInsertRows, or views and selection models lose track of which rows moved down.
    beginInsertRows(QModelIndex(), index, index);
    m_arrayItemList.insert(m_arrayItemList.begin() + index,
                           CCdWriterWaveFileItem::waveItemWithParam(fileName, format));
    endInsertRows();
}

void CCdWriterWaveFileList::deleteAllItems()
{
    beginResetModel();
    m_arrayItemList.clear();
    endResetModel();
}

void CCdWriterWaveFileList::reloadData()
{
    // With no rows the last index would be row -1, so nothing is emitted. For 5 rows the range
    // runs from (0, 0) to (4, 1).
    if (getItemCount() > 0)
        emit dataChanged(index(0, 0), index(getItemCount() - 1, kColumnCount - 1));
}

std::string CCdWriterWaveFileList::getItemText(int index, Column column) const
{
    if (index < 0 || index >= getItemCount())
        return {};
    const CCdWriterWaveFileItem& item = *m_arrayItemList[static_cast<std::size_t>(index)];
    switch (column) {
    case Column::FileName:
        return item.getFileName();
    case Column::Format:
        return item.getFormat();
    }
    return {};
}

std::vector<int> CCdWriterWaveFileList::selectedRows(const QItemSelectionModel& selection) const
{
    return rowselection::selectedRows(selection, *this);
}

int CCdWriterWaveFileList::getFirstSelectedItemPosition(const QItemSelectionModel& selection) const
{
    return cdrows::first(selectedRows(selection), getItemCount());
}

int CCdWriterWaveFileList::getNextSelectedItemPosition(const QItemSelectionModel& selection, int after) const
{
    return cdrows::next(selectedRows(selection), after, getItemCount());
}

int CCdWriterWaveFileList::getSelectedCount(const QItemSelectionModel& selection) const
{
    return static_cast<int>(selectedRows(selection).size());
}

void CCdWriterWaveFileList::selectItem(QItemSelectionModel& selection, int index, bool extend) const
{
    rowselection::selectRow(selection, *this, index, extend);
}

int CCdWriterWaveFileList::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : getItemCount();
}

int CCdWriterWaveFileList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CCdWriterWaveFileList::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.column() < 0 || index.column() >= kColumnCount)
        return QVariant();
    if (index.row() < 0 || index.row() >= getItemCount())
        return QVariant();
    return QString::fromStdString(getItemText(index.row(), static_cast<Column>(index.column())));
}

QVariant CCdWriterWaveFileList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QVariant();
    const bool name = section == static_cast<int>(Column::FileName);
    if (role == Qt::DisplayRole)
        return name ? QStringLiteral("File Name") : QStringLiteral("Format");
    if (role == Qt::UserRole)
        return QString::fromLatin1(name ? kColumnFileName : kColumnFormat);
    return QVariant();
}

Qt::ItemFlags CCdWriterWaveFileList::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    return index.isValid() ? f | Qt::ItemIsDragEnabled : f;
}

QStringList CCdWriterWaveFileList::mimeTypes() const
{
    return {QString::fromLatin1(CCdWriterTrackList::kSourceMimeType)};
}

QMimeData* CCdWriterWaveFileList::mimeData(const QModelIndexList& indexes) const
{
    std::vector<int> rows;
    // A view hands over one index per selected cell, so a fully selected row 2 arrives twice, once
    // for each column. The raw rows pass through cdrows::normalized, bounded by the row count,
    // before names are read.
    for (const QModelIndex& index : indexes)
        rows.push_back(index.row());
    QByteArray names;
    for (int row : cdrows::normalized(rows, getItemCount()))
        names += QByteArray::fromStdString(getItemText(row, Column::FileName)) + '\n';
    // The caller takes ownership of the returned object, as Qt's model interface expects.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(CCdWriterTrackList::kSourceMimeType), names);
    return data;
}

Qt::DropActions CCdWriterWaveFileList::supportedDragActions() const
{
    return Qt::CopyAction;  // the source file stays listed
}

}  // namespace sonnelo
