#pragma once

#include <QList>
#include <QPersistentModelIndex>
#include <QTreeView>

namespace sonnelo {

class CDirectoryTree;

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

signals:
    // The current folder has changed (its full path): the user picked it, or the one
    // picked before has gone from the disk and a neighbour took its place.
    void directorySelected(const QString& path);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void openRequested(const QModelIndex& index);
};

}  // namespace sonnelo
