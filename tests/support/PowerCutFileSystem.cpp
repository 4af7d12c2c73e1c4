/*
 * Carries out file calls on the local file system while logging the successful changes and syncs
 * below one root folder, then works out from the log what a power cut could have left there. Files
 * and folders are numbered nodes, so data stays with its file through renames; m_start holds the
 * entries found at construction, m_live the paths as they stand now. states() takes each length of
 * the log as the cut, asks durable() which calls a sync had secured, and replays selections of
 * calls with apply() into trees, which put() can write to disk. The starting files must be in
 * place before construction.
 */
#include "support/PowerCutFileSystem.h"

#include "linux/LocalFileSystem.h"
#include "platform/Paths.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace sonnelo::test {

namespace {

std::string readWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

// A file of the inner layer whose writes, truncations and syncs are recorded against its
// node (none: a file outside the root, passed on only).
class PowerCutFileSystem::RecordingFile : public File {
public:
    // The node is looked up once, when the file is opened, so writes through this object still
    // reach the right content after the file has been renamed. The owner is held by reference and
    // must outlive the file.
    RecordingFile(PowerCutFileSystem& owner, std::unique_ptr<File> inner, int node)
        : m_owner(owner)
        , m_inner(std::move(inner))
        , m_node(node)
    { }

    ResultOf<std::size_t> readAt(std::uint64_t offset, void* buffer, std::size_t count) override
    {
        return m_inner->readAt(offset, buffer, count);
    }
    Result writeAt(std::uint64_t offset, const void* buffer, std::size_t count) override
    {
        Result done = m_inner->writeAt(offset, buffer, count);
        // Recorded only after the inner layer succeeded: a failed write leaves no call in the log,
        // so no replayed state contains it.
        if (done && m_node >= 0)
            m_owner.recordFileCall(m_node, Kind::Write, offset, buffer, count);
        return done;
    }
    ResultOf<std::uint64_t> size() override { return m_inner->size(); }
    Result truncate(std::uint64_t length) override
    {
        Result done = m_inner->truncate(length);
        // For a truncation the offset field of the call carries the new length, and there are no
        // bytes.
        if (done && m_node >= 0)
            m_owner.recordFileCall(m_node, Kind::Truncate, length, nullptr, 0);
        return done;
    }
    // Both count as making the data durable: the size a write grew is part of what the
    // engines' syncData calls are for.
    Result syncData() override { return synced(m_inner->syncData()); }
    Result sync() override { return synced(m_inner->sync()); }
    ResultOf<std::uint32_t> permissions() override { return m_inner->permissions(); }
    Result setPermissions(std::uint32_t permissions) override { return m_inner->setPermissions(permissions); }
    Result close() override { return m_inner->close(); }

private:
    Result synced(Result done)
    {
        // A failed sync is not logged, so the writes before it still count as unsynced in
        // durable().
        if (done && m_node >= 0)
            m_owner.recordFileCall(m_node, Kind::SyncFile, 0, nullptr, 0);
        return done;
    }

    PowerCutFileSystem& m_owner;
    std::unique_ptr<File> m_inner;
    int m_node;
};

// Node 0 is the root and must be registered before snapshot() runs, as the numbers of the other
// nodes follow from the size of m_nodes. Give the root without a trailing slash, because
// underRoot() expects the slash right after it.
PowerCutFileSystem::PowerCutFileSystem(std::string root, Renames renames)
    : m_strRoot(std::move(root))
    , m_renames(renames)
{
    m_nodes.push_back(Node{true, {}});
    m_live[m_strRoot] = 0;
    snapshot(m_strRoot, 0);
}

PowerCutFileSystem::~PowerCutFileSystem() = default;

FileSystem& PowerCutFileSystem::target() const
{
    return LocalFileSystem::instance();
}

// Walks the folder recursively and gives each entry the next free node number. The entry goes into
// m_start, the fixed state from which each replay begins, and into m_live, which later calls keep
// up to date.
void PowerCutFileSystem::snapshot(const std::string& path, int folder)
{
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(path)) {
        const std::string name = entry.path().filename().string();
        // Taken before push_back, so it is the index the new node will have.
        const int node = static_cast<int>(m_nodes.size());
        const bool isFolder = entry.is_directory();
        m_nodes.push_back(Node{isFolder, isFolder ? std::string() : readWhole(entry.path())});
        m_start[folder][name] = node;
        m_live[path + "/" + name] = node;
        if (isFolder)
            snapshot(path + "/" + name, node);
    }
}

