#include "platform/FileSystem.h"
#include "linux/LocalFileSystem.h"
#include "support/ScopedUnprivileged.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using sonnelo::EntryType;
using sonnelo::FsEntry;
using sonnelo::LocalFileSystem;
using sonnelo::naturalLess;
using sonnelo::sortNatural;
using sonnelo::test::ScopedUnprivileged;
using sonnelo::test::TempDir;

namespace {

void touch(const std::string& path, const std::string& content = "x")
{
    std::ofstream(path, std::ios::binary) << content;
}

}  // namespace

// ---- the listing order -----------------------------------------------------------

struct OrderCase {
    const char* before;
    const char* after;
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << '"' << c.before << "\" < \"" << c.after << '"';
}

class NaturalOrder : public ::testing::TestWithParam<OrderCase> { };

TEST_P(NaturalOrder, OrdersPairBothWays)
{
    const OrderCase& c = GetParam();
    EXPECT_TRUE(naturalLess(c.before, c.after)) << c.before << " < " << c.after;
    EXPECT_FALSE(naturalLess(c.after, c.before)) << c.after << " !< " << c.before;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, NaturalOrder,
    ::testing::Values(OrderCase{"Song2", "Song10"},                         // digit runs by value
                      OrderCase{"Song9", "song10"},                         // case does not split groups
                      OrderCase{"apple", "Banana"},                         // case-insensitive letters
                      OrderCase{"Banana", "cherry"}, OrderCase{"a", "ab"},  // prefix first
                      OrderCase{"track 1", "track1"},                       // space sorts before digits
                      OrderCase{"x2y", "x10a"},    // value decides before what follows
                      OrderCase{"v1.2", "v1.10"},  // every run compared on its own
                      OrderCase{"a01", "a1"},      // equal by value: bytes decide
                      OrderCase{"A", "a"},         // equal but for case: bytes decide
                      OrderCase{"n99999999999999999999", "n100000000000000000000"},  // no overflow
                      OrderCase{"Zebra", "\xC3\x84pfel"},  // non-ASCII after ASCII letters
                      OrderCase{"", "a"}));

TEST(NaturalOrderTest, IsIrreflexive)
{
    for (const char* s : {"", "a", "Song01", "x10y", "\xC3\xA9t\xC3\xA9"})
        EXPECT_FALSE(naturalLess(s, s)) << s;
}

TEST(NaturalOrderTest, SortIsDeterministicWhateverTheInputOrder)
{
    const std::vector<std::string> expected = {"Audio 1", "audio2", "Audio10", "Mix",    "mix",
                                               "Song1",   "Song02", "Song2",   "Song10", "song11"};
    std::vector<std::string> names = expected;
    std::mt19937 rng(42);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(names.begin(), names.end(), rng);
        sortNatural(names);
        ASSERT_EQ(names, expected);
    }
}

// ---- the local file system --------------------------------------------------------

class LocalFileSystemTest : public ::testing::Test {
protected:
    TempDir tmp;
    LocalFileSystem lfs;
    std::string at(const std::string& name) const { return tmp.file(name); }
};

TEST_F(LocalFileSystemTest, EntryTypesFollowLinks)
{
    fs::create_directory(at("dir"));
    touch(at("file.wav"));
    fs::create_directory_symlink(at("dir"), at("linkToDir"));
    fs::create_symlink(at("file.wav"), at("linkToFile"));
    fs::create_symlink(at("nowhere"), at("dangling"));
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);

    struct Case {
        const char* name;
        EntryType type;
    } cases[] = {{"dir", EntryType::Directory},       {"file.wav", EntryType::RegularFile},
                 {"linkToDir", EntryType::Directory}, {"linkToFile", EntryType::RegularFile},
                 {"dangling", EntryType::Missing},    {"fifo", EntryType::Other},
                 {"absent", EntryType::Missing}};
    for (const Case& c : cases) {
        EXPECT_EQ(lfs.entryType(at(c.name)), c.type) << c.name;
        EXPECT_EQ(lfs.exists(at(c.name)), c.type != EntryType::Missing) << c.name;
        EXPECT_EQ(lfs.isRegularFile(at(c.name)), c.type == EntryType::RegularFile) << c.name;
        EXPECT_EQ(lfs.isDirectory(at(c.name)), c.type == EntryType::Directory) << c.name;
    }
    EXPECT_EQ(lfs.entryType(""), EntryType::Missing);
}

TEST_F(LocalFileSystemTest, ListingHoldsEveryEntryInNaturalOrder)
{
    for (const char* d : {"Song10", "song2", "Song1", ".hidden", "My Songs", "\xC3\x89t\xC3\xA9"})
        fs::create_directory(at(d));
    touch(at("tr01.wav"));
    touch(at(".DS_Store"));
    fs::create_directory_symlink(at("Song1"), at("link"));

    const std::vector<std::string> expected = {".DS_Store", ".hidden",  "link",
                                               "My Songs",  "Song1",    "song2",
                                               "Song10",    "tr01.wav", "\xC3\x89t\xC3\xA9"};
    std::vector<std::string> names{"stale"};
    ASSERT_TRUE(lfs.listFolder(tmp.path().string(), names));
    EXPECT_EQ(names, expected);

    std::vector<FsEntry> entries;
    ASSERT_TRUE(lfs.listFolderEntries(tmp.path().string(), entries));
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].name, expected[i]);
    auto typeOf = [&](const std::string& n) {
        return std::find_if(entries.begin(), entries.end(), [&](const FsEntry& e) { return e.name == n; })
            ->type;
    };
    EXPECT_EQ(typeOf("link"), EntryType::Directory);
    EXPECT_EQ(typeOf("tr01.wav"), EntryType::RegularFile);
    EXPECT_EQ(typeOf("My Songs"), EntryType::Directory);
}

