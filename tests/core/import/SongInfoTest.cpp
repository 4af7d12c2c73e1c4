#include "support/ImportFixture.h"

#include "import/SongInfo.h"
#include "import/TimelineEvent.h"

#include <gtest/gtest.h>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

TimelineEvent ev(std::uint8_t ch, std::uint16_t type, std::uint32_t end, std::uint32_t st = 0)
{
    TimelineEvent e;
    e.destCh = ch;
    e.eventType = type;
    e.destSt = st;
    e.destEnd = end;
    return e;
}

std::string availableText(const std::array<bool, 16>& a)
{
    std::string s;
    for (bool b : a)
        s += b ? '1' : '0';
    return s;
}

}  // namespace

TEST(SongInfo, AvailableTracksFollowCutAndNonCutEventsInStoredOrder)
{
    struct Case {
        const char* name;
        std::vector<TimelineEvent> events;
        const char* expected;
    } cases[] = {
        {"CutsOnOneAndThree", {ev(1, 1, 10), ev(3, 1, 10)}, "1010000000000000"},
        {"LaterNonCutEndsAfter", {ev(2, 1, 100), ev(2, 2, 150)}, "0000000000000000"},
        {"NonCutEndsBefore", {ev(2, 1, 100), ev(2, 2, 50)}, "0100000000000000"},
        {"LaterCutMakesAvailableAgain", {ev(2, 1, 100), ev(2, 2, 150), ev(2, 1, 20)}, "0100000000000000"},
        {"OutsideOneToSixteen", {ev(0, 1, 10), ev(17, 1, 10), ev(200, 1, 10)}, "0000000000000000"},
        {"OtherTypeCountsAsNonCut", {ev(16, 7, 5)}, "0000000000000000"},
        {"SixteenthTrack", {ev(16, 1, 5)}, "0000000000000001"},
        // Events that play nothing offer nothing and take nothing away.
        {"CutEndingAtItsStart", {ev(1, 1, 300, 300)}, "0000000000000000"},
        {"CutEndingBeforeItsStart", {ev(1, 1, 100, 300)}, "0000000000000000"},
        {"EmptyCutBesidePlayingOne", {ev(4, 1, 100), ev(4, 1, 500, 500)}, "0001000000000000"},
        {"EmptyNonCutAfterCut", {ev(2, 1, 100), ev(2, 2, 500, 500)}, "0100000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(availableText(availableTracks(c.events)), c.expected) << c.name;
}

TEST(SongInfo, RateAndBitDepthFromSongFolder)
{
    ImportFixture f;
    AdlBuilder song;
    song.rate(48000).cut(1, 3, "src1.wav", 0, 0, 10).locate(100, 200);
    f.writeSong(song);
    // Listing order: "a.Wav" comes first but only the exact forms count.
    WavBuilder().fmt(1, 48000, 8).data(Bytes(10, 0)).write(f.volumeFolder + "/Song01/b.wav");
    WavBuilder().fmt(1, 48000, 24).data(Bytes(12, 0)).write(f.volumeFolder + "/Song01/a.Wav");
    SongInfo info = readSongInfo(f.fs, sonnelo::RecorderSong(f.volumeFolder, f.songName));
    ASSERT_TRUE(info.adlRead);
    EXPECT_EQ(info.rateText, "48000");
    EXPECT_EQ(info.bitText, " 8");
    EXPECT_EQ(availableText(info.available), "0010000000000000");
    EXPECT_EQ(info.locateA, 100u);
    EXPECT_EQ(info.locateB, 200u);
}

TEST(SongInfo, UnreadableOrMissingParts)
{
    ImportFixture f;
    const SongInfo missing = readSongInfo(f.fs, sonnelo::RecorderSong(f.volumeFolder, f.songName));
    EXPECT_FALSE(missing.adlRead);
    EXPECT_EQ(missing.adlRefusal, "No such file or directory");

    f.writeSong(AdlBuilder().sampleRateText("S11025"));
    SongInfo info = readSongInfo(f.fs, sonnelo::RecorderSong(f.volumeFolder, f.songName));
    ASSERT_TRUE(info.adlRead);
    EXPECT_EQ(info.rateText, "");
    EXPECT_EQ(info.bitText, "?");  // no WAV file in the song folder
    EXPECT_FALSE(info.anyAvailable());

    writeFileBytes(f.volumeFolder + "/Song01/broken.wav", Bytes{'R', 'I', 'F', 'F'});
    EXPECT_EQ(readSongInfo(f.fs, sonnelo::RecorderSong(f.volumeFolder, f.songName)).bitText, "?");
}

TEST(SongInfo, PositionTexts)
{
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
    SongInfo info = readSongInfo(f.fs, RecorderSong(f.volumeFolder, f.songName));
    ASSERT_TRUE(info.adlRead);
    EXPECT_EQ(locatePointsText(info), "A 00:01:12.500  B 00:03:40.000");
    EXPECT_TRUE(info.locateRangeUsable());
    info.locateB = info.locateA;
    EXPECT_FALSE(info.locateRangeUsable());
}
