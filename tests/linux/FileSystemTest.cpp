/*
 * Checks the natural order of names, the file system class on real entries of a temporary folder,
 * and the translation of system errors into error kinds. The listing tests build on the order,
 * since a folder listing must come back sorted by it. The file system tests share a fixture that
 * gives each test its own folder, fill it through the standard library or direct system calls, and
 * then compare what LocalFileSystem reports. Failures are judged by their kind or by the system's
 * text. Tests of permissions give up root first and are skipped where that is impossible.
 */
#include "platform/FileSystem.h"
#include "linux/LocalFileSystem.h"
#include "linux/PosixErrors.h"
#include "support/ScopedUnprivileged.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using sonnelo::EntryType;
using sonnelo::ErrorKind;
using sonnelo::FsEntry;
using sonnelo::Links;
using sonnelo::LocalFileSystem;
using sonnelo::LockMode;
using sonnelo::naturalLess;
using sonnelo::OpenMode;
using sonnelo::sortNatural;
using sonnelo::test::ScopedUnprivileged;
using sonnelo::test::TempDir;

namespace {

void touch(const std::string& path, const std::string& content = "x")
{
    // The temporary stream is closed at the end of the statement, so the content is on file before
    // the caller goes on. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << content;
}

}  // namespace

// ---- the listing order -----------------------------------------------------------

struct OrderCase {
    const char* before;
    const char* after;
};

// GoogleTest finds this function by the type of its argument and uses it to show the pair of a
// parameterized test. Without it the parameter would appear as raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << '"' << c.before << "\" < \"" << c.after << '"';
}

class NaturalOrder : public ::testing::TestWithParam<OrderCase> { };

// The reverse direction matters as well: a comparison that held both ways would not be a valid
// order for sorting, and the result would depend on the input.
TEST_P(NaturalOrder, OrdersPairBothWays)
{
    const OrderCase& c = GetParam();
    EXPECT_TRUE(naturalLess(c.before, c.after)) << c.before << " < " << c.after;
    EXPECT_FALSE(naturalLess(c.after, c.before)) << c.after << " !< " << c.before;
}

// For "x2y" and "x10a" the x is equal, then 2 against 10 decides, and y against a is never
// reached. The long digit runs have 20 and 21 digits, more than a 64-bit integer holds, so runs
// cannot be compared by converting them to one.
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

// std::sort requires that nothing is less than itself. The samples include the empty string, digit
// runs and bytes outside ASCII.
TEST(NaturalOrderTest, IsIrreflexive)
{
    for (const char* s : {"", "a", "Song01", "x10y", "\xC3\xA9t\xC3\xA9"})
        EXPECT_FALSE(naturalLess(s, s)) << s;
}

TEST(NaturalOrderTest, SortIsDeterministicWhateverTheInputOrder)
{
    // Holds pairs that differ only in case (Mix, mix) or in leading zeros (Song02, Song2). If such
    // names counted as equal, their order would depend on the shuffle.
    const std::vector<std::string> expected = {"Audio 1", "audio2", "Audio10", "Mix",    "mix",
                                               "Song1",   "Song02", "Song2",   "Song10", "song11"};
    std::vector<std::string> names = expected;
    // A fixed seed repeats the same shuffles on each run, so a failure can be reproduced.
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
    // GoogleTest builds a new fixture for each test, so entries made by one test are not seen by
    // another.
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
    // A link can be created to a target that does not exist. Followed, it leads nowhere, which is
    // why Missing is expected for it.
    fs::create_symlink(at("nowhere"), at("dangling"));
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);

    struct Case {
        const char* name;
        EntryType type;
    } cases[] = {{"dir", EntryType::Directory},       {"file.wav", EntryType::RegularFile},
                 {"linkToDir", EntryType::Directory}, {"linkToFile", EntryType::RegularFile},
                 {"dangling", EntryType::Missing},    {"fifo", EntryType::Other},
                 {"absent", EntryType::Missing}};
    // The three simple questions must agree with entryType for each case: the FIFO exists but is
    // neither a regular file nor a folder, and the dangling link does not exist at all.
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

    // The dot sorts before letters, song2 stands between Song1 and Song10 despite its case, and
    // the name that begins with a non-ASCII letter comes last.
    const std::vector<std::string> expected = {".DS_Store", ".hidden",  "link",
                                               "My Songs",  "Song1",    "song2",
                                               "Song10",    "tr01.wav", "\xC3\x89t\xC3\xA9"};
    // The old element shows that a listing replaces the content of the vector instead of adding to
    // it.
    std::vector<std::string> names{"stale"};
    ASSERT_TRUE(lfs.listFolder(tmp.path().string(), names));
    EXPECT_EQ(names, expected);

    std::vector<FsEntry> entries;
    ASSERT_TRUE(lfs.listFolderEntries(tmp.path().string(), entries));
    // Asserted because the loop below indexes expected by the number of entries.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].name, expected[i]);
    // The result of the search is dereferenced without a check, so only names from the expected
    // list may be passed.
    auto typeOf = [&](const std::string& n) {
        return std::find_if(entries.begin(), entries.end(), [&](const FsEntry& e) { return e.name == n; })
            ->type;
    };
    // The listing follows links like entryType does: a link to a folder is listed as a folder.
    EXPECT_EQ(typeOf("link"), EntryType::Directory);
    EXPECT_EQ(typeOf("tr01.wav"), EntryType::RegularFile);
    EXPECT_EQ(typeOf("My Songs"), EntryType::Directory);
}

