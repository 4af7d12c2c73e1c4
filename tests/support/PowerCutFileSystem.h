#pragma once

#include "support/ForwardingFileSystem.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The file layer with power cuts: every call goes on to the local layer, so a run goes as
// it would, and every change under a root folder is recorded with every sync. Afterwards
// states() gives back what the disk may hold when the power goes after any prefix of the
// recorded calls: writes not made durable by a sync of their file lost, kept or torn;
// creations, renames and removals not made durable by a sync of their folder undone or
// kept. With Renames::Fat a rename over an existing name is two steps, as on FAT and
// exFAT: the old entry goes, then the new name is made; a cut between them leaves
// neither.
namespace sonnelo::test {

class PowerCutFileSystem : public ForwardingFileSystem {
public:
    enum class Renames { Atomic, Fat };

    // What the root holds: each path relative to it with the file's bytes, or no bytes
    // for a folder.
    using Tree = std::map<std::string, std::optional<std::string>>;

    struct State {
        std::string label;  // "cut 12/40: unsynced lost"
        Tree tree;
    };

    // Starts recording under root; what the root holds now is the state before the first
    // call.
    explicit PowerCutFileSystem(std::string root, Renames renames = Renames::Atomic);
    ~PowerCutFileSystem() override;

    // Per cut point (before the first recorded call, after each one): everything unsynced
    // lost; everything kept; every entry kept but unsynced data lost; each unsynced write
    // torn (its first half landed, later unsynced writes of that file lost); each
    // unsynced change of a folder undone together with that folder's later unsynced
    // changes. Equal trees are given once, labelled by their first cut.
    std::vector<State> states() const;
    // The root's content before the first call and after the last.
    Tree before() const;
    Tree after() const;
    std::size_t recordedCalls() const;

    // Makes the root hold exactly tree.
    static void put(const std::string& root, const Tree& tree);

    ResultOf<std::unique_ptr<File>> openFile(const std::string& path, OpenMode mode,
                                             Links links = Links::Follow) override;
    ResultOf<std::unique_ptr<File>> createFile(const std::string& path) override;
    Result makeFolder(const std::string& path) override;
    Result removeFolder(const std::string& path) override;
    Result removeFile(const std::string& path) override;
    Result rename(const std::string& from, const std::string& to) override;
    Result renameNoReplace(const std::string& from, const std::string& to) override;
    Result syncFolder(const std::string& path) override;

protected:
    FileSystem& target() const override;

private:
    class RecordingFile;

    enum class Kind { Write, Truncate, SyncFile, Link, Unlink, Move, SyncFolder };
    struct Call {
        Kind kind = Kind::Write;
        int node = -1;     // the file written or synced, the folder synced, the entry's node
        int parent = -1;   // Link, Unlink, Move: the folder of the (first) name
        int parent2 = -1;  // Move: the folder of the new name
        std::string name;
        std::string name2;
        std::uint64_t offset = 0;  // Write: where; Truncate: the length
        std::string bytes;
    };
    struct Node {
        bool folder = false;
        std::string initial;
    };
    // Which of the first cut calls a state applies, and the one write landed half.
    struct Selection {
        std::size_t cut = 0;
        std::vector<bool> included;
        std::size_t torn = static_cast<std::size_t>(-1);
    };

    void snapshot(const std::string& path, int folder);
    bool underRoot(const std::string& path) const;
    int nodeAt(const std::string& path) const;  // -1 when not known
    void record(Call call);
    // A file or folder just made at path: a new node linked under its folder.
    void recordNewEntry(const std::string& path, bool folder);
    void recordFileCall(int node, Kind kind, std::uint64_t offset, const void* bytes, std::size_t count);
    void recordRemoval(const std::string& path);
    void moveLive(const std::string& from, const std::string& to);
    void eraseLive(const std::string& path);
    // Calls below cut made durable by a later sync (below cut) of their file or folder.
    std::vector<bool> durable(std::size_t cut) const;
    Tree apply(const Selection& selection) const;
    ResultOf<std::unique_ptr<File>> wrap(ResultOf<std::unique_ptr<File>> opened, const std::string& path);

    std::string m_strRoot;
    Renames m_renames;
    mutable std::mutex m_mutex;
    std::vector<Node> m_nodes;                          // 0 is the root
    std::map<int, std::map<std::string, int>> m_start;  // folder -> name -> node, at the start
    std::map<std::string, int> m_live;                  // path -> node, now
    std::vector<Call> m_calls;
};

}  // namespace sonnelo::test
