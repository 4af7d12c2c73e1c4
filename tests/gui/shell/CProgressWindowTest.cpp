/*
 * Runs jobs in the progress window and checks what the window shows, when it closes and what the
 * caller gets back. run() blocks the UI thread in a modal loop while the job works on a thread of
 * its own, so a test queues its UI steps with whileRunning() before the run starts. The two sides
 * meet through atomics: a job waits for a flag that the UI step raises, which keeps the run open
 * until the step has looked at the window.
 */
#include "gui/shell/CProgressWindow.h"
#include "gui/shell/QtAlerts.h"
#include "support/QtTestWait.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include "support/RecordingAlerts.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

using sonnelo::AlertSpec;
using sonnelo::CProgressWindow;
using sonnelo::Job;
using sonnelo::JobContext;
using sonnelo::QtAlerts;
using sonnelo::test::processUntil;
using sonnelo::test::waitUntil;

namespace {

// The kernel's id of the calling thread; on Linux the main thread's equals getpid(), which
// WorkerAsksAndActsOnTheAnswer relies on.
pid_t threadId()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

struct NoRequest { };
struct NoReport { };

// A job that runs body with its context, counting its runs and noting its thread.
struct LambdaWorker {
    explicit LambdaWorker(std::function<void(JobContext&)> f)
        : body(std::move(f))
    { }
    // The returned job holds this, so the worker must outlive the run; a local one does, since
    // run() returns only after the job has ended.
    Job<NoRequest, NoReport> job()
    {
        return [this](const NoRequest&, JobContext& context) {
            ++runs;
            tid = threadId();
            body(context);
            return NoReport{};
        };
    }
    std::function<void(JobContext&)> body;
    std::atomic<int> runs{0};
    std::atomic<pid_t> tid{0};
};

// A job that waits for its cancel token, then for the test to let it return.
struct CancellableWorker {
    // The second wait keeps the run open after the cancel, so that a test can look at the window
    // in between.
    Job<NoRequest, NoReport> job()
    {
        return [this](const NoRequest&, JobContext& context) {
            sawCancel = waitUntil([&] { return context.cancel.load(); });
            waitUntil([this] { return release.load(); });
            return NoReport{};
        };
    }
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> release{false};
};

// Runs worker's job in window as a panel does.
bool runIn(CProgressWindow& window, LambdaWorker& worker, QtAlerts& alerts, const QString& title = QString())
{
    // An empty result means the job was not started, as for a busy window; a job that throws still
    // gives a value.
    return window.run(worker.job(), NoRequest{}, alerts, title).has_value();
}

bool runIn(CProgressWindow& window, LambdaWorker& worker, const QString& title = QString())
{
    QtAlerts alerts;
    return runIn(window, worker, alerts, title);
}

bool runIn(CProgressWindow& window, CancellableWorker& worker)
{
    QtAlerts alerts;
    return window.run(worker.job(), NoRequest{}, alerts).has_value();
}

// Runs step on the UI thread once the window's modal loop is running.
void whileRunning(CProgressWindow& window, std::function<void()> step)
{
    // A zero timer fires from the next event loop, so this goes before run(), whose modal loop
    // then executes the step.
    QTimer::singleShot(0, &window, std::move(step));
}

void pressKey(QWidget& widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

}  // namespace

TEST(CProgressWindow, WorkerThatReturnsAtOnceClosesTheWindow)
{
    CProgressWindow window;
    window.OnButtonCancel();  // outside a run: forgotten by the next one
    // Starts as true, so the check below also fails if the job never runs.
    bool cancelAtStart = true;
    LambdaWorker worker([&](JobContext& context) { cancelAtStart = context.cancel.load(); });
    window.setProgressText("old text", nullptr);

    EXPECT_TRUE(runIn(window, worker));

    EXPECT_EQ(worker.runs, 1);
    EXPECT_NE(worker.tid, threadId());
    EXPECT_FALSE(cancelAtStart);  // the run lowers its token first
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.isRunning());
    EXPECT_EQ(window.progressText(), "");
    EXPECT_EQ(window.optionalText(), "");
}

