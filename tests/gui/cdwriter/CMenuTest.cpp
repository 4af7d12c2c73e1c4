/*
 * Runs the drive and medium panel against a scripted disc service, with alerts that are recorded
 * and answered from a queue. A test sets up the medium or the result the service will report,
 * calls a panel command or clicks a button, and then reads the texts, the button states and the
 * service's record of ejects and erases. The panel shows what it last read, so a change in the
 * service appears only after a refresh, which a successful eject and an opening of the panel also
 * do. Answers have to be queued before the command that asks.
 */
#include "gui/cdwriter/CMenu.h"
#include "cd/CdCurrentDrive.h"
#include "gui/cdwriter/CDiscProgressDialog.h"
#include "support/FakeDiscRecording.h"
#include "support/RecordingAlerts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace sonnelo;
using namespace sonnelo::test;
using Strings = std::vector<std::string>;

namespace {

// The flags are positional: blank, appendable, overwritable, erasable. Fields not set here keep
// the defaults of MediaInfo.
MediaInfo medium(const char* type, bool blank, bool appendable, bool overwritable, bool erasable)
{
    MediaInfo m;
    m.type = type;
    m.blank = blank;
    m.appendable = appendable;
    m.overwritable = overwritable;
    m.erasable = erasable;
    return m;
}

// The drive and medium panel on one fake drive, made the current one.
struct MenuFixture {
    // Without a drive the service lists none and the current drive stays as it was constructed.
    explicit MenuFixture(const MediaInfo& media, bool withDrive = true)
    {
        if (withDrive) {
            disc.addDrive("ACME", "Writer", media);
            drive.set(0, disc.drives()[0]);
        }
    }
    std::string type() const { return menu.mediumTypeText()->text().toStdString(); }
    std::string state() const { return menu.mediumStateText()->text().toStdString(); }

    FakeDiscRecording disc;
    RecordingAlerts alerts;
    CdCurrentDrive drive;
    // Built from the three members above, so it is declared last: it is created after them and
    // destroyed before them.
    CMenu menu{disc, alerts, drive};
};

// Opens the panel as the menu command does, runs check once it has refreshed (its type
// text is set), and closes it again.
void openPanel(CMenu& menu, const std::function<void()>& check)
{
    // The menu command returns only when the panel is closed again, so the check has to run from a
    // timer inside the panel's own event loop. This flag shows that it ran at all.
    bool checked = false;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, &menu, [&] {
        // Waits at most 500 ticks of 10 ms, about five seconds. After that the check runs on the
        // empty text and fails, which is better than a test that hangs.
        if (menu.mediumTypeText()->text().isEmpty() && ++ticks < 500)
            return;
        timer.stop();
        check();
        checked = true;
        menu.reject();
    });
    // Emptied first, or the text of an earlier opening would pass for a finished refresh.
    menu.mediumTypeText()->clear();
    timer.start();
    menu.OnMenuToolDriveMedium();
    EXPECT_TRUE(checked);
}

}  // namespace

TEST(CMenu, TypeAndStateOfTheMedium)
{
    struct Case {
        const char* what;
        MediaInfo media;
        const char* type;
        const char* state;
        bool erase;
    };
    // Erase needs a medium that is erasable and not blank: a blank CD-RW has nothing to erase, and
    // a DVD+RW is overwritable but not erasable. A type the panel does not know gives "Unknown"
    // and no state, even when the medium is blank.
    const Case cases[] = {
        {"blank CD-R", medium("CDR", true, false, false, false), "CDR", "BLANK", false},
        {"overwritable CD-RW", medium("CDRW", false, false, true, true), "CDRW", "Overwritable", true},
        {"appendable CD-RW", medium("CDRW", false, true, false, true), "CDRW", "Appendable", true},
        {"blank CD-RW", medium("CDRW", true, false, false, true), "CDRW", "BLANK", false},
        {"closed CD-R", medium("CDR", false, false, false, false), "CDR", "", false},
        {"pressed CD", medium("CDROM", false, false, false, false), "CDROM", "", false},
        {"written DVD-RW", medium("DVDRW", false, true, false, true), "DVDRW", "Appendable", true},
        {"DVD+RW", medium("DVDPlusRW", false, false, true, false), "DVDPlusRW", "Overwritable", false},
        {"double layer", medium("DVDPlusRDoubleLayer", true, false, false, false), "DVDPlusRDoubleLayer",
         "BLANK", false},
        {"no medium", medium("", false, false, false, false), "Unknown", "", false},
        {"other kind", medium("BDR", true, false, false, true), "Unknown", "", false},
    };
    for (const Case& c : cases) {
        MenuFixture f(c.media);
        f.menu.OnToolButtonRefresh();
        EXPECT_EQ(f.menu.currentDriveText()->text(), "ACME Writer") << c.what;
        EXPECT_EQ(f.type(), c.type) << c.what;
        EXPECT_EQ(f.state(), c.state) << c.what;
        EXPECT_EQ(f.menu.eraseButton()->isEnabled(), c.erase) << c.what;
        // Eject depends on the drive and not on the medium, so it is on with an empty drive too.
        EXPECT_TRUE(f.menu.ejectButton()->isEnabled()) << c.what;
    }
}