// Strictly below the root: with root "/tmp/r", "/tmp/r/a" passes, while "/tmp/r" itself and
// "/tmp/rx" do not. The size test comes first so that the index of the slash lies inside the path.
bool PowerCutFileSystem::underRoot(const std::string& path) const
{
    return path.size() > m_strRoot.size() && path.compare(0, m_strRoot.size(), m_strRoot) == 0 &&
           path[m_strRoot.size()] == '/';
}

// The node a path names at this moment, or -1 when it is not tracked. It takes no lock; callers
// hold m_mutex, as they do for record(), moveLive() and eraseLive().
int PowerCutFileSystem::nodeAt(const std::string& path) const
{
    const auto found = m_live.find(path);
    return found == m_live.end() ? -1 : found->second;
}

void PowerCutFileSystem::record(Call call)
{
    m_calls.push_back(std::move(call));
}

void PowerCutFileSystem::recordFileCall(int node, Kind kind, std::uint64_t offset, const void* bytes,
                                        std::size_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Call call;
    call.kind = kind;
    call.node = node;
    call.offset = offset;
    // The bytes are copied because the caller's buffer may be reused as soon as the write returns.
    if (bytes != nullptr)
        call.bytes.assign(static_cast<const char*>(bytes), count);
    record(std::move(call));
}

// Renames the path and all paths below it in m_live, after dropping what the target name held. For
// "/r/a" to "/r/b", "/r/a/x" becomes "/r/b/x", while "/r/ab" stays, since the prefix is compared
// with its slash.
void PowerCutFileSystem::moveLive(const std::string& from, const std::string& to)
{
    eraseLive(to);
    // Collected apart and inserted after the loop, so the loop cannot meet a new path and move it
    // a second time.
    std::map<std::string, int> moved;
    for (auto it = m_live.begin(); it != m_live.end();) {
        if (it->first == from || it->first.compare(0, from.size() + 1, from + "/") == 0) {
            moved[to + it->first.substr(from.size())] = it->second;
            it = m_live.erase(it);
        } else {
            ++it;
        }
    }
    m_live.insert(moved.begin(), moved.end());
}

void PowerCutFileSystem::eraseLive(const std::string& path)
{
    for (auto it = m_live.begin(); it != m_live.end();) {
        if (it->first == path || it->first.compare(0, path.size() + 1, path + "/") == 0)
            it = m_live.erase(it);
        else
            ++it;
    }
}

ResultOf<std::unique_ptr<File>> PowerCutFileSystem::wrap(ResultOf<std::unique_ptr<File>> opened,
                                                         const std::string& path)
{
    if (!opened)
        return opened;
    // Stays -1 for a path that is not tracked; the file then works as usual but leaves nothing in
    // the log.
    int node = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        node = nodeAt(path);
    }
    return ResultOf<std::unique_ptr<File>>::success(
        std::unique_ptr<File>(new RecordingFile(*this, std::move(opened.value()), node)));
}

ResultOf<std::unique_ptr<File>> PowerCutFileSystem::openFile(const std::string& path, OpenMode mode,
                                                             Links links)
{
    return wrap(target().openFile(path, mode, links), path);
}

ResultOf<std::unique_ptr<File>> PowerCutFileSystem::createFile(const std::string& path)
{
    ResultOf<std::unique_ptr<File>> created = target().createFile(path);
    // The entry must be recorded before wrap(), which finds the node by path; in the other order
    // the new file's writes would go unrecorded.
    if (created && underRoot(path))
        recordNewEntry(path, false);
    return wrap(std::move(created), path);
}

// A new node starts with empty content, and what is written later arrives as Write calls. The Link
// call ties it to its parent folder, so a replay that leaves the Link out does not show the file,
// even if its data was synced.
void PowerCutFileSystem::recordNewEntry(const std::string& path, bool folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int node = static_cast<int>(m_nodes.size());
    m_nodes.push_back(Node{folder, {}});
    Call call;
    call.kind = Kind::Link;
    call.node = node;
    call.parent = nodeAt(fileio::FolderOf(path));
    call.name = fileio::NameOf(path);
    record(std::move(call));
    m_live[path] = node;
}

