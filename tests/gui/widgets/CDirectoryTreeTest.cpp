/*
 * Runs the directory tree model and its view against real folders made in a temporary layout,
 * checking rows, signals, selection and what ends up on disk. A typical test makes its folders
 * first, then the model, and then either fetches rows by hand or lets a shown view open them.
 * Changes on disk reach the model in two ways: through the event loop, where a test waits for the
 * expected state, or by a direct folderChanged call, which is checked at once. The later tests
 * give the model several top rows, some lying inside others, and create and rename folders through
 * the view with recorded alerts.
 */
#include "support/TreeFixture.h"

#include "gui/widgets/CDirectoryTree.h"
#include "gui/widgets/CDirectoryTreeView.h"
#include "gui/widgets/CIconCell.h"
#include "linux/LocalFileSystem.h"
#include "support/QtTestWait.h"
#include "support/RecordingAlerts.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using sonnelo::CDirectoryTree;
using sonnelo::CDirectoryTreeView;
using sonnelo::CIconCell;

namespace fs = std::filesystem;
using treetest::TreeBuilder;

namespace {

// Upper limit for waits on the event loop. qWaitFor returns as soon as its condition holds, so the
// full time is spent only when a test is failing.
constexpr int kWatchTimeoutMs = 5000;

// Lists only the rows the model already holds, since it never calls fetchMore: an unread folder
// gives an empty list, and an invalid parent gives the top rows. Asking for data() also counts as
// showing a row, which the expand request test relies on.
QStringList childNames(const CDirectoryTree& tree, const QModelIndex& parent)
{
    QStringList names;
    for (int r = 0; r < tree.rowCount(parent); ++r)
        names << tree.index(r, 0, parent).data().toString();
    return names;
}

}  // namespace

// Members are initialised in the order written, so t must stay above home, which is made by
// calling t.dir.
class CDirectoryTreeTest : public ::testing::Test {
protected:
    TreeBuilder t;
    sonnelo::LocalFileSystem lfs;
    std::string home = t.dir("home");

