/*
 * Stores made-up peaks through PeakCache and checks what comes back from disk and what is left in
 * the folder. A load must name the source path, size, modification time and bucket size that the
 * store was given, otherwise it yields an empty optional and the source counts as not cached.
 * Further tests damage the entry file, make a write or rename fail, and plant leftover temporaries
 * before the first store. Small helpers build the peaks and file facts, compare results and list
 * the folder, so a stray file shows up as an extra name.
 */
#include "analysis/PeakCache.h"

#include "linux/LocalFileSystem.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

// The bucket count is rounded up so that a partial last bucket counts: 1000 frames at 256 give
// 1255 / 256 = 4 buckets, the last covering 232 frames. Bucket i holds (-100 - i, 7i), so no two
// pairs are alike and a shifted or swapped bucket compares unequal.
Peaks somePeaks(std::uint64_t frames = 1000, std::uint32_t bucket = 256)
{
    Peaks p;
    p.bucketFrames = bucket;
    p.frames = frames;
    for (std::uint64_t i = 0; i < (frames + bucket - 1) / bucket; ++i)
        p.buckets.push_back(
            PeakPair{static_cast<std::int16_t>(-100 - int(i)), static_cast<std::int16_t>(i * 7)});
    return p;
}

// Size and modification time are the facts the tests vary to make an entry stale.
FileInfo infoOf(std::uint64_t size, std::int64_t modified)
{
    FileInfo info;
    info.type = EntryType::RegularFile;
    info.size = size;
    info.modifiedNs = modified;
    return info;
}

// An empty optional compares as false instead of being dereferenced, so a missed load fails the
// expectation and the test goes on.
bool samePeaks(const std::optional<Peaks>& a, const Peaks& b)
{
    return a && a->bucketFrames == b.bucketFrames && a->frames == b.frames && a->buckets == b.buckets;
}

// The directory iterator also returns names with a leading dot, which the temporaries have, but in
// no fixed order; sort before comparing whole lists.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    return names;
}

}  // namespace

// The first argument wins if it is an absolute path, and the home folder's .cache is the fallback.
// With neither there is no folder at all.
TEST(PeakCache, FolderFollowsTheBaseDirectoryRules)
{
    EXPECT_EQ(peakCacheFolder("/x/cache", "/home/u"), "/x/cache/sonnelo");
    EXPECT_EQ(peakCacheFolder(nullptr, "/home/u"), "/home/u/.cache/sonnelo");
    EXPECT_EQ(peakCacheFolder("", "/home/u"), "/home/u/.cache/sonnelo");
    EXPECT_EQ(peakCacheFolder("relative", "/home/u"), "/home/u/.cache/sonnelo")
        << "a relative value is ignored";
    EXPECT_EQ(peakCacheFolder(nullptr, nullptr), "");
}

TEST(PeakCache, StoresMakesItsFoldersAndReadsBackOnlyTheSameFileAsItWas)
{
    TempDir dir;
    // Neither ~/.cache nor ~/.cache/sonnelo exists yet.
    PeakCache cache(LocalFileSystem::instance(), dir.file(".cache/sonnelo"));
    const Peaks peaks = somePeaks();
    ASSERT_TRUE(cache.store("Song01/vek80001.wav", infoOf(34768, 111), peaks).ok());
    EXPECT_TRUE(samePeaks(cache.load("Song01/vek80001.wav", infoOf(34768, 111), 256), peaks));

    // Each of these loads differs from the store in one argument, so a hit would show that this
    // argument is not checked.
    EXPECT_FALSE(cache.load("Song01/vek80001.wav", infoOf(34770, 111), 256)) << "size changed";
    EXPECT_FALSE(cache.load("Song01/vek80001.wav", infoOf(34768, 112), 256)) << "modified since";
    EXPECT_FALSE(cache.load("Song01/vek80001.wav", infoOf(34768, 111), 512)) << "other buckets";
    EXPECT_FALSE(cache.load("Song02/vek80001.wav", infoOf(34768, 111), 256)) << "another song";

    // The changed file's entry replaces the old one in place: one entry, no leftovers.
    const Peaks again = somePeaks(2000);
    // The name is the same but size and time are new. The entry's file name must therefore not
    // depend on them, or the folder would hold two files after this store.
    ASSERT_TRUE(cache.store("Song01/vek80001.wav", infoOf(36768, 222), again).ok());
    EXPECT_TRUE(samePeaks(cache.load("Song01/vek80001.wav", infoOf(36768, 222), 256), again));
    EXPECT_FALSE(cache.load("Song01/vek80001.wav", infoOf(34768, 111), 256));
    EXPECT_EQ(namesIn(cache.folder()).size(), 1u);
}

// A source without samples is still a valid entry: the load must return peaks with no buckets,
// which differs from the empty optional that means "not cached".
TEST(PeakCache, EmptyPeaksRoundTrip)
{
    TempDir dir;
    PeakCache cache(LocalFileSystem::instance(), dir.file("c"));
    Peaks empty;
    empty.bucketFrames = 256;
    ASSERT_TRUE(cache.store("S/e.wav", infoOf(44, 1), empty).ok());
    const auto back = cache.load("S/e.wav", infoOf(44, 1), 256);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frames, 0u);
    EXPECT_TRUE(back->buckets.empty());
}

