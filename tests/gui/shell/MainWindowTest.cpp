/*
 * Checks the main window from outside: how a choice of drive or folder reaches the visible panel,
 * how mount changes reach the lists, what is remembered between runs and what a quit does while a
 * job runs. Recording pages on the three tabs write to one shared log, so the calls and their
 * order can be compared. The progress window's run blocks until its job ends, so the job tests
 * queue their actions beforehand with whenReady, and these fire from the event loop inside the
 * run. Settings outlast a window, which is why several tests forget them first.
 */
#include "gui/shell/MainWindow.h"
#include "gui/shell/CMountWatcher.h"

#include "gui/shell/CProgressWindow.h"
#include "gui/shell/CQuitGuard.h"
#include "gui/shell/QtAlerts.h"
#include "gui/widgets/CChooseFolderButton.h"
#include "gui/widgets/CDirectoryTree.h"
#include "linux/LocalFileSystem.h"
#include "support/FakeWorkspace.h"
#include "support/ForgetSettings.h"
#include "support/QtTestWait.h"
#include "support/RecordingAlerts.h"
#include "support/RecordingPanel.h"
#include "support/TreeFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#ifdef SONNELO_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

using sonnelo::CChooseFolderButton;
using sonnelo::MainPanels;
using sonnelo::MainWindow;
using sonnelo::test::FakeWorkspace;
using sonnelo::test::RecordingPanel;
using Log = std::vector<std::string>;

namespace {

// One object is both the widget on the tab and the panel that logs its calls. The folder button is
// a child of the page, and the tests click it to see that the window hears of it.
class RecordingPage : public QWidget, public RecordingPanel {
public:
    RecordingPage(const std::string& name, Log& log)
        : RecordingPanel(name, log)
        , chooser(new CChooseFolderButton(this))
    { }
    CChooseFolderButton* chooser;
};

// A main window with recording panels on its three tabs.
struct RecordedWindow {
    explicit RecordedWindow(FakeWorkspace& workspace)
        : import(new RecordingPage("import", log))
        , exportPanel(new RecordingPage("export", log))
        , cd(new RecordingPage("cd", log))
        , window(workspace, MainPanels{import, import, exportPanel, exportPanel, cd, cd})
    { }
    // Members are initialised in this order: the log before the pages that write to it, the pages
    // before the window that receives them. Destruction runs backwards, so the window goes while
    // the log still exists.
    Log log;
    RecordingPage* import;
    RecordingPage* exportPanel;
    RecordingPage* cd;
    MainWindow window;
};

// Builds a tree of two levels, "/home" with "Takes" below it. The path sits in the UserRole data,
// where pathOf reads it; the text "Takes" alone could not give "/home/studio/Takes".
QStandardItemModel* folderModel(QObject* parent)
{
    auto* model = new QStandardItemModel(parent);
    auto* home = new QStandardItem("/home");
    home->setData("/home", Qt::UserRole);
    auto* takes = new QStandardItem("Takes");
    takes->setData("/home/studio/Takes", Qt::UserRole);
    home->appendRow(takes);
    model->appendRow(home);
    return model;
}

// Handed to setFolderModel beside the model, so the window can turn an index into a path without
// knowing the model's type.
std::string pathOf(const QModelIndex& index)
{
    return index.data(Qt::UserRole).toString().toStdString();
}

}  // namespace

TEST(MainWindow, TabsTitleAndMenuCommand)
{
    // A size remembered from another run would replace the default 1024x700 checked below.
    sonnelo::test::forgetSettings();
    FakeWorkspace workspace;
    RecordedWindow w(workspace);
    MainWindow& window = w.window;
    EXPECT_EQ(window.windowTitle(), "Sonnelo");
    EXPECT_EQ(window.size(), QSize(1024, 700)) << "the default size";
    ASSERT_EQ(window.tabs()->count(), 3);
    const char* titles[] = {"Import", "Export", "CD Writer"};
    const char* identifiers[] = {"VEKtoPC", "PCtoVEK", "CDWriter"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(window.tabs()->tabText(i), titles[i]);
        EXPECT_EQ(window.tabIdentifier(i), identifiers[i]);
    }
    EXPECT_EQ(window.selectedTabIdentifier(), "VEKtoPC");
    EXPECT_EQ(window.rescanAction()->text(), "Rescan Recorder Volumes");
    EXPECT_TRUE(window.menuBar()->actions().size() >= 1);
    ASSERT_NE(window.progressWindow(), nullptr);
    EXPECT_EQ(window.progressWindow()->parentWidget(), &window);
}

