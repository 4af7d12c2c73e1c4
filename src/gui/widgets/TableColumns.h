#pragma once

#include <initializer_list>

class QTableView;

namespace sonnelo {

// Name columns share the width the table has to spare (long names are elided there);
// every other column is as wide as its content. So a table fits its view from a small
// laptop window to a full-HD one and never needs sideways scrolling.
void fitColumnsToWidth(QTableView& table, std::initializer_list<int> nameColumns);

}  // namespace sonnelo