TEST(CMenu, EjectIsOffForTheImageDriveAndBackForARealOne)
{
    MenuFixture f(medium("CDR", true, false, false, false));
    f.disc.addDrive("Disc", "image (CUE/BIN)", medium("CDR", true, false, false, false));
    // Set before the entry goes into drive.set, so that the current drive is known as the image
    // drive from the start.
    f.disc.m_arrayDrive[1].drive.isImage = true;
    f.drive.set(1, f.disc.drives()[1]);
    f.menu.OnToolButtonRefresh();
    EXPECT_FALSE(f.menu.ejectButton()->isEnabled());
    // Going back shows that a refresh sets the button both ways and does not merely switch it off.
    f.drive.set(0, f.disc.drives()[0]);
    f.menu.OnToolButtonRefresh();
    EXPECT_TRUE(f.menu.ejectButton()->isEnabled());
}

TEST(CMenu, NoDriveAsksTheServiceNothing)
{
    MenuFixture f(MediaInfo{}, false);
    f.menu.OnToolButtonRefresh();
    EXPECT_EQ(f.menu.currentDriveText()->text(), "");
    EXPECT_EQ(f.type(), "Unknown");
    EXPECT_EQ(f.state(), "");
    EXPECT_FALSE(f.menu.eraseButton()->isEnabled());
    EXPECT_FALSE(f.menu.ejectButton()->isEnabled());
    // The handlers are called directly because click() on a disabled button does nothing; they
    // have to refuse by themselves when there is no drive.
    f.menu.OnToolButtonEject();
    f.menu.OnToolButtonErase();
    EXPECT_TRUE(f.disc.m_ejects.empty());
    EXPECT_TRUE(f.disc.m_erases.empty());
    EXPECT_TRUE(f.alerts.titles().empty());
}

TEST(CMenu, ProblemOfTheDriveIsShown)
{
    const std::string problem = "The drive /dev/sr0 is already in use by another program.";
    MenuFixture f(MediaInfo{});
    f.disc.m_arrayDrive[0].mediaProblem = problem;
    f.menu.OnToolButtonRefresh();
    EXPECT_EQ(f.type(), "Unknown");
    EXPECT_FALSE(f.menu.eraseButton()->isEnabled());
    EXPECT_EQ(f.menu.problemText()->text().toStdString(), problem);
    // The panel is not shown in this test, so isVisible() would be false for every child.
    // isVisibleTo asks whether the label would appear if the panel did.
    EXPECT_TRUE(f.menu.problemText()->isVisibleTo(&f.menu));
}

TEST(CMenu, EraseAsksFirstAndShowsTheResult)
{
    MenuFixture f(medium("CDRW", false, true, false, true));
    f.menu.OnToolButtonRefresh();
    ASSERT_TRUE(f.menu.eraseButton()->isEnabled());

    f.menu.eraseButton()->click();  // the question's default: Cancel
    ASSERT_EQ(f.alerts.shown().size(), 1u);
    const AlertSpec question = f.alerts.shown()[0];
    EXPECT_EQ(question.title, "Erase the disc in ACME Writer?");
    EXPECT_EQ(question.message, "Everything on it will be lost.");
    EXPECT_EQ(question.buttons, (Strings{"Cancel", "OK"}));
    EXPECT_EQ(question.defaultButton, 0);
    EXPECT_TRUE(f.disc.m_erases.empty());

    f.alerts.clear();
    // The number is the index into the question's buttons, so 1 is OK.
    f.alerts.answerNext(1);
    f.disc.m_eraseResult = Result::failure("The drive refused to blank the disc.");
    f.menu.eraseButton()->click();
    // The service was asked once, for drive 0, and the failure is told in a second alert after the
    // question.
    EXPECT_EQ(f.disc.m_erases, (std::vector<int>{0}));
    ASSERT_EQ(f.alerts.shown().size(), 2u);
    EXPECT_EQ(f.alerts.shown()[1].title, "The disc could not be erased.");
    EXPECT_EQ(f.alerts.shown()[1].message, "The drive refused to blank the disc.");
    // The texts stay until Refresh.
    EXPECT_EQ(f.state(), "Appendable");
}

TEST(CMenu, EraseIsNeverOfferedForADiscThatCannotBeErased)
{
    MenuFixture f(medium("CDR", false, true, false, false));
    f.menu.OnToolButtonRefresh();
    EXPECT_FALSE(f.menu.eraseButton()->isEnabled());
    // OK is queued although no question is expected: if one were asked, the erase would go through
    // and be recorded.
    f.alerts.answerNext(1);
    f.menu.OnToolButtonErase();
    EXPECT_TRUE(f.disc.m_erases.empty());
    EXPECT_TRUE(f.alerts.titles().empty());
}

