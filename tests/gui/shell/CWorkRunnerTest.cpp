#include "gui/shell/CWorkRunner.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A runner that records every value it puts on the screen.
class RecordingRunner : public sonnelo::CWorkRunner {
public:
    using CWorkRunner::postProgressValue;
    using CWorkRunner::runModal;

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
    EXPECT_TRUE(runner.runModal([&] { ran = true; }, 5000));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(runner.isVisible());
    EXPECT_FALSE(runner.isRunning());
}