TEST(MainWindow, EveryPanelReceivesTheDiscoveredVolumes)
{
    FakeWorkspace workspace;
    workspace.setMedia({{"REC", "/media/studio/REC"}, {"DATA", "/media/studio/DATA"}});
    RecordedWindow w(workspace);
    RecordingPage* pages[] = {w.import, w.exportPanel, w.cd};
    const char* names[] = {"import", "export", "cd"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.window.panel(i), pages[i]);
        EXPECT_EQ(pages[i]->names, (std::vector<std::string>{"REC", "DATA"}));
        // The first volume is chosen without a pick by the user, and each of the three panels is
        // told, not just the visible one.
        const std::string chosen = std::string(names[i]) + ":drive 0";
        EXPECT_NE(std::find(w.log.begin(), w.log.end(), chosen), w.log.end()) << chosen;
    }
    EXPECT_EQ(w.window.main().vekDriveIdx(), 0);
    // One query, made while the window is built, serves the three panels.
    EXPECT_EQ(workspace.mediaQueries(), 1);
}

TEST(MainWindow, SwitchingTabsHandsTheSelectionToThatPanel)
{
    FakeWorkspace workspace;
    workspace.setMedia({{"REC", "/media/studio/REC"}, {"DATA", "/media/studio/DATA"}});
    RecordedWindow w(workspace);
    // The pick is made on the import page; the cleared log then shows just what the tab switch
    // sends.
    w.import->userPicks(1, 2);
    w.log.clear();
    w.window.tabs()->setCurrentIndex(1);
    // Folder first, then drive, then song. The export and CD pages get the folder as "waves",
    // where the import page gets it as "dir".
    EXPECT_EQ(w.log, (Log{"export:waves /home", "export:drive 1", "export:song 2"}));
    w.log.clear();
    w.window.tabs()->setCurrentIndex(2);
    EXPECT_EQ(w.log, (Log{"cd:waves /home", "cd:drive 1", "cd:song 2"}));
}

TEST(MainWindow, FolderChosenInTheTreeGoesToTheVisiblePanel)
{
    FakeWorkspace workspace;
    RecordedWindow w(workspace);
    QStandardItemModel* model = folderModel(&w.window);
    w.window.setFolderModel(model, pathOf);
    w.log.clear();

    // Row 0 below row 0: "Takes" under "/home".
    QModelIndex takes = model->index(0, 0, model->index(0, 0));
    w.window.folderView()->setCurrentIndex(takes);
    // Setting the current index in code counts as a choice, just like a click in the tree.
    EXPECT_EQ(w.log, (Log{"import:dir /home/studio/Takes"}));
    EXPECT_EQ(w.window.main().dirPath(), "/home/studio/Takes");

    w.window.tabs()->setCurrentIndex(2);
    w.log.clear();
    w.window.folderView()->setCurrentIndex(model->index(0, 0));
    EXPECT_EQ(w.log, (Log{"cd:waves /home"}));
}

TEST(MainWindow, ReplacingTheFolderModelKeepsTheChoiceWorking)
{
    FakeWorkspace workspace;
    RecordedWindow w(workspace);
    w.window.setFolderModel(folderModel(&w.window), pathOf);
    // Giving a view another model also gives it a new selection model. A connection made to the
    // first one would hear nothing more, so the window has to connect again on each replacement.
    QStandardItemModel* second = folderModel(&w.window);
    w.window.setFolderModel(second, pathOf);
    w.log.clear();
    w.window.folderView()->setCurrentIndex(second->index(0, 0));
    EXPECT_EQ(w.log, (Log{"import:dir /home"}));
}

TEST(MainWindow, RescanCommandDiscoversTheVolumesAgain)
{
    FakeWorkspace workspace;
    RecordedWindow w(workspace);
    EXPECT_TRUE(w.import->names.empty());
    workspace.setMedia({{"REC", "/media/studio/REC"}});
    w.window.rescanAction()->trigger();
    // One query from building the window and one from the command.
    EXPECT_EQ(workspace.mediaQueries(), 2);
    EXPECT_EQ(w.cd->names, (std::vector<std::string>{"REC"}));
    EXPECT_EQ(w.window.main().vekDriveIdx(), 0);
    // Read through the list pointer the panel was linked to, so the link has to show the new
    // volumes after a rescan as well.
    EXPECT_EQ((*w.exportPanel->volumes)[0].folder, "/media/studio/REC");
}