    // An empty appPath stands for a tree with no application folder to open toward.
    std::unique_ptr<CDirectoryTree> makeTree(const std::string& appPath = "")
    {
        return std::make_unique<CDirectoryTree>(appPath, home, lfs);
    }
    // Checks every notification of the model from now on; a broken one aborts the run.
    // (The tester reads the whole tree at once, so it comes after the lazy-reading checks.)
    void checkModel(CDirectoryTree& tree)
    {
        // The tester gets no QObject parent, so the unique_ptr is its only owner, and a second
        // call replaces the earlier tester.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            &tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    static QModelIndex top(const CDirectoryTree& tree) { return tree.index(0, 0); }
    // Open folders from the top down, for example home/a before home/a/x. The check is an EXPECT
    // because ASSERT macros return without a value and would not compile in a function that
    // returns an index. The result is a plain index, so keep it in a QPersistentModelIndex if rows
    // may move afterwards.
    QModelIndex open(CDirectoryTree& tree, const std::string& path)
    {
        const QModelIndex idx = tree.indexForPath(path);
        EXPECT_TRUE(idx.isValid()) << path;
        if (tree.canFetchMore(idx))
            tree.fetchMore(idx);
        return idx;
    }

    void TearDown() override
    {
        // The tree is a local of the test body and is already destroyed here, whereas the tester
        // belongs to the fixture and outlives it.
        m_tester.reset();
        // Let retired items go before the next test.
        QCoreApplication::processEvents();
    }

private:
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(CDirectoryTreeTest, StartsWithTheTopFolderUnderAHiddenRoot)
{
    t.dir("home/studio");
    auto tree = makeTree();
    ASSERT_EQ(tree->rowCount(), 1);
    const QModelIndex topIndex = top(*tree);
    EXPECT_EQ(tree->getPath(topIndex), home);
    EXPECT_EQ(topIndex.data().toString().toStdString(), home);
    EXPECT_FALSE(tree->parent(topIndex).isValid());
    // The folder claims children while its row count is still 0. That difference is what lets a
    // view draw an expander and call fetchMore only on opening.
    EXPECT_TRUE(tree->hasChildren(topIndex));
    EXPECT_TRUE(tree->canFetchMore(topIndex));
    EXPECT_EQ(tree->rowCount(topIndex), 0);  // nothing read before the view asks
    EXPECT_EQ(tree->getPath(QModelIndex()), "");
    EXPECT_EQ(tree->columnCount(), 1);
    EXPECT_EQ(CDirectoryTree::columnIdentifier(0), "Directory");
    EXPECT_EQ(tree->headerData(0, Qt::Horizontal).toString(), "Directory");
}

TEST_F(CDirectoryTreeTest, DefaultTreeStartsAtHome)
{
    // With only an application path given, the top row is /home and not the fixture's own folder.
    // The application path is handed back as it was passed.
    CDirectoryTree tree("/nowhere");
    EXPECT_EQ(tree.getPath(tree.index(0, 0)), "/home");
    EXPECT_EQ(tree.getAppPath(), "/nowhere");
}

TEST_F(CDirectoryTreeTest, FetchReadsVisibleChildrenWithOneInsertion)
{
    t.dir("home/Song10/Audio");
    t.dir("home/Song2");
    t.dir("home/Tools.app/Contents");
    t.dir("home/.hidden/x");
    t.dir("home/onlyFiles");
    t.file("home/onlyFiles/a.wav");
    t.dir("home/onlyHidden/.x");
    t.dir("home/onlyApps/A.app");
    t.dir("elsewhere/sub");
    // The link's target holds the folder sub, so the link must show up as a row that can be
    // opened, like a real folder.
    t.link(t.path("elsewhere"), "home/link");
    t.file("home/file.txt");

    auto tree = makeTree();
    QSignalSpy inserted(tree.get(), &CDirectoryTree::rowsInserted);
    const QModelIndex topIndex = top(*tree);
    tree->fetchMore(topIndex);
    EXPECT_FALSE(tree->canFetchMore(topIndex));
    ASSERT_EQ(inserted.count(), 1);
    // The signal's arguments are parent, first row and last row, so 0 to 5 is six rows in one
    // batch. Nine entries were put into home; Tools.app, .hidden and file.txt get no row.
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 5);

    // The order ignores case and compares digits as numbers. Plain character order would put both
    // Song folders before "link", and Song10 before Song2.
    EXPECT_EQ(childNames(*tree, topIndex),
              QStringList({"link", "onlyApps", "onlyFiles", "onlyHidden", "Song2", "Song10"}));
    struct Expect {
        const char* name;
        // True only if there is a visible subfolder inside. A folder holding just a file, a hidden
        // folder or an .app folder counts as a leaf, so no expander opens onto nothing.
        bool hasChildren;
    } expects[] = {{"link", true},        {"onlyApps", false}, {"onlyFiles", false},
                   {"onlyHidden", false}, {"Song2", false},    {"Song10", true}};
    for (const Expect& e : expects) {
        const QModelIndex idx = tree->indexForPath(home + "/" + e.name);
        ASSERT_TRUE(idx.isValid()) << e.name;
        EXPECT_EQ(tree->hasChildren(idx), e.hasChildren) << e.name;
        // None of these rows has been read yet, so whatever has children can still be fetched and
        // a leaf has nothing to fetch.
        EXPECT_EQ(tree->canFetchMore(idx), e.hasChildren) << e.name;
        EXPECT_EQ(tree->parent(idx), topIndex) << e.name;
        EXPECT_EQ(tree->getPath(idx), home + "/" + e.name);
    }
    // A second fetch reads nothing more.
    tree->fetchMore(topIndex);
    EXPECT_EQ(inserted.count(), 1);
}

TEST_F(CDirectoryTreeTest, FlaggedItemsAskToBeOpenedOnceWhenFirstShown)
{
    t.dir("home/studio/Audio/bin");
    t.dir("home/stud");
    t.dir("home/other/x");
    auto tree = makeTree(home + "/studio/Audio");
    QSignalSpy requests(tree.get(), &CDirectoryTree::expandRequested);

    const QModelIndex topIndex = top(*tree);
    (void)topIndex.data();
    (void)topIndex.data();
    // QSignalSpy::wait counts only signals that arrive while it is waiting. A request emitted
    // directly inside data() would therefore make this time out: the request has to come from the
    // event loop, and two data() calls must yield just one.
    ASSERT_TRUE(requests.wait(1000));
    QCoreApplication::processEvents();
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests[0][0].value<QModelIndex>(), topIndex);

    tree->fetchMore(topIndex);
    requests.clear();
    // The work is done by childNames, which calls data() on each row; the loop body is empty on
    // purpose.
    for (const QString& n : childNames(*tree, topIndex))
        (void)n;  // shows every child once
    QCoreApplication::processEvents();
    QStringList asked;
    for (const auto& args : requests)
        asked << QString::fromStdString(tree->getPath(args[0].value<QModelIndex>()));
    // Requests come in row order. "stud" is asked for because its path is a substring of the
    // application's path, home/studio/Audio, while "other" is not. The top folder has used up its
    // request and does not appear again.
    EXPECT_EQ(asked, QStringList(
                         {QString::fromStdString(home + "/stud"), QString::fromStdString(home + "/studio")}));
}

