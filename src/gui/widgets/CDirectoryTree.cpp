/*
 * Serves a folder tree to Qt views and keeps its rows in step with the disk. Rows are read on
 * demand: a view calls fetchMore, which marks a branch as read and hands it to rereadBranch, and
 * the watcher later drives the same re-read through folderChanged. Lookups by path walk the rows
 * already read, while revealPath also reads what lies on its way. An index holds a parent branch
 * and a row, so rows may change only between the model's begin and end notifications. Items taken
 * out go through retire, which drops their watches and frees them later from the event loop.
 */
#include "gui/widgets/CDirectoryTree.h"

#include "folders/CDirectoryLeaf.h"
#include "linux/LocalFileSystem.h"

#include <QFileIconProvider>
#include <QPersistentModelIndex>
#include <QTimer>

#include <algorithm>
#include <unordered_set>

namespace sonnelo {

namespace {

// Children are kept in listing order, so a name is found by binary search.
CDirectoryItem* childNamed(const CDirectoryBranch& branch, const std::string& name)
{
    // A lower-bound search: among a, c, d, f, looking for d narrows 0..4 to 0..2, then to 2..2,
    // and row 2 is compared by name. For a name past the last child lo ends at the count, hence
    // the null test below. It works only while children stay sorted by naturalLess.
    int lo = 0, hi = branch.countChildItem();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (sonnelo::naturalLess(branch.childItemAtIndex(mid)->getDirectory(), name))
            lo = mid + 1;
        else
            hi = mid;
    }
    CDirectoryItem* item = branch.childItemAtIndex(lo);
    return (item && item->getDirectory() == name) ? item : nullptr;
}

}  // namespace

// Passes an owned file system and a null fs, so the reader uses the owned one. Place 0 is flagged
// to open at first display.
CDirectoryTree::CDirectoryTree(const std::string& strAppPath, QObject* parent)
    : CDirectoryTree(std::make_unique<sonnelo::LocalFileSystem>(), nullptr, strAppPath,
                     {sonnelo::FolderPlace{"/home", "/home"}}, 0, parent)
{ }

CDirectoryTree::CDirectoryTree(const std::string& strAppPath, const std::string& strTopPath,
                               const sonnelo::FileSystem& fs, QObject* parent)
    : CDirectoryTree(nullptr, &fs, strAppPath, {sonnelo::FolderPlace{strTopPath, strTopPath}}, 0, parent)
{ }

// placeHolding gives the row of the place to open on the way to the application, or a negative
// number that matches no row. The delegated constructor has finished by the time the body runs, so
// the places are already rows and can be flagged again.
CDirectoryTree::CDirectoryTree(const std::string& strAppPath, const std::vector<sonnelo::FolderPlace>& places,
                               const sonnelo::FileSystem& fs, QObject* parent)
    : CDirectoryTree(nullptr, &fs, strAppPath, places, sonnelo::placeHolding(places, strAppPath), parent)
{
    // The first place, where the tree starts, opens too. The whole file system does not
    // open toward the application: an installed one would unfold /usr at every start.
    if (!places.empty())
        m_rootItem->childItemAtIndex(0)->setAppDirectoryFlag(true);
    // Runs last so that it overrides both flags set before. With places /home/u and / and an
    // application in /usr/bin, row 1 is flagged by the delegated constructor and cleared here, and
    // row 0 stays flagged.
    for (int row = 0; row < m_rootItem->countChildItem(); ++row) {
        CDirectoryItem* place = m_rootItem->childItemAtIndex(row);
        if (place->getPath() == "/")
            place->setAppDirectoryFlag(false);
    }
}

// One of ownFileSystem and fs must be non-null: with a null fs the reader is bound to the owned
// object. That relies on m_ownFileSystem being declared, and so initialised, before m_reader,
// which keeps using the file system afterwards.
CDirectoryTree::CDirectoryTree(std::unique_ptr<sonnelo::FileSystem> ownFileSystem,
                               const sonnelo::FileSystem* fs, const std::string& strAppPath,
                               const std::vector<sonnelo::FolderPlace>& places, int openPlace,
                               QObject* parent)
    : QAbstractItemModel(parent)
    , m_ownFileSystem(std::move(ownFileSystem))
    , m_reader(fs ? *fs : *m_ownFileSystem, strAppPath)
    , m_rootItem(CDirectoryBranch::directoryWithPath("root", "root"))
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &CDirectoryTree::folderChanged);
    for (std::size_t i = 0; i < places.size(); ++i) {
        auto place = makePlace(places[i]);
        place->setAppDirectoryFlag(static_cast<int>(i) == openPlace);
        m_rootItem->addChildItem(std::move(place));
    }
    // The hidden root has no folder on disk. Marking it as read keeps fetchMore from listing a
    // path called "root" and removing the places as folders that have gone.
    m_rootItem->setChildrenRead(true);
}