TEST(MainWindow, ClosingTheLastWindowEndsTheApplication)
{
    FakeWorkspace workspace;
    RecordedWindow w(workspace);
    MainWindow& window = w.window;
    QApplication::setQuitOnLastWindowClosed(window.main().applicationShouldTerminateAfterLastWindowClosed());
    window.show();
    // Queued, so the close happens inside exec; a quit asked for before the loop runs would not
    // end it.
    QTimer::singleShot(0, &window, [&] { window.close(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Ends a hanging loop after ten seconds with 99, which the check for 0 tells apart from a
    // normal end.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(99); });
    watchdog.start(10000);
    const int status = QApplication::exec();
    // The setting belongs to the whole application; switched off, windows closed by later tests do
    // not end their loops.
    QApplication::setQuitOnLastWindowClosed(false);
    EXPECT_EQ(status, 0);
}

TEST(MainWindow, HelpMenuShowsAboutWithVersion)
{
    FakeWorkspace workspace;
    RecordedWindow w(workspace);
    ASSERT_NE(w.window.aboutAction(), nullptr);
    EXPECT_EQ(w.window.aboutAction()->text(), QStringLiteral("About Sonnelo"));
    // Just the start of the version is compared, so the numbers after "0." can change without
    // breaking the test.
    EXPECT_TRUE(MainWindow::aboutText().startsWith(QStringLiteral("Sonnelo 0.")));
}

namespace {

// A window whose folder tree shows a home place and the whole fixture as a second one.
struct WindowWithPlaces {
    explicit WindowWithPlaces(FakeWorkspace& workspace)
        : w(workspace)
        , tree("", {{"Home", t.dir("home")}, {"File System", t.root().string()}}, lfs)
    {
        w.window.setFolderModel(&tree, [this](const QModelIndex& index) { return tree.getPath(index); });
        w.window.show();
        w.log.clear();
    }
    // The tree's initialiser uses t and lfs, so both have to be declared before it. The window
    // gets the tree in the constructor body, once everything exists.
    treetest::TreeBuilder t;
    sonnelo::LocalFileSystem lfs;
    RecordedWindow w;
    sonnelo::CDirectoryTree tree;
};

}  // namespace

TEST(MainWindow, ChooseFolderSelectsTheFolderInTheTreeLikeAPick)
{
    FakeWorkspace workspace;
    WindowWithPlaces p(workspace);
    const std::string live = p.t.dir("home/Music/Live");
    QString startedAt;
    // Takes the place of the real dialog: it notes the folder it was opened at and answers with a
    // trailing slash, which must be gone from the path that reaches the tree and the panel.
    p.w.import->chooser->setFolderDialog([&](QWidget*, const QString& start) {
        startedAt = start;
        return QString::fromStdString(live + "/");
    });
    // Sets the folder the dialog has to start at; the log is cleared so that this choice is not
    // counted.
    p.w.window.showFolder(p.t.path("home"));
    p.w.log.clear();

    QTest::mouseClick(p.w.import->chooser, Qt::LeftButton);
    EXPECT_EQ(startedAt.toStdString(), p.t.path("home"));
    EXPECT_EQ(p.tree.getPath(p.w.window.folderView()->currentIndex()), live);
    // Exactly one call: selecting the folder in the tree and taking the dialog's answer must not
    // both tell the panel.
    EXPECT_EQ(p.w.log, (Log{"import:dir " + live}));
    EXPECT_EQ(p.w.window.main().dirPath(), live);
    // The parent has to be opened, or the selected row would stay hidden in a collapsed branch.
    EXPECT_TRUE(p.w.window.folderView()->isExpanded(p.tree.indexForPath(p.t.path("home/Music"))));
}

// A folder made in the folder dialog, below folders the tree has read already (one of
// them had no subfolder until then), is selected and shown at once, before the tree's
// watcher has told of it.
TEST(MainWindow, ChooseFolderMadeInTheDialogIsSelectedInTheTree)
{
    FakeWorkspace workspace;
    WindowWithPlaces p(workspace);
    p.t.dir("home/Music");
    p.w.window.showFolder(p.t.path("home/Music"));  // read: home's folders, Music as a leaf
    ASSERT_EQ(p.tree.getPath(p.w.window.folderView()->currentIndex()), p.t.path("home/Music"));
    p.w.log.clear();

    // The first folder lies two levels below Music, which the tree has read as a leaf; the second
    // is a new neighbour of Music below a folder whose children are already read.
    const struct {
        const char* made;
    } cases[] = {{"home/Music/Live/2024"}, {"home/Takes"}};
    for (const auto& c : cases) {
        const std::string made = p.t.path(c.made);
        p.w.import->chooser->setFolderDialog([&](QWidget*, const QString&) {
            std::filesystem::create_directories(made);  // the dialog's "Create Folder"
            return QString::fromStdString(made);
        });
        QTest::mouseClick(p.w.import->chooser, Qt::LeftButton);
        const QModelIndex current = p.w.window.folderView()->currentIndex();
        EXPECT_EQ(p.tree.getPath(current), made) << c.made;
        EXPECT_EQ(p.w.window.main().dirPath(), made) << c.made;
        // The log is not cleared between the cases, so the newest entry is the one to compare.
        EXPECT_EQ(p.w.log.back(), "import:dir " + made) << c.made;
        // Walks from the parent up to the top; one closed folder on the way would hide the new
        // one.
        for (QModelIndex above = current.parent(); above.isValid(); above = above.parent())
            EXPECT_TRUE(p.w.window.folderView()->isExpanded(above)) << c.made;
        // The view gives no valid rectangle for a row hidden in a collapsed branch, so this shows
        // that the row is laid out.
        EXPECT_TRUE(p.w.window.folderView()->visualRect(current).isValid()) << c.made;
    }
}

TEST(MainWindow, ChooseFolderOutsideTheTreeStillReachesThePanel)
{
    FakeWorkspace workspace;
    WindowWithPlaces p(workspace);
    // The tree has no entry for this dot folder, so there is nothing to select, yet the panel and
    // the window must still take the path.
    const std::string hidden = p.t.dir("home/.secret");
    p.w.window.showFolder(p.t.path("home"));
    p.w.window.tabs()->setCurrentIndex(1);
    p.w.log.clear();
    p.w.exportPanel->chooser->setFolderDialog(
        [&](QWidget*, const QString&) { return QString::fromStdString(hidden); });

    QTest::mouseClick(p.w.exportPanel->chooser, Qt::LeftButton);
    EXPECT_EQ(p.w.log, (Log{"export:waves " + hidden}));
    // The selection is dropped rather than left on home, where the tree would show a folder that
    // is no longer the chosen one.
    EXPECT_FALSE(p.w.window.folderView()->currentIndex().isValid());
    EXPECT_EQ(p.w.window.main().dirPath(), hidden);
}

TEST(MainWindow, ChooseFolderCancelledChangesNothing)
{
    FakeWorkspace workspace;
    WindowWithPlaces p(workspace);
    p.w.window.showFolder(p.t.path("home"));
    p.w.log.clear();
    // An empty path is how the dialog reports a cancel. It must not be taken for a folder, so the
    // log, the chosen folder and the tree's selection stay as they were.
    p.w.cd->chooser->setFolderDialog([](QWidget*, const QString&) { return QString(); });
    QTest::mouseClick(p.w.cd->chooser, Qt::LeftButton);
    EXPECT_TRUE(p.w.log.empty());
    EXPECT_EQ(p.w.window.main().dirPath(), p.t.path("home"));
    EXPECT_EQ(p.tree.getPath(p.w.window.folderView()->currentIndex()), p.t.path("home"));
}

TEST(MainWindow, ShowFolderStartsAtHomeSelectedInTheTree)
{
    FakeWorkspace workspace;
    WindowWithPlaces p(workspace);
    p.w.window.showFolder(p.t.path("home"));
    // The home folder can be reached through both places, by itself and below the file system
    // root; the Home place in row 0 has to win.
    EXPECT_EQ(p.w.window.folderView()->currentIndex(), p.tree.index(0, 0));
    EXPECT_EQ(p.w.log, (Log{"import:dir " + p.t.path("home")}));
    p.w.log.clear();
    p.w.window.showFolder(p.t.path("home"));  // already chosen: nothing new
    EXPECT_TRUE(p.w.log.empty());
}

TEST(MainWindow, MountChangeUpdatesTheVolumeListsByThemselves)
{
    treetest::TreeBuilder t;
    // The file gives the watcher something to open. The changes themselves are announced by
    // calling mountsChanged.
    const std::string mountInfo = t.file("mountinfo");
    FakeWorkspace workspace;
    workspace.setMountChangeFile(mountInfo);
    RecordedWindow w(workspace);
    EXPECT_TRUE(w.window.mountWatcher()->isWatching());
    QSignalSpy changed(&w.window, &MainWindow::volumesChanged);

    // The media are set before the call because the window asks the workspace for them when it is
    // told of a change.
    workspace.setMedia({{"REC", "/media/REC"}});
    w.window.mountsChanged();
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(w.window.main().volumes().size(), 1u);
    EXPECT_EQ(w.window.main().vekDriveIdx(), 0);

    w.window.mountsChanged();  // the same media: nothing to do
    EXPECT_EQ(changed.count(), 1);

    workspace.setMedia({});
    w.window.mountsChanged();
    EXPECT_EQ(changed.count(), 2);
    // With no volume left the choice is -1, not a stale 0 pointing into an empty list.
    EXPECT_EQ(w.window.main().vekDriveIdx(), -1);
}

TEST(MainWindow, NoMountChangeFileWatchesNothing)
{
    FakeWorkspace workspace;
    RecordedWindow w(workspace);
    EXPECT_FALSE(w.window.mountWatcher()->isWatching());
    // A path that cannot be opened leaves the watcher idle, the same as having no file at all.
    sonnelo::CMountWatcher missing("/nonexistent/mountinfo");
    EXPECT_FALSE(missing.isWatching());
}

TEST(MainWindow, FileMenuComesFirstAndCtrlQClosesTheWindow)
{
    FakeWorkspace workspace;
    RecordedWindow w(workspace);
    MainWindow& window = w.window;
    const QList<QAction*> menus = window.menuBar()->actions();
    ASSERT_FALSE(menus.isEmpty());
    EXPECT_EQ(menus.first()->text(), "&File");
    ASSERT_NE(window.quitAction(), nullptr);
    EXPECT_EQ(window.quitAction()->text(), "&Quit");
    // Asks whether Ctrl+Q is among the shortcuts, so the action may have others too.
    EXPECT_TRUE(window.quitAction()->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));

    window.show();
    // Shortcuts are matched in the active window; without the wait the key press could come too
    // early and do nothing.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(sonnelo::test::processUntil([&] { return !window.isVisible(); }));
}

TEST(MainWindow, RemembersSizeSplitterAndFolderBetweenRuns)
{
    // Gives a true first run, so that the empty remembered folder below can be relied on.
    sonnelo::test::forgetSettings();
    FakeWorkspace workspace;
    QTemporaryDir takes;
    ASSERT_TRUE(takes.isValid());
    EXPECT_EQ(MainWindow::rememberedFolder(), "") << "nothing remembered on a first run";
    {
        RecordedWindow w(workspace);
        w.window.show();
        w.window.resize(1300, 820);
        auto* splitter = w.window.findChild<QSplitter*>(QStringLiteral("splitter"));
        ASSERT_NE(splitter, nullptr);
        splitter->setSizes({400, 900});
        w.window.main().shouldSelectFolder(takes.path().toStdString());
        // A window system may apply the resize later; closing before that could store another
        // size.
        ASSERT_TRUE(sonnelo::test::processUntil([&] { return w.window.size() == QSize(1300, 820); }));
        w.window.close();
    }
    // Read after the first window is gone, so the value comes from the settings and not from a
    // living window.
    EXPECT_EQ(MainWindow::rememberedFolder(), takes.path().toStdString());
    {
        RecordedWindow w(workspace);
        w.window.show();
        EXPECT_EQ(w.window.size(), QSize(1300, 820));
        auto* splitter = w.window.findChild<QSplitter*>(QStringLiteral("splitter"));
        ASSERT_NE(splitter, nullptr);
        EXPECT_EQ(splitter->sizes().value(0), 400);
    }
    // The folder is gone by the next run: the home folder instead.
    ASSERT_TRUE(takes.remove());
    EXPECT_EQ(MainWindow::rememberedFolder(), QDir::homePath().toStdString());
}

namespace {

// A job that runs until its cancel token is raised, then cleans up.
struct UntilCancelled {
    // Atomic because the job sets the flags on its own thread while the UI thread polls them.
    std::atomic<bool> started{false};
    std::atomic<bool> cleanedUp{false};

    sonnelo::Job<int, int> job()
    {
        // The job holds a pointer to this object, so the object has to live until the run has
        // returned.
        return [this](const int&, sonnelo::JobContext& context) {
            started.store(true);
            while (!context.cancel.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Set after the cancel and before the return. A report of 7 together with this flag
            // shows that the run waited for the job's own end.
            cleanedUp.store(true);
            return 7;
        };
    }
};

// Runs action on the UI thread, from the event loop, once ready() holds.
void whenReady(QObject* context, std::function<bool()> ready, std::function<void()> action)
{
    // Polling from a timer works inside whichever event loop is running, including the nested ones
    // of a progress window or a message box. As a child of the context, the timer goes with it if
    // the condition is not met in time.
    auto* poll = new QTimer(context);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, context,
                     [poll, ready = std::move(ready), action = std::move(action)] {
                         if (!ready())
                             return;
                         // Stopped before the action, which may open a nested loop where a running
                         // timer would fire it a second time. The deletion is deferred because
                         // this code runs inside the timer's own signal and is owned by its
                         // connection.
                         poll->stop();
                         poll->deleteLater();
                         action();
                     });
    poll->start();
}

// Should the quit not stop the job, the run still ends (by the user's own Cancel) and the
// test fails on what it finds rather than waiting for ever.
void cancelLaterIfStillRunning(sonnelo::CProgressWindow* progress)
{
    // Bound to the progress window, so nothing fires if that window is gone before the five
    // seconds are over.
    QTimer::singleShot(5000, progress, [progress] { progress->OnButtonCancel(); });
}

// Boxes are recognised by their exact text among the visible top-level widgets, so one that has
// been closed but not yet deleted does not count.
QMessageBox* visibleBox(const QString& text)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible() && box->text() == text)
            return box;
    }
    return nullptr;
}