TEST_F(CDirectoryTreeTest, ViewOpensTheTreeDownToTheApplicationFolder)
{
    t.dir("home/studio/Audio/bin");
    t.dir("home/stud/deeper");
    t.dir("home/other/x");
    auto tree = makeTree(home + "/studio/Audio");
    CDirectoryTreeView view;
    view.setModel(tree.get());
    view.resize(400, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Looks the index up anew on each call, because rows are still being added while the test
    // waits. An empty rel means the top folder. A row that is not there yet gives false, the same
    // as a closed one.
    auto expanded = [&](const std::string& rel) {
        const QModelIndex idx = tree->indexForPath(rel.empty() ? home : home + "/" + rel);
        return idx.isValid() && view.isExpanded(idx);
    };
    // Waits for the deepest folder, since a level can only ask to be opened after the level above
    // it has been read. Once this one is open, the folders above it can be checked without
    // waiting.
    EXPECT_TRUE(QTest::qWaitFor([&] { return expanded("studio/Audio"); }, kWatchTimeoutMs));
    EXPECT_TRUE(expanded(""));
    EXPECT_TRUE(expanded("studio"));
    EXPECT_TRUE(expanded("stud"));  // a substring of the application's path
    EXPECT_FALSE(expanded("other"));
    // Opening stops at the application folder itself: its child bin is listed but stays closed.
    EXPECT_FALSE(expanded("studio/Audio/bin"));
    EXPECT_EQ(childNames(*tree, tree->indexForPath(home + "/studio/Audio")), QStringList({"bin"}));

    // Each flag is used once: closed by the user, a folder stays closed.
    view.collapse(tree->indexForPath(home + "/studio"));
    // Painting asks for the data of the visible rows again, and the short wait gives any repeated
    // request time to arrive and reopen the folder.
    view.grab();
    QTest::qWait(50);
    EXPECT_FALSE(expanded("studio"));
}

TEST_F(CDirectoryTreeTest, ApplicationOutsideHomeOpensOnlyTheTopFolder)
{
    t.dir("home/studio/Audio");
    auto tree = makeTree("/Applications");
    CDirectoryTreeView view;
    view.setModel(tree.get());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.isExpanded(top(*tree)); }, kWatchTimeoutMs));
    // There is no event to wait for when nothing should happen, so a fixed pause stands in before
    // the negative check.
    QTest::qWait(50);
    EXPECT_FALSE(view.isExpanded(tree->indexForPath(home + "/studio")));
}

TEST_F(CDirectoryTreeTest, NewSubfolderAppearsWithoutARefresh)
{
    t.dir("home/b");
    t.dir("home/d");
    auto tree = makeTree();
    const QModelIndex topIndex = top(*tree);
    tree->fetchMore(topIndex);
    // A plain index would keep its old row number after an insertion; the persistent one is moved
    // along by the model's notifications.
    const QPersistentModelIndex d(tree->indexForPath(home + "/d"));
    ASSERT_EQ(d.row(), 1);
    checkModel(*tree);

    t.dir("home/c");
    t.dir("home/.hidden");
    t.dir("home/X.app");
    // Three folders are made but only c is visible, so the count goes from 2 to 3 and not to 5.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->rowCount(topIndex) == 3; }, kWatchTimeoutMs));
    EXPECT_EQ(childNames(*tree, topIndex), QStringList({"b", "c", "d"}));
    // The row that stayed is the same item, moved down by the insertion.
    EXPECT_TRUE(d.isValid());
    EXPECT_EQ(d.row(), 2);
    EXPECT_EQ(tree->getPath(d), home + "/d");

    // Deeper down too, once that folder has been opened.
    open(*tree, home + "/b");
    EXPECT_FALSE(tree->hasChildren(tree->indexForPath(home + "/b")));
    t.dir("home/b/inner");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return tree->hasChildren(tree->indexForPath(home + "/b")); }, kWatchTimeoutMs));
}

TEST_F(CDirectoryTreeTest, LeafGainingASubfolderTurnsIntoABranchInPlace)
{
    t.dir("home/a");
    t.dir("home/leaf");
    auto tree = makeTree();
    tree->fetchMore(top(*tree));
    // Held across both changes, from leaf to branch and back, to show that the item is altered in
    // place and not removed and inserted again.
    const QPersistentModelIndex leaf(tree->indexForPath(home + "/leaf"));
    ASSERT_FALSE(tree->hasChildren(leaf));
    checkModel(*tree);
    QSignalSpy changed(tree.get(), &CDirectoryTree::dataChanged);

    t.dir("home/leaf/new");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->hasChildren(leaf); }, kWatchTimeoutMs));
    EXPECT_TRUE(leaf.isValid());
    EXPECT_EQ(leaf.row(), 1);
    // At least one and not exactly one, because the test has no control over how many change
    // notices a single new folder causes.
    EXPECT_GE(changed.count(), 1);
    tree->fetchMore(leaf);
    EXPECT_EQ(childNames(*tree, leaf), QStringList({"new"}));

    // And back: the branch that loses its last subfolder becomes a leaf, its rows gone.
    fs::remove(t.path("home/leaf/new"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tree->hasChildren(leaf); }, kWatchTimeoutMs));
    EXPECT_EQ(tree->rowCount(leaf), 0);
    EXPECT_EQ(tree->getPath(leaf), home + "/leaf");
}