std::unique_ptr<CDirectoryBranch> CDirectoryTree::makePlace(const sonnelo::FolderPlace& place) const
{
    // A place is always a branch: it shows no expander once read and found empty.
    auto item = CDirectoryBranch::directoryWithPath(place.name, place.path);
    // A place that is not a folder at this moment still gets its row, but no watch.
    if (m_reader.getFileSystem().isDirectory(place.path))
        const_cast<QFileSystemWatcher&>(m_watcher).addPath(QString::fromStdString(place.path));
    return item;
}

// Works in two passes, first removing the places no longer listed and then inserting the new ones
// between those that stay. Kept rows are never taken out, so their open state in a view and the
// items below them survive.
void CDirectoryTree::setPlaces(const std::vector<sonnelo::FolderPlace>& places)
{
    auto isListed = [&places](const CDirectoryItem& item) {
        for (const sonnelo::FolderPlace& place : places) {
            // Both name and path must match: a place that only changes its name is removed and
            // inserted again, and what was read below it is read anew.
            if (place.path == item.getPath() && place.name == item.getDirectory())
                return true;
        }
        return false;
    };
    // Going from the end, a removal shifts only rows already checked.
    for (int row = m_rootItem->countChildItem() - 1; row >= 0; --row) {
        if (isListed(*m_rootItem->childItemAtIndex(row)))
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        auto taken = m_rootItem->takeChildItems(row, 1);
        endRemoveRows();
        // Must follow the removal, because retire keeps the watch of any path it can still find in
        // the tree.
        retire(std::move(taken), true);
    }
    // The places that stay are in the new order already; the new ones go between them.
    int row = 0;
    // With rows A, C and places A, B, C: A matches row 0, B differs from C and is inserted at row
    // 1, then C matches at row 2. Past the last row kept is null, so the remaining places are
    // appended.
    for (const sonnelo::FolderPlace& place : places) {
        const CDirectoryItem* kept = m_rootItem->childItemAtIndex(row);
        if (kept && kept->getPath() == place.path && kept->getDirectory() == place.name) {
            ++row;
            continue;
        }
        std::vector<std::unique_ptr<CDirectoryItem>> one;
        one.push_back(makePlace(place));
        beginInsertRows(QModelIndex(), row, row);
        m_rootItem->insertChildItems(row, std::move(one));
        endInsertRows();
        ++row;
    }
}

CDirectoryTree::~CDirectoryTree() = default;

QString CDirectoryTree::columnIdentifier(int column)
{
    return column == 0 ? QString::fromLatin1(kColumnDirectory) : QString();
}

// ---- items and indexes -------------------------------------------------------------

CDirectoryItem* CDirectoryTree::itemFromIndex(const QModelIndex& index) const
{
    // The internal pointer is the parent branch, not the item itself, so the item is looked up by
    // row. The model check comes first because another model's pointer must not be cast to a
    // branch.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<const CDirectoryBranch*>(index.internalPointer())->childItemAtIndex(index.row());
}

const CDirectoryItem* CDirectoryTree::itemAt(const QModelIndex& index) const
{
    return itemFromIndex(index);
}

QModelIndex CDirectoryTree::indexOfItem(const CDirectoryItem* item) const
{
    // The hidden root is represented by an invalid index, as Qt expects for the top level. An item
    // without a parent branch has no row to name either.
    if (!item || item == m_rootItem.get() || !item->getParentBranch())
        return QModelIndex();
    return createIndex(item->getRow(), 0, item->getParentBranch());
}

std::string CDirectoryTree::getPath(const QModelIndex& index) const
{
    const CDirectoryItem* item = itemFromIndex(index);
    return item ? item->getPath() : std::string();
}

