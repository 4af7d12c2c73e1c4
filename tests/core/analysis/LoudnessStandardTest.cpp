// The meter against the figures the standards give for their own test signals: ITU-R
// BS.1770 (a 997 Hz sine at 0 dBFS in one channel reads -3.01 LKFS), EBU Tech 3341
// (integrated loudness with its gates, true peak of a sine whose samples miss the crest)
// and EBU Tech 3342 (loudness range). Expected values are the documents', never ours.
#include "analysis/LevelAnalysis.h"
#include "support/TempDir.h"

#include "LevelSignals.h"
#include "linux/LocalFileSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

const double kInf = std::numeric_limits<double>::infinity();

FileLevels measureSamples(const std::vector<float>& samples, int rate, int channels,
                          LevelStream stream = LevelStream::File)
{
    TempDir dir;
    const std::string path = dir.file("signal.wav");
    EXPECT_TRUE(writeFloatWav(path, rate, channels, samples));
    LocalFileSystem fs;
    const std::atomic<bool> noCancel{false};
    return measureFile(fs, path, LevelScope::Loudness, stream, noCancel);
}

}  // namespace

TEST(LoudnessStandard, IntegratedLoudnessOfTheStandardsTones)
{
    struct Case {
        const char* name;
        std::vector<ToneSegment> segments;
        std::vector<bool> channels;
        double hz;
        int rate;
        double lufs;  // the document's figure, +-0.1
    } cases[] = {
        // ITU-R BS.1770-4, 2.1: a 0 dB FS 997 Hz sine in the left, centre or right channel.
        {"BS.1770 997 Hz mono", {{20, 0.0}}, {true}, 997, 48000, -3.01},
        {"BS.1770 997 Hz left only", {{20, 0.0}}, {true, false}, 997, 48000, -3.01},
        {"BS.1770 997 Hz right only at 44.1 kHz", {{20, 0.0}}, {false, true}, 997, 44100, -3.01},
        // EBU Tech 3341, cases 1 and 2: a stereo 1 kHz sine at -23 and -33 dBFS.
        {"Tech 3341 case 1", {{20, -23.0}}, stereo(), 1000, 48000, -23.0},
        {"Tech 3341 case 2", {{20, -33.0}}, stereo(), 1000, 48000, -33.0},
        // Case 3: the relative gate leaves out the -36 dBFS parts.
        {"Tech 3341 case 3", {{10, -36.0}, {60, -23.0}, {10, -36.0}}, stereo(), 1000, 48000, -23.0},
        // Case 4: the absolute gate leaves out the -72 dBFS parts as well.
        {"Tech 3341 case 4",
         {{10, -72.0}, {10, -36.0}, {60, -23.0}, {10, -36.0}, {10, -72.0}},
         stereo(),
         1000,
         48000,
         -23.0},
    };
    for (const Case& c : cases) {
        const FileLevels levels = measureSamples(toneSegments(c.segments, c.rate, c.channels, c.hz), c.rate,
                                                 static_cast<int>(c.channels.size()));
        ASSERT_TRUE(levels.measured) << c.name << ": " << levels.reason;
        EXPECT_NEAR(levels.figures.integratedLufs, c.lufs, 0.1) << c.name;
    }
}

TEST(LoudnessStandard, LoudnessRangeOfTech3342Cases)
{
    struct Case {
        const char* name;
        std::vector<ToneSegment> segments;
        double lu;  // the document's figure, +-1
    } cases[] = {
        {"case 1: -20 then -30 dBFS", {{20, -20.0}, {20, -30.0}}, 10.0},
        {"case 2: -20 then -15 dBFS", {{20, -20.0}, {20, -15.0}}, 5.0},
        {"case 3: -40 then -20 dBFS", {{20, -40.0}, {20, -20.0}}, 20.0},
    };
    for (const Case& c : cases) {
        const FileLevels levels = measureSamples(toneSegments(c.segments, 48000, stereo()), 48000, 2);
        ASSERT_TRUE(levels.measured) << c.name;
        EXPECT_NEAR(levels.figures.loudnessRangeLu, c.lu, 1.0) << c.name;
    }
    // A steady tone has no range.
    EXPECT_NEAR(
        measureSamples(toneSegments({{20, -23.0}}, 48000, stereo()), 48000, 2).figures.loudnessRangeLu, 0.0,
        0.1);
}