TEST_F(CDirectoryTreeTest, FolderRemovedWhileTheViewHoldsItsIndexes)
{
    t.dir("home/a/x/deep");
    t.dir("home/a/y");
    t.dir("home/b");
    auto tree = makeTree();
    CDirectoryTreeView view;
    view.setModel(tree.get());
    view.resize(300, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Folder a has no row until the top folder has been opened and read, so looking it up earlier
    // would give an invalid index.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isExpanded(top(*tree)); }, kWatchTimeoutMs));

    const QModelIndex a = tree->indexForPath(home + "/a");
    view.expand(a);
    // Each level has to be opened before the next can be found: a, then a/x, then deep.
    const QModelIndex x = tree->indexForPath(home + "/a/x");
    ASSERT_TRUE(x.isValid());
    view.expand(x);
    const QPersistentModelIndex deep(tree->indexForPath(home + "/a/x/deep"));
    ASSERT_TRUE(deep.isValid());
    // Makes the deepest row current, scrolled to and painted, so the view has as much state as
    // possible tied to the subtree about to disappear.
    view.setCurrentIndex(deep);
    view.scrollTo(deep);
    view.grab();
    QSignalSpy selected(&view, &CDirectoryTreeView::directorySelected);
    checkModel(*tree);

    fs::remove_all(t.path("home/a"));
    // Waits for the final state only. remove_all deletes the contents before the folder itself, so
    // the model may pass through several smaller changes first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->rowCount(top(*tree)) == 1; }, kWatchTimeoutMs));
    // Only the row for a is taken out of the top folder, yet a persistent index two levels below
    // it has to become invalid as well.
    EXPECT_FALSE(deep.isValid());
    EXPECT_EQ(childNames(*tree, top(*tree)), QStringList({"b"}));
    // The view goes on drawing and answering with the rows that are left.
    QCoreApplication::processEvents();
    view.grab();
    // Moving the mouse makes the view work out which row lies under the pointer, which must not
    // lead it to a removed item.
    QTest::mouseMove(view.viewport(), QPoint(10, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.model()->rowCount(top(*tree)), 1);
    // Losing the current row may or may not make the view choose another one, so no count is
    // required. Whatever is reported must be a path containing home, not an empty string.
    for (const auto& args : selected)
        EXPECT_NE(args[0].toString().toStdString().find(home), std::string::npos);
}

TEST_F(CDirectoryTreeTest, RenamedFolderIsReplacedAndOthersKept)
{
    t.dir("home/keep");
    t.dir("home/old name");
    auto tree = makeTree();
    tree->fetchMore(top(*tree));
    const QPersistentModelIndex keep(tree->indexForPath(home + "/keep"));
    checkModel(*tree);
    fs::rename(t.path("home/old name"), t.path("home/New name"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return tree->indexForPath(home + "/New name").isValid(); }, kWatchTimeoutMs));
    // "New name" comes after "keep" because case is ignored; by character code the capital N would
    // sort first.
    EXPECT_EQ(childNames(*tree, top(*tree)), QStringList({"keep", "New name"}));
    EXPECT_FALSE(tree->indexForPath(home + "/old name").isValid());
    EXPECT_TRUE(keep.isValid());
    EXPECT_EQ(tree->getPath(keep), home + "/keep");
}

TEST_F(CDirectoryTreeTest, ChangeNoticeForAPathNotShownIsIgnored)
{
    t.dir("home/a");
    auto tree = makeTree();
    // Three notices with no row to update: a path below an unread folder, a path outside the tree
    // and a null string. The row count of 0 afterwards shows that a stray notice does not trigger
    // reading either.
    tree->folderChanged(QString::fromStdString(home + "/a/never/read"));
    tree->folderChanged(QStringLiteral("/somewhere/else"));
    tree->folderChanged(QString());
    EXPECT_EQ(tree->rowCount(top(*tree)), 0);
}

TEST_F(CDirectoryTreeTest, TopFolderThatVanishesStaysAndLosesItsChildren)
{
    t.dir("home/a");
    auto tree = makeTree();
    tree->fetchMore(top(*tree));
    ASSERT_EQ(tree->rowCount(top(*tree)), 1);
    fs::remove_all(home);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->rowCount(top(*tree)) == 0; }, kWatchTimeoutMs));
    // The top row stands for the folder the tree was given and not for an entry found by reading a
    // parent, so it remains as a leaf when the folder is gone.
    EXPECT_EQ(tree->rowCount(), 1);
    EXPECT_FALSE(tree->hasChildren(top(*tree)));
}

