// The burn's feed read as libburn reads it, sector by sector in disc order, without a
// drive: converted ahead on the pool it gives the bytes of converting each track in
// turn, in bounded memory; a cancel or a failing track stops every worker.
#include "cd/BurnFeed.h"
#include "cd/CueBinDiscRecording.h"
#include "linux/BurnDiscRecording.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <libburn/libburn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace sonnelo;
using sonnelo::test::Bytes;
using sonnelo::test::WavBuilder;

namespace {

constexpr std::size_t kSector = 2352;
constexpr std::size_t kChunkBytes = 16384 * 4;  // one conversion block of CD frames

std::string writeWav(const test::TempDir& dir, const std::string& name, std::uint16_t channels,
                     std::uint32_t rate, std::uint16_t bits, std::size_t frames, std::uint8_t seed = 1)
{
    const std::string path = dir.file(name);
    WavBuilder()
        .fmt(channels, rate, bits)
        .data(WavBuilder::pattern(frames * channels * (bits / 8), seed))
        .write(path);
    return path;
}

// The track the service makes of the file.
AudioTrack trackOf(const std::string& path)
{
    CueBinDiscRecording image;
    const std::optional<AudioTrack> audio = image.audioTrackForFile(path);
    EXPECT_TRUE(audio) << path;
    return audio.value_or(AudioTrack{});
}

std::vector<std::unique_ptr<SectorSource>> openReaders(BurnFeed& feed, std::size_t count)
{
    std::vector<std::unique_ptr<SectorSource>> readers;
    for (std::size_t i = 0; i < count; ++i) {
        readers.push_back(feed.takeReader(i));
        EXPECT_TRUE(readers.back()->open()) << readers.back()->error();
    }
    return readers;
}

// Every track's bytes in disc order, through libburn's sources, a sector a call.
Bytes readThroughSources(BurnFeed& feed, std::size_t count)
{
    Bytes got;
    unsigned char sector[kSector];
    for (std::size_t i = 0; i < count; ++i) {
        std::string error;
        burn::burn_source* source = BurnDiscRecording::newTrackSource(feed.takeReader(i), error);
        EXPECT_NE(source, nullptr) << error;
        if (!source)
            return got;
        const auto size = static_cast<std::size_t>(source->get_size(source));
        std::size_t delivered = 0;
        for (int n; (n = source->read(source, sector, static_cast<int>(kSector))) > 0;) {
            EXPECT_EQ(n, static_cast<int>(kSector));
            got.insert(got.end(), sector, sector + n);
            delivered += static_cast<std::size_t>(n);
        }
        EXPECT_EQ(delivered, size) << "track " << i;
        burn::burn_source_free(source);
    }
    return got;
}

// Reads one track's reader to its end or its failure in pieces; false on a failure.
bool readTrack(SectorSource& reader, std::size_t piece, Bytes& got)
{
    std::vector<unsigned char> buffer(piece);
    for (;;) {
        const long n = reader.read(buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        got.insert(got.end(), buffer.begin(), buffer.begin() + n);
    }
}

// Long tracks of many conversion blocks each, to keep the workers busy.
std::vector<AudioTrack> longTracks(const test::TempDir& dir, std::size_t count)
{
    std::vector<AudioTrack> tracks;
    for (std::size_t i = 0; i < count; ++i)
        tracks.push_back(trackOf(writeWav(dir, "long" + std::to_string(i) + ".wav", 2, 48000, 24, 48000 * 10,
                                          static_cast<std::uint8_t>(i + 1))));
    return tracks;
}

// Waits, up to a deadline that only a hang reaches, until done() holds.
template <typename Done> bool eventually(Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

TEST(BurnFeed, ThePoolFeedsTheSameBytesAsConvertingEachTrackInTurn)
{
    test::TempDir dir;
    // Converted and exact tracks mixed, mono, a short track's silence, a track shorter
    // than a block and tracks of many blocks.
    std::vector<AudioTrack> tracks = {trackOf(writeWav(dir, "a.wav", 2, 48000, 24, 48000 * 3 + 17)),
                                      trackOf(writeWav(dir, "b.wav", 2, 44100, 16, 588 * 9 + 5)),
                                      trackOf(writeWav(dir, "c.wav", 1, 96000, 24, 96000 / 2)),
                                      trackOf(writeWav(dir, "d.wav", 1, 44100, 16, 588 * 40 + 1)),
                                      trackOf(writeWav(dir, "e.wav", 2, 22050, 16, 22050 * 5)),
                                      trackOf(writeWav(dir, "f.wav", 2, 48000, 24, 400))};
    ASSERT_FALSE(tracks[1].converts);
    for (std::size_t i : {0u, 2u, 3u, 4u, 5u})
        ASSERT_TRUE(tracks[i].converts) << i;
    tracks[2].silenceBytes = 300 * kSector - tracks[2].dataBytes;  // padded to 4 s
    std::uint64_t padded = 0;
    for (const AudioTrack& t : tracks)
        padded += t.lengthBlocks() * kSector;

    const std::atomic<bool> cancel{false};
    Bytes inTurn;
    {
        BurnFeed feed(tracks, 0, &cancel);
        inTurn = readThroughSources(feed, tracks.size());
    }
    ASSERT_EQ(inTurn.size(), padded);
    for (unsigned threads : {1u, 3u, 8u}) {
        BurnFeed feed(tracks, threads, &cancel);
        const Bytes got = readThroughSources(feed, tracks.size());
        EXPECT_TRUE(got == inTurn) << threads << " threads: " << got.size() << " bytes";
        EXPECT_EQ(feed.failure(), "");
    }
    // Pieces that split the conversion's chunks anywhere.
    for (const std::size_t piece : {std::size_t(1000), std::size_t(1) << 20}) {
        BurnFeed feed(tracks, 3, &cancel);
        auto readers = openReaders(feed, tracks.size());
        Bytes got;
        for (auto& reader : readers)
            ASSERT_TRUE(readTrack(*reader, piece, got)) << reader->error();
        EXPECT_TRUE(got == inTurn) << piece;
    }
}

TEST(BurnFeed, OnlyTheTracksAheadHoldTheirFewChunks)
{
    test::TempDir dir;
    const std::vector<AudioTrack> tracks = longTracks(dir, 5);
    ASSERT_GT(tracks[0].dataBytes, 10 * kChunkBytes);
    const std::atomic<bool> cancel{false};
    constexpr unsigned kThreads = 3;
    constexpr std::size_t kBound = kThreads * BurnFeed::kChunksAhead;
    BurnFeed feed(tracks, kThreads, &cancel);
    auto readers = openReaders(feed, tracks.size());
    feed.start();
    // Nothing read yet: the three first tracks fill their rings, the others wait.
    std::size_t most = 0;
    ASSERT_TRUE(eventually([&] {
        most = std::max(most, feed.chunksWaiting());
        return feed.chunksWaiting() == kBound;
    }));
    EXPECT_LE(most, kBound);
    // While the first track is read, up to its last chunks: by then its worker has
    // converted all of it, and the fourth track must wait until it is through. (A worker
    // that went on at once would have filled a fourth ring in the pause; a right feed
    // passes whatever the pause.)
    std::vector<unsigned char> sector(kSector);
    std::uint64_t left = readers[0]->paddedBytes();
    for (; left > 3 * kChunkBytes; left -= kSector) {
        ASSERT_EQ(readers[0]->read(sector.data(), sector.size()), static_cast<long>(kSector));
        ASSERT_LE(feed.chunksWaiting(), kBound);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_LE(feed.chunksWaiting(), kBound);
    for (long n; (n = readers[0]->read(sector.data(), sector.size())) > 0;)
        ASSERT_LE(feed.chunksWaiting(), kBound);
    ASSERT_EQ(readers[0]->error(), "");
    ASSERT_TRUE(eventually([&] {
        most = std::max(most, feed.chunksWaiting());
        return feed.chunksWaiting() == kBound;
    }));
    EXPECT_LE(most, kBound);
    feed.stop();
}

TEST(BurnFeed, ACancelStopsEveryWorkerAndTheReaders)
{
    test::TempDir dir;
    // More tracks than workers: some wait to start when the flag goes up.
    const std::vector<AudioTrack> tracks = longTracks(dir, 4);
    std::atomic<bool> cancel{false};
    BurnFeed feed(tracks, 2, &cancel);
    auto readers = openReaders(feed, tracks.size());
    std::vector<unsigned char> sector(kSector);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(readers[0]->read(sector.data(), sector.size()), static_cast<long>(kSector));
    cancel = true;
    feed.waitForWorkers();  // returns only once every worker has seen the flag

    // The first track goes on at most to the end of the chunk in hand.
    std::size_t after = 0;
    while (readers[0]->read(sector.data(), sector.size()) > 0)
        ASSERT_LE(++after, kChunkBytes / kSector + 1);
    EXPECT_EQ(readers[0]->error(), "The burn was cancelled.");
    EXPECT_EQ(readers[1]->read(sector.data(), sector.size()), -1);
    EXPECT_EQ(readers[1]->error(), "The burn was cancelled.");
    EXPECT_EQ(feed.failure(), "");
}

TEST(BurnFeed, AFailingTrackStopsTheFeedWithItsReason)
{
    const struct {
        const char* name;
        std::size_t broken;  // the track whose file changes once its reader has checked it
        std::uint32_t rate;  // of the file put in its place; 0: no audio file at all
        std::size_t frames;
        const char* reason;
    } cases[] = {
        {"not audio", 1, 0, 0, "file : "},
        {"longer", 2, 48000, 48000 * 12, "The file has changed since it was added to the disc."},
        {"shorter", 1, 48000, 48000 * 2, "The file ends before its sound does."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::vector<AudioTrack> tracks = longTracks(dir, 3);
        const std::atomic<bool> cancel{false};
        Bytes inTurn;
        {
            BurnFeed feed(tracks, 0, &cancel);
            inTurn = readThroughSources(feed, tracks.size());
        }
        BurnFeed feed(tracks, 3, &cancel);
        auto readers = openReaders(feed, tracks.size());
        const std::string& path = tracks[c.broken].filePath;
        if (c.rate == 0)
            test::writeFileBytes(path, Bytes{'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd'});
        else
            WavBuilder().fmt(2, c.rate, 24).data(WavBuilder::pattern(c.frames * 6, 9)).write(path);

        Bytes got;
        std::size_t failed = tracks.size();
        for (std::size_t i = 0; i < readers.size() && failed == tracks.size(); ++i)
            if (!readTrack(*readers[i], kSector, got))
                failed = i;
        ASSERT_LE(failed, c.broken);
        const std::string& error = readers[failed]->error();
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(feed.failure(), error);
        // What went out of the tracks before is what they give in turn.
        ASSERT_LT(got.size(), inTurn.size());
        std::size_t before = 0;
        for (std::size_t i = 0; i < c.broken; ++i)
            before += tracks[i].lengthBlocks() * kSector;
        const std::size_t same = std::min(got.size(), before);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<long>(same), inTurn.begin()));
        feed.waitForWorkers();
        std::vector<unsigned char> sector(kSector);
        EXPECT_EQ(readers[failed]->read(sector.data(), sector.size()), -1);
    }
}
