#pragma once

#include <QList>
#include <QPersistentModelIndex>
#include <QTreeView>

class QMenu;

namespace sonnelo {

class Alerts;
class CDirectoryTree;
class FileSystem;

// The view of the folder tree: one column drawn by CIconCell, no header, a column that
// widens with the depth of the tree, and the folders on the way to the application's
// folder opened as they are first shown. Reports the folder the user picks.
class CDirectoryTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit CDirectoryTreeView(QWidget* parent = nullptr);

    // Shows the tree (not owned). Any model may be set; the folder tree's open requests
    // are followed.
    void setModel(QAbstractItemModel* model) override;
    CDirectoryTree* directoryTree() const;

    // What "New Folder" creates folders through and reports failures to (not owned);
    // without them the context menu offers nothing.
    void setFolderServices(sonnelo::FileSystem* fs, sonnelo::Alerts* alerts);

    // The context menu of a row: "New Folder". Null when there is nothing to offer.
    QMenu* makeContextMenu(const QModelIndex& index, QWidget* parent);

    // Makes "New Folder" (or "New Folder 2"...) in the row's folder, selects it and
    // opens its name for editing; a failure gets a message with the system's reason.
    // True when it was made.
    bool newFolderIn(const QModelIndex& index);

    // Renames the row's folder (not a place) in the same parent, never replacing
    // anything, and selects it under its new name; a refused name gets a message that
    // says why, and the folder keeps its name. True when it has the new name. F2 and
    // an edited name come here.
    bool renameFolder(const QModelIndex& index, const QString& newName);

signals:
    // The current folder has changed (its full path): the user picked it, or the one
    // picked before has gone from the disk and a neighbour took its place.
    void directorySelected(const QString& path);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    using QTreeView::edit;
    // Remembers the row whose name is edited: the current row may move before it commits.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // An edited name goes to the disk through renameFolder, not into the model.
    void commitData(QWidget* editor) override;

private:
    void openRequested(const QModelIndex& index);

    sonnelo::FileSystem* m_pFileSystem = nullptr;
    sonnelo::Alerts* m_pAlerts = nullptr;
    QPersistentModelIndex m_editedIndex;  // the row whose name the editor holds
};

}  // namespace sonnelo
