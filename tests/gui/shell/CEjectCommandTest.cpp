/*
 * Drives the eject menu command through a real MainWindow, with fakes for the workspace, the
 * ejector and the alerts. A test picks a volume or changes a fake, triggers the menu entry, then
 * compares what reached the ejector, which alert appeared and what the window still lists. Since
 * the window and the command keep using the fixture's fakes, a test can change those fakes after
 * construction.
 */
#include "gui/shell/CEjectCommand.h"
#include "gui/shell/MainWindow.h"
#include "platform/VolumeEjector.h"
#include "support/FakeWorkspace.h"
#include "support/RecordingAlerts.h"
#include "support/RecordingPanel.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <functional>

using namespace sonnelo;
using sonnelo::test::FakeWorkspace;
using sonnelo::test::RecordingAlerts;

namespace {

// Records what it was asked to eject and answers as told.
class FakeEjector : public VolumeEjector {
public:
    Result eject(const Volume& volume) override
    {
        ejected.push_back(volume);
        // Runs after the volume is recorded and before the answer goes back, so a test can make
        // the medium vanish in mid-eject. The check is needed because calling an empty
        // std::function throws.
        if (whenEjected)
            whenEjected();
        return answer;
    }
    std::vector<Volume> ejected;
    Result answer = Result::success();
    std::function<void()> whenEjected;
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
        // USB gets index 0 and REC index 1; a test that picks nothing therefore works on USB.
        workspace.setMedia({{"USB", "/media/USB"}, {"REC", "/media/REC"}});
        auto* import = new RecordingPage("import", log);
        auto* exportPanel = new RecordingPage("export", log);
        auto* cd = new RecordingPage("cd", log);
        window = std::make_unique<MainWindow>(workspace,
                                              MainPanels{import, import, exportPanel, exportPanel, cd, cd});
        // The lambda reads transferRunning at each call, so a test may set it after construction.
        // It captures this, so the fixture must stay where it was built.
        command =
            std::make_unique<CEjectCommand>(*window, ejector, alerts, [this] { return transferRunning; });
        command->addMenuCommand(window->recorderMenu());
    }
    // Matches the exact menu text, ellipsis included, and yields nullptr if no entry has it.
    QAction* menuEntry() const
    {
        for (QAction* action : window->recorderMenu()->actions()) {
            if (action->text() == "Eject Recorder Disk…")
                return action;
        }
        return nullptr;
    }
    std::vector<std::string> log;
    FakeWorkspace workspace;
    FakeEjector ejector;
    RecordingAlerts alerts;
    bool transferRunning = false;
    // Members are destroyed bottom up: the command goes before the window it refers to, and both
    // before the fakes.
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<CEjectCommand> command;
};

}  // namespace

TEST(CEjectCommand, EjectsTheChosenVolumeAndSaysItIsSafeToUnplug)
{
    EjectFixture f;
    f.window->panel(0)->vekDriveComboSetCurSel(1);
    // Makes sure the pick reached the shared index; at index 0 the command would eject USB
    // instead.
    ASSERT_EQ(f.window->main().vekDriveIdx(), 1);
    f.ejector.whenEjected = [&f] { f.workspace.setMedia({{"USB", "/media/USB"}}); };
    ASSERT_TRUE(f.menuEntry());
    f.menuEntry()->trigger();
    ASSERT_EQ(f.ejector.ejected.size(), 1u);
    EXPECT_EQ(f.ejector.ejected[0].folder, "/media/REC");
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{"It is now safe to unplug REC."}));
    // The lists follow at once.
    ASSERT_EQ(f.window->main().volumes().size(), 1u);
    // REC was at index 1, which no longer exists, so the choice falls back to USB at 0.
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
    f.ejector.answer =
        Result::failure("Target is busy. Unmount it in a terminal with: udisksctl unmount -b /dev/sdb1.");
    f.menuEntry()->trigger();
    ASSERT_EQ(f.alerts.shown().size(), 1u);
    EXPECT_EQ(f.alerts.shown()[0].title, "USB could not be ejected.");
    EXPECT_EQ(f.alerts.shown()[0].message, f.ejector.answer.reason());
    EXPECT_EQ(f.alerts.shown()[0].kind, AlertKind::Warning);
    // A failed eject leaves both volumes listed.
    EXPECT_EQ(f.window->main().volumes().size(), 2u);
}

TEST(CEjectCommand, NothingChosenNothingEjected)
{
    EjectFixture f;
    f.workspace.setMedia({});
    // Changing the fake's media does not touch the window's list; this call makes it read the
    // media again and drop the choice.
    f.window->mountsChanged();
    f.menuEntry()->trigger();
    EXPECT_TRUE(f.ejector.ejected.empty());
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{"No recorder disk is chosen."}));
}
