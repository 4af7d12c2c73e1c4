/*
 * Tests how the modal runner thins out progress values, and how a worker thread reports its end
 * and its errors. Values posted from the work reach showProgressValue() at a limited rate, while a
 * worker thread delivers its end through the event loop of its context's thread, so the tests turn
 * that loop before they look at the outcome.
 */
#include "gui/shell/CWorkRunner.h"
#include "gui/shell/CWorkerThread.h"
#include "support/QtTestWait.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A runner that records every value it puts on the screen.
class RecordingRunner : public sonnelo::CWorkRunner {
public:
    using CWorkRunner::postProgressValue;
    using CWorkRunner::runModal;

    // Read only after runModal() has returned, when the work is over.
    std::vector<double> shown;

protected:
    void showProgressValue(double value) override { shown.push_back(value); }
    void cancelWork() override { }
};

}  // namespace

TEST(CWorkRunner, AFloodOfValuesGivesFewScreenUpdatesAndEndsOnTheLast)
{
    RecordingRunner runner;
    constexpr int kValues = 100000;
    QElapsedTimer clock;
    clock.start();
    runner.runModal([&] {
        for (int i = 1; i <= kValues; ++i)
            runner.postProgressValue(i);
    });
    // Taken around the whole run, so the bound below grows on a slow machine.
    const qint64 elapsedMs = clock.elapsed();

    ASSERT_FALSE(runner.shown.empty());
    EXPECT_EQ(runner.shown.back(), kValues);
    // One update per interval at most, plus the first at once and the last at the end.
    EXPECT_LE(static_cast<qint64>(runner.shown.size()), elapsedMs / sonnelo::CWorkRunner::kUpdateMs + 2);
    EXPECT_FALSE(runner.isVisible());
    EXPECT_FALSE(runner.isRunning());
}

TEST(CWorkRunner, WorkThatEndsBeforeTheDialogWouldShowShowsNothing)
{
    RecordingRunner runner;
    bool ran = false;
    // The delay is far longer than this work, so the dialog's moment never comes.
    EXPECT_TRUE(runner.runModal([&] { ran = true; }, 5000));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(runner.isVisible());
    EXPECT_FALSE(runner.isRunning());
}

TEST(CWorkerThread, EndIsHeardOnTheContextThreadAfterTheWork)
{
    QObject context;
    sonnelo::CWorkerThread thread(&context);
    std::thread::id workThread;
    bool finishedOnUiThread = false;
    bool finished = false;
    ASSERT_TRUE(thread.start([&] { workThread = std::this_thread::get_id(); },
                             [&] {
                                 finishedOnUiThread = QThread::currentThread() == context.thread();
                                 finished = true;
                             }));
    // Refused even if the work has already returned: the end is delivered by the event loop, which
    // has not turned since start().
    EXPECT_FALSE(thread.start([] {}, [] {}));  // one run at a time
    ASSERT_TRUE(sonnelo::test::processUntil([&] { return finished; }));
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_TRUE(finishedOnUiThread);
    EXPECT_FALSE(thread.isRunning());
    // Null because the work threw nothing.
    EXPECT_EQ(thread.takeError(), nullptr);
}

TEST(CWorkerThread, KeepsTheExceptionOfTheWork)
{
    QObject context;
    sonnelo::CWorkerThread thread(&context);
    bool finished = false;
    thread.start([] { throw std::runtime_error("drive gone"); }, [&] { finished = true; });
    ASSERT_TRUE(sonnelo::test::processUntil([&] { return finished; }));
    // Taking the error empties the thread, hence the null of the second call below.
    std::exception_ptr error = thread.takeError();
    ASSERT_NE(error, nullptr);
    EXPECT_THROW(std::rethrow_exception(error), std::runtime_error);
    EXPECT_EQ(thread.takeError(), nullptr);
}