TEST(CMenu, EraseRunsUnderAProgressDialog)
{
    MenuFixture f(medium("CDRW", false, false, true, true));
    f.menu.OnToolButtonRefresh();
    // Called by the service while it erases. Returning nullopt leaves the outcome to the fake,
    // which here reports success.
    f.disc.m_duringOperation = [&](const std::atomic<bool>&) -> std::optional<Result> {
        DiscProgress p;
        p.phase = DiscProgress::Phase::Erasing;
        p.percent = -1;
        p.canCancel = false;  // the drive blanks on its own
        f.disc.setProgress(p);
        // Keeps the erase going for about twenty ticks of the timer below, so that the dialog is
        // seen while it works.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return std::nullopt;
    };
    QString phase;
    // Starts as true, so the false expected at the end can only come from a tick that saw the
    // dialog.
    bool cancelEnabled = true;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        CDiscProgressDialog* dialog = f.menu.progressDialog();
        if (dialog->isVisible() && !dialog->phaseLabel()->text().isEmpty()) {
            phase = dialog->phaseLabel()->text();
            cancelEnabled = dialog->cancelButton()->isEnabled();
            // Escape would normally close a QDialog. Sending the event straight to the dialog
            // makes the test independent of keyboard focus.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dialog, &esc);  // refused while the drive cannot stop
        }
    });
    timer.start();
    f.alerts.answerNext(1);
    f.menu.OnToolButtonErase();
    timer.stop();
    EXPECT_EQ(phase, "Erase disc data..");
    EXPECT_FALSE(cancelEnabled);
    EXPECT_FALSE(f.menu.progressDialog()->cancelRequested());
    EXPECT_EQ(f.alerts.titles().back(), "The disc was erased.");
}

TEST(CMenu, EjectRefreshesAndLeavesEraseDisabled)
{
    MenuFixture f(medium("CDRW", false, false, true, true));
    f.menu.OnToolButtonRefresh();
    ASSERT_TRUE(f.menu.eraseButton()->isEnabled());
    f.disc.m_arrayDrive[0].media =
        medium("CDRW", false, false, true, true);  // still reported: the fake keeps it
    f.menu.ejectButton()->click();
    EXPECT_EQ(f.disc.m_ejects, (std::vector<int>{0}));
    // The refresh after the eject still finds an erasable disc, so Erase is off because of the
    // eject and not because of what the drive reports.
    EXPECT_FALSE(f.menu.eraseButton()->isEnabled());

    f.disc.m_arrayDrive[0].media = MediaInfo{};  // now empty
    f.menu.ejectButton()->click();
    EXPECT_EQ(f.type(), "Unknown");
    EXPECT_EQ(f.state(), "");
    EXPECT_FALSE(f.menu.eraseButton()->isEnabled());
}

TEST(CMenu, FailedEjectChangesNothingAndSaysWhy)
{
    MenuFixture f(medium("CDRW", false, false, true, true));
    f.menu.OnToolButtonRefresh();
    f.disc.m_ejectResult = Result::failure("The drive /dev/sr0 is already in use.");
    // The drive is emptied so that a refresh would show "Unknown"; the old type below proves that
    // a failed eject does not refresh.
    f.disc.m_arrayDrive[0].media = MediaInfo{};
    f.menu.OnToolButtonEject();
    EXPECT_EQ(f.type(), "CDRW");
    EXPECT_TRUE(f.menu.eraseButton()->isEnabled());
    ASSERT_EQ(f.alerts.shown().size(), 1u);
    EXPECT_EQ(f.alerts.shown()[0].title, "The disc could not be ejected.");
    EXPECT_EQ(f.alerts.shown()[0].message, "The drive /dev/sr0 is already in use.");
}

TEST(CMenu, EachOpeningRefreshes)
{
    MenuFixture f(medium("CDR", true, false, false, false));
    openPanel(f.menu, [&] {
        EXPECT_EQ(f.type(), "CDR");
        EXPECT_EQ(f.state(), "BLANK");
    });
    EXPECT_FALSE(f.menu.isVisible());
    // The medium changes while the panel is closed and nobody presses Refresh, so the new texts
    // can only come from the opening.
    f.disc.m_arrayDrive[0].media = medium("CDRW", false, true, false, true);
    openPanel(f.menu, [&] {
        EXPECT_EQ(f.type(), "CDRW");
        EXPECT_EQ(f.state(), "Appendable");
        EXPECT_TRUE(f.menu.eraseButton()->isEnabled());
    });
}

TEST(CMenu, MenuCommandOpensThePanel)
{
    MenuFixture f(medium("CDR", true, false, false, false));
    QMainWindow window;
    QAction* command = f.menu.addMenuCommand(window.menuBar());
    EXPECT_EQ(command->text(), QString::fromUtf8("Drive and Medium…"));
    ASSERT_EQ(window.menuBar()->actions().size(), 1);
    EXPECT_EQ(window.menuBar()->actions()[0]->text(), "&Disc");
    bool shown = false;
    // trigger() does not return before the panel closes, so this is queued first and runs in the
    // event loop of the open panel, where it also closes it.
    QTimer::singleShot(0, &f.menu, [&] {
        shown = f.menu.isVisible() && f.menu.isModal();
        f.menu.reject();
    });
    command->trigger();
    EXPECT_TRUE(shown);
}