// Walks down by name through rows already read and never touches the disk, so null can also mean
// that a folder on the way has not been opened yet.
CDirectoryItem* CDirectoryTree::findBelow(CDirectoryItem* top, const std::string& path) const
{
    const std::string& topPath = top->getPath();
    if (path == topPath)
        return top;
    if (!sonnelo::isFolderWithin(path, topPath))
        return nullptr;
    CDirectoryItem* current = top;
    // The position of the first name below top. For /home/u/music below /home it is 6, giving "u",
    // then 8, giving "music". The root "/" already ends in its slash, so names start at 1 there.
    std::size_t pos = topPath == "/" ? 1 : topPath.size() + 1;
    for (;;) {
        const CDirectoryBranch* branch = asBranch(current);
        if (!branch)
            return nullptr;
        const std::size_t slash = path.find('/', pos);
        current = childNamed(*branch,
                             path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos));
        if (!current || slash == std::string::npos)
            return current;
        pos = slash + 1;
    }
}

// The longest place path that really shows the item wins. With places /home/u and /, /home/u/x is
// taken from the first if it has been read there, otherwise from below /. Of two places with the
// same path, the earlier row wins.
CDirectoryItem* CDirectoryTree::findItem(const std::string& path) const
{
    CDirectoryItem* best = nullptr;
    std::size_t bestLength = 0;
    for (int i = 0; i < m_rootItem->countChildItem(); ++i) {
        CDirectoryItem* top = m_rootItem->childItemAtIndex(i);
        if (!sonnelo::isFolderWithin(path, top->getPath()) || (best && top->getPath().size() <= bestLength))
            continue;
        if (CDirectoryItem* found = findBelow(top, path)) {
            best = found;
            bestLength = top->getPath().size();
        }
    }
    return best;
}

std::vector<CDirectoryItem*> CDirectoryTree::findItems(const std::string& path) const
{
    std::vector<CDirectoryItem*> found;
    for (int i = 0; i < m_rootItem->countChildItem(); ++i) {
        if (CDirectoryItem* item = findBelow(m_rootItem->childItemAtIndex(i), path))
            found.push_back(item);
    }
    return found;
}

// Unlike findBelow, reads unread folders on the way, so it can insert rows and send notifications.
// The places are copied in row order, which lets the result of placeHolding serve as a row number.
QModelIndex CDirectoryTree::revealPath(const std::string& path)
{
    std::vector<sonnelo::FolderPlace> places;
    for (int i = 0; i < m_rootItem->countChildItem(); ++i) {
        const CDirectoryItem* top = m_rootItem->childItemAtIndex(i);
        places.push_back(sonnelo::FolderPlace{top->getDirectory(), top->getPath()});
    }
    const int placeRow = sonnelo::placeHolding(places, path);
    if (placeRow < 0)
        return QModelIndex();
    CDirectoryItem* const place = m_rootItem->childItemAtIndex(placeRow);
    CDirectoryItem* current = place;
    const std::string topPath = place->getPath();
    std::size_t pos = topPath == "/" ? 1 : topPath.size() + 1;
    bool reread = false;
    // After the last name pos is set to path.size() + 1, which ends the loop. When the path is the
    // place itself the loop is not entered.
    while (pos < path.size() + 1 && current->getPath() != path) {
        CDirectoryBranch* branch = asBranch(current);
        if (branch && !branch->isChildrenRead())
            fetchMore(indexOfItem(branch));
        const std::size_t slash = path.find('/', pos);
        const std::string name =
            path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        CDirectoryItem* next = branch ? childNamed(*branch, name) : nullptr;
        if (!next && !reread) {
            // Made since the folder was read (in a folder dialog, say) and not yet
            // reported by the watcher: the folder is read again now, once.
            const std::string at = current->getPath();
            // This may replace current by an item of the other kind. A leaf that has just gained
            // its first subfolder becomes an unread branch, which the next pass fetches before
            // looking for the name again.
            folderChanged(QString::fromStdString(at));
            // The old pointer may now name a retired item outside the tree, so the item is looked
            // up again by path. Null means the folder itself has gone.
            current = findBelow(place, at);
            reread = true;
            if (!current)
                return QModelIndex();
            continue;
        }
        if (!next)
            return QModelIndex();
        current = next;
        // Each level gets its own single re-read. Without the flag, a missing folder would be
        // looked for forever.
        reread = false;
        pos = slash == std::string::npos ? path.size() + 1 : slash + 1;
    }
    return current->getPath() == path ? indexOfItem(current) : QModelIndex();
}

