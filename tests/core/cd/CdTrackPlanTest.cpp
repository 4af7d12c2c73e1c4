/*
 * Does the arithmetic of a CD's track list: lengths in blocks, pre-gaps, capacity, padding of
 * short tracks, and the texts made from them. The figures rest on 75 blocks a second and 2352
 * bytes a block, so a second is 176400 bytes. CdTrackAdder builds on the same counts: it starts
 * from the free blocks and the tracks already listed, and its total grows with an accepted offer
 * and stays put on a refused one. Most tests are tables of edge values, where rounding up, cutting
 * down or an exact fit changes the result.
 */
#include "cd/CdTrackPlan.h"

#include <gtest/gtest.h>

using namespace sonnelo;

namespace {

// Identical tracks with the usual 2-second pre-gap. With the default length of 0, each counts 150
// blocks for the pre-gap alone.
std::vector<CdTrackEntry> tracksOf(std::size_t count, std::uint64_t blocks = 0)
{
    return std::vector<CdTrackEntry>(count, CdTrackEntry{"/x.wav", blocks, 2});
}

}  // namespace

TEST(CdTrackPlan, PreGapSecondsBecomeBlocks)
{
    // 65535 * 75 = 4915125 does not fit in 16 bits, so the result is wider than the seconds it
    // comes from.
    const struct {
        std::uint16_t seconds;
        std::uint32_t blocks;
    } cases[] = {{0, 0}, {2, 150}, {65535, 4915125}};
    for (const auto& c : cases)
        EXPECT_EQ(cdplan::preGapBlocks(c.seconds), c.blocks) << c.seconds;
}