Result PowerCutFileSystem::makeFolder(const std::string& path)
{
    Result done = target().makeFolder(path);
    if (done && underRoot(path))
        recordNewEntry(path, true);
    return done;
}

Result PowerCutFileSystem::removeFolder(const std::string& path)
{
    Result done = target().removeFolder(path);
    if (done)
        recordRemoval(path);
    return done;
}

Result PowerCutFileSystem::removeFile(const std::string& path)
{
    Result done = target().removeFile(path);
    if (done)
        recordRemoval(path);
    return done;
}

// The nodes are looked up before eraseLive() forgets the path. The node itself stays in m_nodes,
// so numbers in earlier calls and in files still open remain valid.
void PowerCutFileSystem::recordRemoval(const std::string& path)
{
    if (!underRoot(path))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    Call call;
    call.kind = Kind::Unlink;
    call.node = nodeAt(path);
    call.parent = nodeAt(fileio::FolderOf(path));
    call.name = fileio::NameOf(path);
    record(std::move(call));
    eraseLive(path);
}

Result PowerCutFileSystem::rename(const std::string& from, const std::string& to)
{
    // Held across the real rename, so that the node found at the target name is still the one
    // being replaced when the calls are recorded.
    std::lock_guard<std::mutex> lock(m_mutex);
    const int replaced = nodeAt(to);
    Result done = target().rename(from, to);
    if (done && underRoot(from) && underRoot(to)) {
        const int toParent = nodeAt(fileio::FolderOf(to));
        // Two calls instead of one let a cut fall between them, giving a state in which the target
        // name is missing. With other rename modes the Move alone puts the new node over the old
        // entry in one step.
        if (m_renames == Renames::Fat && replaced >= 0) {
            // FAT: the old entry is removed first, then the new name is made.
            Call unlink;
            unlink.kind = Kind::Unlink;
            unlink.node = replaced;
            unlink.parent = toParent;
            unlink.name = fileio::NameOf(to);
            record(std::move(unlink));
        }
        Call call;
        call.kind = Kind::Move;
        call.node = nodeAt(from);
        call.parent = nodeAt(fileio::FolderOf(from));
        call.name = fileio::NameOf(from);
        call.parent2 = toParent;
        call.name2 = fileio::NameOf(to);
        record(std::move(call));
        // Comes last, because the lookups above need the paths as they were before the rename.
        moveLive(from, to);
    }
    return done;
}

Result PowerCutFileSystem::renameNoReplace(const std::string& from, const std::string& to)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Result done = target().renameNoReplace(from, to);
    if (done && underRoot(from) && underRoot(to)) {
        Call call;
        call.kind = Kind::Move;
        call.node = nodeAt(from);
        call.parent = nodeAt(fileio::FolderOf(from));
        call.name = fileio::NameOf(from);
        call.parent2 = nodeAt(fileio::FolderOf(to));
        call.name2 = fileio::NameOf(to);
        record(std::move(call));
        moveLive(from, to);
    }
    return done;
}

Result PowerCutFileSystem::syncFolder(const std::string& path)
{
    Result done = target().syncFolder(path);
    // The root is named separately because underRoot() excludes it, yet its own entries need a
    // sync too.
    if (done && (path == m_strRoot || underRoot(path))) {
        std::lock_guard<std::mutex> lock(m_mutex);
        Call call;
        call.kind = Kind::SyncFolder;
        call.node = nodeAt(path);
        record(std::move(call));
    }
    return done;
}

std::size_t PowerCutFileSystem::recordedCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls.size();
}