// The whole text is compared, including a mnemonic's ampersand if the button had one.
QAbstractButton* buttonNamed(QMessageBox* box, const QString& name)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == name)
            return button;
    }
    return nullptr;
}

}  // namespace

TEST(MainWindow, QuittingDuringAJobAsksFirstAndStopsTheJobOnlyWhenConfirmed)
{
    enum class Trigger { Close, CtrlQ };
    const struct {
        Trigger trigger;
        int answer;  // 0 "Cancel", 1 "Stop and Quit"
    } cases[] = {{Trigger::Close, 1}, {Trigger::Close, 0}, {Trigger::CtrlQ, 1}, {Trigger::CtrlQ, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "ctrl+q " << (c.trigger == Trigger::CtrlQ) << " answer " << c.answer);
        sonnelo::test::forgetSettings();
        FakeWorkspace workspace;
        RecordedWindow w(workspace);
        MainWindow& window = w.window;
        sonnelo::test::RecordingAlerts alerts;
        window.setAlerts(&alerts);
        std::vector<int> exits;
        // Takes the place of ending the process: the status is noted and the test goes on.
        window.quitGuard()->setExit([&](int status) { exits.push_back(status); });
        window.show();
        sonnelo::CProgressWindow* progress = window.progressWindow();
        UntilCancelled work;
        bool keptRunning = false;
        // Queued before the run, since the recording alerts answer a question as soon as it is
        // asked.
        alerts.answerNext(c.answer);
        // The progress window has to be visible as well as the job started, because in the Ctrl+Q
        // cases the key goes to that window.
        whenReady(
            &window, [&] { return work.started.load() && progress->isVisible(); },
            [&] {
                if (c.trigger == Trigger::Close)
                    window.close();
                else
                    QTest::keyClick(progress, Qt::Key_Q, Qt::ControlModifier);
                // A second poll, as the question may come after the close or key press has
                // returned.
                whenReady(
                    &window, [&] { return !alerts.shown().empty(); },
                    [&] {
                        // The quit itself must cancel the job here; the test gives no help.
                        if (c.answer == 1)
                            return;
                        // Kept: the job runs on, the window stays, until the user's own Cancel.
                        QApplication::processEvents();
                        // Noted before the Cancel below, after which a kept job could no longer be
                        // told from a stopped one.
                        keptRunning =
                            !progress->cancelRequested() && !work.cleanedUp.load() && window.isVisible();
                        progress->OnButtonCancel();
                    });
            });

        cancelLaterIfStillRunning(progress);
        const std::optional<int> report = progress->run(work.job(), 0, alerts);

        ASSERT_EQ(alerts.shown().size(), 1u);
        const sonnelo::AlertSpec question = alerts.shown()[0];
        EXPECT_EQ(question.title, "A job is running: stop it and quit?");
        EXPECT_EQ(question.buttons, (std::vector<std::string>{"Cancel", "Stop and Quit"}));
        EXPECT_EQ(question.defaultButton, 0);
        EXPECT_EQ(report, std::optional<int>(7));
        EXPECT_TRUE(work.cleanedUp.load());
        // True for both answers: the quit raised it in one case, the user's Cancel in the other.
        EXPECT_TRUE(progress->cancelRequested());
        if (c.answer == 1) {
            EXPECT_EQ(exits, std::vector<int>{0});
            if (c.trigger == Trigger::Close) {
                EXPECT_FALSE(window.isVisible());
            }
        } else {
            EXPECT_TRUE(keptRunning);
            EXPECT_TRUE(exits.empty());
            EXPECT_TRUE(window.isVisible());
        }
    }
}