TEST(CdTrackPlan, TimeTextFromSampleBytes)
{
    // Parts of a second are cut off, and minutes are not folded into hours: 3725 seconds read
    // "62:05". The ull matters in the last row, whose 15876000000 bytes overflow 32 bits.
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {65ull * 176400, "1:05"},
        {(3600ull + 2 * 60 + 5) * 176400, "62:05"},
        {59ull * 176400 + 176400 * 9 / 10, "0:59"},
        {0, "0:00"},
        {3600ull * 176400, "60:00"},
        {3599ull * 176400 + 176399, "59:59"},
        {25ull * 3600 * 176400, "1500:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cdplan::timeText(c.bytes), c.text) << c.bytes;
}

TEST(CdTrackPlan, ClockTextOfBlocks)
{
    // The same cutting down, counted in blocks: 4499 is one block short of a minute and still
    // reads "0:59". 359775 / 75 = 4797 seconds, which is 79:57.
    const struct {
        std::uint64_t blocks;
        const char* text;
    } cases[] = {{0, "0:00"},
                 {74, "0:00"},
                 {75, "0:01"},
                 {4499, "0:59"},
                 {4500, "1:00"},
                 {359775, "79:57"},
                 {(81 * 60 + 2) * 75, "81:02"},
                 {(100 * 60 + 9) * 75 + 74, "100:09"}};
    for (const auto& c : cases)
        EXPECT_EQ(cdplan::clockText(c.blocks), c.text) << c.blocks;
}

TEST(CdTrackPlan, CapacityTextAndFraction)
{
    const std::uint64_t total = (38 * 60 + 12) * 75;
    // With no free blocks the fraction is 1 + total, which avoids a division by zero and still
    // lies above 1; an empty list stays at 0. One block too many is over capacity although both
    // texts read 79:57, because the test compares blocks and the text shows whole seconds.
    const struct {
        std::uint64_t total;
        bool medium;
        std::uint32_t free;
        const char* text;
        double fraction;
        bool over;
    } cases[] = {
        {total, true, 359775, "38:12 of 79:57", double(total) / 359775, false},
        {total, false, 0, "38:12", 1.0 + double(total), true},
        {0, false, 0, "0:00", 0.0, false},
        {0, true, 359775, "0:00 of 79:57", 0.0, false},
        {359775, true, 359775, "79:57 of 79:57", 1.0, false},
        {359776, true, 359775, "79:57 of 79:57", 359776.0 / 359775, true},
        {(81 * 60 + 2) * 75, true, 359775, "81:02 of 79:57", (81 * 60 + 2) * 75 / 359775.0, true},
    };
    for (const auto& c : cases) {
        // The medium flag decides whether the "of" part is shown. The fraction and the
        // over-capacity test go by the free blocks alone.
        EXPECT_EQ(cdplan::capacityText(c.total, c.medium, c.free), c.text) << c.text;
        EXPECT_DOUBLE_EQ(cdplan::capacityFraction(c.total, c.free), c.fraction) << c.text;
        EXPECT_EQ(cdplan::overCapacity(c.total, c.free), c.over) << c.text;
    }
}

TEST(CdTrackPlan, TooLargeSaysBothFigures)
{
    EXPECT_EQ(cdplan::tooLargeDetail((81 * 60 + 2) * 75, 359775),
              "The tracks take 81:02, the disc holds 79:57.");
    EXPECT_EQ(cdplan::tooLargeDetail(150, 0), "The tracks take 0:02, the disc holds 0:00.");
}

TEST(CdTrackPlan, AdderRemembersWhatItWasOffered)
{
    CdTrackAdder adder(1000, tracksOf(1, 75));  // 75 + 150 = 225 listed
    EXPECT_EQ(adder.offeredBlocks(), 225u);
    EXPECT_EQ(adder.offer(750), CdTrackAdder::Verdict::TooLarge);  // 225 + 150 + 825
    // The refused offer is remembered apart from the total: 1200 is what the list would have
    // taken, while the total stays at 225. The next offer starts from 225 again, giving 450.
    EXPECT_EQ(adder.offeredBlocks(), 1200u);
    EXPECT_EQ(adder.totalBlocks(), 225u);
    EXPECT_EQ(adder.offer(0), CdTrackAdder::Verdict::Accept);  // + 150 + 75
    EXPECT_EQ(adder.offeredBlocks(), 450u);
    EXPECT_EQ(adder.freeBlocks(), 1000u);
}

TEST(CdTrackPlan, PreGapFieldKeepsLeadingDigits)
{
    // Keeps what was typed up to the first character that is not a digit, leading zeros included.
    // A sign or a letter in front leaves nothing, unlike the conversion to a number, which accepts
    // a sign or a blank.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"12a4", "12"}, {"12", "12"}, {"a12", ""}, {"", ""},
                 {"007", "007"}, {"3 4", "3"}, {"-5", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(cdplan::preGapDigits(c.typed), c.kept) << c.typed;
}

TEST(CdTrackPlan, PreGapTextAsNumberKeepsLow16Bits)
{
    // The number is held to the signed 32-bit range first and then cut to 16 bits, so the order of
    // the two steps shows in the result: -1 becomes 65535, and a huge negative number ends as
    // 0x80000000, whose low half is 0.
    const struct {
        const char* text;
        std::uint16_t value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"2", 2},
        {"12a4", 12},
        {"65535", 65535},
        {"65536", 0},
        {"65537", 1},
        {" 7", 7},
        {"+9", 9},
        {"-1", 65535},
        {"2147483647", 65535},            // 0x7FFFFFFF
        {"99999999999999999999", 65535},  // held to 2147483647 first
        {"-99999999999999999999", 0},     // held to -2147483648 = 0x80000000
    };
    for (const auto& c : cases)
        EXPECT_EQ(cdplan::preGapValue(c.text), c.value) << c.text;
}

TEST(CdTrackPlan, LengthsCountInWholeSeconds)
{
    // A started second counts whole: 76 blocks become 150, while an exact 75 stays 75.
    EXPECT_EQ(cdplan::wholeSecondBlocks(0), 0u);
    EXPECT_EQ(cdplan::wholeSecondBlocks(1), 75u);
    EXPECT_EQ(cdplan::wholeSecondBlocks(75), 75u);
    EXPECT_EQ(cdplan::wholeSecondBlocks(76), 150u);
    // A new track: its 2-second pre-gap plus (len / 75 + 1) seconds.
    EXPECT_EQ(cdplan::newTrackBlocks(750), 150u + 825u);
    // Unlike the rounding above, a new track gets an extra second even when its length is exact:
    // 75 blocks count as 2 seconds, so 150 + 150 = 300.
    EXPECT_EQ(cdplan::newTrackBlocks(75), 300u);
    EXPECT_EQ(cdplan::newTrackBlocks(74), 225u);
    EXPECT_EQ(cdplan::newTrackBlocks(0), 225u);
}

TEST(CdTrackPlan, ListCountsEachTrackWithItsPreGap)
{
    // The second track shows the rounding, 76 to 150 blocks, and the third that a pre-gap counts
    // even for a track of no length. The sum is 900 + 150 + 750 = 1800.
    const std::vector<CdTrackEntry> list = {{"/a.wav", 750, 2}, {"/b.wav", 76, 0}, {"/c.wav", 0, 10}};
    EXPECT_EQ(cdplan::listBlocks(list), (750u + 150u) + (150u + 0u) + (0u + 750u));
    EXPECT_EQ(cdplan::listBlocks({}), 0u);
}

TEST(CdTrackPlan, TitleIsTheFileNameWithoutItsExtension)
{
    // The folder goes and then the last extension alone, so "mix.final.flac" keeps "mix.final". A
    // dot at the very start does not begin an extension, which is why ".wav" stays whole.
    const std::pair<const char*, const char*> cases[] = {
        {"01 Intro.wav", "01 Intro"},
        {"mix.final.flac", "mix.final"},
        {"/m/2mix/take.aiff", "take"},
        {"noext", "noext"},
        {".wav", ".wav"},
        {"", ""},
    };
    for (const auto& [name, title] : cases)
        EXPECT_EQ(cdplan::titleOfFile(name), title) << name;
}

TEST(CdTrackAdder, ThousandBlocksTakeTheFirstFileAndRefuseTheSecond)
{
    CdTrackAdder adder(1000, {});
    EXPECT_EQ(adder.offer(750), CdTrackAdder::Verdict::Accept);
    // 150 for the pre-gap and 750 / 75 + 1 = 11 seconds, or 825 blocks, make 975.
    EXPECT_EQ(adder.totalBlocks(), 975u);
    EXPECT_EQ(adder.offer(75), CdTrackAdder::Verdict::TooLarge);  // 975 + 150 + 150 = 1275
    EXPECT_EQ(adder.trackCount(), 1u);
    EXPECT_STREQ(CdTrackAdder::verdictText(CdTrackAdder::Verdict::TooLarge),
                 "Total write size are too large.");

    // Once in the list, the first file counts 750 + 150 at the next Add.
    CdTrackAdder next(1000, {CdTrackEntry{"/a.wav", 750, 2}});
    // 75 blocks fewer than at the offer: a listed track is rounded up to whole seconds, and 750 is
    // exact, so the extra second of a new track falls away.
    EXPECT_EQ(next.totalBlocks(), 900u);
}

TEST(CdTrackAdder, ATotalEqualToTheFreeBlocksFits)
{
    // The offer needs 975 blocks, so a limit of 975 is an exact fit and 974 is one block short.
    EXPECT_EQ(CdTrackAdder(975, {}).offer(750), CdTrackAdder::Verdict::Accept);
    EXPECT_EQ(CdTrackAdder(974, {}).offer(750), CdTrackAdder::Verdict::TooLarge);
    // No medium: no free blocks, every Add is too large.
    EXPECT_EQ(CdTrackAdder(0, {}).offer(0), CdTrackAdder::Verdict::TooLarge);
}

TEST(CdTrackAdder, NinetyNineTracksAtMost)
{
    // The free space is made far larger than 99 tracks need, so that the refusal can come from the
    // track count alone.
    CdTrackAdder full(4000000000u, tracksOf(99));
    EXPECT_EQ(full.offer(1), CdTrackAdder::Verdict::TrackOverflow);
    EXPECT_STREQ(CdTrackAdder::verdictText(CdTrackAdder::Verdict::TrackOverflow), "Track over flow.");

    CdTrackAdder almost(4000000000u, tracksOf(98));
    EXPECT_EQ(almost.offer(1), CdTrackAdder::Verdict::Accept);
    EXPECT_EQ(almost.offer(1), CdTrackAdder::Verdict::TrackOverflow);
    EXPECT_EQ(almost.trackCount(), 99u);
}

TEST(CdTrackAdder, CapacityIsTestedBeforeTheTrackCount)
{
    // The free blocks are exactly what the 99 listed tracks take, so one more breaks both limits
    // at once; the verdict shows which is tested first.
    CdTrackAdder adder(static_cast<std::uint32_t>(cdplan::listBlocks(tracksOf(99))), tracksOf(99));
    EXPECT_EQ(adder.offer(0), CdTrackAdder::Verdict::TooLarge);
}

TEST(CdTrackPlan, ATrackShorterThanFourSecondsIsPaddedToExactlyFour)
{
    // The limit is 4 * 176400 = 705600 bytes, or 300 blocks. Shortness is judged in blocks, not
    // bytes: 299 full blocks are short, but one byte more starts the 300th, so no padding is
    // added. The seconds text is cut to tenths, never rounded up, so a refused track cannot read
    // "4 seconds".
    const struct {
        std::uint64_t dataBytes;
        bool isShort;
        std::uint64_t padding;
        const char* seconds;
    } cases[] = {
        {4, true, 705596, "less than 0.1 seconds"},
        {17636, true, 687964, "less than 0.1 seconds"},  // 0.0999 s
        {17640, true, 687960, "0.1 seconds"},
        {176400, true, 529200, "1 second"},
        {441000, true, 264600, "2.5 seconds"},
        {299 * 2352, true, 705600 - 299 * 2352, "3.9 seconds"},  // 3.987 s, cut down
        {299 * 2352 + 1, false, 0, "3.9 seconds"},               // 300 blocks once its last is padded
        {705600, false, 0, "4 seconds"},
        {705604, false, 0, "4 seconds"},
        {10 * 176400, false, 0, "10 seconds"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cdplan::isShortTrack(c.dataBytes), c.isShort) << c.dataBytes;
        EXPECT_EQ(cdplan::shortTrackPadding(c.dataBytes), c.padding) << c.dataBytes;
        EXPECT_EQ(cdplan::secondsText(c.dataBytes), c.seconds) << c.dataBytes;
        if (c.isShort) {
            // Feeds the padding back into a track: data and silence together must come to exactly
            // the minimum, with no block beyond it.
            AudioTrack padded{"/x.wav", 44, c.dataBytes};
            padded.silenceBytes = cdplan::shortTrackPadding(c.dataBytes);
            EXPECT_EQ(padded.discBytes(), 705600u);
            EXPECT_EQ(padded.lengthBlocks(), cdplan::kMinTrackBlocks);
        }
    }
}

TEST(CdTrackPlan, ShortTrackTextsNameTheTrackAndItsFile)
{
    // The message takes a full path and shows the file name alone, with the track number as given,
    // counted from 1.
    EXPECT_EQ(cdplan::shortTrackText(3, "/music/intro.wav", 441000),
              "Track 3 (intro.wav) lasts 2.5 seconds; a CD track must last at least 4 seconds.");
    EXPECT_EQ(cdplan::paddedTrackText(3, "intro.wav"),
              "Track 3 (intro.wav) was padded with silence to 4 seconds.");
    // No short tracks means no note at all, not a note that counts zero.
    EXPECT_EQ(cdplan::shortTracksNote(0), "");
    EXPECT_EQ(cdplan::shortTracksNote(1), "1 track shorter than 4 seconds");
    EXPECT_EQ(cdplan::shortTracksNote(2), "2 tracks shorter than 4 seconds");
}

TEST(CdTrackPlan, ImageBlocksAndMegabytes)
{
    // Track 1's first 2 seconds are the disc's own pause, not stored.
    EXPECT_EQ(cdplan::storedPreGapBlocks(0, 0), 0u);
    EXPECT_EQ(cdplan::storedPreGapBlocks(0, 150), 0u);
    // The first argument is the track's index from 0. For the first track 150 blocks are taken
    // off, so 225 leaves 75, and a pre-gap of 0 gives 0 instead of wrapping below zero. The second
    // track keeps its 150 whole.
    EXPECT_EQ(cdplan::storedPreGapBlocks(0, 225), 75u);
    EXPECT_EQ(cdplan::storedPreGapBlocks(1, 150), 150u);
    std::vector<DiscTrack> tracks(2);
    tracks[0].audio.dataBytes = 300 * 2352;
    tracks[0].preGapBlocks = 150;
    tracks[1].audio.dataBytes = 10;
    tracks[1].audio.silenceBytes = 705590;
    tracks[1].preGapBlocks = 0;
    // The first track gives 300 blocks, as its 150-block pre-gap is not stored. The second has 10
    // + 705590 = 705600 bytes, another 300, so silence counts toward the image like audio.
    EXPECT_EQ(cdplan::imageBlocks(tracks), 600u);

    // A megabyte is 1000000 bytes here. Small sizes keep one decimal and larger ones none; the
    // switch comes at 9950000, where one decimal would round to 10.0. Values are rounded, not cut:
    // 611520000 bytes read "612 MB".
    const struct {
        std::uint64_t bytes;
        const char* text;
    } sizes[] = {
        {0, "0.0 MB"},      {705600, "0.7 MB"},    {1049999, "1.0 MB"},   {9949999, "9.9 MB"},
        {9950000, "10 MB"}, {611520000, "612 MB"}, {846720000, "847 MB"},
    };
    for (const auto& s : sizes)
        EXPECT_EQ(cdplan::megabytesText(s.bytes), s.text) << s.bytes;
}
