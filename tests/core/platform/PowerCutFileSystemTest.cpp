// The power-cut layer gives back the states a cut may leave, and only those.
#include "support/PowerCutFileSystem.h"
#include "platform/TempFile.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace sonnelo::test {
namespace {

using Renames = PowerCutFileSystem::Renames;

// What each state holds under name: its bytes, or "-" when there is no such file.
std::set<std::string> contentsOf(const PowerCutFileSystem& cuts, const std::string& name)
{
    // A set, so cuts that leave the same bytes count once: the tests compare which contents are
    // possible, not how many states hold them.
    std::set<std::string> seen;
    for (const PowerCutFileSystem::State& state : cuts.states()) {
        const auto found = state.tree.find(name);
        seen.insert(found == state.tree.end() ? "-" : *found->second);
    }
    return seen;
}

void replaceWithTempFile(const std::string& path, const std::string& bytes)
{
    fileio::TempFile temp;
    // A failed ASSERT in a helper returns from the helper alone, so the calling test still goes on
    // to its own checks.
    ASSERT_TRUE(temp.Create(path));
    ASSERT_TRUE(temp.Get()->writeAt(0, bytes.data(), bytes.size()));
    ASSERT_TRUE(temp.Commit());
}

TEST(PowerCutFileSystem, AnAtomicRenameLeavesTheOldOrTheNewFile)
{
    TempDir dir;
    const std::string root = dir.file("vol");
    std::filesystem::create_directories(root);
    writeFileBytes(root + "/a.adl", Bytes{'o', 'l', 'd'});
    // Made after the old file is written, so that file belongs to the tree before() gives.
    PowerCutFileSystem cuts(root, Renames::Atomic);
    {
        // Limits the recording to the replacement: the layer is the current file system while this
        // object lives, and the states are read after the scope ends.
        FileSystem::ScopedCurrent installed(cuts);
        replaceWithTempFile(root + "/a.adl", "new");
    }
    EXPECT_EQ(contentsOf(cuts, "a.adl"), (std::set<std::string>{"old", "new"}));
    EXPECT_EQ(*cuts.before().at("a.adl"), "old");
    EXPECT_EQ(*cuts.after().at("a.adl"), "new");
}

TEST(PowerCutFileSystem, AFatRenameCanLeaveOnlyTheSyncedTemporary)
{
    TempDir dir;
    const std::string root = dir.file("vol");
    std::filesystem::create_directories(root);
    writeFileBytes(root + "/a.adl", Bytes{'o', 'l', 'd'});
    PowerCutFileSystem cuts(root, Renames::Fat);
    {
        FileSystem::ScopedCurrent installed(cuts);
        replaceWithTempFile(root + "/a.adl", "new");
    }
    // Atomic renames give two contents; here a third kind of state has no a.adl at all.
    EXPECT_EQ(contentsOf(cuts, "a.adl"), (std::set<std::string>{"old", "new", "-"}));
    // Looks through the states without a.adl for our temporary holding the whole new bytes; one
    // such state is enough.
    bool onlyTemporary = false;
    for (const PowerCutFileSystem::State& state : cuts.states())
        if (state.tree.count("a.adl") == 0)
            for (const auto& [name, bytes] : state.tree)
                onlyTemporary |= fileio::TempFile::IsOurTemp(name, "a.adl") && bytes == std::string("new");
    EXPECT_TRUE(onlyTemporary);
}

TEST(PowerCutFileSystem, AnUnsyncedWriteIsLostTornOrKept)
{
    TempDir dir;
    const std::string root = dir.file("vol");
    std::filesystem::create_directories(root);
    PowerCutFileSystem cuts(root);
    {
        FileSystem::ScopedCurrent installed(cuts);
        ResultOf<std::unique_ptr<File>> file = FileSystem::current().createFile(root + "/f");
        ASSERT_TRUE(file);
        // Four bytes, so the torn state is easy to tell: "ab", the first half.
        ASSERT_TRUE(file.value()->writeAt(0, "abcd", 4));
        ASSERT_TRUE(FileSystem::current().syncFolder(root));
    }
    // No file sync: its bytes may not have landed, the name made durable by the folder's.
    EXPECT_EQ(contentsOf(cuts, "f"), (std::set<std::string>{"-", "", "ab", "abcd"}));
    // put lays a state out in the real folder; the last one must hold the name f.
    PowerCutFileSystem::put(root, cuts.states().back().tree);
    EXPECT_TRUE(std::filesystem::exists(root + "/f"));
}

}  // namespace
}  // namespace sonnelo::test
