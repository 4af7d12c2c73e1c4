/*
 * Checks CTimeCode, which converts between a sample count in m_word, the broken-down fields in
 * m_time and a text of 16 characters. The frame mode (1 to 6) and the rate index (1 to 3) decide
 * how many samples a frame has, so they must be set before a conversion, by SetWord or by the
 * separators of a parsed text. A refused text sets m_error, and GetTotalWord then answers 0 until
 * a good text or SetWord clears it. Tables hold the conversions with their counts; the single
 * tests cover arithmetic, comparison and errors.
 */
#include "timecode/CTimeCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using sonnelo::CTimeCode;

namespace {

// Fills the fields directly, past any check, so that tests can also use values out of range.
// SetWord comes first because it sets the mode and rate; the count stays 0 until a test converts.
// The narrow casts limit what may be passed: hours to frames must fit a signed byte, as 75 seconds
// do.
CTimeCode timeOf(std::uint8_t mode, std::uint8_t rate, int h, int m, int s, int f, int sample = 0)
{
    CTimeCode tc;
    tc.SetWord(0, mode, rate);
    tc.m_time.hour = static_cast<std::int8_t>(h);
    tc.m_time.minute = static_cast<std::int8_t>(m);
    tc.m_time.second = static_cast<std::int8_t>(s);
    tc.m_time.frame = static_cast<std::int8_t>(f);
    tc.m_time.sample = static_cast<std::uint16_t>(sample);
    return tc;
}

// Takes a copy, so printing cannot change the caller's object.
std::string tcfOf(CTimeCode tc)
{
    char buf[32];
    // Filled with a letter so that the end of the text must come from GetTcf: a forgotten NUL
    // would show as trailing x's instead of passing by luck on zeroed memory.
    std::memset(buf, 'x', sizeof buf);
    tc.GetTcf(buf);
    return buf;
}

}  // namespace

// Mode 2 counts 25 frames a second and rate 2 is 44100 Hz, which makes 1764 samples a frame.
TEST(CTimeCode, DefaultsAreMode2Rate2AndZero)
{
    CTimeCode tc;
    EXPECT_EQ(tc.m_frameMode, 2);
    EXPECT_EQ(tc.m_rateIndex, 2);
    EXPECT_EQ(tc.m_word, 0u);
    EXPECT_FALSE(tc.m_error);
    EXPECT_EQ(tc.m_time.hour, 0);
    EXPECT_EQ(tc.m_time.msec, 0);
}

struct TimeToWordCase {
    std::uint8_t mode, rate;
    int h, m, s, f, sample;
    std::uint32_t expected;
};

class TimeToWord : public ::testing::TestWithParam<TimeToWordCase> { };

TEST_P(TimeToWord, ConvertsBrokenDownFormToSamples)
{
    const auto& c = GetParam();
    CTimeCode tc = timeOf(c.mode, c.rate, c.h, c.m, c.s, c.f, c.sample);
    EXPECT_EQ(tc.TcTimeToWord(), c.expected);
}

