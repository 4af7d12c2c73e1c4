#include "gui/widgets/CDirectoryTreeView.h"

#include "gui/widgets/CDirectoryTree.h"
#include "gui/widgets/CIconCell.h"

#include <QHeaderView>

namespace sonnelo {

CDirectoryTreeView::CDirectoryTreeView(QWidget* parent)
    : QTreeView(parent)
{
    setItemDelegateForColumn(0, new CIconCell(this));
    setHeaderHidden(true);
    setUniformRowHeights(true);  // large folders: no per-row height queries
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The folder column widens with the tree's depth; a scroll bar appears instead of
    // cutting names off.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void CDirectoryTreeView::setModel(QAbstractItemModel* model)
{
    if (CDirectoryTree* old = directoryTree())
        disconnect(old, nullptr, this, nullptr);
    QTreeView::setModel(model);
    if (auto* tree = qobject_cast<CDirectoryTree*>(model))
        connect(tree, &CDirectoryTree::expandRequested, this, &CDirectoryTreeView::openRequested);
}

CDirectoryTree* CDirectoryTreeView::directoryTree() const
{
    return qobject_cast<CDirectoryTree*>(model());
}

void CDirectoryTreeView::openRequested(const QModelIndex& index)
{
    if (index.isValid() && index.model() == model())
        expand(index);
}

void CDirectoryTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (CDirectoryTree* tree = directoryTree(); tree && current.isValid())
        emit directorySelected(QString::fromStdString(tree->getPath(current)));
}

}  // namespace sonnelo