TEST(MainWindow, QuittingAnswersTheQuestionAJobWaitsOnWithCancel)
{
    sonnelo::test::forgetSettings();
    FakeWorkspace workspace;
    RecordedWindow w(workspace);
    MainWindow& window = w.window;
    // Real message boxes this time, since the test is about closing one that is already open while
    // the job waits for its answer.
    sonnelo::QtAlerts alerts;
    window.setAlerts(&alerts);
    std::vector<int> exits;
    window.quitGuard()->setExit([&](int status) { exits.push_back(status); });
    window.show();
    // The buttons are numbered from 0 and "Replace" is the default, so "Cancel" gives 1. The job
    // reports 1 just when the first question was cancelled and the second was refused; a default
    // answer to the first would give 0, a yes to the second -1.
    const sonnelo::Job<int, int> asks = [](const int&, sonnelo::JobContext& context) {
        const int answer = context.alerts.show(sonnelo::AlertSpec{
            "Replace the file?", "", {"Replace", "Cancel"}, 0, sonnelo::AlertKind::Question});
        // A second question after the quit gets its default answer without a box.
        const bool again = context.alerts.confirm("Go on?", "");
        return again ? -1 : answer;
    };
    whenReady(
        &window, [] { return visibleBox("Replace the file?") != nullptr; },
        [&] {
            // Set up before the close, which may not return until its own question has been
            // answered.
            whenReady(
                &window, [] { return visibleBox("A job is running: stop it and quit?") != nullptr; },
                [] {
                    QAbstractButton* stop =
                        buttonNamed(visibleBox("A job is running: stop it and quit?"), "Stop and Quit");
                    ASSERT_NE(stop, nullptr);
                    stop->click();
                });
            window.close();
        });

    const std::optional<int> report = window.progressWindow()->run(asks, 0, alerts);

    EXPECT_EQ(report, std::optional<int>(1));
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_FALSE(window.isVisible());
    // The alerts stay dismissed, which is what lets the second question be answered without a box.
    EXPECT_TRUE(alerts.dismissed());
    EXPECT_EQ(visibleBox("Replace the file?"), nullptr);
}