// Mode 1 has 24 frames a second, which at 44100 Hz is 1837.5 samples, so frame 1 starts at 1838
// and frame 2 at 3675. Modes 4 and 6 drop two frame numbers a minute except each tenth: ten
// minutes are 18000 - 18 = 17982 frames, times 1470 is 26433540. Mode 6 returns that; mode 4
// stretches it by 1001/1000 to 26459973.54 and cuts the fraction.
INSTANTIATE_TEST_SUITE_P(
    EveryModeAndRate, TimeToWord,
    ::testing::Values(
        TimeToWordCase{2, 2, 1, 0, 0, 0, 0, 158760000u}, TimeToWordCase{2, 3, 1, 0, 0, 0, 0, 172800000u},
        TimeToWordCase{2, 1, 0, 0, 1, 0, 0, 22050u},
        TimeToWordCase{1, 2, 0, 0, 0, 1, 0, 1838u},  // odd D: odd frames start half a sample late
        TimeToWordCase{1, 2, 0, 0, 0, 2, 0, 3675u},
        TimeToWordCase{1, 1, 0, 0, 1, 0, 0, 22056u},  // 919 samples per frame at 22050 Hz
        TimeToWordCase{1, 1, 0, 0, 0, 1, 0, 919u}, TimeToWordCase{1, 3, 0, 0, 1, 0, 0, 48000u},
        TimeToWordCase{3, 2, 1, 0, 0, 0, 0, 158918760u},  // 29.97: 3603.6 s per hour
        TimeToWordCase{3, 2, 0, 0, 10, 0, 0, 441441u}, TimeToWordCase{4, 2, 0, 10, 0, 0, 0, 26459973u},
        TimeToWordCase{5, 2, 0, 10, 0, 0, 0, 26460000u}, TimeToWordCase{6, 2, 0, 10, 0, 0, 0, 26433540u},
        TimeToWordCase{5, 3, 0, 0, 0, 1, 7, 1607u}, TimeToWordCase{2, 2, 0, 0, 0, 0, 1763, 1763u},
        // Out-of-range fields simply enter the sums.
        TimeToWordCase{2, 2, 0, 0, 75, 0, 0, 75u * 44100u},
        TimeToWordCase{2, 2, 0, 0, 0, 30, 0, 30u * 1764u}));

TEST(CTimeCode, TimeToWordWithInvalidModeOrRateIsZero)
{
    // One step outside each range, with the other value kept valid, so each check is tried alone.
    // The time is not zero, so a result of 0 must come from the refusal.
    for (auto [mode, rate] : {std::pair<int, int>{0, 2}, {7, 2}, {2, 0}, {2, 4}}) {
        CTimeCode tc = timeOf(static_cast<std::uint8_t>(mode), static_cast<std::uint8_t>(rate), 1, 2, 3, 4);
        EXPECT_EQ(tc.TcTimeToWord(), 0u) << mode << "/" << rate;
    }
}

TEST(CTimeCode, WordToTimeWithInvalidModeLeavesTimeUnchanged)
{
    // Nonzero fields, so that a reset to zero would be noticed as well as a wrong conversion.
    CTimeCode tc = timeOf(0, 0, 1, 2, 3, 4, 5);
    tc.TcWordToTime(123456);
    EXPECT_EQ(tc.m_time.hour, 1);
    EXPECT_EQ(tc.m_time.minute, 2);
    EXPECT_EQ(tc.m_time.frame, 4);
    EXPECT_EQ(tc.m_time.sample, 5);
}

struct WordToTimeCase {
    std::uint8_t mode, rate;
    std::uint32_t count;
    int h, m, s, f, sample;
};

class WordToTime : public ::testing::TestWithParam<WordToTimeCase> { };

TEST_P(WordToTime, BreaksCountDown)
{
    const auto& c = GetParam();
    CTimeCode tc;
    // The mode and rate have to be in place before TcWordToTime, which takes only the count as its
    // argument.
    tc.SetWord(c.count, c.mode, c.rate);
    tc.TcWordToTime(c.count);
    EXPECT_EQ(tc.m_time.hour, c.h);
    EXPECT_EQ(tc.m_time.minute, c.m);
    EXPECT_EQ(tc.m_time.second, c.s);
    EXPECT_EQ(tc.m_time.frame, c.f);
    EXPECT_EQ(tc.m_time.sample, c.sample);
    // Breaking the count down fills m_time and leaves the stored count alone.
    EXPECT_EQ(tc.m_word, c.count);
}

// The largest count at 44100 Hz takes off 27 hours (4286520000), then 3 minutes, 11 seconds and 13
// frames, and leaves 1263 samples. In mode 6, frame 1799 is still 00:00:59;29, while frame 1800
// skips the numbers 00 and 01 of the new minute.
INSTANTIATE_TEST_SUITE_P(
    EdgeCounts, WordToTime,
    ::testing::Values(WordToTimeCase{1, 2, 1837, 0, 0, 0, 0, 1837}, WordToTimeCase{1, 2, 1838, 0, 0, 0, 1, 0},
                      WordToTimeCase{1, 2, 3675, 0, 0, 0, 2, 0},
                      WordToTimeCase{2, 2, 4294967295u, 27, 3, 11, 13, 1263},  // hours do not wrap at 24
                      WordToTimeCase{2, 2, 158760000u, 1, 0, 0, 0, 0},
                      WordToTimeCase{4, 2, 26459973u, 0, 10, 0, 0, 0},
                      WordToTimeCase{6, 2, 1800u * 1470u, 0, 1, 0, 2, 0},  // frame 1800 is 00:01:00;02
                      WordToTimeCase{6, 2, 1799u * 1470u, 0, 0, 59, 29, 0},
                      WordToTimeCase{6, 2, 17982u * 1470u, 0, 10, 0, 0, 0},
                      WordToTimeCase{5, 1, 735u * 31u + 5u, 0, 0, 1, 1, 5}));