// Tells for each of the first cut calls whether a sync made it lasting. For write, file sync,
// write on one file and a cut of 3, the result is false for the last write and true for the other
// two. The caller holds m_mutex.
std::vector<bool> PowerCutFileSystem::durable(std::size_t cut) const
{
    // Walking back from the cut: a call is durable when a sync of its file (data) or of
    // every folder it changes (entries) comes after it.
    std::vector<bool> made(cut, false);
    std::set<int> fileSynced;
    std::set<int> folderSynced;
    // Tests before decrementing, so the unsigned index visits cut - 1 down to 0 and a cut of 0
    // skips the loop.
    for (std::size_t i = cut; i-- > 0;) {
        const Call& call = m_calls[i];
        switch (call.kind) {
        case Kind::SyncFile:
            fileSynced.insert(call.node);
            // A sync changes no content; marking it true keeps states() from trying to tear or
            // undo it.
            made[i] = true;
            break;
        case Kind::SyncFolder:
            folderSynced.insert(call.node);
            made[i] = true;
            break;
        case Kind::Write:
        case Kind::Truncate:
            made[i] = fileSynced.count(call.node) != 0;
            break;
        case Kind::Link:
        case Kind::Unlink:
            made[i] = folderSynced.count(call.parent) != 0;
            break;
        case Kind::Move:
            // A move between two folders needs both synced afterwards. With only the target folder
            // synced it still counts as one that can be lost.
            made[i] = folderSynced.count(call.parent) != 0 && folderSynced.count(call.parent2) != 0;
            break;
        }
    }
    return made;
}

// Replays the included calls before the cut on the starting state and lists what can be reached
// from the root. Content is kept by node and names by folder, so data and entries can be lost
// independently. The selection needs one included flag for each call before its cut; the caller
// holds m_mutex.
PowerCutFileSystem::Tree PowerCutFileSystem::apply(const Selection& selection) const
{
    std::vector<std::string> content(m_nodes.size());
    for (std::size_t n = 0; n < m_nodes.size(); ++n)
        content[n] = m_nodes[n].initial;
    std::map<int, std::map<std::string, int>> entries = m_start;
    for (std::size_t i = 0; i < selection.cut; ++i) {
        if (!selection.included[i])
            continue;
        const Call& call = m_calls[i];
        switch (call.kind) {
        case Kind::Write: {
            std::string& bytes = content[static_cast<std::size_t>(call.node)];
            // A torn write lands its first half, rounded down: 5 bytes leave 2.
            const std::size_t count = i == selection.torn ? call.bytes.size() / 2 : call.bytes.size();
            // A write past the end fills the gap with zeros: 4 bytes at offset 10 of an empty file
            // give 14 bytes, the first 10 zero.
            if (bytes.size() < call.offset + count)
                bytes.resize(call.offset + count, '\0');
            bytes.replace(call.offset, count, call.bytes, 0, count);
            break;
        }
        case Kind::Truncate:
            // A truncation has no half, so a torn one simply does not happen.
            if (i != selection.torn)
                content[static_cast<std::size_t>(call.node)].resize(call.offset, '\0');
            break;
        case Kind::Link:
            entries[call.parent][call.name] = call.node;
            break;
        case Kind::Unlink: {
            auto& names = entries[call.parent];
            const auto found = names.find(call.name);
            // With earlier calls left out, the name may be absent or belong to another node, and
            // that entry must survive this removal.
            if (found != names.end() && found->second == call.node)
                names.erase(found);
            break;
        }
        case Kind::Move: {
            auto& names = entries[call.parent];
            const auto found = names.find(call.name);
            if (found == names.end() || found->second != call.node)
                break;  // its making was undone
            names.erase(found);
            // Assignment replaces whatever entry the target name had, as a rename over an existing
            // file does.
            entries[call.parent2][call.name2] = call.node;
            break;
        }
        case Kind::SyncFile:
        case Kind::SyncFolder:
            break;
        }
    }
    Tree tree;
    std::set<int> seen;
    std::function<void(int, const std::string&)> walk = [&](int folder, const std::string& prefix) {
        // Each folder is walked at most once, so the recursion ends even if a selection of moves
        // leaves folders linked in a loop.
        if (!seen.insert(folder).second)
            return;
        // The lookup may add an empty map for a folder without entries. Adding to a std::map
        // leaves references to its other elements valid, so the loops of the outer calls can go
        // on.
        for (const auto& [name, node] : entries[folder]) {
            const std::string path = prefix + name;
            if (m_nodes[static_cast<std::size_t>(node)].folder) {
                // A folder is an entry without content, which keeps an empty folder distinct from
                // an empty file.
                tree[path] = std::nullopt;
                walk(node, path + "/");
            } else {
                tree[path] = content[static_cast<std::size_t>(node)];
            }
        }
    };
    walk(0, "");
    return tree;
}

PowerCutFileSystem::Tree PowerCutFileSystem::before() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The cut of 0 replays nothing, so the empty flag list is never read. The cast of -1 gives the
    // largest index, which stands for no torn call.
    return apply(Selection{0, {}, static_cast<std::size_t>(-1)});
}