TEST_F(LocalFileSystemTest, ScanStopsWhenAsked)
{
    for (int i = 0; i < 10; ++i)
        fs::create_directory(at("d" + std::to_string(i)));
    int seen = 0;
    ASSERT_TRUE(lfs.scanFolder(tmp.path().string(), [&](const FsEntry& e) {
        EXPECT_EQ(e.type, EntryType::Directory);
        return ++seen < 3;
    }));
    EXPECT_EQ(seen, 3);
}

TEST_F(LocalFileSystemTest, EmptyFolderListsNothing)
{
    std::vector<std::string> names{"stale"};
    ASSERT_TRUE(lfs.listFolder(tmp.path().string(), names));
    EXPECT_TRUE(names.empty());
}

TEST_F(LocalFileSystemTest, ListingFailuresCarryTheSystemsReason)
{
    touch(at("plain"));
    std::vector<std::string> names{"stale"};
    sonnelo::Result r = lfs.listFolder(at("missing"), names);
    EXPECT_FALSE(r);
    EXPECT_NE(r.reason().find("No such file or directory"), std::string::npos) << r.reason();
    EXPECT_TRUE(names.empty());

    r = lfs.listFolder(at("plain"), names);
    EXPECT_FALSE(r);
    EXPECT_NE(r.reason().find("Not a directory"), std::string::npos) << r.reason();

    std::vector<FsEntry> entries;
    EXPECT_FALSE(lfs.listFolderEntries(at("missing"), entries));
    EXPECT_FALSE(lfs.scanFolder(at("missing"), [](const FsEntry&) { return true; }));
}

TEST_F(LocalFileSystemTest, PermissionDeniedFolder)
{
    fs::create_directory(at("locked"));
    fs::create_directory(at("locked/inner"));
    fs::permissions(tmp.path(), fs::perms::all);
    fs::permissions(at("locked"), fs::perms::none);
    ScopedUnprivileged user;
    if (!user.active())
        GTEST_SKIP() << "cannot leave root to test permissions";
    std::vector<std::string> names;
    sonnelo::Result r = lfs.listFolder(at("locked"), names);
    EXPECT_FALSE(r);
    EXPECT_NE(r.reason().find("Permission denied"), std::string::npos) << r.reason();
    EXPECT_EQ(lfs.entryType(at("locked")), EntryType::Directory);
    EXPECT_EQ(lfs.entryType(at("locked/inner")), EntryType::Missing);
}

TEST_F(LocalFileSystemTest, MakeAndRemoveFolder)
{
    const std::string dir = at("new folder \xC3\xA9");
    ASSERT_TRUE(lfs.makeFolder(dir));
    EXPECT_TRUE(lfs.isDirectory(dir));

    // An existing entry makes creation fail: the volume writability probe relies on it.
    sonnelo::Result again = lfs.makeFolder(dir);
    EXPECT_FALSE(again);
    EXPECT_NE(again.reason().find("File exists"), std::string::npos) << again.reason();
    touch(at("file"));
    EXPECT_FALSE(lfs.makeFolder(at("file")));
    EXPECT_FALSE(lfs.makeFolder(at("no/such/parent")));

    touch(dir + "/inside");
    sonnelo::Result notEmpty = lfs.removeFolder(dir);
    EXPECT_FALSE(notEmpty);
    EXPECT_NE(notEmpty.reason().find("not empty"), std::string::npos) << notEmpty.reason();
    EXPECT_TRUE(fs::exists(dir + "/inside"));

    ASSERT_TRUE(lfs.removeFile(dir + "/inside"));
    ASSERT_TRUE(lfs.removeFolder(dir));
    EXPECT_FALSE(lfs.exists(dir));
    EXPECT_FALSE(lfs.removeFolder(dir));
    EXPECT_FALSE(lfs.removeFolder(at("file")));
}

TEST_F(LocalFileSystemTest, RemoveFileNeverRemovesAFolder)
{
    fs::create_directory(at("dir"));
    sonnelo::Result r = lfs.removeFile(at("dir"));
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.reason().empty());
    EXPECT_TRUE(fs::is_directory(at("dir")));

    sonnelo::Result missing = lfs.removeFile(at("absent"));
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.reason().find("No such file or directory"), std::string::npos);

    // Removing a link removes the link, not what it points to.
    touch(at("target"));
    fs::create_symlink(at("target"), at("link"));
    ASSERT_TRUE(lfs.removeFile(at("link")));
    EXPECT_TRUE(fs::exists(at("target")));
}

TEST_F(LocalFileSystemTest, RemoveFolderInReadOnlyParentReportsReason)
{
    fs::create_directory(at("parent"));
    fs::create_directory(at("parent/child"));
    fs::permissions(tmp.path(), fs::perms::all);
    fs::permissions(at("parent"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    ScopedUnprivileged user;
    if (!user.active())
        GTEST_SKIP() << "cannot leave root to test permissions";
    sonnelo::Result r = lfs.removeFolder(at("parent/child"));
    EXPECT_FALSE(r);
    EXPECT_NE(r.reason().find("Permission denied"), std::string::npos) << r.reason();
}