TEST_F(LocalFileSystemTest, ScanStopsWhenAsked)
{
    for (int i = 0; i < 10; ++i)
        fs::create_directory(at("d" + std::to_string(i)));
    int seen = 0;
    // The callback returns true for the first two entries and false for the third. Stopping that
    // way is not an error, so the scan still reports success.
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
    // A failed listing also empties the vector, so a caller cannot mistake old names for the
    // folder's content.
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
    // Opens the temporary folder to the user the test switches to, so that only the locked folder
    // can be the cause of a refusal.
    fs::permissions(tmp.path(), fs::perms::all);
    fs::permissions(at("locked"), fs::perms::none);
    // Comes after the setup, which needs the rights of the original user.
    ScopedUnprivileged user;
    if (!user.active())
        GTEST_SKIP() << "cannot leave root to test permissions";
    std::vector<std::string> names;
    sonnelo::Result r = lfs.listFolder(at("locked"), names);
    EXPECT_FALSE(r);
    EXPECT_NE(r.reason().find("Permission denied"), std::string::npos) << r.reason();
    // Looking at an entry needs search permission on its parent only, so the locked folder is
    // still recognized. What lies inside cannot be reached and is reported as Missing although it
    // exists.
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
    // A plain file takes the name just as a folder does. The next line shows that missing parents
    // are not created along the way.
    EXPECT_FALSE(lfs.makeFolder(at("file")));
    EXPECT_FALSE(lfs.makeFolder(at("no/such/parent")));

    touch(dir + "/inside");
    // The refusal must leave the content untouched: removal is not recursive, and a caller has to
    // empty the folder first.
    sonnelo::Result notEmpty = lfs.removeFolder(dir);
    EXPECT_FALSE(notEmpty);
    EXPECT_NE(notEmpty.reason().find("not empty"), std::string::npos) << notEmpty.reason();
    EXPECT_TRUE(fs::exists(dir + "/inside"));

    ASSERT_TRUE(lfs.removeFile(dir + "/inside"));
    ASSERT_TRUE(lfs.removeFolder(dir));
    EXPECT_FALSE(lfs.exists(dir));
    // The folder is already gone, so a second removal is a failure and not a silent success.
    EXPECT_FALSE(lfs.removeFolder(dir));
    EXPECT_FALSE(lfs.removeFolder(at("file")));
}