TEST(CTimeCode, DropFrameRoundTripsFrame1800)
{
    // Frame 02 is the first of minute 1 in a drop-frame mode. That makes frame 1800, or 1800 *
    // 1470 = 2646000 samples before the 1001/1000 stretch, and the way back must land on the same
    // frame with no sample left over.
    CTimeCode tc = timeOf(4, 2, 0, 1, 0, 2);
    std::uint32_t count = tc.TcTimeToWord();
    CTimeCode back;
    back.SetWord(count, 4, 2);
    back.TcWordToTime(count);
    EXPECT_EQ(back.m_time.minute, 1);
    EXPECT_EQ(back.m_time.second, 0);
    EXPECT_EQ(back.m_time.frame, 2);
    EXPECT_EQ(back.m_time.sample, 0);
}

TEST(CTimeCode, PullDownSampleField1000ComesBackAs1001)
{
    // In the two pull-down modes the sample field passes through the 1000/1001 scaling as well, so
    // a value may come back one higher. This is why the general round-trip test does not compare
    // these modes.
    for (std::uint8_t mode : {3, 4}) {
        CTimeCode tc = timeOf(mode, 2, 0, 0, 0, 0, 1000);
        std::uint32_t count = tc.TcTimeToWord();
        EXPECT_EQ(tc.m_time.sample, 1000);  // the field keeps its 1001-to-1000 value
        tc.TcWordToTime(count);
        EXPECT_EQ(tc.m_time.sample, 1001) << int(mode);
    }
}

TEST(CTimeCode, RoundTripsEveryModeAndRate)
{
    for (std::uint8_t mode = 1; mode <= 6; ++mode) {
        for (std::uint8_t rate = 1; rate <= 3; ++rate) {
            // 4147200000 is 24 hours at 48000 Hz, close to the top of the 32-bit range; at the
            // lower rates it means more than a day, which must survive too.
            for (std::uint32_t count : {0u, 1u, 12345u, 987654321u, 4147200000u}) {
                CTimeCode tc;
                tc.SetWord(count, mode, rate);
                tc.TcWordToTime(count);
                // Below one frame the sample field is exact except for the 1000/1001 modes.
                if (mode == 3 || mode == 4)
                    continue;
                EXPECT_EQ(tc.TcTimeToWord(), count) << int(mode) << "/" << int(rate) << "/" << count;
            }
        }
    }
}

TEST(CTimeCode, SubframeAndMsecAreDisplayValues)
{
    CTimeCode tc;
    tc.SetWord(44100 + 1764 * 12 + 882, 2, 2);  // 1 s, frame 12, half a frame
    tc.TcWordToTime(tc.m_word);
    // Hundredths of a frame: 882 of 1764 samples is 50.
    EXPECT_EQ(tc.m_time.subframe, 50);
    // Counted from the start of the second, frames included: 22050 samples at 44100 Hz are 500,
    // and the full second before them is left out.
    EXPECT_EQ(tc.m_time.msec, (1764 * 12 + 882) * 1000 / 44100);
}

TEST(CTimeCode, ConvertsBetween1000And1001)
{
    EXPECT_EQ(CTimeCode::TcConvert1000to1001(158760000u), 158918760u);
    EXPECT_EQ(CTimeCode::TcConvert1001to1000(158918760u), 158760000u);
    // 1000 becomes exactly 1001, but 999 would be 999.999. Values on both sides of such a step
    // show that the rounding of one direction is undone by the other.
    for (std::uint32_t n : {0u, 999u, 1000u, 1001u, 123456789u})
        EXPECT_EQ(CTimeCode::TcConvert1001to1000(CTimeCode::TcConvert1000to1001(n)), n);
}