QModelIndex CDirectoryTree::indexForPath(const std::string& path) const
{
    return indexOfItem(findItem(path));
}

// ---- the model ---------------------------------------------------------------------

QModelIndex CDirectoryTree::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column != 0)
        return QModelIndex();
    // An invalid parent stands for the hidden root, whose children are the places. A leaf gives a
    // null branch and so has no rows.
    const CDirectoryBranch* branch = parent.isValid() ? asBranch(itemFromIndex(parent)) : m_rootItem.get();
    if (!branch || row >= branch->countChildItem())
        return QModelIndex();
    // The pointer passes through void*, so it must be stored as a CDirectoryBranch*, the type that
    // itemFromIndex and parent cast it back to.
    return createIndex(row, column, const_cast<CDirectoryBranch*>(branch));
}

QModelIndex CDirectoryTree::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.model() != this)
        return QModelIndex();
    // The internal pointer is already the parent, so only that branch's own index is needed. For a
    // place it is the hidden root, which indexOfItem turns into an invalid index.
    return indexOfItem(static_cast<const CDirectoryBranch*>(child.internalPointer()));
}

int CDirectoryTree::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const CDirectoryBranch* branch = parent.isValid() ? asBranch(itemFromIndex(parent)) : m_rootItem.get();
    return branch ? branch->countChildItem() : 0;
}

int CDirectoryTree::columnCount(const QModelIndex&) const
{
    return 1;
}

bool CDirectoryTree::hasChildren(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return false;
    const CDirectoryBranch* branch = parent.isValid() ? asBranch(itemFromIndex(parent)) : m_rootItem.get();
    // A branch that has been read and turned out empty (only a place can stay a
    // branch then) shows no expander.
    return branch && (!branch->isChildrenRead() || branch->countChildItem() > 0);
}

bool CDirectoryTree::canFetchMore(const QModelIndex& parent) const
{
    const CDirectoryBranch* branch = parent.isValid() ? asBranch(itemFromIndex(parent)) : m_rootItem.get();
    return branch && !branch->isChildrenRead();
}

void CDirectoryTree::fetchMore(const QModelIndex& parent)
{
    CDirectoryBranch* branch = parent.isValid() ? asBranch(itemFromIndex(parent)) : m_rootItem.get();
    if (!branch || branch->isChildrenRead())
        return;
    // Set before the rows are inserted: a view that asks canFetchMore while handling the insertion
    // gets false, and no second read starts inside the first.
    branch->setChildrenRead(true);
    rereadBranch(*branch);
}

QVariant CDirectoryTree::data(const QModelIndex& index, int role) const
{
    CDirectoryItem* item = itemFromIndex(index);
    if (!item)
        return QVariant();
    switch (role) {
    case Qt::EditRole:
        return QString::fromStdString(item->getDirectory());
    case Qt::DisplayRole:
        if (columnIdentifier(index.column()) != QLatin1String(kColumnDirectory))
            return QVariant();
        // Only the display role triggers opening, so asking for the edit text, the path or the
        // icon leaves the flag alone.
        if (item->isAppDirectory())
            requestExpand(*item);
        return QString::fromStdString(item->getDirectory());
    case Qt::DecorationRole:
        // Fetched at the first request and then shared by all rows, so painting does not ask the
        // icon provider again.
        if (m_iconFolder.isNull())
            m_iconFolder = QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
        return m_iconFolder;
    case Qt::ToolTipRole:
    case PathRole:
        return QString::fromStdString(item->getPath());
    default:
        return QVariant();
    }
}

QVariant CDirectoryTree::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnIdentifier(section);
    return QVariant();
}

Qt::ItemFlags CDirectoryTree::flags(const QModelIndex& index) const
{
    if (!itemFromIndex(index))
        return Qt::NoItemFlags;
    // A folder below a place may be renamed (through the view); a place is no folder of ours.
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.parent().isValid() ? flags | Qt::ItemIsEditable : flags;
}