TEST_F(CDirectoryTreeTest, RowsAreDrawnByTheIconCell)
{
    t.dir("home/a");
    auto tree = makeTree();
    CDirectoryTreeView view;
    view.setModel(tree.get());
    EXPECT_NE(qobject_cast<CIconCell*>(view.itemDelegateForColumn(0)), nullptr);
    // The view is never shown in this test, so the children are fetched by hand.
    tree->fetchMore(top(*tree));
    const QModelIndex a = tree->indexForPath(home + "/a");
    EXPECT_FALSE(a.data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(a.data(CDirectoryTree::PathRole).toString().toStdString(), home + "/a");
}

TEST_F(CDirectoryTreeTest, ItemsTakenOutLiveUntilTheEventLoopRuns)
{
    t.dir("home/a/x/deep");
    t.dir("home/b");
    auto tree = makeTree();
    tree->fetchMore(top(*tree));
    open(*tree, home + "/a");
    open(*tree, home + "/a/x");
    // A plain index given out before the removal, as a view may still hold one while it
    // handles the notification.
    const QModelIndex deep = tree->indexForPath(home + "/a/x/deep");
    ASSERT_TRUE(deep.isValid());

    fs::remove_all(t.path("home/a"));
    tree->folderChanged(QString::fromStdString(home));  // at once, without the event loop
    ASSERT_EQ(childNames(*tree, top(*tree)), QStringList({"b"}));
    // The row is already out of the model, but getPath still reads the item behind the old index.
    // Freeing removed items at once would turn this into a read of freed memory.
    EXPECT_EQ(tree->getPath(deep), home + "/a/x/deep");
    // The parent of deep is x, and the parent of x is a, the item that was taken out. Climbing
    // from an old index has to end there with an invalid index and not run on into the live rows.
    EXPECT_FALSE(tree->parent(tree->parent(deep)).isValid());
    QCoreApplication::processEvents();  // now they may go
}

TEST_F(CDirectoryTreeTest, ViewReportsTheCurrentFolder)
{
    t.dir("home/a");
    t.dir("home/b");
    auto tree = makeTree();
    CDirectoryTreeView view;
    view.setModel(tree.get());
    tree->fetchMore(top(*tree));
    QSignalSpy selected(&view, &CDirectoryTreeView::directorySelected);
    view.setCurrentIndex(tree->indexForPath(home + "/b"));
    // Checked with no event processing in between, so the signal has to be sent during
    // setCurrentIndex itself.
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toString().toStdString(), home + "/b");
}

// ---- places ------------------------------------------------------------------------

class CDirectoryTreePlacesTest : public CDirectoryTreeTest {
protected:
    // Music lies inside home, and both lie under the root folder, so one folder can be reached
    // through several places. REC is outside home.
    std::string music = t.dir("home/Music");
    std::string rec = t.dir("media/REC");
    // The order here is the order of the top rows, and the tests below use the numbers directly: 0
    // Home, 1 Music, 2 REC, 3 File System.
    std::vector<sonnelo::FolderPlace> places{
        {"Home", home}, {"Music", music}, {"REC", rec}, {"File System", t.root().string()}};

    std::unique_ptr<CDirectoryTree> makePlacesTree(const std::string& appPath = "")
    {
        // Takes places as they are at the time of the call, so a test that wants another list must
        // assign it first.
        return std::make_unique<CDirectoryTree>(appPath, places, lfs);
    }
};

TEST_F(CDirectoryTreePlacesTest, ShowsEachPlaceAsATopRowWithItsName)
{
    auto tree = makePlacesTree();
    EXPECT_EQ(childNames(*tree, QModelIndex()), QStringList({"Home", "Music", "REC", "File System"}));
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(tree->getPath(tree->index(row, 0)), places[static_cast<std::size_t>(row)].path);
        EXPECT_TRUE(tree->canFetchMore(tree->index(row, 0)));
    }
    // REC also lies below the File System place, but the lookup has to give the place's own row.
    EXPECT_EQ(tree->indexForPath(rec), tree->index(2, 0));
    checkModel(*tree);
}

TEST_F(CDirectoryTreePlacesTest, OpensHomeAndTheInnermostPlaceHoldingTheApplication)
{
    t.dir("home/Music/Sonnelo/bin");
    auto tree = makePlacesTree(t.path("home/Music/Sonnelo/bin"));
    QSignalSpy requests(tree.get(), &CDirectoryTree::expandRequested);
    for (int row = 0; row < tree->rowCount(); ++row)
        tree->index(row, 0).data();  // every top row is drawn
    QCoreApplication::processEvents();
    // Home, Music and File System all contain the application. Only Home and the innermost one,
    // Music, ask to be opened, in row order.
    ASSERT_EQ(requests.count(), 2);
    EXPECT_EQ(tree->getPath(requests[0][0].toModelIndex()), home);
    EXPECT_EQ(tree->getPath(requests[1][0].toModelIndex()), music);
}

TEST_F(CDirectoryTreePlacesTest, TheFileSystemPlaceDoesNotOpenTowardTheApplication)
{
    // The file system is the only place here that holds /usr/bin, which makes it the innermost
    // one. Even so, only Home may ask to be opened.
    places = {{"Home", home}, {"File System", "/"}};
    auto tree = makePlacesTree("/usr/bin");
    QSignalSpy requests(tree.get(), &CDirectoryTree::expandRequested);
    for (int row = 0; row < tree->rowCount(); ++row)
        tree->index(row, 0).data();
    QCoreApplication::processEvents();
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(tree->getPath(requests[0][0].toModelIndex()), home);
}