TEST(PeakCache, DamagedEntriesAreIgnoredAndRewritten)
{
    TempDir dir;
    PeakCache cache(LocalFileSystem::instance(), dir.file("c"));
    const FileInfo info = infoOf(5000, 9);
    const Peaks peaks = somePeaks();
    const std::string whole = PeakCache::encode("S/a.wav", info, peaks);
    // This store also makes the folder that the damaged files are written into below.
    ASSERT_TRUE(cache.store("S/a.wav", info, peaks).ok());
    struct Damage {
        const char* name;
        std::string bytes;
    };
    std::string flipped = whole;
    // The exclusive or with 0x10 changes a single bit and keeps the length, so a check of the size
    // alone would miss this damage.
    flipped[whole.size() / 2] ^= 0x10;
    std::string badMagic = whole;
    badMagic[0] = 'X';
    std::vector<Damage> damages = {
        {"empty", ""},
        {"cut in the header", whole.substr(0, 20)},
        {"cut in the peaks", whole.substr(0, whole.size() - 13)},
        {"one bit flipped", flipped},
        {"another magic", badMagic},
        {"a byte more", whole + "x"},
    };
    for (const Damage& d : damages) {
        // Writes straight over the entry, past the cache. The store that follows must replace the
        // bad file, which leaves a good entry before the next kind of damage.
        writeFileBytes(cache.entryPath("S/a.wav"), Bytes(d.bytes.begin(), d.bytes.end()));
        EXPECT_FALSE(cache.load("S/a.wav", info, 256)) << d.name;
        ASSERT_TRUE(cache.store("S/a.wav", info, peaks).ok()) << d.name;
        EXPECT_TRUE(samePeaks(cache.load("S/a.wav", info, 256), peaks)) << d.name;
    }
}

// The failing stores carry another size, time and frame count than the old entry. Loading with the
// old facts thus succeeds only if the old file was left untouched.
TEST(PeakCache, AFailedWriteLeavesTheOldEntryWhole)
{
    TempDir dir;
    FaultyFileSystem faulty;
    PeakCache cache(faulty, dir.file("c"));
    const Peaks old = somePeaks(1000);
    ASSERT_TRUE(cache.store("S/a.wav", infoOf(10, 1), old).ok());
    for (Op op : {Op::Write, Op::Rename}) {
        faulty.failNth(op, 1, ENOSPC);
        EXPECT_FALSE(cache.store("S/a.wav", infoOf(20, 2), somePeaks(90000)).ok());
        // Faults are cleared before the load, so that what it returns depends on the files alone.
        faulty.reset();
        EXPECT_TRUE(samePeaks(cache.load("S/a.wav", infoOf(10, 1), 256), old));
        EXPECT_EQ(namesIn(cache.folder()).size(), 1u) << "no temporary file left";
    }
    faulty.tearNthWrite(1, EIO);
    EXPECT_FALSE(cache.store("S/a.wav", infoOf(20, 2), somePeaks(90000)).ok());
    faulty.reset();
    EXPECT_TRUE(samePeaks(cache.load("S/a.wav", infoOf(10, 1), 256), old));
}

// Temporaries a crash left in the folder go at the next run's first store once they are
// old; a young one (another program writing now), entries and other files stay.
TEST(PeakCache, TheFirstStoreRemovesOldLeftoverTemporaries)
{
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string folder = dir.file("c");
    fs::create_directories(folder);
    // The time is set after the bytes are written, because writing would set it to now again.
    // Subtracting the age puts the file that many minutes in the past.
    const auto file = [&](const std::string& name, std::chrono::minutes age) {
        writeFileBytes(folder + "/" + name, Bytes(10, 1));
        fs::last_write_time(folder + "/" + name, fs::file_time_type::clock::now() - age);
    };
    file(".0123456789abcdef.peaks.Ab3dE9.tmp", std::chrono::minutes(60));  // old: goes
    file(".0123456789abcdef.peaks.Zz9yX1.tmp", std::chrono::minutes(1));   // young: stays
    file(".notes.txt.Ab3dE9.tmp", std::chrono::minutes(60));               // not an entry's
    file("0123456789abcdef.peaks", std::chrono::minutes(60));              // an entry
    PeakCache cache(LocalFileSystem::instance(), folder);
    // The removal happens in a store, so the folder is listed after this call; the new entry then
    // appears beside the planted files.
    ASSERT_TRUE(cache.store("S/a.wav", infoOf(10, 1), somePeaks(100)).ok());
    std::vector<std::string> names = namesIn(folder);
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {".0123456789abcdef.peaks.Zz9yX1.tmp", ".notes.txt.Ab3dE9.tmp",
                                         "0123456789abcdef.peaks",
                                         fs::path(cache.entryPath("S/a.wav")).filename().string()};
    // Both lists are sorted, since the place of the new entry's name among the others depends on
    // how entryPath forms it.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// With no folder to work in, store returns a failed result and load an empty optional, so a caller
// can treat both like any other cache miss.
TEST(PeakCache, NoFolderKnownIsAFailureNotACrash)
{
    PeakCache cache(LocalFileSystem::instance(), "");
    EXPECT_FALSE(cache.store("S/a.wav", infoOf(1, 1), somePeaks()).ok());
    EXPECT_FALSE(cache.load("S/a.wav", infoOf(1, 1), 256));
}
