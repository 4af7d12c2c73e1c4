/*
 * Checks QtAlerts in two ways: through an instance whose presenter is a lambda recording what it
 * is given, and through real message boxes that the static functions build and run. In the
 * threaded tests a worker calls the alerts while the test's own thread, which is the UI thread,
 * pumps events in processUntil; without that pumping nothing would answer the worker. Plain
 * variables a worker writes are read after join, and an atomic written last ends the pumping.
 * Tests that answer a real box start a timer beforehand, because the box then runs its own event
 * loop inside the call.
 */
#include "gui/shell/QtAlerts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using sonnelo::AlertSpec;
using sonnelo::QtAlerts;

namespace {

// Runs the UI thread's events until done() holds or ten seconds have passed.
bool processUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        // The limit is looked at between rounds only, so one long event handler can overrun it.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Returns early once no events are left, so done() is asked again at once rather than
        // after a full 10 ms.
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Sorted, so a comparison does not depend on the order in which the box lists its buttons.
QStringList buttonTexts(const QMessageBox& box)
{
    QStringList texts;
    for (QAbstractButton* button : box.buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

}  // namespace

TEST(QtAlerts, WorkerCallBlocksUntilTheUiThreadAnswers)
{
    QtAlerts alerts;
    std::atomic<bool> presenterDone{false};
    std::thread::id presenterThread;
    AlertSpec seen;
    alerts.setPresenter([&](const AlertSpec& alert) {
        presenterThread = std::this_thread::get_id();
        seen = alert;
        // The user takes a while; the worker must still be waiting afterwards.
        QEventLoop wait;
        // The nested loop keeps the UI thread in the presenter for 30 ms. A show() that returned
        // too early would let the worker read presenterDone while it is still false.
        QTimer::singleShot(30, &wait, &QEventLoop::quit);
        wait.exec();
        presenterDone = true;
        return 2;
    });

    std::atomic<bool> workerDone{false};
    std::atomic<bool> answeredAfterPresenter{false};
    int answer = -1;
    std::thread worker([&] {
        // The default is 0 but the presenter answers 2, the index of "Replace", so returning the
        // default by mistake would be noticed.
        answer = alerts.show(AlertSpec{"Replace?", "tr01.wav exists", {"Cancel", "Keep", "Replace"}, 0});
        // Read directly after show() returns; any later and it would no longer prove that the
        // worker had waited.
        answeredAfterPresenter = presenterDone.load();
        workerDone = true;
    });
    const bool finished = processUntil([&] { return workerDone.load(); });
    // Joined before the assertions: a failed ASSERT_TRUE leaves the test, and destroying a
    // joinable std::thread ends the program.
    worker.join();

    ASSERT_TRUE(finished);
    EXPECT_EQ(answer, 2);
    EXPECT_TRUE(answeredAfterPresenter);
    EXPECT_EQ(presenterThread, std::this_thread::get_id());
    EXPECT_EQ(seen.title, "Replace?");
    EXPECT_EQ(seen.message, "tr01.wav exists");
}

TEST(QtAlerts, UiThreadCallRunsStraightThrough)
{
    QtAlerts alerts;
    int calls = 0;
    // Answer 1 is "OK" in the question's list of "Cancel" and "OK", so confirm() gives true.
    alerts.setPresenter([&](const AlertSpec&) {
        ++calls;
        return 1;
    });
    // Would deadlock if it were queued to its own thread.
    EXPECT_TRUE(alerts.confirm("Overwrite?", "The file exists."));
    alerts.inform("Done");
    EXPECT_EQ(calls, 2);
}

TEST(QtAlerts, ConfirmAndInformFromAWorker)
{
    QtAlerts alerts;
    std::vector<AlertSpec> shown;
    alerts.setPresenter([&](const AlertSpec& alert) {
        shown.push_back(alert);
        return 0;  // Cancel for the question
    });
    std::atomic<bool> done{false};
    // Starts as true, so the false expected below can only come from the answer 0.
    bool confirmed = true;
    std::thread worker([&] {
        confirmed = alerts.confirm("Overwrite?", "tr01.wav");
        alerts.inform("Import finished.");
        alerts.notify("The disc was written.");
        done = true;
    });
    ASSERT_TRUE(processUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_FALSE(confirmed);
    // The entries are in the order of the worker's calls: confirm, inform, notify. The size is
    // asserted first because the lines below index into the list.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Cancel", "OK"}));
    EXPECT_EQ(shown[0].kind, sonnelo::AlertKind::Question);
    EXPECT_EQ(shown[1].buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(shown[1].kind, sonnelo::AlertKind::Warning);
    EXPECT_EQ(shown[2].buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(shown[2].kind, sonnelo::AlertKind::Information);
}

TEST(QtAlerts, MessageBoxIconFollowsTheKind)
{
    using sonnelo::AlertKind;
    const std::pair<AlertKind, QMessageBox::Icon> cases[] = {
        {AlertKind::Warning, QMessageBox::Warning},
        {AlertKind::Question, QMessageBox::Question},
        {AlertKind::Information, QMessageBox::Information},
    };
    for (const auto& [kind, icon] : cases) {
        auto box = QtAlerts::makeMessageBox(AlertSpec{"t", "m", {"OK"}, 0, kind}, nullptr);
        EXPECT_EQ(box->icon(), icon) << static_cast<int>(kind);
    }
    // An alert that names no kind is a warning.
    EXPECT_EQ(QtAlerts::makeMessageBox(AlertSpec{"t", "", {"OK"}, 0}, nullptr)->icon(), QMessageBox::Warning);
}

TEST(QtAlerts, MessageBoxTexts)
{
    // The message holds markup on purpose: a file name with tags in it must appear letter for
    // letter, not in bold.
    auto box =
        QtAlerts::makeMessageBox(AlertSpec{"Line one\r\nLine two", "<b>Song01</b>", {"OK"}, 0}, nullptr);
    EXPECT_EQ(box->text(), "Line one\nLine two");
    EXPECT_EQ(box->informativeText(), "<b>Song01</b>");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    // QMessageBox shows the informative text in a label of its own, reachable only by its object
    // name, so that label's format is checked apart from the box's.
    auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(informative, nullptr);
    EXPECT_EQ(informative->textFormat(), Qt::PlainText);
    EXPECT_EQ(buttonTexts(*box), QStringList{"OK"});
}

TEST(QtAlerts, IconTellsAFailureOrAQuestion)
{
    const std::pair<sonnelo::AlertKind, QMessageBox::Icon> cases[] = {
        {sonnelo::AlertKind::Information, QMessageBox::Information},
        {sonnelo::AlertKind::Warning, QMessageBox::Warning},
        {sonnelo::AlertKind::Question, QMessageBox::Question}};
    // Here icon is the alert's kind and expected is the Qt icon.
    for (const auto& [icon, expected] : cases) {
        auto box = QtAlerts::makeMessageBox(AlertSpec{"t", "", {"OK"}, 0, icon}, nullptr);
        EXPECT_EQ(box->icon(), expected) << static_cast<int>(icon);
    }
}

TEST(QtAlerts, TitleLineEnds)
{
    // The pair has to become one break; replacing each character separately would give "a\n\nb".
    EXPECT_EQ(QtAlerts::titleText("a\r\nb"), "a\nb");
    EXPECT_EQ(QtAlerts::titleText("a\rb"), "a\nb");
    EXPECT_EQ(QtAlerts::titleText("a\nb"), "a\nb");
    EXPECT_EQ(QtAlerts::titleText("100% done"), "100% done");
}

TEST(QtAlerts, CancelIsTheDefaultWherePresent)
{
    struct Case {
        std::vector<std::string> buttons;
        int defaultButton;
        const char* expectedDefault;
    };
    // "Cancel" wins over the given index wherever it stands in the list. Without it the index
    // decides; an index out of range, such as 7 for two buttons, falls back to the first button,
    // and an empty list gets a single "OK".
    const Case cases[] = {
        {{"Cancel", "OK"}, 0, "Cancel"},
        {{"Cancel", "OK"}, 1, "Cancel"},
        {{"OK", "Cancel"}, 0, "Cancel"},
        {{"Skip", "Replace"}, 1, "Replace"},
        {{"Skip", "Replace"}, 7, "Skip"},
        {{}, 0, "OK"},
        {{"Replace All", "Skip Existing", "Cancel"}, 2, "Cancel"},
    };
    for (const Case& c : cases) {
        auto box = QtAlerts::makeMessageBox(AlertSpec{"t", "m", c.buttons, c.defaultButton}, nullptr);
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), c.expectedDefault);
    }
}

TEST(QtAlerts, MessageBoxAnswersWithTheIndexOfTheButtonPressed)
{
    // The button box sorts buttons by role; the answer must still be the index in the
    // alert's own list.
    const std::vector<std::string> buttons = {"Cancel", "Keep", "Replace"};
    for (std::size_t pick = 0; pick < buttons.size(); ++pick) {
        // Queued before the box exists, since runMessageBox blocks; the timer fires inside the
        // box's loop. It has run by the time the call returns, so capturing pick by reference
        // holds.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* button : box->buttons()) {
                // Found by text, as the position in box->buttons() need not match the alert's
                // list.
                if (button->text() == QString::fromStdString(buttons[pick]))
                    button->click();
            }
        });
        EXPECT_EQ(QtAlerts::runMessageBox(AlertSpec{"Replace?", "", buttons, 0}), static_cast<int>(pick));
    }
}

