/*
 * Checks that the audition streams play the same bytes that the import, the disc image and the
 * export write to files. Each equality test first makes the real file with the job concerned, then
 * opens a stream on the same source, pulls it empty through drain and compares the two byte runs.
 * The refusal tests open streams that cannot play and check the reason in failure(), or in the
 * string that forFile fills when it returns no stream. A stream has to be opened before it is
 * drained, and a failed open must leave read giving nothing.
 */
#include "audition/CdTrackStream.h"
#include "audition/ExportFileStream.h"
#include "audition/RecorderTrackStream.h"
#include "cd/CdTrackMeasure.h"
#include "cd/CueBinDiscRecording.h"
#include "recorder/RecorderSong.h"
#include "support/ExportFixture.h"
#include "support/ImportFixture.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"
#include "wave/CWave.h"

#include "../audio/SndFileFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

// Everything a stream gives, pulled in reads of an odd size so that blocks and reads
// do not line up.
Bytes drain(PcmStream& stream, std::size_t readSize = 1001)
{
    // A read of 0 bytes is taken as the end, and a stream that could not go on would look the same
    // here. Callers therefore compare the length or contents, or check failure() afterwards. With
    // the default 1001 bytes, a read stops in the middle of a 16-bit sample: 500 samples and one
    // byte.
    Bytes all;
    Bytes buffer(readSize);
    for (;;) {
        const std::size_t n = stream.read(buffer.data(), buffer.size());
        all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
        if (n == 0)
            break;
    }
    return all;
}

// An offset at or past the end gives an empty result instead of an invalid iterator. A start at
// position 500000 asks for byte 1000000 of a 240000-byte body, and the stream must then play
// nothing as well.
Bytes tail(const Bytes& bytes, std::size_t from)
{
    return from >= bytes.size() ? Bytes()
                                : Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end());
}

// A track with a leading gap, two events with a gap between, the second running past
// the end of its source, and more than one stream block long.
AdlBuilder gappedSong()
{
    // The last three numbers of a cut are the source offset, then start and end on the song's
    // timeline. The second event needs 70000 samples from offset 30000, but the test's src2.wav
    // holds 70000 in all. It runs dry after 40000 samples, at 90000, and the rest up to 120000 has
    // no source behind it.
    AdlBuilder song;
    song.rate(48000);
    song.cut(1, 1, "src1.wav", 0, 1000, 41000);
    song.cut(2, 1, "src2.wav", 30000, 50000, 120000);
    // A lies inside the first event and B where the second source ends, so the A to B window cuts
    // into sound at its start.
    song.locate(20000, 90000);
    return song;
}

// The position counts samples on the song's timeline, also when ab limits playing to the window
// from A to B. It is not an offset into that window.
struct PositionCase {
    const char* name;
    bool ab;
    std::uint32_t position;
};

class RecorderStream : public ::testing::TestWithParam<PositionCase> { };

}  // namespace

// The import always writes the window from its start, so one imported file serves as the reference
// for any start position: the stream must equal that file's samples with the skipped part cut off.
TEST_P(RecorderStream, EqualsTheImportedFileFromThatPosition)
{
    const PositionCase& c = GetParam();
    ImportFixture f;
    f.source(1, 60000);
    f.source(2, 70000);
    f.writeSong(gappedSong());
    ASSERT_TRUE(f.run(f.request({1}, c.ab)).allWritten());
    const Bytes file = readFileBytes(f.trackPath(1));
    const Bytes samples = tail(file, CWave::kDataBodyOffset);

    RecorderTrackStream stream(f.fs, {RecorderSong(f.volumeFolder, f.songName), 1, c.ab, c.position});
    ASSERT_TRUE(stream.open()) << stream.failure();
    EXPECT_EQ(stream.format(), (PcmFormat{48000, 1}));
    const std::uint32_t windowStart = c.ab ? 20000 : 0;
    EXPECT_EQ(stream.window().start, windowStart);
    EXPECT_EQ(stream.window().end, c.ab ? 90000u : 120000u);
    // A position before the window starts at its edge, which also keeps the unsigned subtraction
    // below from wrapping. For BeforeA, 0 becomes 20000 and the byte offset is 0. For InsideAB it
    // is (44444 - 20000) * 2 = 48888.
    const std::uint32_t from = std::max(c.position, windowStart);
    const Bytes played = drain(stream);
    EXPECT_EQ(played, tail(samples, (from - windowStart) * 2u));
    EXPECT_EQ(stream.failure(), "");
    // This holds for PastTheEnd too: asked to start at 500000, the stream must report 120000, not
    // the position it was given.
    EXPECT_EQ(stream.position(), stream.window().end);
}

