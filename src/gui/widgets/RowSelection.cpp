/*
 * Translates between plain row numbers and a Qt selection of cells. Reading collapses the selected
 * cells into a sorted row list, while changing a selection ignores a foreign model or a row out of
 * range.
 */
#include "gui/widgets/RowSelection.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>

#include <algorithm>

namespace sonnelo::rowselection {

namespace {

bool holdsRow(const QAbstractItemModel& model, int row)
{
    return row >= 0 && row < model.rowCount();
}

}  // namespace

std::vector<int> selectedRows(const QItemSelectionModel& selection, const QAbstractItemModel& model)
{
    std::vector<int> rows;
    // A fully selected row of six columns yields its number six times here.
    for (const QModelIndex& index : selection.selectedIndexes())
        if (index.model() == &model && holdsRow(model, index.row()))
            rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    // std::unique drops only adjacent repeats, hence the sort first: 4, 1, 4 becomes 1, 4, 4 and
    // then 1, 4.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void selectRow(QItemSelectionModel& selection, const QAbstractItemModel& model, int row, bool extend)
{
    if (selection.model() != &model || !holdsRow(model, row))
        return;
    const QItemSelectionModel::SelectionFlags how =
        (extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
        QItemSelectionModel::Rows;
    // The Rows flag widens the cell in column 0 to the whole row.
    selection.select(model.index(row, 0), how);
}

void deselectRow(QItemSelectionModel& selection, const QAbstractItemModel& model, int row)
{
    if (selection.model() != &model || !holdsRow(model, row))
        return;
    selection.select(model.index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

}  // namespace sonnelo::rowselection