TEST_F(CDirectoryTreePlacesTest, RevealReadsTheWayFromTheInnermostPlace)
{
    t.dir("home/Music/Live/2024");
    t.dir("home/.hidden/x");
    auto tree = makePlacesTree();
    // Nothing has been fetched beforehand: revealPath has to read each folder on the way down by
    // itself.
    const QModelIndex found = tree->revealPath(t.path("home/Music/Live/2024"));
    ASSERT_TRUE(found.isValid());
    EXPECT_EQ(tree->getPath(found), t.path("home/Music/Live/2024"));
    // Found below the music place, not below home.
    EXPECT_EQ(tree->parent(tree->parent(found)), tree->index(1, 0));
    // Home is still unread, which confirms that the search did not pass through it although the
    // folder lies inside it too.
    EXPECT_TRUE(tree->canFetchMore(tree->index(0, 0)));
    EXPECT_EQ(tree->revealPath(music), tree->index(1, 0));
    // This folder exists on disk but has no visible row, so it is refused just like the missing
    // path and the relative one below.
    EXPECT_FALSE(tree->revealPath(t.path("home/.hidden/x")).isValid());
    EXPECT_FALSE(tree->revealPath(t.path("home/none")).isValid());
    EXPECT_FALSE(tree->revealPath("relative/path").isValid());
}

TEST_F(CDirectoryTreePlacesTest, AFolderShownBelowTwoPlacesFollowsTheDiskInBoth)
{
    auto tree = makePlacesTree();
    checkModel(*tree);
    const QModelIndex viaMusic = tree->index(1, 0);
    tree->fetchMore(viaMusic);
    const QModelIndex homeIndex = tree->index(0, 0);
    tree->fetchMore(homeIndex);
    // Music is the only child of Home, so the same folder now has two items: top row 1 and the
    // first row under Home.
    ASSERT_EQ(tree->index(0, 0, homeIndex).data().toString(), "Music");
    tree->fetchMore(tree->index(0, 0, homeIndex));
    t.dir("home/Music/Take1");
    // A single notice for the path has to update both items. The call is direct, so the lists
    // below are checked without waiting.
    tree->folderChanged(QString::fromStdString(music));
    EXPECT_EQ(childNames(*tree, viaMusic), QStringList({"Take1"}));
    EXPECT_EQ(childNames(*tree, tree->index(0, 0, homeIndex)), QStringList({"Take1"}));
}

TEST_F(CDirectoryTreePlacesTest, SetPlacesKeepsThePlacesThatStay)
{
    t.dir("home/Songs");
    t.dir("media/USB");
    auto tree = makePlacesTree();
    checkModel(*tree);
    tree->fetchMore(tree->index(0, 0));
    // This points to Music below Home; Songs sorts after it, in row 1. It stays valid only if
    // setPlaces keeps the Home item together with the children already read.
    const QPersistentModelIndex songs = tree->index(0, 0, tree->index(0, 0));
    ASSERT_EQ(songs.data().toString(), "Music");

    // Only REC is exchanged, for USB. The other three entries keep both name and path.
    std::vector<sonnelo::FolderPlace> next{
        {"Home", home}, {"Music", music}, {"USB", t.path("media/USB")}, {"File System", t.root().string()}};
    tree->setPlaces(next);
    EXPECT_EQ(childNames(*tree, QModelIndex()), QStringList({"Home", "Music", "USB", "File System"}));
    EXPECT_TRUE(songs.isValid());
    EXPECT_EQ(childNames(*tree, tree->index(0, 0)), QStringList({"Music", "Songs"}));
    EXPECT_EQ(tree->getPath(tree->index(2, 0)), t.path("media/USB"));
}

// ---- New Folder --------------------------------------------------------------------

