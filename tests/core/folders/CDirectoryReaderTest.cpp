/*
 * Checks the items of the folder tree and the reader that makes them from a real directory tree.
 * The reader lists a folder's visible subfolders and, for each, looks one level further down: a
 * subfolder with visible folders of its own becomes a branch, any other a leaf. It also flags
 * items whose path occurs in the application's path, which is given to its constructor. The
 * fixture tests build their files, folders and links first and only then ask the reader, since its
 * answers come from the disk.
 */
#include "support/TreeFixture.h"

#include "folders/CDirectoryBranch.h"
#include "folders/CDirectoryLeaf.h"
#include "folders/CDirectoryReader.h"
#include "linux/LocalFileSystem.h"
#include "support/ScopedUnprivileged.h"

#include <gtest/gtest.h>

#include <functional>

using sonnelo::CDirectoryBranch;
using sonnelo::CDirectoryItem;
using sonnelo::CDirectoryLeaf;
using sonnelo::CDirectoryReader;
using sonnelo::LocalFileSystem;
using treetest::TreeBuilder;

// ---- items -------------------------------------------------------------------------

TEST(CDirectoryItems, BranchAndLeafAreToldApartByIsChildItem)
{
    auto branch = CDirectoryBranch::directoryWithPath("studio", "/home/studio");
    auto leaf = CDirectoryLeaf::directoryWithPath("Audio", "/home/studio/Audio");
    // A child item here means a leaf, an item that cannot be opened further; having a parent does
    // not matter, as neither of these two has one.
    EXPECT_FALSE(branch->isChildItem());
    EXPECT_TRUE(leaf->isChildItem());
    EXPECT_EQ(asBranch(branch.get()), branch.get());
    EXPECT_EQ(asBranch(leaf.get()), nullptr);
    EXPECT_EQ(leaf->getDirectory(), "Audio");
    EXPECT_EQ(leaf->getPath(), "/home/studio/Audio");
    EXPECT_FALSE(leaf->isAppDirectory());
    leaf->setAppDirectoryFlag(true);
    EXPECT_TRUE(leaf->isAppDirectory());
    EXPECT_EQ(branch->countChildItem(), 0);
}

TEST(CDirectoryItems, BranchKeepsOrderParentsAndRows)
{
    CDirectoryBranch b("b", "/b");
    for (const char* n : {"a", "c", "e"})
        b.addChildItem(CDirectoryLeaf::directoryWithPath(n, std::string("/b/") + n));
    std::vector<std::unique_ptr<CDirectoryItem>> more;
    more.push_back(CDirectoryLeaf::directoryWithPath("b", "/b/b"));
    // Inserting at 1 puts b between a and c, so the rows of c and e have to move up by one.
    b.insertChildItems(1, std::move(more));

    // Each call also checks the row and the parent of the items it walks over, so a stale index
    // left by the edit before it fails here even when the order is right.
    auto names = [&b]() {
        std::string s;
        for (int i = 0; i < b.countChildItem(); ++i) {
            EXPECT_EQ(b.childItemAtIndex(i)->getRow(), i);
            EXPECT_EQ(b.childItemAtIndex(i)->getParentBranch(), &b);
            s += b.childItemAtIndex(i)->getDirectory();
        }
        return s;
    };
    EXPECT_EQ(names(), "abce");

    // Takes b and c out of a, b, c, e. They now belong to the caller and have no parent, and e
    // moves from row 3 to row 1.
    auto taken = b.takeChildItems(1, 2);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0]->getParentBranch(), nullptr);
    EXPECT_EQ(names(), "ae");

    // The leaf comes back to the caller instead of being destroyed, and the branch takes over its
    // row and parent. This is how a leaf can turn into a branch without moving its neighbours.
    auto old = b.replaceChildItem(1, CDirectoryBranch::directoryWithPath("e", "/b/e"));
    EXPECT_TRUE(old->isChildItem());
    EXPECT_FALSE(b.childItemAtIndex(1)->isChildItem());
    EXPECT_EQ(names(), "ae");
    // An index past the end or below zero gives null, so callers can probe without checking the
    // count first.
    EXPECT_EQ(b.childItemAtIndex(2), nullptr);
    EXPECT_EQ(b.childItemAtIndex(-1), nullptr);

    b.deleteAllItems();
    EXPECT_EQ(b.countChildItem(), 0);
}

// ---- the visible-folder rule -------------------------------------------------------

