/*
 * Drives the eject command through its menu entry against a disk service that answers when the
 * test says, so the state between the request and the answer can be looked at. The fixture builds
 * a main window over two media, adds the command to its recorder menu and lends it a flag telling
 * whether a transfer runs. A test triggers the entry, reads what the ejector was asked, gives the
 * answer and then checks the alerts, the menu entry, the cursor and the volume list.
 */
#include "gui/shell/CEjectCommand.h"
#include "gui/shell/MainWindow.h"
#include "platform/VolumeEjector.h"
#include "support/FakeWorkspace.h"
#include "support/RecordingAlerts.h"
#include "support/RecordingPanel.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <functional>

using namespace sonnelo;
using sonnelo::test::FakeWorkspace;
using sonnelo::test::RecordingAlerts;

namespace {

// Records what it was asked to eject and answers when the test says, as a disk
// service does later from the event loop.
class FakeEjector : public VolumeEjector {
public:
    void eject(const Volume& volume, Done done) override
    {
        ejected.push_back(volume);
        // Kept rather than called, so the command stays in its waiting state until answerWith runs
        // it.
        m_pending = std::move(done);
    }
    // Gives the answer to the eject under way; false when none is.
    bool answerWith(const Result& answer)
    {
        if (!m_pending)
            return false;
        // The callback is moved out and the member cleared before the call. A callback that
        // started another eject would store its own answer in m_pending, and clearing afterwards
        // would wipe it.
        Done done = std::move(m_pending);
        m_pending = nullptr;
        done(answer);
        return true;
    }
    bool pending() const { return static_cast<bool>(m_pending); }
    std::vector<Volume> ejected;

private:
    Done m_pending;
};

class RecordingPage : public QWidget, public sonnelo::test::RecordingPanel {
public:
    RecordingPage(const std::string& name, std::vector<std::string>& log)
        : RecordingPanel(name, log)
    { }
};

struct EjectFixture {
    EjectFixture()
    {
        workspace.setMedia({{"USB", "/media/USB"}, {"REC", "/media/REC"}});
        auto* import = new RecordingPage("import", log);
        auto* exportPanel = new RecordingPage("export", log);
        auto* cd = new RecordingPage("cd", log);
        window = std::make_unique<MainWindow>(workspace,
                                              MainPanels{import, import, exportPanel, exportPanel, cd, cd});
        command =
            std::make_unique<CEjectCommand>(*window, ejector, alerts, [this] { return transferRunning; });
        command->addMenuCommand(window->recorderMenu());
    }
    // Finds the entry by its idle text. During an eject the text is "Ejecting USB…" and this
    // returns null, so a test that looks at the entry then has to keep the pointer from before.
    QAction* menuEntry() const
    {
        for (QAction* action : window->recorderMenu()->actions()) {
            if (action->text() == "Eject Recorder Disk…")
                return action;
        }
        return nullptr;
    }
    // Declared first because the pages write to it; the command comes last, so it is destroyed
    // before the window, alerts and ejector it was given.
    std::vector<std::string> log;
    FakeWorkspace workspace;
    FakeEjector ejector;
    RecordingAlerts alerts;
    // Read through the fixture when the command asks, so a test can set it after construction.
    bool transferRunning = false;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<CEjectCommand> command;
};

}  // namespace

TEST(CEjectCommand, EjectsTheChosenVolumeAndSaysItIsSafeToUnplug)
{
    EjectFixture f;
    f.window->panel(0)->vekDriveComboSetCurSel(1);
    ASSERT_EQ(f.window->main().vekDriveIdx(), 1);
    ASSERT_TRUE(f.menuEntry());
    f.menuEntry()->trigger();
    ASSERT_EQ(f.ejector.ejected.size(), 1u);
    EXPECT_EQ(f.ejector.ejected[0].folder, "/media/REC");
    EXPECT_TRUE(f.alerts.shown().empty()) << "nothing is said before the answer";
    // The medium goes before the answer does, as with a real unmount. The refresh on success then
    // finds USB alone, and the choice moves from 1 to 0.
    f.workspace.setMedia({{"USB", "/media/USB"}});
    ASSERT_TRUE(f.ejector.answerWith(Result::success()));
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{"It is now safe to unplug REC."}));
    // The lists follow at once.
    ASSERT_EQ(f.window->main().volumes().size(), 1u);
    EXPECT_EQ(f.window->main().vekDriveIdx(), 0);
}

