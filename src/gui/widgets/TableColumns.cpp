#include "gui/widgets/TableColumns.h"

#include <QHeaderView>
#include <QTableView>

namespace sonnelo {

void fitColumnsToWidth(QTableView& table, std::initializer_list<int> nameColumns)
{
    QHeaderView* header = table.horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int column : nameColumns)
        header->setSectionResizeMode(column, QHeaderView::Stretch);
    table.setTextElideMode(Qt::ElideMiddle);  // both ends of a file name or path say most
}

}  // namespace sonnelo
