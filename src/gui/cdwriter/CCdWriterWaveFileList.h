#pragma once

#include "cd/CCdWriterWaveFileItem.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QAbstractItemView;

namespace sonnelo {

// The model of the CD writer's source table: the usable WAV files of the source
// folder by name. The selection is the table's own (linked with setTableView); the
// selection queries are bounded by the row count. Changes reach the table as they
// happen; reloadData repaints.
class CCdWriterWaveFileList : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr const char* kColumnFileName = "fileName";
    static constexpr int kColumnCount = 1;

    explicit CCdWriterWaveFileList(QObject* parent = nullptr);

    void setTableView(QAbstractItemView* view);

    void addItem(const std::string& fileName);
    // index 0 to the item count; any other index inserts nothing.
    void insertItem(const std::string& fileName, int index);
    void deleteAllItems();
    void reloadData();

    int getItemCount() const { return static_cast<int>(m_arrayItemList.size()); }
    // The file name for sub-index 0; no text for any other.
    std::string getItemText(int index, int subIndex) const;

    int getFirstSelectedItemPosition() const;
    int getNextSelectedItemPosition(int after) const;
    int getSelectedCount() const;
    // The selected rows now, ascending, each below the row count.
    std::vector<int> selectedRows() const;
    void selectItem(int index, bool extend);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<std::unique_ptr<CCdWriterWaveFileItem>> m_arrayItemList;
    QPointer<QAbstractItemView> m_listWaveFile;
};

}  // namespace sonnelo
