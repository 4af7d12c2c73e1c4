/*
 * Checks what is shown about a song before an import: the tracks on offer, the sampling rate and
 * bit depth, and the A and B points. Track offers are computed from bare event lists by
 * availableTracks() and compared with TimelineModel, an independent reading of the edit list,
 * first on a hand-written table and then on random songs. The remaining tests write a song folder
 * through ImportFixture and read it back with readSongInfo(), or give sample counts straight to
 * the text functions.
 */
#include "support/ImportFixture.h"

#include "import/SongInfo.h"
#include "import/TimelineEvent.h"
#include "support/TimelineModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

TimelineEvent ev(std::uint16_t entry, std::uint8_t ch, std::uint16_t type, std::uint32_t st,
                 std::uint32_t end)
{
    // The source start keeps its default, and even a silence names src1.wav, so only the event
    // type tells the two apart.
    TimelineEvent e;
    e.entryNo = entry;
    e.destCh = ch;
    e.eventType = type;
    e.destSt = st;
    e.destEnd = end;
    e.srcFileName = "src1.wav";
    return e;
}
TimelineEvent cut(std::uint16_t entry, std::uint8_t ch, std::uint32_t st, std::uint32_t end)
{
    return ev(entry, ch, TimelineEvent::kCut, st, end);
}
TimelineEvent sil(std::uint16_t entry, std::uint8_t ch, std::uint32_t st, std::uint32_t end)
{
    return ev(entry, ch, TimelineEvent::kSilence, st, end);
}

// Track 1 is the leftmost digit, so a failed comparison shows at once which track differs.
std::string availableText(const std::array<bool, 16>& a)
{
    std::string s;
    for (bool b : a)
        s += b ? '1' : '0';
    return s;
}

// What the edit list says: track t is offered when some position plays a source sample.
std::string modelText(const std::vector<TimelineEvent>& events, std::uint32_t from = 0,
                      std::uint32_t to = 0xFFFFFFFFu)
{
    // Tracks count from 1 and the array from 0, hence t - 1. The default range covers every 32-bit
    // position, that is, the whole song.
    const TimelineModel model(events);
    std::array<bool, 16> a{};
    for (std::uint16_t t = 1; t <= 16; ++t)
        a[t - 1u] = model.takesSourceSample(t, from, to);
    return availableText(a);
}

}  // namespace

TEST(SongInfo, TrackOfferedExactlyWhenItsImportTakesASourceSample)
{
    struct Case {
        const char* name;
        std::vector<TimelineEvent> events;
        const char* expected;
    } cases[] = {
        {"CutsOnOneAndThree", {cut(1, 1, 0, 10), cut(2, 3, 0, 10)}, "1010000000000000"},
        {"CutCoveredWholeByLaterSilence", {cut(1, 2, 100, 200), sil(2, 2, 50, 300)}, "0000000000000000"},
        {"CutCoveredExactlyByLaterSilence", {cut(1, 2, 100, 200), sil(2, 2, 100, 200)}, "0000000000000000"},
        {"TwoCutsCoveredByOneSilence",
         {cut(1, 2, 0, 100), cut(2, 2, 200, 300), sil(3, 2, 0, 400)},
         "0000000000000000"},
        {"SilencePastTheLastCutAfterAudio", {cut(1, 2, 0, 100), sil(2, 2, 50, 300)}, "0100000000000000"},
        {"SilenceStoredFirstButLaterEntry", {sil(2, 2, 0, 300), cut(1, 2, 0, 100)}, "0000000000000000"},
        {"SilenceOfEarlierEntryUnderCut", {cut(2, 2, 0, 100), sil(1, 2, 0, 300)}, "0100000000000000"},
        {"CutOnTopOfCoveringSilence",
         {cut(1, 2, 0, 100), sil(2, 2, 0, 300), cut(3, 2, 250, 260)},
         "0100000000000000"},
        {"CutThenOverlappingHigherEntryCut", {cut(1, 4, 0, 100), cut(2, 4, 50, 150)}, "0001000000000000"},
        {"HigherCutCoveredLowerStillPlays",
         {cut(1, 4, 0, 100), cut(2, 4, 50, 150), sil(3, 4, 40, 160)},
         "0001000000000000"},
        {"AudioAfterTheSilence",
         {cut(1, 5, 0, 100), sil(2, 5, 0, 100), cut(3, 5, 500, 600)},
         "0000100000000000"},
        {"SilenceOnly", {sil(1, 6, 0, 100)}, "0000000000000000"},
        {"OutsideOneToSixteen",
         {cut(1, 0, 0, 10), cut(2, 17, 0, 10), cut(3, 200, 0, 10)},
         "0000000000000000"},
        {"SixteenthTrack", {cut(1, 16, 0, 5)}, "0000000000000001"},
        // Aux, Vid and Alt events name a source too: the import plays it.
        {"OtherTypePlaysItsSource", {ev(1, 7, 7, 0, 5)}, "0000001000000000"},
        // Events that play nothing offer nothing and take nothing away.
        {"CutEndingAtItsStart", {cut(1, 1, 300, 300)}, "0000000000000000"},
        {"CutEndingBeforeItsStart", {cut(1, 1, 300, 100)}, "0000000000000000"},
        {"EmptyCutBesidePlayingOne", {cut(1, 4, 0, 100), cut(2, 4, 500, 500)}, "0001000000000000"},
        {"EmptySilenceAfterCut", {cut(1, 2, 0, 100), sil(2, 2, 50, 50)}, "0100000000000000"},
    };
    for (const auto& c : cases) {
        // The table is first held against the model, so a wrong row is reported as such and not
        // blamed on availableTracks().
        EXPECT_EQ(modelText(c.events), c.expected) << c.name << ": the table disagrees with the model";
        EXPECT_EQ(availableText(availableTracks(c.events)), c.expected) << c.name;
    }
}