TEST(LoudnessStandard, TruePeakOfASineWhoseSamplesMissTheCrest)
{
    // fs/4 at 45 degrees: every sample sits at +-sin(45) = -3.01 dB of a crest of 0 dB.
    // Tech 3341 allows +0.2 / -0.4 dB on a true-peak reading.
    for (const int rate : {44100, 48000}) {
        const FileLevels levels =
            measureSamples(toneSegments({{5, 0.0}}, rate, stereo(), rate / 4.0, M_PI / 4), rate, 2);
        ASSERT_TRUE(levels.measured);
        EXPECT_NEAR(levels.figures.samplePeakDb, -3.01, 0.01) << rate;
        EXPECT_GE(levels.figures.truePeakDb, -0.4) << rate;
        EXPECT_LE(levels.figures.truePeakDb, 0.2) << rate;
    }
    // In phase with the samples the crest is sampled: true and sample peak agree.
    const FileLevels sampled =
        measureSamples(toneSegments({{5, -6.0}}, 48000, stereo(), 12000, M_PI / 2), 48000, 2);
    EXPECT_NEAR(sampled.figures.samplePeakDb, -6.02, 0.02);
    EXPECT_NEAR(sampled.figures.truePeakDb, -6.02, 0.2);
}

TEST(LoudnessStandard, SamplePeakOfKnownSamples)
{
    TempDir dir;
    LocalFileSystem fs;
    const std::atomic<bool> noCancel{false};
    struct Case {
        std::vector<std::int16_t> samples;  // mono, 16-bit
        double dbfs;
    } cases[] = {
        {{0, 100, -16384, 200}, -6.02},  // half of full scale
        {{0, 8192, 0}, -12.04},         {{0, -32768, 0}, 0.0},
        {{0, 32767, 0}, -0.0003},       {{1, -1, 0}, -90.31},  // one step
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("peak.wav");
        ASSERT_TRUE(writeShortFrames(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, c.samples));
        const FileLevels levels = measureFile(fs, path, LevelScope::Peak, LevelStream::File, noCancel);
        ASSERT_TRUE(levels.measured) << levels.reason;
        EXPECT_NEAR(levels.figures.samplePeakDb, c.dbfs, 0.005) << c.dbfs;
        EXPECT_EQ(levels.frames, c.samples.size());
        // The peak scope measures no loudness.
        EXPECT_EQ(levels.figures.integratedLufs, -kInf);
    }
}

TEST(LoudnessStandard, DigitalSilenceReadsMinusInfinity)
{
    const FileLevels levels = measureSamples(std::vector<float>(48000 * 2 * 5, 0.0f), 48000, 2);
    ASSERT_TRUE(levels.measured);
    EXPECT_EQ(levels.figures.samplePeakDb, -kInf);
    EXPECT_EQ(levels.figures.truePeakDb, -kInf);
    EXPECT_EQ(levels.figures.integratedLufs, -kInf);
    EXPECT_EQ(levels.figures.loudnessRangeLu, 0.0);
    EXPECT_FALSE(levels.figures.clips);
}

TEST(LoudnessStandard, TheCdStreamIsWhatTheDiscHolds)
{
    // A mono 48 kHz tone becomes 44100 Hz stereo on the CD: both channels carry it, so
    // it reads 3 LU louder than the mono file, whose one channel is one speaker's.
    const std::vector<float> tone = toneSegments({{20, -20.0}}, 48000, {true});
    const FileLevels file = measureSamples(tone, 48000, 1);
    const FileLevels cd = measureSamples(tone, 48000, 1, LevelStream::CdAudio);
    ASSERT_TRUE(cd.measured) << cd.reason;
    EXPECT_EQ(cd.rate, 44100u);
    EXPECT_EQ(cd.channels, 2u);
    EXPECT_EQ(cd.frames, 20u * 44100u);
    EXPECT_EQ(file.frames, 20u * 48000u);
    EXPECT_NEAR(file.figures.integratedLufs, -23.01, 0.1);
    EXPECT_NEAR(cd.figures.integratedLufs, -20.0, 0.1);
    EXPECT_NEAR(cd.figures.samplePeakDb, -20.0, 0.05);
}