TEST(CTimeCode, ArithmeticWrapsAndClampsOnCountsAlone)
{
    // Addition wraps at 32 bits (4294967290 + 10 gives 4), while subtraction stops at 0 (4 - 5
    // gives 0). Code that relies on one rule must not assume it for the other.
    CTimeCode a;
    a.SetWord(4294967290u, 4, 3);
    a.AddWord(10);
    EXPECT_EQ(a.m_word, 4u);
    a.SubWord(5);
    EXPECT_EQ(a.m_word, 0u);

    CTimeCode b;
    b.SetWord(4294967295u, 4, 3);
    CTimeCode c;
    c.SetWord(2, 4, 3);
    CTimeCode sum = b + c;
    EXPECT_EQ(sum.m_word, 1u);
    // The sum starts from a fresh object: it has the default mode 2 and rate 2, not the 4 and 3
    // that both operands share. Set them again before converting a sum.
    EXPECT_EQ(sum.m_frameMode, 2);
    EXPECT_EQ(sum.m_rateIndex, 2);
    EXPECT_EQ((c - b).m_word, 0u);
    EXPECT_EQ((b - c).m_word, 4294967293u);
    EXPECT_EQ((c + 5).m_word, 7u);
    EXPECT_EQ((c - 5).m_word, 0u);
    EXPECT_EQ((c - (-1)).m_word, 0u);  // -1 is taken as 4294967295
    EXPECT_EQ((b + 1).m_word, 0u);
}

TEST(CTimeCode, AssignmentKeepsTargetsErrorFlag)
{
    CTimeCode broken;
    broken.SetWord(500, 2, 2);
    // The length and the first separators are right; the X in the place of the rate is what gets
    // refused.
    broken.SetTcf("00.00.00.00X0000");
    ASSERT_TRUE(broken.m_error);
    broken.m_word = 500;
    // The flag hides the count: 500 is stored, yet GetTotalWord returns 0. The comparison below
    // still sees the 500.
    EXPECT_EQ(broken.GetTotalWord(), 0u);

    CTimeCode other;
    other.SetWord(400, 2, 2);
    EXPECT_TRUE(other < broken);  // compares the stored count

    CTimeCode source;
    source.SetWord(77, 5, 3);
    // Assignment copies count, mode and rate but not the flag, so a broken target stays broken
    // even with a good source. Only the count changes when a number is assigned.
    broken = source;
    EXPECT_TRUE(broken.m_error);
    EXPECT_EQ(broken.m_word, 77u);
    EXPECT_EQ(broken.m_frameMode, 5);
    broken = std::uint32_t{88};
    EXPECT_TRUE(broken.m_error);
    EXPECT_EQ(broken.m_frameMode, 5);
    // Unlike assignment, SetWord clears the flag, and the count can be read again.
    broken.SetWord(88, 2, 2);
    EXPECT_FALSE(broken.m_error);
    EXPECT_EQ(broken.GetTotalWord(), 88u);
}

TEST(CTimeCode, ComparisonIgnoresModeAndRate)
{
    CTimeCode a, b;
    a.SetWord(100, 1, 1);
    b.SetWord(100, 6, 3);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a <= b);
    EXPECT_TRUE(a >= b);
    EXPECT_FALSE(a < b);
    // The highest 32-bit value must compare as the largest; taken as signed it would be -1 and
    // come before 100.
    b.SetWord(4294967295u, 6, 3);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
}

// --- text form ---

struct ParseCase {
    // Always 16 characters: four two-digit fields and a four-digit sample number, with a separator
    // after each of the first four.
    const char* text;
    std::uint8_t mode, rate;
    std::uint32_t count;
    // Differs from the text where several separators mean the same thing, since printing uses just
    // one form of each.
    const char* printed;
};

class TcfParse : public ::testing::TestWithParam<ParseCase> { };

