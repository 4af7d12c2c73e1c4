// sonnelo-cli analyze: a block of levels per file, silence as -inf, and a file that
// cannot be read told on one line while the others are still measured.
#include "CliRun.h"
#include "core/analysis/LevelSignals.h"
#include "support/FakeWorkspace.h"
#include "support/TempDir.h"

#include "linux/LocalFileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <sstream>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

struct AnalyzeCli {
    CliRun cli(const std::vector<std::string>& args)
    {
        // The command name is put in front here, so tests pass only what follows it; an empty list
        // runs a bare "analyze".
        std::vector<std::string> all{"analyze"};
        all.insert(all.end(), args.begin(), args.end());
        const std::atomic<bool> noCancel{false};
        return runCli(workspace, fs, all, noCancel);
    }
    TempDir dir;
    FakeWorkspace workspace;
    LocalFileSystem fs;
};

// The blocks of the output: per block, its name TAB value lines as a map.
std::vector<std::map<std::string, std::string>> blocks(const std::string& out)
{
    // Starts with one empty block, so empty output still gives a size of 1. A blank line opens the
    // next block, which means blank lines must only separate: one after the last file would add an
    // empty map and break the size checks.
    std::vector<std::map<std::string, std::string>> found(1);
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) {
            found.emplace_back();
            continue;
        }
        const std::size_t tab = line.find('\t');
        // A line without a tab becomes a key with an empty value, since substr(0, npos) takes the
        // whole line. A name repeated within a block keeps its last value.
        found.back()[line.substr(0, tab)] = tab == std::string::npos ? "" : line.substr(tab + 1);
    }
    return found;
}

}  // namespace

TEST(CliAnalyze, PrintsTheLevelsOfEachFile)
{
    AnalyzeCli s;
    const std::string tone = s.dir.file("tone.wav");
    // 20 s at 48000 Hz make the 960000 frames expected below; frames are counted per channel, not
    // as 1920000 samples.
    ASSERT_TRUE(writeFloatWav(tone, 48000, 2, toneSegments({{20, -23.0}}, 48000, stereo())));
    const std::string mono = s.dir.file("mono.flac");
    // One channel only, at -1 dB: -3.01 - 1.00 = -4.01, printed with one decimal as -4.0 LUFS.
    ASSERT_TRUE(writeFloatFrames(mono, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 44100, 1,
                                 toneSegments({{10, -1.0}}, 44100, {true}, 997)));
    const std::string silence = s.dir.file("silence.wav");
    // 44100 * 2 * 4 zeros are 4 s of stereo. Zero has no finite level in dB, hence -inf below,
    // while the loudness range is a difference and stays 0.0.
    ASSERT_TRUE(writeShortFrames(silence, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                                 std::vector<std::int16_t>(44100 * 2 * 4, 0)));

    const CliRun run = s.cli({tone, mono, silence});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto found = blocks(run.out);
    // Must stop the test on a mismatch, because the lines below index found[0] to found[2].
    ASSERT_EQ(found.size(), 3u) << run.out;
    EXPECT_EQ(found[0].at("file"), tone);
    EXPECT_EQ(found[0].at("frames"), "960000");
    EXPECT_EQ(found[0].at("rate"), "48000");
    EXPECT_EQ(found[0].at("channels"), "2");
    EXPECT_EQ(found[0].at("sample peak"), "-23.00 dBFS");
    EXPECT_EQ(found[0].at("integrated"), "-23.0 LUFS");  // EBU Tech 3341 case 1
    EXPECT_EQ(found[0].at("loudness range"), "0.0 LU");
    EXPECT_EQ(found[0].at("clipping"), "no");
    // Asks only that the row is there; its value is not pinned.
    EXPECT_NE(found[0].count("true peak"), 0u);
    // BS.1770: a 0 dB sine in one channel reads -3.01; this one is 1 dB down.
    EXPECT_EQ(found[1].at("integrated"), "-4.0 LUFS");
    EXPECT_EQ(found[1].at("sample peak"), "-1.00 dBFS");
    EXPECT_EQ(found[2].at("sample peak"), "-inf dBFS");
    EXPECT_EQ(found[2].at("true peak"), "-inf dBTP");
    EXPECT_EQ(found[2].at("integrated"), "-inf LUFS");
    EXPECT_EQ(found[2].at("loudness range"), "0.0 LU");
}

TEST(CliAnalyze, AFileThatCannotBeReadIsOneLineAndTheOthersAreMeasured)
{
    AnalyzeCli s;
    const std::string tone = s.dir.file("tone.wav");
    ASSERT_TRUE(writeFloatWav(tone, 48000, 2, toneSegments({{3, -20.0}}, 48000, stereo())));
    const std::string fifo = s.dir.file("fifo.wav");
    // Nobody opens the writing end, so a blocking open for reading would wait forever and hang the
    // test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const std::string missing = s.dir.file("missing.wav");

    // Every unreadable path has a readable one somewhere after it, so stopping at the first
    // failure would lose a block. The tone is given twice and must be measured twice.
    const CliRun run = s.cli({fifo, tone, missing, s.dir.path().string(), tone});
    // One unreadable file is enough for exit status 1, even though two blocks were printed.
    EXPECT_EQ(run.code, 1);
    const auto found = blocks(run.out);
    ASSERT_EQ(found.size(), 2u) << run.out;
    EXPECT_EQ(found[0].at("file"), tone);
    EXPECT_EQ(found[1].at("file"), tone);
    std::istringstream lines(run.err);
    std::vector<std::string> errors;
    for (std::string line; std::getline(lines, line);)
        errors.push_back(line);
    ASSERT_EQ(errors.size(), 3u) << run.err;
    EXPECT_EQ(errors[0], "sonnelo-cli: " + fifo + ": could not be read: it is a FIFO, not a regular file");
    // rfind(text, 0) == 0 tests for a prefix; the reason after it is left open.
    EXPECT_EQ(errors[1].rfind("sonnelo-cli: " + missing + ": could not be read: ", 0), 0u) << errors[1];
    EXPECT_EQ(errors[2].rfind("sonnelo-cli: " + s.dir.path().string() + ": could not be read: ", 0), 0u)
        << errors[2];
}

TEST(CliAnalyze, AClippingFileSaysWhere)
{
    AnalyzeCli s;
    std::vector<std::int16_t> samples(44100 * 3, 0);
    // The file is mono, so the index is the frame: 88200 / 44100 = 2 s, printed as 0:02. Five
    // full-scale samples in a row count as one run, and 32768 / 32768 gives the 0.00 dBFS peak.
    for (std::size_t i = 44100 * 2; i < 44100 * 2 + 5; ++i)
        samples[i] = -32768;
    const std::string clipped = s.dir.file("clipped.wav");
    ASSERT_TRUE(writeShortFrames(clipped, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, samples));
    const CliRun run = s.cli({clipped});
    // Clipping is a finding, not a failure, so the status stays 0.
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(blocks(run.out)[0].at("clipping"), "1 run, the first at 0:02");
    EXPECT_EQ(blocks(run.out)[0].at("sample peak"), "0.00 dBFS");
}

TEST(CliAnalyze, NeedsAFile)
{
    AnalyzeCli s;
    const CliRun run = s.cli({});
    // Status 2 is for a wrong command line; a file that cannot be read gives 1.
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "sonnelo-cli: analyze: missing FILE; see sonnelo-cli --help\n");
}