namespace {

// Local files whose folders cannot be made, as on a read-only disk.
class ReadOnlyFileSystem : public sonnelo::LocalFileSystem {
public:
    // Only the making of folders is replaced; all other operations are inherited and still work on
    // the real disk.
    sonnelo::Result makeFolder(const std::string&) override
    {
        return sonnelo::Result::failure("Read-only file system");
    }
};

void triggerNewFolder(CDirectoryTreeView& view, const QModelIndex& index)
{
    // The menu is a child of the view and also owned by the unique_ptr. That works because a
    // QObject deleted early removes itself from its parent, so it is not deleted twice.
    std::unique_ptr<QMenu> menu(view.makeContextMenu(index, &view));
    // A failed ASSERT leaves only this helper, and the calling test carries on with its own
    // checks.
    ASSERT_TRUE(menu);
    QAction* action = menu->findChild<QAction*>("newFolder");
    ASSERT_TRUE(action);
    EXPECT_EQ(action->text(), "New Folder");
    action->trigger();
}

// The editor of a name open in the view, if any.
QLineEdit* nameEditor(const CDirectoryTreeView& view)
{
    QApplication::processEvents();  // closed editors go from the event loop
    // Item views create their editors as children of the viewport. A closed editor may linger
    // there hidden until it is deleted, so only a visible one counts.
    for (QLineEdit* editor : view.viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

}  // namespace

TEST_F(CDirectoryTreePlacesTest, NewFolderIsMadeInTheRowsFolderAndSelected)
{
    t.dir("home/Songs");
    auto tree = makePlacesTree();
    CDirectoryTreeView view;
    view.setModel(tree.get());
    sonnelo::test::RecordingAlerts alerts;
    EXPECT_FALSE(view.makeContextMenu(tree->index(0, 0), &view));  // no services: no menu
    view.setFolderServices(&lfs, &alerts);
    QSignalSpy picked(&view, &CDirectoryTreeView::directorySelected);

    // Songs is a leaf that has never been opened.
    const QModelIndex songs = tree->revealPath(t.path("home/Songs"));
    ASSERT_TRUE(songs.isValid());
    triggerNewFolder(view, songs);
    EXPECT_TRUE(fs::is_directory(t.path("home/Songs/New Folder")));
    EXPECT_EQ(tree->getPath(view.currentIndex()), t.path("home/Songs/New Folder"));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked[0][0].toString().toStdString(), t.path("home/Songs/New Folder"));

    // Same folder again: "New Folder" is taken by the first round, so the new one gets the number
    // 2.
    triggerNewFolder(view, tree->indexForPath(t.path("home/Songs")));
    EXPECT_EQ(tree->getPath(view.currentIndex()), t.path("home/Songs/New Folder 2"));
    EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(CDirectoryTreePlacesTest, NewFolderFailureSaysTheSystemsReason)
{
    auto tree = makePlacesTree();
    CDirectoryTreeView view;
    view.setModel(tree.get());
    ReadOnlyFileSystem readOnly;
    sonnelo::test::RecordingAlerts alerts;
    // Only the view receives the read-only file system. The tree was built with the normal one and
    // goes on reading the folders.
    view.setFolderServices(&readOnly, &alerts);
    triggerNewFolder(view, tree->index(1, 0));
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].title, "The new folder could not be created in " + music + ".");
    EXPECT_EQ(alerts.shown()[0].message, "Read-only file system");
    EXPECT_EQ(alerts.shown()[0].kind, sonnelo::AlertKind::Warning);
    EXPECT_FALSE(fs::exists(music + "/New Folder"));
    // After a failure no row is chosen, so the view does not point to a folder that was never
    // made.
    EXPECT_FALSE(view.currentIndex().isValid());
}

// The name of a new folder opens for editing at once; what the user types renames it
// on the disk, and it stays chosen under its new name.
TEST_F(CDirectoryTreePlacesTest, NewFolderOpensItsNameAndTheTypedNameRenamesIt)
{
    t.dir("home/Songs");
    auto tree = makePlacesTree();
    CDirectoryTreeView view;
    view.setModel(tree.get());
    sonnelo::test::RecordingAlerts alerts;
    view.setFolderServices(&lfs, &alerts);
    view.show();
    // Typed keys go to the widget with focus, which needs an active window; being merely visible
    // is not enough.
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QSignalSpy picked(&view, &CDirectoryTreeView::directorySelected);

    triggerNewFolder(view, tree->revealPath(t.path("home/Songs")));
    QLineEdit* editor = nameEditor(view);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "New Folder");
    // Selects the suggested name so that typing replaces it instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, "Live Takes");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(
        sonnelo::test::processUntil([&] { return fs::is_directory(t.path("home/Songs/Live Takes")); }));
    QApplication::processEvents();

    EXPECT_FALSE(fs::exists(t.path("home/Songs/New Folder")));
    EXPECT_EQ(tree->getPath(view.currentIndex()), t.path("home/Songs/Live Takes"));
    EXPECT_EQ(view.currentIndex().data().toString(), "Live Takes");
    // Takes the last signal because the folder was reported before, under its first name "New
    // Folder".
    EXPECT_EQ(picked.last()[0].toString().toStdString(), t.path("home/Songs/Live Takes"));
    EXPECT_TRUE(alerts.shown().empty());

    // Esc keeps the name a new folder was given.
    triggerNewFolder(view, tree->indexForPath(t.path("home/Songs")));
    ASSERT_NE(nameEditor(view), nullptr);
    // The folder is on disk before its editor opens, so cancelling the edit does not undo it. It
    // is called "New Folder" without a number because the first one has been renamed.
    QTest::keyClick(nameEditor(view), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(fs::is_directory(t.path("home/Songs/New Folder")));
    EXPECT_TRUE(alerts.shown().empty());
}