TEST(CProgressWindow, ReportReachesTheCallerAndABusyWindowRunsNothing)
{
    CProgressWindow window;
    QtAlerts alerts;
    const Job<int, std::string> twice = [](const int& n, JobContext&) { return std::to_string(2 * n); };
    std::optional<std::string> during;
    bool nestedRan = true;
    std::atomic<bool> release{false};
    // Held until the nested call has come back, so that call surely meets a busy window.
    LambdaWorker outer([&](JobContext&) { waitUntil([&] { return release.load(); }); });
    whileRunning(window, [&] {
        // A second run while the first is under way: nothing starts, nothing is reported.
        during = window.run(twice, 21, alerts);
        nestedRan = during.has_value();
        release = true;
    });
    EXPECT_TRUE(runIn(window, outer));
    EXPECT_FALSE(nestedRan);

    // The same call on the idle window runs: 2 * 21 gives "42".
    EXPECT_EQ(window.run(twice, 21, alerts), std::optional<std::string>("42"));
}

TEST(CProgressWindow, EveryRunStartsExactlyOneThread)
{
    CProgressWindow window;
    std::vector<pid_t> threads;
    for (int run = 0; run < 2; ++run) {
        std::atomic<bool> shownAgain{false};
        // The job ends only after the second show event, so a thread started by that event would
        // count as a second run of this worker.
        LambdaWorker worker([&](JobContext&) { waitUntil([&] { return shownAgain.load(); }); });
        // The window shown once more during the run (restored by the window manager)
        // starts no second thread.
        whileRunning(window, [&] {
            QShowEvent again;
            QApplication::sendEvent(&window, &again);
            shownAgain = true;
        });
        runIn(window, worker);
        EXPECT_EQ(worker.runs, 1) << "run " << run;
        threads.push_back(worker.tid);
    }
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_NE(threads[0], threads[1]);
    EXPECT_NE(threads[0], threadId());
    EXPECT_NE(threads[1], threadId());
}

TEST(CProgressWindow, CancelOnlyRaisesTheFlag)
{
    CProgressWindow window;
    CancellableWorker worker;
    bool visibleAfterCancel = false;
    bool runningAfterCancel = false;
    // The state is read between the job's sight of the token and its release; once released, the
    // job may end and the window close.
    whileRunning(window, [&] {
        window.cancelButton()->click();
        processUntil([&] { return worker.sawCancel.load(); });
        visibleAfterCancel = window.isVisible();
        runningAfterCancel = window.isRunning();
        worker.release = true;
    });
    runIn(window, worker);

    EXPECT_TRUE(window.cancelRequested());
    EXPECT_TRUE(worker.sawCancel);
    EXPECT_TRUE(visibleAfterCancel);
    EXPECT_TRUE(runningAfterCancel);
    EXPECT_FALSE(window.isVisible());
}

TEST(CProgressWindow, EscCloseAndAcceptWhileRunningActAsCancel)
{
    // All three are ways to close a dialog; during a run they must raise the cancel token and
    // leave the window up, which is why close() answers false.
    const std::pair<const char*, std::function<void(CProgressWindow&)>> ways[] = {
        {"Esc", [](CProgressWindow& w) { pressKey(w, Qt::Key_Escape); }},
        {"close", [](CProgressWindow& w) { EXPECT_FALSE(w.close()); }},
        {"accept", [](CProgressWindow& w) { w.accept(); }},
    };
    for (const auto& [name, closeIt] : ways) {
        // A fresh window for each way, so a cancel left from one cannot pass for the next.
        CProgressWindow window;
        CancellableWorker worker;
        bool visibleAfter = false;
        // closeIt is bound anew because a lambda cannot capture a structured binding directly
        // before C++20.
        whileRunning(window, [&, &closeIt = closeIt] {
            closeIt(window);
            processUntil([&] { return worker.sawCancel.load(); });
            visibleAfter = window.isVisible();
            worker.release = true;
        });
        runIn(window, worker);
        EXPECT_TRUE(window.cancelRequested()) << name;
        EXPECT_TRUE(visibleAfter) << name;
        EXPECT_FALSE(window.isVisible()) << name;
    }
}

