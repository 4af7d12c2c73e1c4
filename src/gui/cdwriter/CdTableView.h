#pragma once

class QAbstractItemModel;
class QTableView;

namespace sonnelo {

// A table of the CD writer panel: whole rows selected, several at once, no grid, rows
// one line high. Tab leaves the table; the arrows move inside it.
QTableView* makeCdTable(QAbstractItemModel* model, const char* name);

}  // namespace sonnelo