PowerCutFileSystem::Tree PowerCutFileSystem::after() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return apply(
        Selection{m_calls.size(), std::vector<bool>(m_calls.size(), true), static_cast<std::size_t>(-1)});
}

// Builds the distinct trees a cut could leave, trying each cut from before the first call to after
// the last. Each cut gives three overall variants plus one for each call not yet durable, and each
// variant is a full replay, so the cost climbs steeply with the length of the log.
std::vector<PowerCutFileSystem::State> PowerCutFileSystem::states() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<State> found;
    std::set<Tree> known;
    const std::size_t total = m_calls.size();
    const auto add = [&](const Selection& selection, const std::string& what) {
        Tree tree = apply(selection);
        // Different selections often give the same tree. Only the first is kept, so its text names
        // one way to reach the state, not the only one.
        if (known.insert(tree).second)
            found.push_back(
                State{"cut " + std::to_string(selection.cut) + "/" + std::to_string(total) + ": " + what,
                      std::move(tree)});
    };
    const auto isData = [](Kind kind) { return kind == Kind::Write || kind == Kind::Truncate; };
    const auto isEntry = [](Kind kind) {
        return kind == Kind::Link || kind == Kind::Unlink || kind == Kind::Move;
    };
    for (std::size_t cut = 0; cut <= total; ++cut) {
        const std::vector<bool> made = durable(cut);
        add(Selection{cut, made, static_cast<std::size_t>(-1)}, "unsynced lost");
        add(Selection{cut, std::vector<bool>(cut, true), static_cast<std::size_t>(-1)}, "everything kept");
        // Models names that reached the disk before the data: a new file written, renamed into
        // place but never synced shows up under its final name, empty.
        Selection entriesOnly{cut, std::vector<bool>(cut, true), static_cast<std::size_t>(-1)};
        for (std::size_t i = 0; i < cut; ++i)
            if (isData(m_calls[i].kind) && !made[i])
                entriesOnly.included[i] = false;
        add(entriesOnly, "entries kept, unsynced data lost");
        for (std::size_t j = 0; j < cut; ++j) {
            if (made[j])
                continue;
            const Call& changed = m_calls[j];
            Selection one{cut, std::vector<bool>(cut, true), static_cast<std::size_t>(-1)};
            if (isData(changed.kind)) {
                one.torn = j;
                // Later unsynced writes and truncations of the same file are dropped along with
                // the tear, while other files and all entries are kept. Synced calls stay in,
                // since a cut cannot take them back.
                for (std::size_t i = j + 1; i < cut; ++i)
                    if (isData(m_calls[i].kind) && !made[i] && m_calls[i].node == changed.node)
                        one.included[i] = false;
                add(one, "call " + std::to_string(j) + " torn");
            } else if (isEntry(changed.kind)) {
                // Two changes are related when they share a folder; a move counts for both of its
                // folders. The test for a negative parent2 keeps calls without a second folder
                // from matching through it.
                const auto touches = [&changed](const Call& call) {
                    const std::set<int> folders{changed.parent, changed.parent2};
                    return folders.count(call.parent) != 0 ||
                           (call.parent2 >= 0 && folders.count(call.parent2) != 0);
                };
                // Starts at j itself, so the change goes together with the later unsynced ones in
                // its folders. Unsynced changes to unrelated folders stay, which covers folders
                // reaching the disk in a different order.
                for (std::size_t i = j; i < cut; ++i)
                    if (isEntry(m_calls[i].kind) && !made[i] && touches(m_calls[i]))
                        one.included[i] = false;
                add(one, "call " + std::to_string(j) + " undone with its folder's later changes");
            }
        }
    }
    return found;
}

// Replaces whatever is at root with the tree, so a test can run recovery on that state. Everything
// already there is deleted first, so root must be a folder that can be lost.
void PowerCutFileSystem::put(const std::string& root, const Tree& tree)
{
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    for (const auto& [path, bytes] : tree) {
        const std::filesystem::path full = std::filesystem::path(root) / path;
        // No content means a folder, which must be made explicitly or an empty one would be
        // missing.
        if (!bytes) {
            std::filesystem::create_directories(full);
            continue;
        }
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    }
}

}  // namespace sonnelo::test