TEST(QtAlerts, EscapeAnswersCancel)
{
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &esc);
        }
    });
    // Cancel is at 1 and the given default is 0, so the result shows that Escape follows the
    // Cancel button and not the index.
    EXPECT_EQ(QtAlerts::runMessageBox(AlertSpec{"Overwrite?", "x", {"OK", "Cancel"}, 0}), 1);
}

TEST(QtAlerts, DismissingClosesTheOpenBoxAndAnswersLaterAlertsWithTheirDefault)
{
    QtAlerts alerts;
    // The box open for the worker closes with "Cancel", though "Replace" is its default.
    std::atomic<int> workerAnswer{-1};
    // The value -1 is no button index and means not answered yet. The worker sets laterOkAnswer
    // last, so once it is 0 or more the other two are set as well.
    std::atomic<int> laterAnswer{-1};
    std::atomic<int> laterOkAnswer{-1};
    std::thread worker([&] {
        workerAnswer = alerts.show(AlertSpec{"Replace the file?", "", {"Replace", "Cancel"}, 0});
        // Dismissed: answered on the worker's own thread, no box shown.
        laterAnswer = alerts.show(AlertSpec{"Keep going?", "", {"Keep", "Cancel", "Skip"}, 2});
        laterOkAnswer = alerts.show(AlertSpec{"Done.", "", {}, 0});
    });
    // The box runs its own loop on the UI thread; the dismissal comes from inside it.
    QTimer poll;
    // Polls because the moment the worker's box opens is not known in advance.
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stopped first, so the dismissal is made once.
            poll.stop();
            alerts.dismissPending();
        }
    });
    poll.start();
    EXPECT_TRUE(processUntil([&] { return laterOkAnswer.load() >= 0; }));
    worker.join();
    EXPECT_TRUE(alerts.dismissed());
    EXPECT_EQ(workerAnswer.load(), 1);
    // Index 1 is "Cancel", although the alert names 2, "Skip", as its default.
    EXPECT_EQ(laterAnswer.load(), 1);
    // An alert without buttons is answered with 0, the place of its implied "OK".
    EXPECT_EQ(laterOkAnswer.load(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A box's lines are items (a file and its formats, a command to type): none is broken in
// the middle, the box widens instead; a long line of prose wraps as before.
TEST(QtAlerts, EachLineOfItemsStaysWhole)
{
    // The flag whole means the label must not wrap. The prose case is one line of 121 characters
    // with a single space to break at.
    const struct {
        const char* what;
        std::string message;
        bool whole;
    } cases[] = {
        {"conversions",
         "02 Harbour (live at the Quay).flac: 48000 Hz 24-bit \u2192 44100 Hz 16-bit\n"
         "03 Slow Tide - take 2.wav: 96000 Hz 32-bit float \u2192 44100 Hz 16-bit",
         true},
        {"command",
         "Target is busy\nUnmount it in a terminal with: umount \"/media/studio/REC 2024 Spring Sessions\"",
         true},
        {"prose", std::string(60, 'a') + " " + std::string(60, 'b'), false},
    };
    for (const auto& c : cases) {
        auto box =
            QtAlerts::makeMessageBox(AlertSpec{"The title", c.message, {"Cancel", "Convert"}, 0}, nullptr);
        // Shown and laid out first, because the label has no final width to measure before that.
        box->show();
        QApplication::processEvents();
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->wordWrap(), !c.whole) << c.what;
        EXPECT_EQ(label->text().toStdString(), c.message) << c.what << ": the words as they are, to copy";
        if (c.whole) {
            // As wide as its longest line.
            for (const QString& line : label->text().split(QLatin1Char('\n')))
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(line)) << c.what;
        }
        box->close();
    }
}