// The positions sit on the edges where the stream changes source: gap to event, event to gap,
// block to block and source to nothing. AtTheEnd, PastTheEnd and AtB must give no bytes at all,
// yet still open without a failure.
INSTANTIATE_TEST_SUITE_P(
    Positions, RecorderStream,
    ::testing::Values(PositionCase{"Start", false, 0}, PositionCase{"InsideTheLeadingGap", false, 500},
                      PositionCase{"AtTheFirstEventsStart", false, 1000},
                      PositionCase{"AtTheFirstEventsEnd", false, 41000},
                      PositionCase{"InsideTheGapBetween", false, 45000},
                      PositionCase{"OnABlockEdge", false, 1000 + RecorderTrackStream::kBlockSamples},
                      PositionCase{"WhereTheSourceEnds", false, 90000},
                      PositionCase{"LastSample", false, 119999}, PositionCase{"AtTheEnd", false, 120000},
                      PositionCase{"PastTheEnd", false, 500000}, PositionCase{"BeforeA", true, 0},
                      PositionCase{"InsideAB", true, 44444}, PositionCase{"AtB", true, 90000}),
    [](const ::testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

TEST(RecorderStreamRefusal, SaysWhatTheImportSays)
{
    ImportFixture f;
    f.source(1, 2000, 16, 2);
    AdlBuilder song;
    // The second argument of cut and silence is the track. Track 1 plays a stereo source, track 3
    // holds only silence, and track 4 has no event.
    song.rate(48000).cut(1, 1, "src1.wav", 0, 100, 900).cut(2, 2, "src1.wav", 0, 100, 900);
    song.silence(3, 3, 0, 500);
    f.writeSong(song);
    f.run(f.request({1}));
    // The import's own alert becomes the expected text further down, so the test must stop here if
    // there is none to index.
    ASSERT_EQ(f.alerts.shown().size(), 1u);

    const RecorderSong recorder(f.volumeFolder, f.songName);
    RecorderTrackStream stereo(f.fs, {recorder, 1, false, 0});
    EXPECT_FALSE(stereo.open());
    EXPECT_EQ(stereo.failure(), f.alerts.shown()[0].message);
    Bytes buffer(64);
    EXPECT_EQ(stereo.read(buffer.data(), buffer.size()), 0u);

    RecorderTrackStream silent(f.fs, {recorder, 3, false, 0});
    EXPECT_FALSE(silent.open());
    EXPECT_EQ(silent.failure(), "Track 3 plays nothing in this song.");
    // Track 4 is empty as well, but with A to B asked for and no locate points set in the song,
    // the locate error is the one reported.
    RecorderTrackStream empty(f.fs, {recorder, 4, true, 0});
    EXPECT_FALSE(empty.open());
    EXPECT_EQ(empty.failure(), "Invalid locate point !\nLocateA >= LocateB");
}

TEST(RecorderStreamRefusal, ASongWithoutItsEditListOrATrackOutsideAToB)
{
    ImportFixture f;
    f.source(1, 2000);
    // The event ends at 900, before A at 1000, so the track has sound in the song but none in the
    // window.
    f.writeSong(AdlBuilder().cut(1, 1, "src1.wav", 0, 100, 900).locate(1000, 1500));
    const RecorderSong recorder(f.volumeFolder, f.songName);

    RecorderTrackStream outside(f.fs, {recorder, 1, true, 0});
    EXPECT_FALSE(outside.open());
    EXPECT_EQ(outside.failure(), "Track 1 plays nothing between locate points A and B.");

    std::filesystem::remove(recorder.adlPath());
    RecorderTrackStream gone(f.fs, {recorder, 1, false, 0});
    EXPECT_FALSE(gone.open());
    // Finding the prefix at index 0 means the text starts with it. The length check after it makes
    // sure that something follows the prefix.
    EXPECT_EQ(gone.failure().rfind("The song's edit list can not be read: ", 0), 0u) << gone.failure();
    EXPECT_GT(gone.failure().size(), std::string("The song's edit list can not be read: ").size())
        << "with the reason";
    Bytes buffer(64);
    EXPECT_EQ(gone.read(buffer.data(), buffer.size()), 0u);
}

TEST(CdStream, EqualsTheSectorsTheImageWrites)
{
    TempDir dir;
    // An exact copy with a chunk after its data, and a mono 22050 Hz file that converts.
    const std::string exact = dir.file("exact.wav");
    // 200001 stereo frames are 340 sectors of 588 frames and 81 over, so the track does not end on
    // a sector edge. The LIST chunk behind the data must not be heard.
    WavBuilder()
        .fmt(2, 44100, 16)
        .data(WavBuilder::pattern(4 * 200001))
        .chunk("LIST", Bytes(40, 'x'))
        .write(exact);
    const std::string mono = dir.file("mono.wav");
    ASSERT_TRUE(writeFloatFrames(mono, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1,
                                 sineFloats(99999, 1, 440.0, 22050, 0.5)));
    std::vector<DiscTrack> tracks;
    for (const std::string& path : {exact, mono}) {
        const AudioTrackCheck check = checkAudioTrack(path);
        ASSERT_TRUE(check.track) << check.reason;
        tracks.push_back(DiscTrack{*check.track, 0});
    }
    ASSERT_TRUE(tracks[1].audio.converts);
    CueBinDiscRecording image;
    const std::atomic<bool> cancel{false};
    ASSERT_TRUE(image.burn(0, BurnRequest{tracks, dir.file("disc.cue")}, cancel).ok());
    const Bytes bin = readFileBytes(dir.file("disc.bin"));

    // Marks where the current track starts in the image. The tracks must lie there back to back,
    // and the check after the loop shows that the image holds nothing more.
    std::size_t offset = 0;
    for (const DiscTrack& t : tracks) {
        std::string why;
        std::unique_ptr<CdTrackStream> stream = CdTrackStream::forFile(t.audio.filePath, why);
        ASSERT_TRUE(stream) << why;
        ASSERT_TRUE(stream->open()) << stream->failure();
        EXPECT_EQ(stream->format(), (PcmFormat{44100, 2}));
        // 4936 bytes are whole 4-byte frames but not whole sectors: two of 2352 bytes and 232
        // more, so reads keep crossing sector edges.
        const Bytes played = drain(*stream, 4 * 1234);
        // Must come before std::equal, which would otherwise run past the end of the image.
        ASSERT_LE(offset + played.size(), bin.size());
        EXPECT_EQ(played.size(), t.audio.lengthBlocks() * 2352);
        EXPECT_TRUE(
            std::equal(played.begin(), played.end(), bin.begin() + static_cast<std::ptrdiff_t>(offset)))
            << t.audio.filePath;
        offset += played.size();
    }
    EXPECT_EQ(offset, bin.size());
}

TEST(CdStream, AFileThatMakesNoTrackSaysWhy)
{
    TempDir dir;
    const std::string path = dir.file("six.wav");
    WavBuilder().fmt(6, 44100, 16).data(WavBuilder::pattern(1200)).write(path);
    std::string why;
    EXPECT_FALSE(CdTrackStream::forFile(path, why));
    EXPECT_NE(why.find("could not be read: "), std::string::npos) << why;
}

TEST(ExportStream, EqualsWhatTheExportWritesIntoTheSong)
{
    ExportFixture f;
    f.song("Song01", AdlBuilder().rate(48000));
    const std::string copied = f.trackFile(1, 70001, 48000);
    const std::string converted = f.sourceFolder + "/tr02.wav";
    ASSERT_TRUE(writeFloatFrames(converted, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 1,
                                 sineFloats(50000, 1, 1000.0, 44100, 0.5)));
    // The two answers are used in the order the questions come: first the conversion of track 2,
    // then the song.
    f.alerts.answerNext(1);  // Convert
    f.alerts.answerNext(1);  // OK
    ASSERT_TRUE(f.run(f.request({1, 2})).allCopied());

    const std::uint32_t rate =
        exportSongRate(f.fs, RecorderSong(f.volumeFolder, "Song01").adlPath(), false, copied);
    EXPECT_EQ(rate, 48000u);
    const struct {
        std::string path;
        const char* written;
        bool converts;
    } files[] = {{copied, "vek80001.wav", false}, {converted, "vek80002.wav", true}};
    // One file goes in as it is and one is converted, and in both cases the stream must match the
    // data of the recorder file without its header.
    for (const auto& file : files) {
        ExportFileStream stream(f.fs, file.path, rate);
        ASSERT_TRUE(stream.open()) << stream.failure();
        EXPECT_EQ(stream.converts(), file.converts);
        EXPECT_EQ(stream.format(), (PcmFormat{48000, 1}));
        EXPECT_EQ(drain(stream), ExportFixture::dataOf(f.songFile(file.written))) << file.path;
    }
}

TEST(ExportStream, RefusedFileSaysWhyAndNewSongRates)
{
    ExportFixture f;
    const std::string stereo = f.trackFile(1, 3000, 44100, 16, 2);
    ExportFileStream stream(f.fs, stereo, 44100);
    EXPECT_FALSE(stream.open());
    // The same title and message that the export shows in its alert, joined by a line break.
    EXPECT_EQ(stream.failure(), "Wave file not acceptable!\ntr01.wav: 2 channels, the recorder takes mono");
    Bytes buffer(16);
    EXPECT_EQ(stream.read(buffer.data(), buffer.size()), 0u);

    const std::string odd = f.trackFile(2, 3000, 32000);
    // A new song has no edit list yet, hence the empty path, and its rate comes from the file:
    // 44100 is kept, while 32000 turns into 48000.
    EXPECT_EQ(exportSongRate(f.fs, "", true, stereo), 44100u);
    EXPECT_EQ(exportSongRate(f.fs, "", true, odd), 48000u) << "a new song the recorder cannot take converts";
}
