/*
 * Checks when the progress line is redrawn, by letting CliProgress write to a temporary file and
 * reading the text back. A redraw is recognised by its carriage return, so the tests count those.
 * The minimum time between redraws is a constructor argument: set to an hour it holds back the
 * values in between, set to zero it lets them all through.
 */
#include "cli/CliProgress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

using sonnelo::cli::CliProgress;

namespace {

// Everything written to the stream so far.
std::string written(std::FILE* file)
{
    // C requires a flush or a repositioning between writing and reading on one stream. The rewind
    // makes the text start at the first byte written.
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text.push_back(static_cast<char>(c));
    return text;
}

int redraws(const std::string& text)
{
    int count = 0;
    for (char c : text)
        count += c == '\r';
    return count;
}

// Far longer than a test runs, so no value is drawn merely because time has passed.
constexpr std::chrono::hours kNever{1};

}  // namespace

TEST(CliProgress, ManyValuesInARowDrawOnlyTheTextTheRangeAndTheEnd)
{
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        // The inner block destroys progress before the file is read, so whatever it writes at its
        // end is counted too.
        CliProgress progress(out, true, 1.0, kNever);
        const std::string track = "Track1";
        progress.setProgressText("VEK to PC", &track);
        progress.setProgressRange(0, 1000);
        for (int v = 1; v <= 1000; ++v)
            progress.setProgressValue(v);
    }
    const std::string text = written(out);
    // One for the text, one for the range and one for the final value 1000; the 999 values before
    // it fall within the interval.
    EXPECT_EQ(redraws(text), 3) << text;
    EXPECT_NE(text.rfind("Track1     100%"), std::string::npos) << text;
    std::fclose(out);
}

TEST(CliProgress, TheLastValueIsDrawnBeforeTheLineEnds)
{
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    CliProgress progress(out, true, 1.0, kNever);
    progress.setProgressRange(0, 100);
    for (int v = 1; v <= 42; ++v)
        progress.setProgressValue(v);
    // The interval has held back the values up to 42. Ending the line must draw the latest one
    // first, or the terminal would keep showing an outdated percentage.
    progress.clearLine();
    const std::string text = written(out);
    // The range and the 42 drawn at the end.
    EXPECT_EQ(redraws(text), 2) << text;
    ASSERT_GE(text.size(), 1u);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text.find(" 42%"), std::string::npos) << text;
    std::fclose(out);
}

TEST(CliProgress, WithoutAnIntervalEveryValueIsDrawn)
{
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    CliProgress progress(out, true, 1.0, std::chrono::milliseconds(0));
    progress.setProgressRange(0, 100);
    for (int v = 1; v <= 10; ++v)
        progress.setProgressValue(v);
    // One for the range and ten for the values.
    EXPECT_EQ(redraws(written(out)), 11);
    std::fclose(out);
}

TEST(CliProgress, OffATerminalNothingIsWritten)
{
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    // With false as the second argument neither reaching 100 nor clearLine writes anything, not
    // even a line end, so redirected output stays free of progress text.
    CliProgress progress(out, false, 1.0);
    progress.setProgressRange(0, 100);
    progress.setProgressValue(50);
    progress.setProgressValue(100);
    progress.clearLine();
    EXPECT_EQ(written(out), "");
    std::fclose(out);
}