void CDirectoryTree::requestExpand(CDirectoryItem& item) const
{
    // Each flag is used once. The request goes out from the event loop, not from inside
    // data(): a view must not re-lay itself out while it is painting.
    item.setAppDirectoryFlag(false);
    auto* self = const_cast<CDirectoryTree*>(this);
    // A persistent index follows its row if others are inserted or removed before the queued call
    // runs, and turns invalid if the row itself goes, in which case nothing is emitted. With the
    // tree as context, the call is dropped when the tree is destroyed first.
    QPersistentModelIndex target(indexOfItem(&item));
    QMetaObject::invokeMethod(
        self,
        [self, target]() {
            if (target.isValid())
                emit self->expandRequested(target);
        },
        Qt::QueuedConnection);
}

// ---- keeping in step with the disk -------------------------------------------------

void CDirectoryTree::folderChanged(const QString& qpath)
{
    const std::string path = qpath.toStdString();
    // Checked once, so that all items of this path are treated alike even if the disk changes
    // during the loop.
    const bool present = m_reader.getFileSystem().isDirectory(path);
    // Items of one path never lie below each other, so a re-read for one leaves the
    // others in place (and retired items live on until the event loop).
    for (CDirectoryItem* item : findItems(path)) {
        if (!present) {
            // The folder itself has gone: its parent's re-read drops the row. A place
            // stays and merely loses its children.
            CDirectoryBranch* parent = item->getParentBranch();
            if (parent == m_rootItem.get()) {
                if (CDirectoryBranch* top = asBranch(item); top && top->isChildrenRead())
                    rereadBranch(*top);
            } else if (parent && parent->isChildrenRead()) {
                rereadBranch(*parent);
            }
            continue;
        }
        // An unread branch is left unread, since its children will be listed when it is opened.
        // Its kind is still checked below.
        if (CDirectoryBranch* branch = asBranch(item); branch && branch->isChildrenRead())
            rereadBranch(*branch);
        updateKind(*item);
    }
}

// Compares the names on disk with the rows in two passes, removals and then insertions, so items
// that stay keep their object and whatever was read below them. The names must come in the same
// order as the rows, because both the merge here and the search in childNamed depend on it.
void CDirectoryTree::rereadBranch(CDirectoryBranch& branch)
{
    // Stays usable through all the notifications below: they change rows under this branch, not
    // the branch's own row.
    const QModelIndex branchIndex = indexOfItem(&branch);
    const std::vector<std::string> names = m_reader.visibleSubfolders(branch.getPath());
    const std::unordered_set<std::string> present(names.begin(), names.end());

    // Rows whose folder has gone, in runs from the end so the rows before stay put.
    int row = branch.countChildItem();
    // With rows a, b, c, d and only a and d on disk: d is kept, the run grows from c back to b,
    // rows 1 to 2 go in one notification, and a is kept.
    while (row > 0) {
        const int last = row - 1;
        if (present.count(branch.childItemAtIndex(last)->getDirectory())) {
            row = last;
            continue;
        }
        int first = last;
        while (first > 0 && !present.count(branch.childItemAtIndex(first - 1)->getDirectory()))
            --first;
        beginRemoveRows(branchIndex, first, last);
        auto taken = branch.takeChildItems(first, last - first + 1);
        endRemoveRows();
        retire(std::move(taken), true);
        row = first;
    }

    // What is left is in listing order and a part of names: insert the new folders in
    // runs between the kept rows.
    auto isKeptAt = [&branch](int i, const std::string& name) {
        const CDirectoryItem* kept = branch.childItemAtIndex(i);
        return kept && kept->getDirectory() == name;
    };
    // i counts rows and j counts names. With rows a, d and names a to e: a matches, b and c go in
    // as rows 1 to 2, d matches at row 3, and e goes in at row 4. Past the last row nothing is
    // kept, so the rest forms one run.
    int i = 0;
    std::size_t j = 0;
    while (j < names.size()) {
        if (isKeptAt(i, names[j])) {
            ++i;
            ++j;
            continue;
        }
        std::vector<std::unique_ptr<CDirectoryItem>> run;
        while (j < names.size() && !isKeptAt(i, names[j])) {
            run.push_back(
                m_reader.makeItem(names[j], CDirectoryReader::childPath(branch.getPath(), names[j])));
            ++j;
        }
        const int count = static_cast<int>(run.size());
        // Has to come before the insertion, which moves the items out of run.
        watchItems(run);
        beginInsertRows(branchIndex, i, i + count - 1);
        branch.insertChildItems(i, std::move(run));
        endInsertRows();
        i += count;
    }
}

