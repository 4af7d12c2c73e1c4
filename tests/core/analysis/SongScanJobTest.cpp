/*
 * Scans a song's source files for peaks, taking them from the cache where the entry still fits and
 * reading the file otherwise. The fixture runs the job and collects what its callback delivers for
 * each source in turn; readyText flattens that into one string, so order, origin and frame count
 * are checked together. The report is checked beside it, with source problems kept apart from
 * cache problems. The tests repeat a scan, change a source, name unusable ones, block the cache's
 * writing and cancel midway.
 */
#include "analysis/SongScanJob.h"

#include "analysis/PeakCache.h"
#include "support/FaultyFileSystem.h"
#include "support/ImportFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

// A song of three sources and a cache folder beside it, scanned through a file layer
// that counts the sources' opens.
struct ScanFixture : ImportFixture {
    ScanFixture()
        : cache(faulty, dir.file("cache/sonnelo"))
    {
        source(1, 3000);
        source(2, 100);
        source(3, 7000);
        // The zeros make this a pure counter that fails nothing. The .wav filter keeps the cache's
        // own .peaks files out of the count.
        faulty.failNth(Op::Open | Op::Read, 0, 0, ".wav");
    }
    SongScanRequest request(std::vector<std::string> files = {"src1.wav", "src2.wav", "src3.wav"}) const
    {
        SongScanRequest r;
        r.song = RecorderSong(volumeFolder, songName);
        r.sourceFiles = std::move(files);
        r.bucketFrames = 100;
        return r;
    }
    // Runs the job at once and gathers its deliveries in ready, which is emptied first. The cancel
    // flag is not cleared here, so a test that has cancelled should use a new fixture for another
    // scan.
    SongScanReport scan(const SongScanRequest& r)
    {
        ready.clear();
        JobContext context{cancel, progress, alerts};
        return songScanJob(faulty, cache, [this](const ScannedSource& s) {
            ready.push_back(s);
            if (s.fileName == cancelAfter)
                cancel = true;
        })(r, context);
    }
    // A source gives "src1.wav read 3000;" when read, "src1.wav cache 3000;" from the cache and
    // "src1.wav -;" without peaks.
    std::string readyText() const
    {
        std::string s;
        for (const auto& r : ready)
            s += r.fileName +
                 (r.peaks ? (r.fromCache ? " cache " : " read ") + std::to_string(r.peaks->frames) : " -") +
                 ";";
        return s;
    }
    // Must stay declared before cache, which is constructed with it: members are built in order of
    // declaration and destroyed in reverse.
    FaultyFileSystem faulty;
    PeakCache cache;
    std::vector<ScannedSource> ready;
    std::string cancelAfter;
};

}  // namespace

TEST(SongScanJob, ReadsEachSourceOnceInOrderThenTheCacheAnswers)
{
    ScanFixture f;
    const SongScanReport first = f.scan(f.request());
    EXPECT_TRUE(first.complete());
    EXPECT_EQ(first.read, 3);
    EXPECT_EQ(first.fromCache, 0);
    EXPECT_EQ(f.readyText(), "src1.wav read 3000;src2.wav read 100;src3.wav read 7000;");
    EXPECT_EQ(f.ready[2].peaks->buckets.size(), 70u);
    // At 100 frames a bucket, index 5 covers frames 500 to 599. The fixture's samples rise across
    // them, so the first is the minimum and the last the maximum.
    EXPECT_EQ(f.ready[2].peaks->buckets[5],
              (PeakPair{ImportFixture::sampleOf(3, 500), ImportFixture::sampleOf(3, 599)}));
    // The progress runs over the sources' bytes to their sum.
    const double total = static_cast<double>(std::filesystem::file_size(f.dir.file("REC/Song01/src1.wav")) +
                                             std::filesystem::file_size(f.dir.file("REC/Song01/src2.wav")) +
                                             std::filesystem::file_size(f.dir.file("REC/Song01/src3.wav")));
    EXPECT_EQ(f.progress.maximum(), total);
    EXPECT_EQ(f.progress.value(), total);

    // Setting the rule again restarts the count, so the zero expected below covers the second scan
    // alone.
    f.faulty.failNth(Op::Open | Op::Read, 0, 0, ".wav");
    const SongScanReport second = f.scan(f.request());
    EXPECT_TRUE(second.complete());
    EXPECT_EQ(second.fromCache, 3);
    EXPECT_EQ(f.readyText(), "src1.wav cache 3000;src2.wav cache 100;src3.wav cache 7000;");
    EXPECT_EQ(f.faulty.callsSeen(Op::Open | Op::Read), 0) << "no source opened the second time";
}

