#pragma once

#include "folders/CDirectoryBranch.h"
#include "folders/CDirectoryReader.h"
#include "folders/FolderPlaces.h"
#include "platform/FileSystem.h"

#include <QAbstractItemModel>
#include <QFileSystemWatcher>
#include <QIcon>

#include <memory>
#include <string>
#include <vector>

namespace sonnelo {

// The folder tree of the computer's disk, folders only. Its top level is a list of
// places (home, music folder, removable media, the whole file system), or one folder.
//
// Children are read when the view first opens a folder (fetchMore) and are kept in step
// with the disk through a file-system watcher: a re-read compares the folder's current
// subfolders with the rows shown, keeps the items that stay, and inserts and removes
// only the others, with the model's notifications. Every shown folder is watched too, so
// one that gains or loses its last subfolder turns into a branch or a leaf in place.
// An index names a row of a branch (the branch is the index's internal pointer), so an
// item replaced in place never leaves a stale index behind; items taken out are freed
// only once control has returned to the event loop.
//
// Items flagged on the way to the application's folder ask to be opened the first time
// their name is shown: the model then emits expandRequested from the event loop.
class CDirectoryTree : public QAbstractItemModel {
    Q_OBJECT

public:
    // The identifier of the one column: it shows the folder's name.
    static constexpr const char* kColumnDirectory = "Directory";
    // The full path of an item, as text.
    static constexpr int PathRole = Qt::UserRole + 1;

    // strAppPath: the folder that holds the running application (may be empty).
    // The tree starts at "/home" on the local file system.
    explicit CDirectoryTree(const std::string& strAppPath, QObject* parent = nullptr);
    // The same from another top folder and file system (fs must outlive the tree).
    CDirectoryTree(const std::string& strAppPath, const std::string& strTopPath, const FileSystem& fs,
                   QObject* parent = nullptr);
    // The tree of places; the first place (home) opens by itself, and so does the
    // innermost place holding the application's folder on the way there, unless that is
    // the whole file system.
    CDirectoryTree(const std::string& strAppPath, const std::vector<sonnelo::FolderPlace>& places,
                   const sonnelo::FileSystem& fs, QObject* parent = nullptr);
    ~CDirectoryTree() override;

    // Replaces the places: those that stay keep their rows and everything read below
    // them; the others come and go with the model's notifications.
    void setPlaces(const std::vector<sonnelo::FolderPlace>& places);

    // Reads the folders on the way to the path from the innermost place that holds it
    // (a folder read before is read again when the next one is not among its rows: it
    // may have been made since), and returns the index of its row; invalid when the
    // folder is not shown in the tree (hidden, missing, or outside every place).
    QModelIndex revealPath(const std::string& path);

    // The full path of the item at the index; empty for an invalid index.
    std::string getPath(const QModelIndex& index) const;
    // The index of the shown item with that path, or an invalid index when no such
    // row is shown (its parent has not been opened, or it does not exist).
    QModelIndex indexForPath(const std::string& path) const;
    // The item at the index (null for an invalid index); owned by the tree.
    const CDirectoryItem* itemAt(const QModelIndex& index) const;
    const std::string& getAppPath() const { return m_reader.getAppPath(); }

    static QString columnIdentifier(int column);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

public slots:
    // Brings the item at the path in step with the disk: its children when they have
    // been read, and whether it is a branch or a leaf. Called by the watcher.
    void folderChanged(const QString& path);

signals:
    // A flagged item has been shown for the first time: the view should open it.
    void expandRequested(const QModelIndex& index);

private:
    CDirectoryTree(std::unique_ptr<sonnelo::FileSystem> ownFileSystem, const sonnelo::FileSystem* fs,
                   const std::string& strAppPath, const std::vector<sonnelo::FolderPlace>& places,
                   int openPlace, QObject* parent);

    CDirectoryItem* itemFromIndex(const QModelIndex& index) const;
    QModelIndex indexOfItem(const CDirectoryItem* item) const;
    // The shown item with the path below the innermost place that holds it, or null.
    CDirectoryItem* findItem(const std::string& path) const;
    // Every shown item with the path: a folder may be shown below more than one place.
    std::vector<CDirectoryItem*> findItems(const std::string& path) const;
    CDirectoryItem* findBelow(CDirectoryItem* top, const std::string& path) const;
    std::unique_ptr<CDirectoryBranch> makePlace(const sonnelo::FolderPlace& place) const;

    void rereadBranch(CDirectoryBranch& branch);
    void updateKind(CDirectoryItem& item);
    void removeAllChildren(CDirectoryBranch& branch);
    void watchItems(const std::vector<std::unique_ptr<CDirectoryItem>>& items);
    void unwatchSubtree(const CDirectoryItem& item, QStringList& paths) const;
    void retire(std::vector<std::unique_ptr<CDirectoryItem>> items, bool unwatch);
    void releaseRetired();
    void requestExpand(CDirectoryItem& item) const;

    std::unique_ptr<FileSystem> m_ownFileSystem;
    CDirectoryReader m_reader;
    std::unique_ptr<CDirectoryBranch> m_rootItem;  // hidden root "root"; its children are the places
    QFileSystemWatcher m_watcher;
    std::vector<std::unique_ptr<CDirectoryItem>> m_retiredItems;
    bool m_releaseScheduledFlg = false;
    mutable QIcon m_iconFolder;
};

}  // namespace sonnelo