// Swaps a leaf for a branch or the reverse when the folder has gained its first subfolder or lost
// its last. The caller's item is out of the tree afterwards, but stays alive until the event loop
// runs.
void CDirectoryTree::updateKind(CDirectoryItem& item)
{
    CDirectoryBranch* parent = item.getParentBranch();
    if (!parent || parent == m_rootItem.get())
        return;  // a place stays a branch
    const bool wantBranch = m_reader.isExistChild(item.getPath());
    if (wantBranch == !item.isChildItem())
        return;

    // The row stays where it is and keeps its index (an index names a row of the
    // parent); only the object behind it changes kind.
    const int row = item.getRow();
    // Indexes of the children hold this branch as their internal pointer, so those rows must be
    // removed, with notification, before the object is replaced.
    if (CDirectoryBranch* branch = asBranch(&item))
        removeAllChildren(*branch);
    std::unique_ptr<CDirectoryItem> replacement;
    if (wantBranch)
        replacement = CDirectoryBranch::directoryWithPath(item.getDirectory(), item.getPath());
    else
        replacement = CDirectoryLeaf::directoryWithPath(item.getDirectory(), item.getPath());
    // An opening request not yet used must survive the swap, or the way to the application would
    // stop at this folder.
    replacement->setAppDirectoryFlag(item.isAppDirectory());
    std::vector<std::unique_ptr<CDirectoryItem>> old;
    old.push_back(parent->replaceChildItem(row, std::move(replacement)));
    retire(std::move(old), false);  // same path: the new item keeps the watch
    // Built from the row and the parent, since item itself no longer belongs to the tree.
    const QModelIndex changed = createIndex(row, 0, parent);
    emit dataChanged(changed, changed);
}

void CDirectoryTree::removeAllChildren(CDirectoryBranch& branch)
{
    // For an empty branch the last row would be -1, a range that beginRemoveRows does not accept.
    if (branch.countChildItem() == 0)
        return;
    beginRemoveRows(indexOfItem(&branch), 0, branch.countChildItem() - 1);
    auto taken = branch.takeChildItems(0, branch.countChildItem());
    endRemoveRows();
    retire(std::move(taken), true);
}

void CDirectoryTree::watchItems(const std::vector<std::unique_ptr<CDirectoryItem>>& items)
{
    if (items.empty())
        return;
    QStringList paths;
    paths.reserve(static_cast<int>(items.size()));
    for (const auto& item : items)
        paths.append(QString::fromStdString(item->getPath()));
    m_watcher.addPaths(paths);
}

// Only collects the paths of the item and of everything read below it; retire decides which
// watches really end.
void CDirectoryTree::unwatchSubtree(const CDirectoryItem& item, QStringList& paths) const
{
    paths.append(QString::fromStdString(item.getPath()));
    if (const CDirectoryBranch* branch = asBranch(&item)) {
        for (int i = 0; i < branch->countChildItem(); ++i)
            unwatchSubtree(*branch->childItemAtIndex(i), paths);
    }
}

// Takes over items that have already left the tree. Were they still in it, findItems would find
// them and their watches would stay. With unwatch false, as in updateKind, the path is still shown
// by a new item that needs the watch.
void CDirectoryTree::retire(std::vector<std::unique_ptr<CDirectoryItem>> items, bool unwatch)
{
    if (items.empty())
        return;
    if (unwatch) {
        QStringList paths;
        for (const auto& item : items)
            unwatchSubtree(*item, paths);
        // A folder still shown below another place keeps its watch.
        paths.erase(
            std::remove_if(paths.begin(), paths.end(),
                           [this](const QString& path) { return !findItems(path.toStdString()).empty(); }),
            paths.end());
        if (!paths.isEmpty())
            m_watcher.removePaths(paths);
    }
    for (auto& item : items)
        m_retiredItems.push_back(std::move(item));
    // Freed once control is back in the event loop: by then every view has handled the
    // removal, and no index given out before it can still be in use.
    if (!m_releaseScheduledFlg) {
        // Several removals in one pass share a single timer. The tree is the timer's context, so a
        // tree destroyed first gets no late call.
        m_releaseScheduledFlg = true;
        QTimer::singleShot(0, this, [this]() { releaseRetired(); });
    }
}

void CDirectoryTree::releaseRetired()
{
    // Reset so that the next retire schedules a new release.
    m_releaseScheduledFlg = false;
    m_retiredItems.clear();
}

}  // namespace sonnelo