TEST_F(LocalFileSystemTest, RemoveFileNeverRemovesAFolder)
{
    fs::create_directory(at("dir"));
    sonnelo::Result r = lfs.removeFile(at("dir"));
    EXPECT_FALSE(r);
    // The text for this refusal is left open; it only has to be there.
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
    // Others may read and enter the parent but not write to it. Removing a folder changes its
    // parent, so the child's own permissions do not help.
    fs::permissions(at("parent"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    ScopedUnprivileged user;
    if (!user.active())
        GTEST_SKIP() << "cannot leave root to test permissions";
    sonnelo::Result r = lfs.removeFolder(at("parent/child"));
    EXPECT_FALSE(r);
    EXPECT_NE(r.reason().find("Permission denied"), std::string::npos) << r.reason();
}

// ---- files: opening, creating, renaming, stat and locks ----------------------------

TEST_F(LocalFileSystemTest, OpenFileTakesOnlyARegularFileAndNeverBlocks)
{
    sonnelo::test::SpecialFiles special(tmp, ".wav");
    for (const auto& entry : special.entries()) {
        // Both modes are tried, since the system treats them differently: on Linux, opening a FIFO
        // for reading and writing succeeds without a partner, and a folder refuses write access
        // with an error of its own. The kind must be the same regardless.
        for (OpenMode mode : {OpenMode::Read, OpenMode::ReadWrite}) {
            // A FIFO without a writer would hang a blocking open: the test would not end.
            const auto opened = lfs.openFile(entry.path, mode);
            EXPECT_FALSE(opened) << entry.kind;
            EXPECT_EQ(opened.kind(), ErrorKind::NotRegularFile) << entry.kind << " " << opened.reason();
        }
    }
}

TEST_F(LocalFileSystemTest, OpenFileRefusesALinkOnlyWhenAsked)
{
    touch(at("target.wav"), "abc");
    fs::create_symlink(at("target.wav"), at("link.wav"));
    const auto refused = lfs.openFile(at("link.wav"), OpenMode::Read, Links::Refuse);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.kind(), ErrorKind::Link);
    auto followed = lfs.openFile(at("link.wav"), OpenMode::Read, Links::Follow);
    ASSERT_TRUE(followed);
    char bytes[8] = {};
    // Asks for 8 bytes from offset 1 of "abc" and gets 2. Reaching the end is a success with a
    // smaller count, so callers must use the returned count.
    const auto got = followed.value()->readAt(1, bytes, sizeof bytes);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::string(bytes, got.value()), "bc") << "a short read only at the end";
    EXPECT_TRUE(lfs.openFile(at("target.wav"), OpenMode::Read, Links::Refuse)) << "the file itself opens";
}

TEST_F(LocalFileSystemTest, CreateFileRefusesEveryNameThatIsTaken)
{
    touch(at("file"));
    fs::create_directory(at("folder"));
    fs::create_symlink(at("nowhere"), at("dangling"));
    // The dangling link is the subtle case: its target is missing, so a check that follows links
    // would take the name for free.
    for (const char* name : {"file", "folder", "dangling"}) {
        const auto made = lfs.createFile(at(name));
        EXPECT_FALSE(made) << name;
        EXPECT_EQ(made.kind(), ErrorKind::Exists) << name;
    }
    EXPECT_FALSE(fs::exists(at("nowhere"))) << "a dangling link's target is not created";
    auto made = lfs.createFile(at("new"));
    ASSERT_TRUE(made);
    // Two bytes written at offset 2 of an empty file end at 4, which is the size expected next.
    EXPECT_TRUE(made.value()->writeAt(2, "yz", 2));
    EXPECT_EQ(made.value()->size().value(), 4u) << "a write past the end leaves a hole";
    EXPECT_TRUE(made.value()->truncate(1));
    EXPECT_EQ(made.value()->size().value(), 1u);
    EXPECT_TRUE(made.value()->close());
}

TEST_F(LocalFileSystemTest, RenameNoReplaceLeavesWhatHasTheName)
{
    touch(at("from"), "new");
    touch(at("to"), "old");
    fs::create_symlink(at("nowhere"), at("link"));
    // The same source is used for both names, so a refused rename must leave it in place. The
    // dangling link counts as taken even though it points nowhere.
    for (const char* name : {"to", "link"}) {
        const sonnelo::Result r = lfs.renameNoReplace(at("from"), at(name));
        EXPECT_FALSE(r) << name;
        EXPECT_EQ(r.kind(), ErrorKind::Exists) << name;
    }
    EXPECT_TRUE(fs::exists(at("from")));
    EXPECT_TRUE(lfs.renameNoReplace(at("from"), at("free")));
    EXPECT_FALSE(fs::exists(at("from")));
    // The plain rename takes the name of the existing file "to", the very name that
    // renameNoReplace refused above.
    EXPECT_TRUE(lfs.rename(at("free"), at("to"))) << "rename replaces";
    EXPECT_TRUE(lfs.syncFolder(tmp.path().string()));
}