TEST(CProgressWindow, ReportsReachTheWidgets)
{
    CProgressWindow window;
    std::atomic<bool> checked{false};
    // The -1 defaults lie outside the expected values, so a field that was not filled in shows up.
    struct Seen {
        QString text, optional;
        double min = -1, max = -1, value = -1;
        int bar = -1;
        bool visible = false;
    } seen;
    LambdaWorker worker([&](JobContext& context) {
        const std::string file = "tr01.wav";
        // The job reports to its context; the window is that sink.
        context.progress.setProgressText("Track 1", &file);
        context.progress.setProgressRange(0.0, 200.0);
        context.progress.setProgressValue(50.0);
        // Queued behind the reports: sees the widgets as the user does mid-run.
        QMetaObject::invokeMethod(
            &window,
            [&] {
                // Runs on the UI thread; the job waits for checked, so the snapshot is taken while
                // the run is still open.
                seen = {window.progressText(),    window.optionalText(),  window.progressMinimum(),
                        window.progressMaximum(), window.progressValue(), window.progressBar()->value(),
                        window.isVisible()};
                checked = true;
            },
            Qt::QueuedConnection);
        waitUntil([&] { return checked.load(); });
        context.progress.setProgressText("Track 2", nullptr);  // leaves the second line
    });
    runIn(window, worker);

    ASSERT_TRUE(checked);
    EXPECT_EQ(seen.text, "Track 1");
    EXPECT_EQ(seen.optional, "tr01.wav");
    EXPECT_EQ(seen.min, 0.0);
    EXPECT_EQ(seen.max, 200.0);
    EXPECT_EQ(seen.value, 50.0);
    // 50 in 0..200 is a quarter, so 250 of the bar's 1000 steps.
    EXPECT_EQ(seen.bar, 250);
    EXPECT_TRUE(seen.visible);
    // The end of a run leaves the last texts in place; it is the start of the next that clears
    // them.
    EXPECT_EQ(window.progressText(), "Track 2");
    EXPECT_EQ(window.optionalText(), "tr01.wav");
}

TEST(CProgressWindow, FrequentValuesEndOnTheLastOne)
{
    CProgressWindow window;
    // Byte counts beyond the int range, and a value reported before its range.
    const double total = 6.0e9;
    // The last value is 6.0e9 * 20000 / 40000 = 3.0e9, above the largest 32-bit int, and it must
    // arrive however many of the earlier ones are skipped.
    LambdaWorker worker([&](JobContext&) {
        window.setProgressValue(total / 4);
        window.setProgressRange(0.0, total);
        for (int i = 0; i <= 20000; ++i)
            window.setProgressValue(total * i / 40000);
    });
    runIn(window, worker);
    EXPECT_EQ(window.progressValue(), total / 2);
    EXPECT_EQ(window.progressBar()->value(), CProgressWindow::kBarSteps / 2);
}

TEST(CProgressWindow, ValuesMapOntoTheBar)
{
    CProgressWindow window;
    struct Case {
        double min, max, value;
        int steps;
    };
    // Values outside the range stop at its ends: -5 gives 0 and 500 gives 1000. An empty range
    // (5..5) and a reversed one (10..0) have no share to compute and give 0. 150 in 100..200 is
    // half, so 500.
    const Case cases[] = {
        {0, 100, 0, 0},  {0, 100, 100, 1000}, {0, 100, 25, 250}, {100, 200, 150, 500},
        {0, 100, -5, 0}, {0, 100, 500, 1000}, {5, 5, 5, 0},      {10, 0, 5, 0},
    };
    for (const Case& c : cases) {
        window.setProgressRange(c.min, c.max);
        window.setProgressValue(c.value);
        EXPECT_EQ(window.progressBar()->value(), c.steps) << c.min << ".." << c.max << " " << c.value;
    }
}