struct NameCase {
    const char* name;
    bool visible;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NameCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << '"' << c.name << '"';
}

class VisibleName : public ::testing::TestWithParam<NameCase> { };

TEST_P(VisibleName, FollowsTheRule)
{
    EXPECT_EQ(CDirectoryReader::isVisibleName(GetParam().name), GetParam().visible) << GetParam().name;
}

// A name is hidden when it starts with a dot or ends in ".app" in lower case. The ending must be
// exact: Tools.APP, Tools.apps and x.app.bak are all visible, and so is app without its dot.
INSTANTIATE_TEST_SUITE_P(Names, VisibleName,
                         ::testing::Values(NameCase{"Songs", true}, NameCase{".hidden", false},
                                           NameCase{".", false}, NameCase{"Tools.app", false},
                                           NameCase{"a.b.app", false}, NameCase{"Tools.APP", true},
                                           NameCase{"Tools.App", true}, NameCase{"Tools.apps", true},
                                           NameCase{"x.app.bak", true}, NameCase{"app", true},
                                           NameCase{"trailing.", true}, NameCase{"My Songs 2", true},
                                           NameCase{"\xC3\x89t\xC3\xA9", true}));

class DirectoryReaderTest : public ::testing::Test {
protected:
    TreeBuilder t;
    LocalFileSystem lfs;
};

TEST_F(DirectoryReaderTest, FolderIsABranchOnlyWithAVisibleSubfolder)
{
    // The fill functions take the folder's name relative to the tree's root, as the builder does.
    // Links count by what they lead to: one to a folder makes a branch, one to a file or to
    // nothing does not.
    struct Case {
        const char* folder;
        std::function<void(const std::string&)> fill;
        bool branch;
    } cases[] = {
        {"empty", [](const std::string&) {}, false},
        {"filesOnly",
         [&](const std::string& f) {
             t.file(f + "/a.wav");
             t.file(f + "/b.txt");
         },
         false},
        {"hiddenOnly",
         [&](const std::string& f) {
             t.dir(f + "/.git");
             t.dir(f + "/.cache/x");
         },
         false},
        {"appOnly",
         [&](const std::string& f) {
             t.dir(f + "/Tools.app/Contents");
             t.dir(f + "/B.app");
         },
         false},
        {"danglingLink", [&](const std::string& f) { t.link(t.path("nowhere"), f + "/gone"); }, false},
        {"linkToFile", [&](const std::string& f) { t.link(t.file("plain.txt"), f + "/l"); }, false},
        {"oneFolder", [&](const std::string& f) { t.dir(f + "/sub"); }, true},
        {"capitalApp", [&](const std::string& f) { t.dir(f + "/Tools.APP"); }, true},
        {"linkToFolder", [&](const std::string& f) { t.link(t.dir("target"), f + "/l"); }, true},
        {"mixed",
         [&](const std::string& f) {
             t.file(f + "/a.wav");
             t.dir(f + "/.h");
             t.dir(f + "/z");
         },
         true},
    };
    CDirectoryReader reader(lfs, "");
    for (const Case& c : cases) {
        const std::string folder = t.dir(c.folder);
        c.fill(c.folder);
        EXPECT_EQ(reader.isExistChild(folder), c.branch) << c.folder;
        // The item's kind has to agree with isExistChild, since the tree offers to open branches
        // only.
        auto item = reader.makeItem(c.folder, folder);
        EXPECT_EQ(item->isChildItem(), !c.branch) << c.folder;
    }
    // A folder that does not exist simply has no children; it is not reported as an error.
    EXPECT_FALSE(reader.isExistChild(t.path("missing")));
}

TEST_F(DirectoryReaderTest, FolderThatCannotBeReadIsALeaf)
{
    t.dir("locked/inner");
    // The root is opened to everyone so that the ordinary user gets as far as the locked folder,
    // and the refusal comes from that folder alone.
    std::filesystem::permissions(t.root(), std::filesystem::perms::all);
    std::filesystem::permissions(t.path("locked"), std::filesystem::perms::none);
    CDirectoryReader reader(lfs, "");
    // Root reads a folder whatever its permission bits say, so the test has to drop its rights
    // before it asks. The tree is built and its modes are set before that, while it still may.
    sonnelo::test::ScopedUnprivileged user;
    if (!user.active())
        GTEST_SKIP() << "cannot leave root to test permissions";
    EXPECT_FALSE(reader.isExistChild(t.path("locked")));
    EXPECT_TRUE(reader.makeItem("locked", t.path("locked"))->isChildItem());
    // Here too an unreadable folder gives an empty list, although it does hold a folder named
    // inner.
    EXPECT_TRUE(reader.visibleSubfolders(t.path("locked")).empty());
}