TEST(SongInfo, OfferedTracksAgreeWithTheEditListOnRandomSongs)
{
    // A fixed seed, so a failing round can be repeated.
    std::mt19937 rng(31);
    for (int round = 0; round < 3000; ++round) {
        std::vector<TimelineEvent> events;
        std::vector<std::uint16_t> entries = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        // Shuffled numbers make the stored order differ from the entry order. They are also
        // distinct, so which of two overlapping events wins is not in doubt; at most 8 of the 10
        // are used.
        std::shuffle(entries.begin(), entries.end(), rng);
        const int n = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < n; ++i) {
            const std::uint32_t st = rng() % 60;
            // The length may be 0, which mixes in events that play nothing.
            const std::uint32_t end = st + rng() % 40;
            const auto ch = static_cast<std::uint8_t>(1 + rng() % 3);
            events.push_back(rng() % 3 == 0 ? sil(entries[i], ch, st, end) : cut(entries[i], ch, st, end));
        }
        ASSERT_EQ(availableText(availableTracks(events)), modelText(events)) << "round " << round;
        const std::uint32_t a = rng() % 60;
        // At least one sample past `a`, so the range is not empty.
        const std::uint32_t b = a + 1 + rng() % 40;
        ASSERT_EQ(availableText(availableTracks(events, a, b)), modelText(events, a, b)) << "round " << round;
    }
}

TEST(SongInfo, RateAndBitDepthFromSongFolder)
{
    ImportFixture f;
    AdlBuilder song;
    song.rate(48000).cut(1, 3, "src1.wav", 0, 0, 10).locate(100, 200);
    f.writeSong(song);
    // Listing order: "a.Wav" comes first but only the exact forms count.
    WavBuilder().fmt(1, 48000, 8).data(Bytes(10, 0)).write(f.volumeFolder + "/Song01/b.wav");
    // If this file counted, the bit depth would read 24; the " 8" below shows that b.wav was used.
    // The number is padded to two characters.
    WavBuilder().fmt(1, 48000, 24).data(Bytes(12, 0)).write(f.volumeFolder + "/Song01/a.Wav");
    SongInfo info = readSongInfo(f.fs, sonnelo::RecorderSong(f.volumeFolder, f.songName));
    ASSERT_TRUE(info.adlRead);
    EXPECT_EQ(info.rateText, "48000");
    EXPECT_EQ(info.bitText, " 8");
    EXPECT_EQ(availableText(info.available), "0010000000000000");
    EXPECT_EQ(availableText(info.availableAB), "0000000000000000");  // its audio ends before A
    EXPECT_EQ(info.locateA, 100u);
    EXPECT_EQ(info.locateB, 200u);
}

TEST(SongInfo, UnreadableOrMissingParts)
{
    ImportFixture f;
    // Must come before writeSong(), while there is no edit list to open.
    const SongInfo missing = readSongInfo(f.fs, sonnelo::RecorderSong(f.volumeFolder, f.songName));
    EXPECT_FALSE(missing.adlRead);
    EXPECT_EQ(missing.adlRefusal, "No such file or directory");

    // A rate that is not recognised only leaves the rate text empty; the edit list still counts as
    // read.
    f.writeSong(AdlBuilder().sampleRateText("S11025"));
    SongInfo info = readSongInfo(f.fs, sonnelo::RecorderSong(f.volumeFolder, f.songName));
    ASSERT_TRUE(info.adlRead);
    EXPECT_EQ(info.rateText, "");
    EXPECT_EQ(info.bitText, "?");  // no WAV file in the song folder
    EXPECT_FALSE(info.anyAvailable());

    // Four bytes are too few for a WAV header, so the bit depth stays unknown, as with no file at
    // all.
    writeFileBytes(f.volumeFolder + "/Song01/broken.wav", Bytes{'R', 'I', 'F', 'F'});
    EXPECT_EQ(readSongInfo(f.fs, sonnelo::RecorderSong(f.volumeFolder, f.songName)).bitText, "?");
}

TEST(SongInfo, PositionTexts)
{
    // 3193050 / 44100 is 72.4047 seconds and is cut to .404. The largest 32-bit position checks
    // that the milliseconds do not overflow: samples * 1000 would not fit 32 bits. A rate of 0 can
    // not be divided by, so the bare count is shown.
    const struct {
        std::uint32_t samples, rate;
        const char* text;
    } cases[] = {
        {0, 44100, "00:00:00.000"},           {3193050, 44100, "00:01:12.404"},
        {3480000, 48000, "00:01:12.500"},     {10560000, 48000, "00:03:40.000"},
        {47, 48000, "00:00:00.000"},  // cut down, not rounded up
        {48, 48000, "00:00:00.001"},          {172800000, 48000, "01:00:00.000"},
        {0xFFFFFFFFu, 22050, "54:06:23.097"}, {1234, 0, "1234 samples"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(positionText(c.samples, c.rate), c.text) << c.samples << " at " << c.rate;
}

TEST(SongInfo, LocatePointsOfTheSong)
{
    ImportFixture f;
    f.writeSong(AdlBuilder().rate(48000).locate(3480000, 10560000));
    // At 48000 Hz the points are 72.5 and 220 seconds.
    SongInfo info = readSongInfo(f.fs, RecorderSong(f.volumeFolder, f.songName));
    ASSERT_TRUE(info.adlRead);
    EXPECT_EQ(locatePointsText(info), "A 00:01:12.500  B 00:03:40.000");
    EXPECT_TRUE(info.locateRangeUsable());
    // With A equal to B nothing lies between them, so the range can not be imported.
    info.locateB = info.locateA;
    EXPECT_FALSE(info.locateRangeUsable());
}