TEST(CProgressWindow, WorkerAsksAndActsOnTheAnswer)
{
    // The number is the index of the button: 0 declines and 1 makes confirm() true.
    const std::pair<int, const char*> answers[] = {{0, "kept"}, {1, "replaced"}};
    for (const auto& [answer, outcome] : answers) {
        CProgressWindow window;
        QtAlerts alerts;
        bool askedWhileShown = false;
        bool askedOnUiThread = false;
        // Stands in for the message box: it returns the chosen button's index, and the job goes on
        // with that answer.
        alerts.setPresenter([&, answer = answer](const AlertSpec& alert) {
            EXPECT_EQ(alert.title, "Overwrite tr01.wav?");
            askedWhileShown = window.isVisible() && window.isRunning();
            askedOnUiThread = threadId() == ::getpid();
            return answer;
        });
        LambdaWorker worker([&](JobContext& context) {
            bool replace = context.alerts.confirm("Overwrite tr01.wav?", "The file exists.");
            window.setProgressText(replace ? "replaced" : "kept", nullptr);
        });
        runIn(window, worker, alerts);
        EXPECT_EQ(window.progressText(), outcome);
        EXPECT_TRUE(askedWhileShown);
        EXPECT_TRUE(askedOnUiThread);
    }
}

// The worker is the job's edge: what the job throws (out of memory above all) ends it
// like a failure, an alert in its words, and the caller gets the report of a job that
// did nothing.
TEST(CProgressWindow, WorkerExceptionIsAFailedRunAfterTheWindowClosed)
{
    struct Case {
        std::function<void()> raise;
        const char* alert;
    };
    // bad_alloc is given a fixed text, while the runtime_error is shown by its what().
    const Case cases[] = {
        {[] { throw std::bad_alloc(); }, "Out of memory."},
        {[] { throw std::runtime_error("disk gone"); }, "disk gone"},
    };
    CProgressWindow window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alert);
        LambdaWorker worker([&c](JobContext&) { c.raise(); });
        sonnelo::test::RecordingAlerts alerts;
        // The result has a value although the job threw; an empty one is kept for runs that never
        // started.
        EXPECT_TRUE(window.run(worker.job(), NoRequest{}, alerts, QString()).has_value());
        EXPECT_EQ(alerts.titles(), std::vector<std::string>{c.alert});
        EXPECT_FALSE(window.isVisible());
    }
    // The window is ready for the next run.
    LambdaWorker next([](JobContext&) {});
    runIn(window, next);
    EXPECT_EQ(next.runs, 1);
}

TEST(CProgressWindow, EveryRunStartsEmptyUnderTheTitleOfWhatRuns)
{
    CProgressWindow window;
    // Fills the texts, the bar and the percentage, so the second run has something to clear.
    LambdaWorker first([&](JobContext&) {
        const std::string file = "tr16.wav";
        window.setProgressText("Track 16", &file);
        window.setProgressRange(0.0, 16.0);
        window.setProgressValue(16.0);
    });
    runIn(window, first, "Importing from the recorder");
    EXPECT_EQ(window.percentText(), "100 %");

    struct Seen {
        QString title, text, optional, percent;
        int bar = -1;
    } atStart, midRun;
    // Three gates order the two threads: the job reports nothing until started, halfway says that
    // its values are sent, and seenHalfway holds the run open until the percentage has been read.
    std::atomic<bool> started{false};
    std::atomic<bool> halfway{false};
    std::atomic<bool> seenHalfway{false};
    LambdaWorker second([&](JobContext&) {
        waitUntil([&] { return started.load(); });
        window.setProgressRange(0.0, 50.0);
        window.setProgressValue(21.0);
        halfway = true;
        waitUntil([&] { return seenHalfway.load(); });
    });
    whileRunning(window, [&] {
        atStart = {window.windowTitle(), window.progressText(), window.optionalText(), window.percentText(),
                   window.progressBar()->value()};
        started = true;
        // halfway alone is not enough: the value was only sent by then and reaches the window
        // through the event loop, which processUntil() keeps turning.
        processUntil([&] { return halfway.load() && window.progressValue() == 21.0; });
        midRun.percent = window.percentText();
        seenHalfway = true;
    });
    runIn(window, second, "Exporting to the recorder");

    EXPECT_EQ(atStart.title, "Exporting to the recorder");
    EXPECT_EQ(atStart.text, "");
    EXPECT_EQ(atStart.optional, "");
    EXPECT_EQ(atStart.bar, 0);
    EXPECT_EQ(atStart.percent, "0 %");
    // 21 of 50 is 42 %.
    EXPECT_EQ(midRun.percent, "42 %");
}
