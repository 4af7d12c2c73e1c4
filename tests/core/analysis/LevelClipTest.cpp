// Clipping: a run of 3 or more full-scale 16-bit samples in a row in one channel.
#include "analysis/LevelClip.h"
#include "analysis/LevelAnalysis.h"
#include "support/TempDir.h"

#include "LevelSignals.h"
#include "linux/LocalFileSystem.h"

#include <gtest/gtest.h>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

// The range is not symmetric: 32767 and -32768 are full scale, while 32766 and -32767 are each one
// step short.
constexpr std::int16_t kMax = 32767;
constexpr std::int16_t kMin = -32768;

}  // namespace

// Each case is given to the detector as one block. In "three in a row" the samples 2, 3 and 4 are
// full, which gives one run from frame 2. With two channels, samples 0 and 1 make up frame 0.
TEST(LevelClip, RunsOfFullScaleSamplesInOneChannel)
{
    struct Case {
        const char* name;
        int channels;
        std::vector<std::int16_t> samples;  // interleaved
        std::uint64_t runs;
        // The frame where the first run begins, not the one where it reaches three; looked at only
        // when there is a run.
        std::uint64_t firstFrame;
    } cases[] = {
        {"two in a row is a crest", 1, {0, kMax, kMax, 0, kMin, kMin, 0}, 0, 0},
        {"three in a row", 1, {0, 5, kMax, kMax, kMax, 0}, 1, 2},
        {"either sign, mixed", 1, {kMin, kMax, kMin, 0}, 1, 0},
        {"a long run counts once", 1, {0, kMin, kMin, kMin, kMin, kMin, kMin, 0}, 1, 1},
        {"two runs", 1, {kMax, kMax, kMax, 0, kMin, kMin, kMin}, 2, 0},
        {"one below full scale breaks the run", 1, {kMax, kMax, kMax - 1, kMax, kMax}, 0, 0},
        {"a run at the very end", 1, {0, 0, kMax, kMax, kMax}, 1, 2},
        // Full scale alternating between the channels is no run in either.
        {"across channels is no run", 2, {kMax, 0, 0, kMax, kMax, 0, 0, kMax}, 0, 0},
        {"the right channel alone", 2, {0, kMax, 0, kMax, 0, kMax, 0, 0}, 1, 0},
    };
    for (const Case& c : cases) {
        ClipDetector detector(static_cast<std::uint16_t>(c.channels));
        // The detector takes a count of frames, not samples: 8 samples in two channels are 4
        // frames.
        detector.add(c.samples.data(), c.samples.size() / static_cast<std::size_t>(c.channels));
        EXPECT_EQ(detector.runs(), c.runs) << c.name;
        EXPECT_EQ(detector.clips(), c.runs > 0) << c.name;
        if (c.runs > 0) {
            EXPECT_EQ(detector.firstRunFrame(), c.firstFrame) << c.name;
        }
    }
}

// Each block holds only two full samples, so the detector must carry the open run over to the next
// call. The frame also counts on from the first block: the run begins at 2.
TEST(LevelClip, ARunAcrossTwoBlocksIsOneRun)
{
    const std::vector<std::int16_t> first{0, 0, kMax, kMax};
    const std::vector<std::int16_t> second{kMax, kMax, 0};
    ClipDetector detector(1);
    detector.add(first.data(), first.size());
    detector.add(second.data(), second.size());
    EXPECT_EQ(detector.runs(), 1u);
    EXPECT_EQ(detector.firstRunFrame(), 2u);
}

TEST(LevelClip, FloatSamplesCountAsThe16BitSampleTheyBecome)
{
    // The reader's scale: 16-bit s reads s / 32768.
    EXPECT_TRUE(isFullScale16(32767.0f / 32768.0f));
    EXPECT_TRUE(isFullScale16(-1.0f));
    EXPECT_TRUE(isFullScale16(1.5f));  // a float file beyond full scale
    EXPECT_FALSE(isFullScale16(32766.0f / 32768.0f));
    // This is -32767, which is not full scale although its positive counterpart is.
    EXPECT_FALSE(isFullScale16(-32767.0f / 32768.0f));
}

TEST(LevelClip, AFileThatClipsIsFlaggedInEveryFormatAndOnTheCd)
{
    TempDir dir;
    LocalFileSystem fs;
    const std::atomic<bool> noCancel{false};
    // The filler of 1000 is far below full scale, so only the frames set below can make a run.
    std::vector<std::int16_t> clipped(44100 * 2, 1000);  // stereo, 1 s
    for (std::size_t f = 100; f < 104; ++f)
        clipped[f * 2] = kMax;  // four in the left channel
    std::vector<std::int16_t> crest = clipped;
    // Frames 100, 101 and 103 stay full, so the longest run is two and must not be flagged.
    crest[102 * 2] = 20000;  // the run cut to two

    struct Case {
        const char* name;
        int format;
        const std::vector<std::int16_t>* samples;
        bool clips;
    } cases[] = {
        {"16-bit WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, &clipped, true},
        {"FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, &clipped, true},
        {"24-bit AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, &clipped, true},
        {"16-bit WAV, two at full scale", SF_FORMAT_WAV | SF_FORMAT_PCM_16, &crest, false},
    };
    for (const Case& c : cases) {
        // One name serves every format and its ending tells nothing, so the format has to be found
        // from the content.
        const std::string path = dir.file("clip.any");
        ASSERT_TRUE(writeShortFrames(path, c.format, 44100, 2, *c.samples)) << c.name;
        for (const LevelStream stream : {LevelStream::File, LevelStream::CdAudio}) {
            const FileLevels levels = measureFile(fs, path, LevelScope::Peak, stream, noCancel);
            ASSERT_TRUE(levels.measured) << c.name << ": " << levels.reason;
            EXPECT_EQ(levels.figures.clips, c.clips) << c.name;
            // The files are already 44100 Hz stereo, and both streams must give the same frame.
            // Without a clip the frame is 0, which a clip at the very start would give too, so the
            // clips flag has to be read first.
            EXPECT_EQ(levels.figures.firstClipFrame, c.clips ? 100u : 0u) << c.name;
        }
    }
}
