/*
 * Folds 16-bit mono samples into minimum and maximum pairs per bucket and compares the result with
 * a plain reference fold. Random samples go to readPeaks through WAV files, or straight to
 * PeakAccumulator in pieces, and both must give the reference's buckets whatever the cuts between
 * reads or pieces. The remaining tests cover empty, truncated and refused files, a read error and
 * a cancel, which the caller tells apart by the outcome and the problem text.
 */
#include "analysis/Peaks.h"

#include "linux/LocalFileSystem.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

// Min and max of every bucket, one sample at a time.
std::vector<PeakPair> naivePeaks(const std::vector<std::int16_t>& samples, std::uint32_t bucket)
{
    std::vector<PeakPair> out;
    for (std::size_t start = 0; start < samples.size(); start += bucket) {
        // The last bucket is clipped to the samples there are: 301 samples at 100 per bucket end
        // with a fourth bucket of one sample.
        const std::size_t end = std::min(samples.size(), start + bucket);
        // Starting from the bucket's first sample, not from zero, keeps a bucket of purely
        // positive or negative samples from reporting a false 0.
        PeakPair p{samples[start], samples[start]};
        for (std::size_t i = start; i < end; ++i) {
            p.min = std::min(p.min, samples[i]);
            p.max = std::max(p.max, samples[i]);
        }
        out.push_back(p);
    }
    return out;
}

// A fixed seed repeats the same samples on each run, so a failure can be reproduced. Both ends of
// the 16-bit range can occur.
std::vector<std::int16_t> randomSamples(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> value(-32768, 32767);
    std::vector<std::int16_t> v(n);
    for (auto& s : v)
        s = static_cast<std::int16_t>(value(gen));
    return v;
}

std::string monoWav(const TempDir& dir, const std::vector<std::int16_t>& samples,
                    const std::string& name = "a.wav")
{
    const std::string path = dir.file(name);
    // The extra chunk ahead of the data means the samples do not start at byte 44, so a reader has
    // to walk the chunks to find them.
    WavBuilder().fmt(1, 48000, 16).chunk("pad ", Bytes(100, 0)).data(WavBuilder::pcm16(samples)).write(path);
    return path;
}

}  // namespace

TEST(Peaks, FileReadMatchesTheNaiveFoldForEveryBucketSize)
{
    TempDir dir;
    // Longer than one read block (1 MiB = 524288 samples), so buckets straddle reads.
    const std::vector<std::int16_t> samples = randomSamples(600001, 7);
    const std::string path = monoWav(dir, samples);
    struct Case {
        std::uint32_t bucket;
        const char* why;
    };
    // A bucket of 1000 spans the block end at sample 524288, as bucket 524 covers 524000 to
    // 524999; 256 divides the block evenly. With 200000 the fourth bucket holds a single frame.
    for (Case c : {Case{1, "one frame each"}, Case{256, "the default"}, Case{1000, "leaves a partial bucket"},
                   Case{600001, "the whole file in one"}, Case{1u << 20, "larger than the file"},
                   Case{7, "a prime"}, Case{200000, "divides the length but for one frame"}}) {
        const PeakRead read = readPeaks(LocalFileSystem::instance(), path, c.bucket);
        ASSERT_EQ(read.outcome, PeakRead::Outcome::Read) << c.why << ": " << read.problem;
        EXPECT_EQ(read.peaks.frames, samples.size()) << c.why;
        EXPECT_EQ(read.peaks.bucketFrames, c.bucket) << c.why;
        EXPECT_EQ(read.peaks.buckets, naivePeaks(samples, c.bucket)) << c.why;
    }
}

TEST(Peaks, AccumulatorTakesPiecesOfAnySize)
{
    const std::vector<std::int16_t> samples = randomSamples(10000, 3);
    for (std::uint32_t bucket : {100u, 333u, 10000u}) {
        PeakAccumulator acc(bucket);
        std::mt19937 gen(bucket);
        for (std::size_t at = 0; at < samples.size();) {
            // The remainder can be 0, so empty pieces are passed too and must change nothing; the
            // loop just draws again. The minimum keeps the last piece within the samples.
            const std::size_t n = std::min<std::size_t>(samples.size() - at, gen() % 700);
            acc.add(samples.data() + at, n);
            at += n;
        }
        // The partial bucket has to come out in finish: at 333 there are 30 full buckets and a
        // last one of 10 samples.
        EXPECT_EQ(acc.finish().buckets, naivePeaks(samples, bucket)) << bucket;
    }
}

