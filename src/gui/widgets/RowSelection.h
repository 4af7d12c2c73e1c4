#pragma once

#include <vector>

class QAbstractItemModel;
class QItemSelectionModel;

namespace sonnelo::rowselection {

// The rows of model that have a selected cell (any column counts for its row),
// ascending, each once, each below the model's row count.
std::vector<int> selectedRows(const QItemSelectionModel& selection, const QAbstractItemModel& model);

// Selects the whole row; with extend it joins the selection, else it replaces it. A row
// outside the model changes nothing.
void selectRow(QItemSelectionModel& selection, const QAbstractItemModel& model, int row, bool extend);

// Takes the whole row out of the selection.
void deselectRow(QItemSelectionModel& selection, const QAbstractItemModel& model, int row);

}  // namespace sonnelo::rowselection
