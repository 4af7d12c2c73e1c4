#include "gui/cdwriter/CCdWriterWaveFileList.h"

#include "cd/CdTrackOrder.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace sonnelo {

CCdWriterWaveFileList::CCdWriterWaveFileList(QObject* parent)
    : QAbstractTableModel(parent)
{ }

void CCdWriterWaveFileList::setTableView(QAbstractItemView* view)
{
    m_listWaveFile = view;
}

void CCdWriterWaveFileList::addItem(const std::string& fileName)
{
    insertItem(fileName, getItemCount());
}

void CCdWriterWaveFileList::insertItem(const std::string& fileName, int index)
{
    if (index < 0 || index > getItemCount())
        return;
    beginInsertRows(QModelIndex(), index, index);
    m_arrayItemList.insert(m_arrayItemList.begin() + index,
                           CCdWriterWaveFileItem::waveItemWithParam(fileName));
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
    if (getItemCount() > 0)
        emit dataChanged(index(0, 0), index(getItemCount() - 1, kColumnCount - 1));
}

std::string CCdWriterWaveFileList::getItemText(int index, int subIndex) const
{
    if (subIndex != 0 || index < 0 || index >= getItemCount())
        return {};
    return m_arrayItemList[static_cast<std::size_t>(index)]->getFileName();
}

std::vector<int> CCdWriterWaveFileList::selectedRows() const
{
    std::vector<int> rows;
    if (!m_listWaveFile || !m_listWaveFile->selectionModel())
        return rows;
    for (const QModelIndex& index : m_listWaveFile->selectionModel()->selectedIndexes())
        if (index.model() == this)
            rows.push_back(index.row());
    return cdrows::normalized(rows, getItemCount());
}

int CCdWriterWaveFileList::getFirstSelectedItemPosition() const
{
    return cdrows::first(selectedRows(), getItemCount());
}

int CCdWriterWaveFileList::getNextSelectedItemPosition(int after) const
{
    return cdrows::next(selectedRows(), after, getItemCount());
}

int CCdWriterWaveFileList::getSelectedCount() const
{
    return static_cast<int>(selectedRows().size());
}

void CCdWriterWaveFileList::selectItem(int index, bool extend)
{
    if (!m_listWaveFile || !m_listWaveFile->selectionModel() || index < 0 || index >= getItemCount())
        return;
    const QItemSelectionModel::SelectionFlags how =
        (extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
        QItemSelectionModel::Rows;
    m_listWaveFile->selectionModel()->select(this->index(index, 0), how);
}

int CCdWriterWaveFileList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : getItemCount();
}

int CCdWriterWaveFileList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CCdWriterWaveFileList::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.column() != 0)
        return QVariant();
    if (index.row() < 0 || index.row() >= getItemCount())
        return QVariant();
    return QString::fromStdString(m_arrayItemList[static_cast<std::size_t>(index.row())]->getFileName());
}

QVariant CCdWriterWaveFileList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section != 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return QStringLiteral("File Name");
    if (role == Qt::UserRole)
        return QString::fromLatin1(kColumnFileName);
    return QVariant();
}

}  // namespace sonnelo