TEST_P(TcfParse, ParsesAndPrints)
{
    const auto& c = GetParam();
    CTimeCode tc;
    tc.SetTcf(c.text);
    EXPECT_FALSE(tc.m_error);
    EXPECT_EQ(tc.m_frameMode, c.mode);
    EXPECT_EQ(tc.m_rateIndex, c.rate);
    EXPECT_EQ(tc.GetTotalWord(), c.count);
    EXPECT_EQ(tcfOf(tc), c.printed);
}

// The first two separators pick the family: = is mode 1, a dot is 2, a colon is 3 or 4, a bar is 5
// or 6. In the last two families a comma or semicolon before the frames picks the drop-frame mode.
// The fourth separator is the rate: L is 1, a bar is 2, a slash or comma is 3. So
// \"00:10:00;00|0000\" is mode 4 at rate 2 and prints with a comma.
INSTANTIATE_TEST_SUITE_P(
    Texts, TcfParse,
    ::testing::Values(
        ParseCase{"01.00.00.00|0000", 2, 2, 158760000u, "01.00.00.00|0000"},
        ParseCase{"00:00:10.00|0000", 3, 2, 441441u, "00:00:10.00|0000"},
        ParseCase{"00:10:00,00|0000", 4, 2, 26459973u, "00:10:00,00|0000"},
        ParseCase{"00:10:00;00|0000", 4, 2, 26459973u, "00:10:00,00|0000"},
        ParseCase{"00|10|00,00|0000", 6, 2, 26433540u, "00|10|00,00|0000"},
        ParseCase{"00|10|00.00|0000", 5, 2, 26460000u, "00|10|00.00|0000"},
        ParseCase{"00.00.01.00/0000", 2, 3, 48000u, "00.00.01.00/0000"},
        ParseCase{"00.00.01.00,0000", 2, 3, 48000u, "00.00.01.00/0000"},
        ParseCase{"00=00=00.01L0000", 1, 1, 919u, "00=00=00.01L0000"},
        ParseCase{"00=00=00;01L0000", 1, 1, 919u, "00=00=00.01L0000"},  // third separator ignored
        ParseCase{"00.00.10.00|0000", 2, 2, 441000u, "00.00.10.00|0000"},
        ParseCase{"12.34.56.24|1763", 2, 2,
                  12u * 158760000u + 34u * 2646000u + 56u * 44100u + 24u * 1764u + 1763u, "12.34.56.24|1763"},
        ParseCase{" 1.00.00.00|0000", 2, 2, 158760000u, "01.00.00.00|0000"},  // leading space skipped
        ParseCase{"00.00.0x.00|0000", 2, 2, 0u, "00.00.00.00|0000"}));        // non-digit reads 0

TEST(CTimeCode, PrintsDefaultAtEachRate)
{
    CTimeCode tc;
    EXPECT_EQ(tcfOf(tc), "00.00.00.00|0000");
    tc.m_rateIndex = 3;
    EXPECT_EQ(tcfOf(tc), "00.00.00.00/0000");
    tc.m_rateIndex = 1;
    EXPECT_EQ(tcfOf(tc), "00.00.00.00L0000");
}

TEST(CTimeCode, PrintsEmptyForClearedRecord)
{
    CTimeCode tc;
    // Mode 0 is outside the valid range, and below it rate 4. Neither has separators to print, so
    // the text is empty although a count is stored.
    tc.SetWord(1000, 0, 0);
    EXPECT_EQ(tcfOf(tc), "");
    tc.SetWord(1000, 2, 4);
    EXPECT_EQ(tcfOf(tc), "");
}

TEST(CTimeCode, SpaceAsRateSeparatorKeepsRate)
{
    CTimeCode tc;
    // Rate 3 is set beforehand to differ from the default 2; with a space the count of one second
    // is 48000, worked out at the kept rate.
    tc.SetWord(0, 2, 3);
    tc.SetTcf("00.00.01.00 0000");
    EXPECT_FALSE(tc.m_error);
    EXPECT_EQ(tc.m_rateIndex, 3);
    EXPECT_EQ(tc.GetTotalWord(), 48000u);
}