TEST_F(DirectoryReaderTest, ChildrenAreTheVisibleSubfoldersInListingOrder)
{
    const std::string home = t.dir("home");
    t.dir("home/Song10/Audio");
    t.dir("home/song2");
    t.dir("home/Song1");
    t.dir("home/My Songs");
    t.dir("home/\xC3\x89t\xC3\xA9");
    t.dir("home/.config");
    t.dir("home/Tools.app");
    t.file("home/notes.txt");
    t.dir("elsewhere/inner");
    t.link(t.path("elsewhere"), "home/Linked");

    CDirectoryReader reader(lfs, "");
    CDirectoryBranch branch(home, home);
    reader.addChildren(branch);

    std::vector<std::string> shown;
    for (int i = 0; i < branch.countChildItem(); ++i)
        shown.push_back(branch.childItemAtIndex(i)->getDirectory());
    // The order ignores case and compares digits as numbers, which puts song2 between Song1 and
    // Song10. The hidden folder, the .app folder and the plain file are left out, and the link is
    // listed under its own name.
    const std::vector<std::string> expected = {"Linked", "My Songs", "Song1",
                                               "song2",  "Song10",   "\xC3\x89t\xC3\xA9"};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(reader.visibleSubfolders(home), expected);

    // Branch or leaf is decided now, from each child's own listing.
    EXPECT_FALSE(branch.childItemAtIndex(0)->isChildItem());  // Linked -> elsewhere, which has inner
    // Song1 is empty and so a leaf; Song10 at index 4 holds Audio and so is a branch.
    EXPECT_TRUE(branch.childItemAtIndex(2)->isChildItem());
    EXPECT_FALSE(branch.childItemAtIndex(4)->isChildItem());
    EXPECT_EQ(branch.childItemAtIndex(4)->getPath(), home + "/Song10");
}

TEST_F(DirectoryReaderTest, FolderWithoutVisibleSubfoldersKeepsTheChildrenItHad)
{
    const std::string f = t.dir("f");
    CDirectoryReader reader(lfs, "");
    CDirectoryBranch branch("f", f);
    // The child "old" is not on the disk. As the folder has nothing visible to add, addChildren
    // leaves the branch as it stands instead of emptying it.
    branch.addChildItem(CDirectoryLeaf::directoryWithPath("old", f + "/old"));
    reader.addChildren(branch);
    EXPECT_EQ(branch.countChildItem(), 1);
}

TEST(DirectoryReaderAppPath, FlagsEveryPathThatOccursInTheApplicationFolder)
{
    // A plain substring test: partial names count, as they always have.
    struct Case {
        // The path is looked for inside the application's path, not the other way round. That is
        // why the parents of the application folder are flagged, but Audio2 and Audio/bin, which
        // are longer than it, are not. With an empty application path nothing is flagged.
        const char* appPath;
        const char* path;
        bool flagged;
    } cases[] = {
        {"/home/studio/Audio", "/home/studio", true},
        {"/home/studio/Audio", "/home/studio/Audio", true},
        {"/home/studio/Audio", "/home/stud", true},
        {"/home/studio/Audio", "/home/studio/Au", true},
        {"/home/studio/Audio", "/home/other", false},
        {"/home/studio/Audio", "/home/studio/Audio2", false},
        {"/home/studio/Audio", "/home/studio/Audio/bin", false},
        {"/Applications", "/home/studio", false},
        {"", "/home/studio", false},
    };
    LocalFileSystem lfs;
    for (const Case& c : cases) {
        CDirectoryReader reader(lfs, c.appPath);
        EXPECT_EQ(reader.isOnAppPath(c.path), c.flagged) << c.appPath << " / " << c.path;
        EXPECT_EQ(reader.makeItem("x", c.path)->isAppDirectory(), c.flagged) << c.appPath << " / " << c.path;
    }
}

TEST(DirectoryReaderPaths, ChildPathJoinsWithASlash)
{
    EXPECT_EQ(CDirectoryReader::childPath("/home", "studio"), "/home/studio");
    EXPECT_EQ(CDirectoryReader::childPath("/home/My Songs", "a b"), "/home/My Songs/a b");
}