TEST(Peaks, EmptyDataAndADataChunkLongerThanTheFile)
{
    TempDir dir;
    const PeakRead empty = readPeaks(LocalFileSystem::instance(), monoWav(dir, {}), 256);
    ASSERT_EQ(empty.outcome, PeakRead::Outcome::Read);
    EXPECT_EQ(empty.peaks.frames, 0u);
    EXPECT_TRUE(empty.peaks.buckets.empty());

    // A recording cut short: the header claims 1000 samples, 301 and a half byte are there.
    const std::vector<std::int16_t> samples = randomSamples(1000, 5);
    const std::string path = dir.file("cut.wav");
    // 44 bytes of header and 603 of data leave 301 whole samples and one odd byte, which must be
    // dropped. The header still claims 2000 data bytes, so the length has to come from what is
    // read.
    WavBuilder().fmt(1, 48000, 16).data(WavBuilder::pcm16(samples)).truncate(44 + 603).write(path);
    const PeakRead cut = readPeaks(LocalFileSystem::instance(), path, 100);
    ASSERT_EQ(cut.outcome, PeakRead::Outcome::Read);
    EXPECT_EQ(cut.peaks.frames, 301u);
    EXPECT_EQ(cut.peaks.buckets,
              naivePeaks(std::vector<std::int16_t>(samples.begin(), samples.begin() + 301), 100));
}

// The problem text is compared whole, so changing a message means changing it here too. The
// missing file's text carries the system's error message on a second line.
TEST(Peaks, RefusesWhatIsNoRecorderTrackAndSaysWhy)
{
    TempDir dir;
    WavBuilder().fmt(2, 44100, 16).data(Bytes(400, 1)).write(dir.file("stereo.wav"));
    WavBuilder().fmt(1, 48000, 16).write(dir.file("nodata.wav"));
    writeFileBytes(dir.file("zero.wav"), {});
    const struct {
        std::string path;
        std::string problem;
    } cases[] = {
        {dir.file("stereo.wav"), "The source is 16 bit, 2 channel(s); only 16 bit mono is drawn."},
        {dir.file("nodata.wav"), "The source file has no data chunk."},
        {dir.file("zero.wav"), "The source file has no format chunk."},  // an empty file
        {dir.file("missing.wav"), "The source file can not be opened.\nNo such file or directory"},
    };
    for (const auto& c : cases) {
        const PeakRead read = readPeaks(LocalFileSystem::instance(), c.path, 256);
        EXPECT_EQ(read.outcome, PeakRead::Outcome::Failed) << c.path;
        EXPECT_EQ(read.problem, c.problem) << c.path;
    }
}

TEST(Peaks, AFailedReadIsAFailureAndCancelStopsBetweenBlocks)
{
    TempDir dir;
    const std::string path = monoWav(dir, randomSamples(1200000, 9));
    FaultyFileSystem faulty;
    // Counts reads of the matching file and fails the third, so the error arrives after earlier
    // reads have succeeded.
    faulty.failNth(Op::Read, 3, EIO, "a.wav");
    const PeakRead failed = readPeaks(faulty, path, 256);
    EXPECT_EQ(failed.outcome, PeakRead::Outcome::Failed);
    // Searching backwards from position 0 tests for a prefix; the system's wording after the line
    // break is left open.
    EXPECT_EQ(failed.problem.rfind("The source file can not be read.\n", 0), 0u) << failed.problem;

    std::atomic<bool> cancel{false};
    int blocks = 0;
    const std::function<void(std::uint64_t)> progress = [&](std::uint64_t) {
        // Cancel is set from inside the first progress call. The 2,400,000 data bytes need three
        // blocks of 1 MiB, so work remains, and a count still at 1 shows that no further block was
        // reported.
        if (++blocks == 1)
            cancel = true;
    };
    const PeakRead cancelled = readPeaks(LocalFileSystem::instance(), path, 256, &cancel, &progress);
    EXPECT_EQ(cancelled.outcome, PeakRead::Outcome::Cancelled);
    EXPECT_EQ(blocks, 1);
}