TEST(CEjectCommand, RefusedWhileATransferRuns)
{
    EjectFixture f;
    f.transferRunning = true;
    f.menuEntry()->trigger();
    EXPECT_TRUE(f.ejector.ejected.empty());
    EXPECT_EQ(f.alerts.titles(),
              (std::vector<std::string>{"The recorder disk cannot be ejected while a transfer is running."}));
}

TEST(CEjectCommand, FailureSaysWhyAndHowToUnmountByHand)
{
    EjectFixture f;
    // The reason has to reach the alert's message word for word, since it holds the command to
    // type.
    const Result refusal =
        Result::failure("Target is busy. Unmount it in a terminal with: udisksctl unmount -b /dev/sdb1.");
    f.menuEntry()->trigger();
    ASSERT_TRUE(f.ejector.answerWith(refusal));
    ASSERT_EQ(f.alerts.shown().size(), 1u);
    EXPECT_EQ(f.alerts.shown()[0].title, "USB could not be ejected.");
    EXPECT_EQ(f.alerts.shown()[0].message, refusal.reason());
    EXPECT_EQ(f.alerts.shown()[0].kind, AlertKind::Warning);
    EXPECT_EQ(f.window->main().volumes().size(), 2u);
}

TEST(CEjectCommand, NothingChosenNothingEjected)
{
    EjectFixture f;
    f.workspace.setMedia({});
    f.window->mountsChanged();
    f.menuEntry()->trigger();
    EXPECT_TRUE(f.ejector.ejected.empty());
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{"No recorder disk is chosen."}));
}

TEST(CEjectCommand, WhileTheEjectRunsTheCommandIsBusyAndASecondOneWaits)
{
    // Success and failure both have to end the busy state.
    for (const bool ejected : {true, false}) {
        SCOPED_TRACE(ejected);
        EjectFixture f;
        QAction* entry = f.menuEntry();
        ASSERT_TRUE(entry);
        entry->trigger();
        ASSERT_TRUE(f.ejector.pending());
        EXPECT_TRUE(f.command->isEjecting());
        EXPECT_FALSE(entry->isEnabled());
        EXPECT_EQ(entry->text(), "Ejecting USB…");
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);

        entry->trigger();
        // Calling the command directly goes round the disabled menu entry, so the command itself
        // must refuse.
        f.command->OnMenuEject();
        EXPECT_EQ(f.ejector.ejected.size(), 1u) << "one eject at a time";

        ASSERT_TRUE(f.ejector.answerWith(ejected ? Result::success() : Result::failure("busy")));
        EXPECT_FALSE(f.command->isEjecting());
        EXPECT_TRUE(entry->isEnabled());
        EXPECT_EQ(entry->text(), "Eject Recorder Disk…");
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // Free again: the next eject starts.
        entry->trigger();
        EXPECT_EQ(f.ejector.ejected.size(), 2u);
        ASSERT_TRUE(f.ejector.answerWith(Result::failure("busy")));
    }
}

TEST(CEjectCommand, GoneBeforeTheAnswerLeavesNothingBehind)
{
    EjectFixture f;
    f.menuEntry()->trigger();
    ASSERT_TRUE(f.ejector.pending());
    // The override cursor belongs to the whole application and would outlast the command unless
    // its destruction restored it.
    f.command.reset();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The answer arriving after the command has gone reaches nothing.
    EXPECT_TRUE(f.ejector.answerWith(Result::success()));
    EXPECT_TRUE(f.alerts.shown().empty());
}