TEST(MainWindow, TermAndHangUpSignalsQuitWithoutAQuestion)
{
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        sonnelo::test::forgetSettings();
        FakeWorkspace workspace;
        RecordedWindow w(workspace);
        MainWindow& window = w.window;
        sonnelo::test::RecordingAlerts alerts;
        window.setAlerts(&alerts);
        std::vector<int> exits;
        window.quitGuard()->setExit([&](int status) { exits.push_back(status); });
        // Without the handlers the signal's default action would end the whole test process.
        window.quitGuard()->installSignalHandlers();
        window.show();
        UntilCancelled work;
        whenReady(
            &window, [&] { return work.started.load(); }, [sig] { std::raise(sig); });

        cancelLaterIfStillRunning(window.progressWindow());
        cancelLaterIfStillRunning(window.progressWindow());
        const std::optional<int> report = window.progressWindow()->run(work.job(), 0, alerts);

        EXPECT_EQ(report, std::optional<int>(7));
        EXPECT_TRUE(work.cleanedUp.load());
        // A signal leaves nobody to ask, so the job is cancelled straight away.
        EXPECT_TRUE(alerts.shown().empty());
        // The shell's convention for an end by signal: 128 + 15 = 143 for SIGTERM and 128 + 1 =
        // 129 for SIGHUP.
        EXPECT_EQ(exits, std::vector<int>{128 + sig});
    }
}

