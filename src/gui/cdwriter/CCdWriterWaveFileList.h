#pragma once

#include "cd/CCdWriterWaveFileItem.h"

#include <QAbstractTableModel>

#include <memory>
#include <string>
#include <vector>

class QItemSelectionModel;

namespace sonnelo {

// The model of the CD writer's source table: the usable audio files of the source
// folder by name, each with its format. The selection is the table's own: the selection queries read the
// selection model they are given and are bounded by the row count. Changes reach the
// table as they happen (rows inserted as such, a cleared list as a reset); reloadData
// repaints.
class CCdWriterWaveFileList : public QAbstractTableModel {
    Q_OBJECT
public:
    // The model's columns, in order.
    enum class Column { FileName, Format };

    static constexpr const char* kColumnFileName = "fileName";
    static constexpr const char* kColumnFormat = "format";
    static constexpr int kColumnCount = 2;

    explicit CCdWriterWaveFileList(QObject* parent = nullptr);

    void addItem(const std::string& fileName, const std::string& format = {});
    // index 0 to the item count; any other index inserts nothing.
    void insertItem(const std::string& fileName, int index, const std::string& format = {});
    void deleteAllItems();
    void reloadData();

    int getItemCount() const { return static_cast<int>(m_arrayItemList.size()); }
    std::string getItemText(int index, Column column) const;

    int getFirstSelectedItemPosition(const QItemSelectionModel& selection) const;
    int getNextSelectedItemPosition(const QItemSelectionModel& selection, int after) const;
    int getSelectedCount(const QItemSelectionModel& selection) const;
    // The selected rows now, ascending, each below the row count.
    std::vector<int> selectedRows(const QItemSelectionModel& selection) const;
    // Selects the row; with extend it joins the selection, else it replaces it.
    void selectItem(QItemSelectionModel& selection, int index, bool extend) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Rows drag to the track list, carrying their file names.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    std::vector<std::unique_ptr<CCdWriterWaveFileItem>> m_arrayItemList;
};

}  // namespace sonnelo