// The new length no longer matches the cached entry's size, so this source is read while its two
// neighbours still come from the cache.
TEST(SongScanJob, AChangedSourceIsReadAgain)
{
    ScanFixture f;
    ASSERT_TRUE(f.scan(f.request()).complete());
    f.source(2, 500);  // recorded again: longer, newer
    const SongScanReport again = f.scan(f.request());
    EXPECT_EQ(again.fromCache, 2);
    EXPECT_EQ(again.read, 1);
    EXPECT_EQ(f.readyText(), "src1.wav cache 3000;src2.wav read 500;src3.wav cache 7000;");
}

TEST(SongScanJob, ASourceThatCannotBeReadIsNamedAndTheOthersGoOn)
{
    ScanFixture f;
    // The link points at a readable source of the same song, so its refusal comes from being a
    // link and not from its target.
    std::filesystem::create_symlink(f.dir.file("REC/Song01/src1.wav"), f.dir.file("REC/Song01/link.wav"));
    const SongScanReport report =
        f.scan(f.request({"src1.wav", "gone.wav", "link.wav", "../x.wav", "src3.wav"}));
    EXPECT_FALSE(report.complete());
    EXPECT_EQ(report.read, 2);
    // Unusable sources are delivered as well, without peaks and in their place in the order, so
    // the receiver hears about each requested name.
    EXPECT_EQ(f.readyText(), "src1.wav read 3000;gone.wav -;link.wav -;../x.wav -;src3.wav read 7000;");
    ASSERT_EQ(report.problems.size(), 3u);
    EXPECT_EQ(report.problems[0].rfind("gone.wav: The source file can not be opened.", 0), 0u)
        << report.problems[0];
    EXPECT_EQ(report.problems[1],
              "link.wav: The source is a symbolic link; sources are not followed out of the song folder.");
    EXPECT_EQ(report.problems[2], "../x.wav: The source is not a file of the song folder.");
}

TEST(SongScanJob, ACacheThatCannotBeWrittenStillGivesThePeaks)
{
    ScanFixture f;
    // Fails the opening of the temporary file through which an entry is written. The peaks are
    // already read by then, so the scan stays complete and the failure goes to cacheProblems.
    f.faulty.failNth(Op::Open, 1, EACCES, ".tmp");
    const SongScanReport report = f.scan(f.request({"src1.wav"}));
    EXPECT_TRUE(report.complete());
    ASSERT_EQ(f.ready.size(), 1u);
    EXPECT_TRUE(f.ready[0].peaks);
    ASSERT_EQ(report.cacheProblems.size(), 1u);
    EXPECT_EQ(report.cacheProblems[0].rfind("src1.wav: ", 0), 0u);
}

// The flag is raised while the first source is being delivered. That result is kept, the other two
// never arrive, and the report counts as cancelled and not complete.
TEST(SongScanJob, CancelStopsAfterTheSourceInHand)
{
    ScanFixture f;
    f.cancelAfter = "src1.wav";
    const SongScanReport report = f.scan(f.request());
    EXPECT_TRUE(report.cancelled);
    EXPECT_FALSE(report.complete());
    EXPECT_EQ(f.readyText(), "src1.wav read 3000;");
}