TEST(MainWindow, MountChangesDuringAJobReachTheListsOnceWhenItHasEnded)
{
    sonnelo::test::forgetSettings();
    FakeWorkspace workspace;
    workspace.setMedia({{"REC", "/media/REC"}});
    RecordedWindow w(workspace);
    MainWindow& window = w.window;
    sonnelo::test::RecordingAlerts alerts;
    window.setAlerts(&alerts);
    window.show();
    QSignalSpy changed(&window, &MainWindow::volumesChanged);
    UntilCancelled work;
    Log midRun;
    // Starts at -1 so that a 0 below proves the action ran and counted no change.
    int changedMidRun = -1;
    whenReady(
        &window, [&] { return work.started.load(); },
        [&] {
            w.log.clear();
            // Two changes in a row: first USB joins REC, then REC goes. Just the last state, USB
            // alone, may reach the lists.
            workspace.setMedia({{"REC", "/media/REC"}, {"USB", "/media/USB"}});
            window.mountsChanged();
            workspace.setMedia({{"USB", "/media/USB"}});
            window.mountsChanged();
            // Gives a refresh that was merely queued the chance to run and be caught while the job
            // is still going.
            QApplication::processEvents();
            // A copy, because the refresh after the run writes to the same log.
            midRun = w.log;
            changedMidRun = changed.count();
            window.progressWindow()->OnButtonCancel();
        });

    cancelLaterIfStillRunning(window.progressWindow());
    const std::optional<int> report = window.progressWindow()->run(work.job(), 0, alerts);

    EXPECT_EQ(report, std::optional<int>(7));
    EXPECT_TRUE(midRun.empty()) << "no panel heard of the mounts while the job ran";
    EXPECT_EQ(changedMidRun, 0);
    // The caller of the run has its report before the lists change.
    EXPECT_EQ(changed.count(), 0);
    // The old list still stands when run returns, so indexes the caller took before the job point
    // at the same volumes.
    ASSERT_EQ(window.main().volumes().size(), 1u);
    EXPECT_EQ(window.main().volumes()[0].folder, "/media/REC");

    // The held refresh comes from the event loop, so the loop has to turn before it can be seen.
    ASSERT_TRUE(sonnelo::test::processUntil([&] { return changed.count() == 1; }));
    // One more pass, in which a second refresh would show itself.
    QApplication::processEvents();
    EXPECT_EQ(changed.count(), 1) << "the held changes make one refresh";
    EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "import:reset"), 1);
    ASSERT_EQ(window.main().volumes().size(), 1u);
    EXPECT_EQ(window.main().volumes()[0].folder, "/media/USB");

    // With no job, a change goes through at once.
    workspace.setMedia({});
    window.mountsChanged();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(window.main().volumes().empty());
}

