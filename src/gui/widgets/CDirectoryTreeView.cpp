#include "gui/widgets/CDirectoryTreeView.h"

#include "gui/widgets/CDirectoryTree.h"
#include "gui/widgets/CIconCell.h"

#include "folders/FolderPlaces.h"
#include "platform/Alerts.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>

#include <memory>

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
    // F2 renames; a double click opens the folder as before.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
}

void CDirectoryTreeView::setModel(QAbstractItemModel* model)
{
    // Must run before the base call, because directoryTree() reads the model still set.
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
    // expand() needs an index of the model being shown, so one from another model is ignored.
    if (index.isValid() && index.model() == model())
        expand(index);
}

void CDirectoryTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (CDirectoryTree* tree = directoryTree(); tree && current.isValid())
        emit directorySelected(QString::fromStdString(tree->getPath(current)));
}

void CDirectoryTreeView::setFolderServices(sonnelo::FileSystem* fs, sonnelo::Alerts* alerts)
{
    m_pFileSystem = fs;
    m_pAlerts = alerts;
}

QMenu* CDirectoryTreeView::makeContextMenu(const QModelIndex& index, QWidget* parent)
{
    if (!index.isValid() || !directoryTree() || !m_pFileSystem || !m_pAlerts)
        return nullptr;
    auto* menu = new QMenu(parent);
    QAction* newFolder = menu->addAction(tr("New Folder"));
    newFolder->setObjectName(QStringLiteral("newFolder"));
    // The menu can stay open while the watcher changes rows; a persistent index follows its row
    // and turns invalid if that row is removed.
    const QPersistentModelIndex target(index);
    connect(newFolder, &QAction::triggered, this, [this, target]() {
        if (target.isValid())
            newFolderIn(target);
    });
    return menu;
}

void CDirectoryTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu(makeContextMenu(indexAt(event->pos()), this));
    if (menu)
        menu->exec(event->globalPos());
}

bool CDirectoryTreeView::newFolderIn(const QModelIndex& index)
{
    CDirectoryTree* tree = directoryTree();
    if (!tree || !m_pFileSystem || !m_pAlerts || !index.isValid())
        return false;
    const std::string parentPath = tree->getPath(index);
    std::string created;
    const sonnelo::Result made = sonnelo::makeNewFolder(*m_pFileSystem, parentPath, created);
    if (!made) {
        m_pAlerts->warn("The new folder could not be created in " + parentPath + ".", made.reason());
        return false;
    }
    // Shown at once, not when the watcher reports it; a leaf turns into a branch in its
    // row, so the index stays good.
    const QPersistentModelIndex parent(index);
    tree->folderChanged(QString::fromStdString(parentPath));
    if (tree->canFetchMore(parent))
        tree->fetchMore(parent);
    for (int row = 0; row < tree->rowCount(parent); ++row) {
        const QModelIndex child = tree->index(row, 0, parent);
        if (tree->getPath(child) == created) {
            expand(parent);
            setCurrentIndex(child);
            scrollTo(child);
            edit(child);  // the name is the user's to give at once
            break;
        }
    }
    return true;
}

bool CDirectoryTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool editing = QTreeView::edit(index, trigger, event);
    if (editing)
        m_editedIndex = index;
    return editing;
}

void CDirectoryTreeView::commitData(QWidget* editor)
{
    auto* field = qobject_cast<QLineEdit*>(editor);
    const QPersistentModelIndex index = m_editedIndex;
    if (!field || !index.isValid())
        return;
    const QString name = field->text();
    // After the editor has closed: a message box must not take the focus from an
    // editor that would commit again on losing it.
    QMetaObject::invokeMethod(
        this,
        [this, index, name] {
            if (index.isValid())
                renameFolder(index, name);
        },
        Qt::QueuedConnection);
}

bool CDirectoryTreeView::renameFolder(const QModelIndex& index, const QString& newName)
{
    CDirectoryTree* tree = directoryTree();
    if (!tree || !m_pFileSystem || !m_pAlerts || !index.isValid() ||
        !(tree->flags(index) & Qt::ItemIsEditable))
        return false;
    const std::string path = tree->getPath(index);
    const std::string oldName = index.data(Qt::EditRole).toString().toStdString();
    std::string renamed;
    const sonnelo::Result result =
        sonnelo::renameFolder(*m_pFileSystem, path, newName.toStdString(), renamed);
    if (!result) {
        m_pAlerts->warn("The folder " + oldName + " could not be renamed to " + newName.toStdString() + ".",
                        result.reason());
        return false;
    }
    if (renamed == path)
        return true;
    // Shown at once under its new name, and chosen again there.
    const QPersistentModelIndex parent(index.parent());
    const std::string parentPath = tree->getPath(parent);
    {
        // The row goes and comes back under its new name: a neighbour that is current for
        // that moment is no pick, for this view or anyone watching its selection.
        const QSignalBlocker quiet(selectionModel());
        tree->folderChanged(QString::fromStdString(parentPath));
    }
    const QModelIndex moved = tree->indexForPath(renamed);
    if (moved.isValid()) {
        setCurrentIndex(moved);
        scrollTo(moved);
    }
    return true;
}

}  // namespace sonnelo
