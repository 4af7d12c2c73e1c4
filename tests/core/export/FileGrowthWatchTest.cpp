/*
 * Runs a watch on a real temporary file and checks what its callback is told: nothing while there
 * is no file, the length as the file grows, and nothing more once the watch is destroyed.
 */
#include "export/FileGrowthWatch.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

using sonnelo::FileGrowthWatch;
using sonnelo::test::TempDir;

namespace {

// Waits for done() to hold; false after ten seconds.
bool waitFor(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

TEST(FileGrowthWatch, ReportsTheLengthAsTheFileGrowsAndNothingAfterItEnds)
{
    TempDir dir;
    const std::string path = dir.file("growing.wav");
    // The callback stores here while the test polls through waitFor, so both values are atomic.
    std::atomic<std::uint64_t> last{0};
    std::atomic<int> reports{0};
    {
        FileGrowthWatch watch(path, std::chrono::milliseconds(1), [&](std::uint64_t length) {
            last.store(length);
            ++reports;
        });
        // No file yet: nothing to report.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(reports.load(), 0);
        std::ofstream out(path, std::ios::binary);
        out << std::string(1000, 'a') << std::flush;
        // Waiting for 1000 before writing on gives the first length its own report; otherwise the
        // watch could go straight to 1500.
        EXPECT_TRUE(waitFor([&] { return last.load() == 1000; }));
        out << std::string(500, 'b') << std::flush;
        EXPECT_TRUE(waitFor([&] { return last.load() == 1500; }));
    }
    const int after = reports.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(reports.load(), after);
}

TEST(FileGrowthWatch, StopsAtOnceWithALongInterval)
{
    TempDir dir;
    int reports = 0;
    {
        // The destructor has to cut the hour's wait short, or the test would hang at the closing
        // brace.
        FileGrowthWatch watch(dir.file("x"), std::chrono::hours(1), [&](std::uint64_t) { ++reports; });
    }
    EXPECT_EQ(reports, 0);
}