#ifdef SONNELO_HAVE_XCB
TEST(MainWindow, TheWindowManagersCloseBehindTheProgressWindowAsksToo)
{
    // Null on other platforms, where there is no X connection to send the message over.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        GTEST_SKIP() << "X11 only (gui_window_manager_close runs it under Xvfb)";
    xcb_connection_t* connection = x11->connection();
    // Asks the server for the number of a named atom. The 0 means that the atom is created if it
    // does not exist yet, and the reply is allocated by xcb and has to be freed here.
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t value = reply->atom;
        std::free(reply);
        return value;
    };
    sonnelo::test::forgetSettings();
    FakeWorkspace workspace;
    RecordedWindow w(workspace);
    MainWindow& window = w.window;
    sonnelo::test::RecordingAlerts alerts;
    window.setAlerts(&alerts);
    std::vector<int> exits;
    window.quitGuard()->setExit([&](int status) { exits.push_back(status); });
    // The progress window stands in front during the run, and the close is sent to the main window
    // behind it.
    window.quitGuard()->watchWindowClose(&window);
    window.show();
    UntilCancelled work;
    alerts.answerNext(1);
    whenReady(
        &window, [&] { return work.started.load() && window.progressWindow()->isVisible(); },
        [&] {
            // What the window manager sends for the title bar's close button.
            xcb_client_message_event_t close{};
            close.response_type = XCB_CLIENT_MESSAGE;
            // Format 32 makes the data five 32-bit values. The first names the protocol,
            // WM_DELETE_WINDOW, and the second is a time stamp.
            close.format = 32;
            close.window = static_cast<xcb_window_t>(window.winId());
            close.type = atom("WM_PROTOCOLS");
            close.data.data32[0] = atom("WM_DELETE_WINDOW");
            close.data.data32[1] = XCB_CURRENT_TIME;
            // With an empty event mask the server sends the event to the client that created the
            // window, which is this process.
            xcb_send_event(connection, 0, close.window, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&close));
            // xcb buffers requests, so without the flush the message might not leave while the
            // loop waits for it.
            xcb_flush(connection);
        });

    cancelLaterIfStillRunning(window.progressWindow());
    const std::optional<int> report = window.progressWindow()->run(work.job(), 0, alerts);

    EXPECT_EQ(alerts.titles(), std::vector<std::string>{"A job is running: stop it and quit?"});
    EXPECT_EQ(report, std::optional<int>(7));
    EXPECT_EQ(exits, std::vector<int>{0});
}
#endif

namespace {

// What a child process runs: a job under the progress window and a real quit (the
// application's loops end) while it runs. The child's status says how the run ended.
[[noreturn]] void quitUnderAJob(bool jobStops)
{
    // The status tells the endings apart: 3 when the run returned with 7 after the cleanup, 4 when
    // it returned in another way, and 143 when the quit ended the process before the run came
    // back.
    FakeWorkspace workspace;
    RecordedWindow w(workspace);
    MainWindow& window = w.window;
    sonnelo::test::RecordingAlerts alerts;
    window.setAlerts(&alerts);
    window.show();
    UntilCancelled stops;
    std::atomic<bool> started{false};
    // Takes no notice of the cancel and sleeps for 30 seconds, longer than the quit is expected to
    // wait.
    const sonnelo::Job<int, int> staysOn = [&](const int&, sonnelo::JobContext&) {
        started.store(true);
        std::this_thread::sleep_for(std::chrono::seconds(30));
        return 0;
    };
    // One poll serves both jobs, as just one of the two flags is raised in a run.
    whenReady(
        &window, [&] { return stops.started.load() || started.load(); },
        [&] { window.quitGuard()->quitNow(143); });
    const std::optional<int> report =
        window.progressWindow()->run(jobStops ? stops.job() : staysOn, 0, alerts);
    // Back from the run only once the job has returned and cleaned up.
    std::_Exit(report == std::optional<int>(7) && stops.cleanedUp.load() ? 3 : 4);
}

}  // namespace

TEST(MainWindowDeathTest, AQuitEndingTheLoopsWaitsForTheJobsCleanupThenForNoMore)
{
    // In this style the child starts the test program afresh instead of going on from a bare fork,
    // which matters once Qt and its threads are running in the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The job stops at its cancel: the run comes back with its report after the cleanup.
    EXPECT_EXIT(quitUnderAJob(true), ::testing::ExitedWithCode(3), "");
    // A job that does not stop: the process ends with the quit's status after the bounded wait.
    EXPECT_EXIT(quitUnderAJob(false), ::testing::ExitedWithCode(143), "");
}
