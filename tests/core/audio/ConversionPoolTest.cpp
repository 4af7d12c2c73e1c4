// The pool converts files several at once to the bytes each gives alone; a failure,
// a refusing sink and a cancel end what they should and nothing else.
#include "audio/ConversionPool.h"

#include "SndFileFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <new>

using namespace sonnelo;

namespace {

struct Made {
    std::vector<ConversionJob> jobs;
};

// Files of several kinds and lengths (some many blocks long), each converted to 44.1 kHz stereo.
Made makeFiles(const test::TempDir& dir)
{
    Made made;
    // ASSERT_TRUE returns from the function it stands in, which must return void, so it sits in
    // this lambda and not in makeFiles. If a file cannot be written, the test fails and that job
    // is left out while the rest are still added, so the fixed job indexes used by the tests no
    // longer match the files.
    const auto add = [&](const std::string& name, bool ok) {
        ASSERT_TRUE(ok) << name;
        made.jobs.push_back(ConversionJob{dir.file(name), AudioTarget{44100, 2}, false});
    };
    // Integer samples are left-justified in 32 bits. 1 << 20 has its low 8 bits clear, so 24-bit
    // storage keeps it whole.
    add("a.wav", test::writeIntFrames(dir.file("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2,
                                      std::vector<std::int32_t>(2 * 70000, 1 << 20)));
    add("b.wav", test::writeFloatFrames(dir.file("b.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 96000, 1,
                                        test::sineFloats(150000, 1, 997, 96000, 0.5)));
    // Already 44.1 kHz 16-bit stereo, the same as the target: such a job must still run through
    // the pool and finish.
    add("c.wav", test::writeShortFrames(dir.file("c.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                                        test::patternShorts(40000, 2)));
    // The one file whose rate goes up, so more frames come out than went in: 9000 at 22050 Hz last
    // as long as 18000 at 44100 Hz.
    add("d.flac", test::writeIntFrames(dir.file("d.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 22050, 2,
                                       std::vector<std::int32_t>(2 * 9000, -(1 << 22))));
    // Only 100 frames, for the case where the input ends almost at once.
    add("e.wav", test::writeFloatFrames(dir.file("e.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2,
                                        test::sineFloats(100, 2, 440, 48000, 0.25)));
    return made;
}

// Gives the reference result: the job runs through convertFile without the pool, and its samples
// are gathered in order. The samples are the return value, so the outcome comes back through the
// reference.
std::vector<std::int16_t> alone(const ConversionJob& job, ConversionOutcome& outcome)
{
    std::vector<std::int16_t> out;
    outcome = convertFile(
        job,
        [&](const std::int16_t* frames, std::size_t count) {
            // count is in frames, so the end pointer is scaled by the channels: 100 stereo frames
            // are 200 samples.
            out.insert(out.end(), frames, frames + count * job.target.channels);
            return true;
        },
        nullptr);
    return out;
}

}  // namespace

TEST(ConversionPool, ParallelResultsEqualEachFileConvertedAlone)
{
    test::TempDir dir;
    const Made made = makeFiles(dir);
    // One worker, fewer workers than the five jobs, and more workers than jobs must all give the
    // same samples.
    for (unsigned threads : {1u, 3u, 8u}) {
        // Sized before the run and not resized during it, so the workers can append to their own
        // inner vectors without a lock.
        std::vector<std::vector<std::int16_t>> got(made.jobs.size());  // each touched by its job's worker
        const std::vector<ConversionOutcome> outcomes = convertFilesInParallel(
            made.jobs,
            [&](std::size_t job, const std::int16_t* frames, std::size_t count) {
                // The 2 is the channel count that makeFiles puts in each target.
                got[job].insert(got[job].end(), frames, frames + count * 2);
                return true;
            },
            nullptr, threads);
        ASSERT_EQ(outcomes.size(), made.jobs.size());
        for (std::size_t j = 0; j < made.jobs.size(); ++j) {
            ConversionOutcome single;
            const std::vector<std::int16_t> expected = alone(made.jobs[j], single);
            ASSERT_EQ(single.state, ConversionState::Finished) << single.message;
            EXPECT_EQ(outcomes[j].state, ConversionState::Finished) << outcomes[j].message;
            EXPECT_EQ(outcomes[j].frames, single.totalFrames);
            EXPECT_EQ(got[j], expected) << "job " << j << ", " << threads << " threads";
        }
    }
}

TEST(ConversionPool, AFailedFileEndsOnlyItselfWithItsReason)
{
    test::TempDir dir;
    Made made = makeFiles(dir);
    // Nothing was written under this name, so the job fails on its source file, while job 3 below
    // fails on its target.
    made.jobs[1].path = dir.file("gone.wav");
    made.jobs[3].target = AudioTarget{48000, 1};  // stereo to mono, not asked for
    const std::vector<ConversionOutcome> outcomes = convertFilesInParallel(
        made.jobs, [](std::size_t, const std::int16_t*, std::size_t) { return true; }, nullptr, 4);
    EXPECT_EQ(outcomes[1].state, ConversionState::Failed);
    EXPECT_NE(outcomes[1].message.find("gone.wav"), std::string::npos) << outcomes[1].message;
    EXPECT_EQ(outcomes[3].state, ConversionState::Failed);
    EXPECT_NE(outcomes[3].message.find("stereo"), std::string::npos) << outcomes[3].message;
    // With jobs 1 and 3 these make up all five; they must finish although the others failed beside
    // them.
    for (std::size_t j : {0u, 2u, 4u})
        EXPECT_EQ(outcomes[j].state, ConversionState::Finished) << j << ": " << outcomes[j].message;
}

TEST(ConversionPool, ASinkThatRefusesStopsThatJobAlone)
{
    test::TempDir dir;
    const Made made = makeFiles(dir);
    const std::vector<ConversionOutcome> outcomes = convertFilesInParallel(
        made.jobs, [](std::size_t job, const std::int16_t*, std::size_t) { return job != 0; }, nullptr, 4);
    EXPECT_EQ(outcomes[0].state, ConversionState::Failed);
    EXPECT_TRUE(outcomes[0].message.empty());  // the sink keeps its own reason
    // The sink was handed a block before it refused, so a refused block is not counted as
    // delivered.
    EXPECT_EQ(outcomes[0].frames, 0u);
    for (std::size_t j = 1; j < made.jobs.size(); ++j) {
        EXPECT_EQ(outcomes[j].state, ConversionState::Finished) << j;
        EXPECT_EQ(outcomes[j].frames, outcomes[j].totalFrames) << j;
    }
}

TEST(ConversionPool, ACancelEndsEveryRunningJobWithinABlock)
{
    test::TempDir dir;
    Made made = makeFiles(dir);
    made.jobs.resize(2);  // the two long ones, both running at once
    std::atomic<bool> cancel{false};
    // Counts sink calls of both jobs together. It is atomic because the sink runs on two workers
    // at once.
    std::atomic<int> blocks{0};
    const std::vector<ConversionOutcome> outcomes = convertFilesInParallel(
        made.jobs,
        [&](std::size_t, const std::int16_t*, std::size_t) {
            // Each atomic increment gives a different value, so exactly one call sees 2 and sets
            // the flag, whichever job it belongs to.
            if (++blocks == 2)
                cancel = true;
            return true;
        },
        &cancel, 2);
    for (const ConversionOutcome& o : outcomes) {
        EXPECT_EQ(o.state, ConversionState::Cancelled);
        EXPECT_LT(o.frames, o.totalFrames);
    }
    // After the flag each job ends the block in hand and may give what its converter
    // still held: at most two more calls each.
    EXPECT_LE(blocks.load(), 2 + 2 * 2);
}

TEST(ConversionPool, RunsEveryTaskOnceWithAtMostItsThreadsAtOnce)
{
    EXPECT_GE(ConversionPool::machineThreads(), 1u);
    EXPECT_LE(ConversionPool::machineThreads(), ConversionPool::kMaxThreads);
    for (unsigned threads : {1u, 3u}) {
        // Guards the counters and vectors below. All of them are declared before the pool and so
        // outlive it, which matters because the task holds references to them.
        std::mutex mutex;
        int running = 0, most = 0;
        std::vector<int> runs(20, 0);
        std::vector<std::size_t> order;
        ConversionPool pool(
            runs.size(),
            [&](std::size_t i) {
                {
                    // The lock ends with this inner block, before the sleep. Held through the
                    // sleep, it would keep tasks from overlapping and most could never pass 1,
                    // hiding a pool that runs too many.
                    std::lock_guard<std::mutex> lock(mutex);
                    most = std::max(most, ++running);
                    ++runs[i];
                    order.push_back(i);
                }
                // Keeps each task running long enough for others to overlap it.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                std::lock_guard<std::mutex> lock(mutex);
                --running;
            },
            threads);
        int ticks = 0;
        // The results below are read without the lock, so wait must not return before the last
        // task has ended.
        pool.wait([&] { ++ticks; });
        EXPECT_EQ(runs, std::vector<int>(20, 1));
        // Only the upper bound is checked, since how many tasks really overlap depends on the
        // scheduler.
        EXPECT_LE(most, static_cast<int>(threads));
        EXPECT_EQ(pool.threads(), threads);
        EXPECT_GE(ticks, 1);
        // With several workers the order in which tasks reach the lock is up to the scheduler, so
        // it is checked for one only.
        if (threads == 1) {  // started in index order
            for (std::size_t i = 0; i < order.size(); ++i)
                EXPECT_EQ(order[i], i);
        }
    }
}

// A task that runs out of memory on its worker reaches the caller's wait as the
// exception, once the running tasks have ended; the process goes on.
TEST(ConversionPool, ATaskThatThrowsReachesTheCallersWait)
{
    std::atomic<int> ran{0};
    ConversionPool pool(
        8,
        [&ran](std::size_t index) {
            if (index == 1)
                throw std::bad_alloc();
            ++ran;
        },
        2);
    EXPECT_THROW(pool.wait(), std::bad_alloc);
    EXPECT_LE(ran.load(), 7);
    // The pool is still whole: its workers have ended and it can be destroyed.
}