TEST_F(LocalFileSystemTest, StatTellsALinkWithAndWithoutFollowingIt)
{
    touch(at("target"), "12345");
    fs::create_symlink(at("target"), at("link"));
    // Links are followed by default: type and size are those of the target, 5 bytes, while the
    // link flag still tells that the path itself is a link.
    const auto followed = lfs.stat(at("link"));
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed.value().type, EntryType::RegularFile);
    EXPECT_TRUE(followed.value().link);
    EXPECT_EQ(followed.value().size, 5u);
    // With Refuse the call does not fail on a link but describes the link itself, unlike openFile,
    // which rejects it.
    const auto itself = lfs.stat(at("link"), Links::Refuse);
    ASSERT_TRUE(itself);
    EXPECT_TRUE(itself.value().link);
    EXPECT_NE(itself.value().type, EntryType::RegularFile);
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0666), 0);
    EXPECT_EQ(lfs.stat(at("fifo")).value().special, sonnelo::SpecialType::Fifo);
    EXPECT_EQ(lfs.stat(at("missing")).kind(), ErrorKind::Missing);
}

// The requests come from a single process. A classic fcntl record lock belongs to the process and
// would let the exclusive request through, so the lock has to conflict between separate holders
// within one process.
TEST_F(LocalFileSystemTest, LocksShareAmongReadersAndExcludeAWriter)
{
    touch(at("song.adl"));
    auto first = lfs.tryLock(at("song.adl"), LockMode::Shared);
    ASSERT_TRUE(first);
    auto second = lfs.tryLock(at("song.adl"), LockMode::Shared);
    EXPECT_TRUE(second) << "shared with shared";
    const auto writer = lfs.tryLock(at("song.adl"), LockMode::Exclusive);
    EXPECT_FALSE(writer);
    EXPECT_EQ(writer.kind(), ErrorKind::Busy);
    // The returned object holds the lock, and resetting it lets go. Both readers must do so before
    // an exclusive lock can succeed.
    first.value().reset();
    second.value().reset();
    auto alone = lfs.tryLock(at("song.adl"), LockMode::Exclusive);
    EXPECT_TRUE(alone) << "free once the readers let go";
    // The exclusive lock is still held by alone at this point, so a reader is turned away as well.
    EXPECT_EQ(lfs.tryLock(at("song.adl"), LockMode::Shared).kind(), ErrorKind::Busy);
}

TEST(PosixErrors, EachSystemErrorHasItsKind)
{
    // Several errors can share a kind: a full disk and an exceeded quota are both NoSpace. EXDEV
    // stands for errors without a kind of their own, which fall to Other.
    const struct {
        int err;
        ErrorKind kind;
    } cases[] = {
        {ENOSPC, ErrorKind::NoSpace}, {EDQUOT, ErrorKind::NoSpace},           {ENOENT, ErrorKind::Missing},
        {EEXIST, ErrorKind::Exists},  {EROFS, ErrorKind::ReadOnly},           {EACCES, ErrorKind::Permission},
        {ELOOP, ErrorKind::Link},     {ENAMETOOLONG, ErrorKind::NameTooLong}, {ENODEV, ErrorKind::Gone},
        {EIO, ErrorKind::Io},         {EWOULDBLOCK, ErrorKind::Busy},         {EXDEV, ErrorKind::Other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sonnelo::errorKindOf(c.err), c.kind) << c.err;
        // The failure built from an error number must carry the same kind as the direct
        // translation, so callers may branch on either.
        EXPECT_EQ(sonnelo::errnoFailure(c.err).kind(), c.kind) << c.err;
    }
    // The reason is the system's own text for the number, which other tests here also search for.
    EXPECT_EQ(sonnelo::errnoFailure(ENOSPC).reason(), "No space left on device");
}