// F2 renames the chosen folder; a name the disk cannot take is refused with the reason,
// and the folder, its contents and the other folder keep their names.
TEST_F(CDirectoryTreePlacesTest, F2RenamesAndARefusedNameSaysWhyAndLosesNothing)
{
    t.dir("home/Songs");
    t.dir("home/Takes");
    t.file("home/Takes/take1.wav");
    auto tree = makePlacesTree();
    CDirectoryTreeView view;
    view.setModel(tree.get());
    sonnelo::test::RecordingAlerts alerts;
    view.setFolderServices(&lfs, &alerts);
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

    // Returns false if no editor opened. True means only that the name was entered, not that it
    // was accepted, so the caller has to check the alerts and the disk.
    const auto renameWithF2 = [&](const std::string& path, const char* name) {
        view.setCurrentIndex(tree->revealPath(path));
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_F2);
        QLineEdit* editor = nameEditor(view);
        if (!editor)
            return false;
        editor->selectAll();
        // Typing an empty string would leave the selected old name in place, so Delete clears the
        // field to submit a really empty name.
        if (*name)
            QTest::keyClicks(editor, name);
        else
            QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        // A second pass handles events that were posted while the first one ran.
        QApplication::processEvents();
        return true;
    };

    const struct {
        const char* name;
        const char* reason;
    } refused[] = {
        {"Songs", "Songs is already there."},
        {"a/b", "A folder name cannot contain \"/\"."},
        {"", "A folder needs a name."},
        {".old", "A name beginning with \".\" would hide the folder."},
    };
    for (const auto& r : refused) {
        // Cleared for each name, so the size of 1 below means exactly one alert per refused name.
        alerts.clear();
        ASSERT_TRUE(renameWithF2(t.path("home/Takes"), r.name)) << r.name;
        ASSERT_EQ(alerts.shown().size(), 1u) << r.name;
        // The refused name is inserted as typed; for the empty one the title ends in "renamed to
        // .".
        EXPECT_EQ(alerts.shown()[0].title,
                  std::string("The folder Takes could not be renamed to ") + r.name + ".");
        EXPECT_EQ(alerts.shown()[0].message, r.reason);
        EXPECT_TRUE(fs::is_regular_file(t.path("home/Takes/take1.wav"))) << r.name;
        EXPECT_TRUE(fs::is_directory(t.path("home/Songs"))) << r.name;
        EXPECT_EQ(tree->getPath(view.currentIndex()), t.path("home/Takes")) << r.name;
    }

    alerts.clear();
    QSignalSpy picked(&view, &CDirectoryTreeView::directorySelected);
    // The spies start after the refused attempts. Takes is still current at that point, so
    // choosing it again inside renameWithF2 emits nothing, and both counts belong to the rename
    // alone.
    QSignalSpy current(view.selectionModel(), &QItemSelectionModel::currentChanged);
    ASSERT_TRUE(renameWithF2(t.path("home/Takes"), "Takes 2024"));
    EXPECT_TRUE(alerts.shown().empty());
    // Chosen again under its new name, and no neighbour on the way.
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked[0][0].toString().toStdString(), t.path("home/Takes 2024"));
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(tree->getPath(current[0][0].toModelIndex()), t.path("home/Takes 2024"));
    EXPECT_TRUE(fs::is_regular_file(t.path("home/Takes 2024/take1.wav")));
    EXPECT_EQ(tree->getPath(view.currentIndex()), t.path("home/Takes 2024"));

    // A place is no folder of ours to rename.
    view.setCurrentIndex(tree->index(0, 0));
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_EQ(nameEditor(view), nullptr);
    // The refusal must also hold for a direct call, not just for the F2 key.
    EXPECT_FALSE(view.renameFolder(tree->index(0, 0), "Elsewhere"));
    EXPECT_TRUE(fs::is_directory(home));
}

// The current row moving while a name is edited (a folder chosen from elsewhere) commits
// the name to the folder being edited, never to the row that became current.
TEST_F(CDirectoryTreePlacesTest, TheEditedNameGoesToTheEditedFolderWhenTheCurrentRowMoves)
{
    t.dir("home/Songs");
    t.dir("home/Takes");
    auto tree = makePlacesTree();
    CDirectoryTreeView view;
    view.setModel(tree.get());
    sonnelo::test::RecordingAlerts alerts;
    view.setFolderServices(&lfs, &alerts);
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

    view.setCurrentIndex(tree->revealPath(t.path("home/Songs")));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_F2);
    QLineEdit* editor = nameEditor(view);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Mixes");
    // Return is never pressed: the change of the current row alone has to close the editor and
    // submit "Mixes".
    view.setCurrentIndex(tree->indexForPath(t.path("home/Takes")));
    ASSERT_TRUE(sonnelo::test::processUntil([&] { return !fs::exists(t.path("home/Songs")); }));
    QApplication::processEvents();

    // Had the name gone to the new current row, Takes would now be Mixes and Songs would still
    // exist.
    EXPECT_TRUE(fs::is_directory(t.path("home/Mixes")));
    EXPECT_TRUE(fs::is_directory(t.path("home/Takes")));
    EXPECT_TRUE(alerts.shown().empty());
}