// Texts of 15, 17, 0 and 1 characters are refused before anything is taken from them: count, mode
// and rate stay, and only the flag changes.
TEST(CTimeCode, RejectsWrongLengthKeepingOldCount)
{
    for (const char* text : {"00.00.00.00|000", "00.00.00.00|00000", "", "0"}) {
        CTimeCode tc;
        tc.SetWord(1234, 5, 1);
        tc.SetTcf(text);
        EXPECT_TRUE(tc.m_error) << text;
        EXPECT_EQ(tc.m_word, 1234u) << text;
        EXPECT_EQ(tc.m_frameMode, 5) << text;
        EXPECT_EQ(tc.m_rateIndex, 1) << text;
        EXPECT_EQ(tc.GetTotalWord(), 0u) << text;
    }
}

TEST(CTimeCode, RejectsBadSeparatorsWithZeroCount)
{
    CTimeCode tc;
    tc.SetWord(1234, 5, 1);
    // The length is right this time, so the text gets further: the count is set to 0, while the
    // mode stays because no family was recognised.
    tc.SetTcf("00-00-00.00|0000");
    EXPECT_TRUE(tc.m_error);
    EXPECT_EQ(tc.m_word, 0u);
    EXPECT_EQ(tc.m_frameMode, 5);

    // Puts count, mode and rate back and clears the flag, so the second refusal starts from the
    // same state as the first.
    tc.SetWord(1234, 5, 1);
    tc = "00.00.00.00X0000";
    EXPECT_TRUE(tc.m_error);
    EXPECT_EQ(tc.m_word, 0u);
    EXPECT_EQ(tc.m_frameMode, 2);  // the family was taken before the rate was refused
    EXPECT_EQ(tc.m_rateIndex, 1);

    // The next good text clears the flag.
    tc.SetTcf("00.00.00.01|0000");
    EXPECT_FALSE(tc.m_error);
    EXPECT_EQ(tc.GetTotalWord(), 1764u);
}

TEST(CTimeCode, TcfToTotalWordReturnsCountWithoutStoringIt)
{
    CTimeCode tc;
    tc.SetWord(5, 2, 2);
    char text[] = "00.00.01.00/0000";
    EXPECT_EQ(tc.TcTcfToTotalWord(text), 48000u);
    EXPECT_EQ(tc.m_word, 5u);
    // Not free of side effects: the count is only returned, but the rate found in the text
    // replaces the object's own.
    EXPECT_EQ(tc.m_rateIndex, 3);
    EXPECT_FALSE(tc.m_error);

    char bad[] = "00#00#01.00/0000";
    EXPECT_EQ(tc.TcTcfToTotalWord(bad), 0u);
    EXPECT_TRUE(tc.m_error);
}

TEST(CTimeCode, TcfToTotalWordRefusesShortTextWithoutReadingPastIt)
{
    // A short text at the very end of an allocation: under AddressSanitizer any read
    // past its NUL would be reported.
    auto* text = new char[4]{'0', '0', '.', '\0'};
    CTimeCode tc;
    tc.SetWord(5, 2, 2);
    EXPECT_EQ(tc.TcTcfToTotalWord(text), 0u);
    EXPECT_TRUE(tc.m_error);
    EXPECT_EQ(tc.m_word, 5u);
    delete[] text;
}

TEST(CTimeCode, RoundTripsInRangeTextsInEveryMode)
{
    // Most texts hold the last sample of a frame, one below the frame length: 0918 of 919, 1763 of
    // 1764, 1599 of 1600. The sixth starts at frame 02, as frames 00 and 01 do not exist in minute
    // 9 of a drop-frame mode. All use the separators that GetTcf prints, so the text must come
    // back unchanged.
    const char* texts[] = {"23=59=59.23L0918", "23.59.59.24|1763", "23:59:59.29/1599", "23:59:59,29|1469",
                           "23|59|59.29L0734", "23|09|00,02/0000", "00:00:00.00|0999"};
    for (const char* text : texts) {
        CTimeCode tc;
        tc.SetTcf(text);
        ASSERT_FALSE(tc.m_error) << text;
        EXPECT_EQ(tcfOf(tc), text);
    }
}
