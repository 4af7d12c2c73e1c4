// The level job over several files: an unreadable file is told with its reason and the
// others are still measured; cancelling stops at the file being read; progress counts bytes.
#include "analysis/LevelAnalysis.h"
#include "support/RecordingAlerts.h"
#include "support/RecordingProgressSink.h"
#include "support/TempDir.h"

#include "LevelSignals.h"
#include "linux/LocalFileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

// GoogleTest builds a new fixture for each test, so the folder, the cancel flag and the recorded
// progress start fresh each time.
struct LevelJobFixture : ::testing::Test {
    LevelJobFixture()
    {
        // EXPECT and not ASSERT, because the fatal form returns from the function and cannot be
        // used in a constructor.
        tone = dir.file("tone.wav");
        EXPECT_TRUE(writeFloatWav(tone, 48000, 2, toneSegments({{4, -20.0}}, 48000, stereo())));
    }
    LevelReport run(const std::vector<std::string>& paths, LevelScope scope = LevelScope::Loudness)
    {
        // The job sees the fixture's own cancel flag, so a test can set it before calling run, and
        // reads the progress and alerts from the fixture afterwards.
        JobContext context{cancel, progress, alerts};
        return runJobAtEdge(levelAnalysisJob(fs), LevelRequest{paths, scope, LevelStream::File}, context);
    }
    TempDir dir;
    LocalFileSystem fs;
    std::atomic<bool> cancel{false};
    RecordingProgressSink progress;
    RecordingAlerts alerts;
    std::string tone;
};

}  // namespace

TEST_F(LevelJobFixture, UnreadableFilesAreToldAndTheOthersMeasured)
{
    // Opening a FIFO that has no writer normally blocks, so the job has to tell it from a regular
    // file first or this test would hang.
    const std::string fifo = dir.file("fifo.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const std::string text = dir.file("notes.wav");
    std::ofstream(text) << "these are not samples, only words in a file named like audio";
    const std::string empty = dir.file("empty.wav");
    std::ofstream{empty};
    // A header that promises 4 s of which the file holds about one.
    const std::string cut = dir.file("cut.wav");
    std::filesystem::copy_file(tone, cut);
    // 48000 frames of 2 channels at 4 bytes are one second of samples. The header takes a part of
    // these bytes, so slightly fewer than 48000 frames are left, as the checks on files[5] expect.
    std::filesystem::resize_file(cut, 48000 * 2 * 4);

    // The order matters, as the results are matched to the expected ones by index. The good file
    // stands both between and after the bad ones, to show that a failure does not end the job.
    const LevelReport report = run({fifo, tone, dir.file("missing.wav"), text, empty, cut, tone});
    ASSERT_EQ(report.files.size(), 7u);
    EXPECT_FALSE(report.allMeasured());
    EXPECT_FALSE(report.cancelled);
    struct Expect {
        bool measured;
        // An empty text leaves the wording open; a file that is not measured must still give some
        // reason, on one line.
        std::string reason;
    } expected[] = {
        {false, "it is a FIFO, not a regular file"},
        {true, ""},
        {false, ""},  // the system's words
        {false, ""},  // the library's words
        {false, "no audio, the file is empty"},
        {true, ""},  // the library takes the length the file holds
        {true, ""},
    };
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        const FileLevels& f = report.files[i];
        EXPECT_EQ(f.measured, expected[i].measured) << i;
        if (!f.measured) {
            EXPECT_FALSE(f.reason.empty()) << i;
            EXPECT_EQ(f.reason.find('\n'), std::string::npos) << f.reason;
        }
        if (!expected[i].reason.empty()) {
            EXPECT_EQ(f.reason, expected[i].reason) << i;
        }
    }
    EXPECT_NE(report.files[2].reason.find("No such file"), std::string::npos) << report.files[2].reason;
    EXPECT_EQ(report.files[1].frames, 4u * 48000u);
    EXPECT_GT(report.files[5].frames, 0u);
    EXPECT_LT(report.files[5].frames, 48000u);
    EXPECT_NEAR(report.files[6].figures.integratedLufs, -20.0, 0.1);
    // Unreadable files are told in the report alone, without an alert.
    EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(LevelJobFixture, ProgressCountsBytesAndNamesTheFileBeingRead)
{
    const LevelReport report = run({tone, tone});
    EXPECT_TRUE(report.allMeasured());
    const double bytes = static_cast<double>(std::filesystem::file_size(tone));
    // The same file given twice counts twice, so the maximum is twice its size.
    EXPECT_EQ(progress.maximum(), 2 * bytes);
    EXPECT_EQ(progress.value(), 2 * bytes);
    EXPECT_EQ(progress.optional(), "tone.wav");
    const std::vector<double> values = progress.values();
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // Within a file too, not only between files.
    EXPECT_TRUE(
        std::any_of(values.begin(), values.end(), [bytes](double v) { return v > 0.0 && v < bytes; }));
}

TEST_F(LevelJobFixture, ACancelledRunStopsAndSaysSo)
{
    cancel = true;
    const LevelReport report = run({tone, tone});
    EXPECT_TRUE(report.cancelled);
    EXPECT_FALSE(report.allMeasured());
    // The report ends with the file at which the job stopped; the second file gets no entry.
    ASSERT_EQ(report.files.size(), 1u);
    EXPECT_TRUE(report.files[0].cancelled);
    EXPECT_FALSE(report.files[0].measured);

    // Cancelled in the middle of a file, from the progress it reports.
    cancel = false;
    struct CancellingSink : RecordingProgressSink {
        std::atomic<bool>* flag;
        void setProgressValue(double value) override
        {
            // The tone holds 4 * 48000 frames of 8 bytes, about 1.5 million bytes, so 100000 is
            // passed early in the first file and well before its end.
            if (value > 100000)  // a share of the first file
                *flag = true;
        }
    } sink;
    sink.flag = &cancel;
    JobContext context{cancel, sink, alerts};
    for (const LevelStream stream : {LevelStream::File, LevelStream::CdAudio}) {
        // The sink left the flag set in the pass before; without the reset the next stream would
        // be cancelled before it began.
        cancel = false;
        const LevelReport midway =
            levelAnalysisJob(fs)(LevelRequest{{tone, tone}, LevelScope::Loudness, stream}, context);
        EXPECT_TRUE(midway.cancelled);
        ASSERT_EQ(midway.files.size(), 1u);
        EXPECT_TRUE(midway.files[0].cancelled);
    }
}
