/*
 * Converts between a sample count and a timecode text of 16 characters, for six frame modes and
 * three sample rates. SetTcf parses the text into m_time and turns that into m_word; GetTcf goes
 * the other way through TcWordToTime. Arithmetic works on m_word alone, while m_time is working
 * space for the conversions. The separators of the text carry mode and rate, so parsing also sets
 * m_frameMode and usually m_rateIndex, which the conversions use to find their table row. m_error
 * records a text that could not be parsed.
 */
#include "timecode/CTimeCode.h"

#include "adl/SampleRates.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace sonnelo {

// Each row holds the frames per hour, minute and second, the drop-frame flag and, for each rate,
// the samples in two frames. Counting two frames keeps halves out of the table: at 24 frames and
// 44100 Hz one frame has 1837.5 samples, two have 3675. A drop-frame hour is six times 17982
// frames, 107892.
const CTimeCode::FrameModeRow CTimeCode::tc_md_T[6] = {
    {86400, 1440, 24, 0, {1838, 3675, 4000}},   // 24
    {90000, 1500, 25, 0, {1764, 3528, 3840}},   // 25
    {108000, 1800, 30, 0, {1470, 2940, 3200}},  // 29.97
    {107892, 1798, 30, 1, {1470, 2940, 3200}},  // 29.97 drop frame
    {108000, 1800, 30, 0, {1470, 2940, 3200}},  // 30
    {107892, 1798, 30, 1, {1470, 2940, 3200}},  // 30 drop frame
};

namespace {

// The rate in Hz of a CTimeCode rate index, from the one table of song rates.
constexpr std::uint16_t hzOfRateIndex(std::uint8_t index)
{
    for (const SampleRate& rate : kSampleRates) {
        if (rate.timeRateIndex == index)
            return static_cast<std::uint16_t>(rate.hz);
    }
    return 0;
}

}  // namespace

// TcWordToTime divides by these values, so each of the three indices needs its row in
// kSampleRates; one without a row would give 0.
const std::uint16_t CTimeCode::FS_WORD[3] = {hzOfRateIndex(1), hzOfRateIndex(2), hzOfRateIndex(3)};

namespace {

// Modes 3 and 4 run 1000/1001 slower than their nominal frame rate.
bool isPullDownMode(std::uint8_t mode)
{
    return mode == 3 || mode == 4;
}

bool isTcfSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a decimal number as the C library's integer scan does: leading white space,
// an optional sign, digits up to the first non-digit. Stops at the text's NUL.
long readDecimal(const char* p)
{
    while (isTcfSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    long value = 0;
    // A TCF holds at most 16 characters, so the digits cannot overflow a long; the
    // cap only guards a caller that passes a longer text.
    for (int digits = 0; *p >= '0' && *p <= '9' && digits < 16; ++p, ++digits)
        value = value * 10 + (*p - '0');
    return negative ? -value : value;
}

}  // namespace

CTimeCode::CTimeCode()
    : m_time{0, 0, 0, 0, 0, 0, 0, 0}
    , m_word(0)
    , m_error(false)
    , m_frameMode(2)
    , m_rateIndex(2)
{ }

CTimeCode CTimeCode::operator=(const CTimeCode& source)
{
    m_word = source.m_word;
    m_frameMode = source.m_frameMode;
    m_rateIndex = source.m_rateIndex;
    return *this;
}

void CTimeCode::operator=(const std::uint32_t& count)
{
    m_word = count;
}

void CTimeCode::operator=(const char* text)
{
    SetTcf(text);
}

void CTimeCode::SetWord(std::uint32_t count, std::uint8_t mode, std::uint8_t rateIndex)
{
    m_error = false;
    m_word = count;
    m_frameMode = mode;
    m_rateIndex = rateIndex;
}

void CTimeCode::AddWord(std::uint32_t n)
{
    m_word += n;
}

void CTimeCode::SubWord(std::uint32_t n)
{
    // Stops at 0, where a plain unsigned subtraction would wrap to a huge count.
    m_word = n > m_word ? 0 : m_word - n;
}

std::uint32_t CTimeCode::GetTotalWord() const
{
    // After a failed parse the count reads as 0 until SetWord or SetTcf clears the error.
    return m_error ? 0 : m_word;
}

CTimeCode CTimeCode::operator+(const CTimeCode& other) const
{
    // Only the count comes from the operands; mode and rate of the result are the constructor's
    // defaults, here and in the other three operators.
    CTimeCode result;
    result.m_word = m_word + other.m_word;
    return result;
}

CTimeCode CTimeCode::operator+(const int& count) const
{
    CTimeCode result;
    // Unsigned addition wraps, so a negative count subtracts: 10 and -3 give 7.
    result.m_word = m_word + static_cast<std::uint32_t>(count);
    return result;
}

CTimeCode CTimeCode::operator-(const CTimeCode& other) const
{
    CTimeCode result;
    result.m_word = other.m_word > m_word ? 0 : m_word - other.m_word;
    return result;
}

CTimeCode CTimeCode::operator-(const int& count) const
{
    const auto n = static_cast<std::uint32_t>(count);
    CTimeCode result;
    result.m_word = n > m_word ? 0 : m_word - n;
    return result;
}

std::uint32_t CTimeCode::TcConvert1000to1001(std::uint32_t n)
{
    // Each whole thousand gains one sample and the rest is kept: 2500 becomes 2 * 1001 + 500 =
    // 2502. Multiplying before dividing would overflow 32 bits from about 4.3 million samples.
    return (n / 1000) * 1001 + (n % 1000);
}

std::uint32_t CTimeCode::TcConvert1001to1000(std::uint32_t n)
{
    // Undoes TcConvert1000to1001 exactly: 2502 becomes 2 * 1000 + 500 = 2500. In the other
    // direction one sample is lost per block, as 1000 and 1001 both give 1000.
    return (n / 1001) * 1000 + (n % 1001);
}

bool CTimeCode::ValidModeAndRate() const
{
    // SetWord stores any mode and rate, so this test has to come before each table lookup that
    // uses them as indexes.
    return m_frameMode >= 1 && m_frameMode <= 6 && m_rateIndex >= 1 && m_rateIndex <= 3;
}

std::uint32_t CTimeCode::TcTimeToWord()
{
    if (!ValidModeAndRate())
        return 0;
    const FrameModeRow& row = tc_md_T[m_frameMode - 1];
    const std::uint32_t d = static_cast<std::uint32_t>(row.samplesPerTwoFrames[m_rateIndex - 1]);

    // In the pull-down modes the sum is made in nominal samples: the offset is scaled down here
    // and the whole result is stretched at the end. This changes m_time.sample, so the fields must
    // be parsed afresh before another call.
    if (isPullDownMode(m_frameMode))
        m_time.sample = static_cast<std::uint16_t>(TcConvert1001to1000(m_time.sample));

    int frames = m_time.minute * row.framesPerMinute + m_time.second * row.framesPerSecond + m_time.frame;
    // Ten minutes of 1798 frames make 17980, but the first minute of each ten drops no numbers and
    // has 1800. Two frames for each full ten minutes make up for it: 00:10:00 is 10 * 1798 + 2 =
    // 17982.
    if (row.dropFrame)
        frames += 2 * (m_time.minute / 10);

    const std::uint32_t hourPart =
        ((d * row.framesPerHour) / 2) * static_cast<std::uint32_t>(static_cast<int>(m_time.hour));
    // d spans two frames, so the product is halved, and the added 1 rounds a half sample up: frame
    // 1 with d = 3675 starts at 3676 / 2 = 1838.
    std::uint32_t result = hourPart + ((static_cast<std::uint32_t>(frames) * d + 1) / 2) + m_time.sample;

    if (isPullDownMode(m_frameMode))
        result = TcConvert1000to1001(result);
    return result;
}

void CTimeCode::TcWordToTime(std::uint32_t count)
{
    if (!ValidModeAndRate())
        return;
    const FrameModeRow& row = tc_md_T[m_frameMode - 1];
    const std::uint32_t d = static_cast<std::uint32_t>(row.samplesPerTwoFrames[m_rateIndex - 1]);
    const std::uint32_t fph = row.framesPerHour;
    const std::uint32_t fpm = static_cast<std::uint32_t>(row.framesPerMinute);
    const std::uint32_t fps = static_cast<std::uint32_t>(row.framesPerSecond);

    const std::uint32_t w = isPullDownMode(m_frameMode) ? TcConvert1001to1000(count) : count;
    // Dividing before doubling keeps 2 * w from overflowing. With d = 3675 and w = 1838, q is 0
    // and r is 1838; 3676 / 3675 gives frame 1, and the remainder 1 halves to sample 0, the
    // reverse of TcTimeToWord.
    const std::uint32_t q = w / d;
    const std::uint32_t r = w % d;
    const std::uint32_t totalFrames = 2 * q + (2 * r) / d;
    std::uint32_t sample = ((2 * r) % d) / 2;
    if (isPullDownMode(m_frameMode))
        sample = TcConvert1000to1001(sample);

    const std::uint32_t g = totalFrames % fph;
    std::uint32_t minute;
    std::uint32_t second;
    std::uint32_t frame;
    if (!row.dropFrame) {
        minute = g / fpm;
        second = (g % fpm) / fps;
        frame = (g % fpm) % fps;
    } else {
        // 17982 frames per ten minutes: 1800 in the first minute, 1798 in each of
        // the other nine, whose frame numbers start at 2.
        const std::uint32_t tens = g / 17982;
        const std::uint32_t h = g % 17982;
        if (h < 1800) {
            minute = 10 * tens;
            second = h / 30;
            frame = h % 30;
        } else {
            // Frame 1800 is the first one here: k = 0 gives minute 1 and n = 2, so 00:00:59 frame
            // 29 is followed by 00:01:00 frame 2.
            const std::uint32_t k = h - 1800;
            minute = 10 * tens + k / 1798 + 1;
            const std::uint32_t n = (k % 1798) + 2;
            second = n / 30;
            frame = n % 30;
        }
    }

    m_time.hour = static_cast<std::int8_t>(totalFrames / fph);
    m_time.minute = static_cast<std::int8_t>(minute);
    m_time.second = static_cast<std::int8_t>(second);
    m_time.frame = static_cast<std::int8_t>(frame);
    m_time.sample = static_cast<std::uint16_t>(sample);
    // A subframe is a hundredth of a frame, and d holds two frames, hence 200: sample 882 with d =
    // 3528 is half a frame, 50.
    m_time.subframe = static_cast<std::int8_t>(static_cast<int>(m_time.sample) * 200 / static_cast<int>(d));

    // Milliseconds are counted within the second, from the frame's first sample plus the offset:
    // frame 5 with d = 3528 starts at 8820, which is 200 ms at 44100 Hz.
    std::uint32_t frameStart = (d * frame) / 2;
    if (isPullDownMode(m_frameMode))
        frameStart = TcConvert1000to1001(frameStart);
    std::uint32_t msec = (frameStart + m_time.sample) * 1000 / FS_WORD[m_rateIndex - 1];
    // Pull-down stretching can pass the nominal second: frame 29 with d = 2940 starts at 42672,
    // and its last sample, 1470, brings the sum to 44142, or 1000 ms at 44100 Hz. The cap keeps
    // three digits.
    m_time.msec = static_cast<std::uint16_t>(msec > 999 ? 999 : msec);
}

bool CTimeCode::ParseTcfFields(const char* text)
{
    // Fixed positions are read without a length test, so callers make sure of the 16 characters
    // first. The drop mark matters only for the ':' and '|' families, where it selects the next
    // higher mode.
    const bool dropMark = text[8] == ',' || text[8] == ';';
    switch (text[2]) {
    case '=':
        m_frameMode = 1;
        break;
    case '.':
        m_frameMode = 2;
        break;
    case ':':
        m_frameMode = dropMark ? 4 : 3;
        break;
    case '|':
        m_frameMode = dropMark ? 6 : 5;
        break;
    default:
        m_error = true;
        return false;
    }

    switch (text[11]) {
    case 'L':
        m_rateIndex = 1;
        break;
    case '|':
        m_rateIndex = 2;
        break;
    case '/':
    case ',':
        m_rateIndex = 3;
        break;
    default:
        // White space in place of the rate mark is accepted and leaves the present rate index
        // unchanged.
        if (!isTcfSpace(text[11])) {
            m_error = true;
            return false;
        }
    }

    // Each scan ends at the separator after its digits, the last one at the NUL, so the fields
    // need not be cut out first.
    m_time.hour = static_cast<std::int8_t>(readDecimal(text + 0));
    m_time.minute = static_cast<std::int8_t>(readDecimal(text + 3));
    m_time.second = static_cast<std::int8_t>(readDecimal(text + 6));
    m_time.frame = static_cast<std::int8_t>(readDecimal(text + 9));
    m_time.sample = static_cast<std::uint16_t>(readDecimal(text + 12));
    m_time.subframe = 0;
    return true;
}

bool CTimeCode::ParseTcf(const char* text, std::uint32_t& count)
{
    count = 0;
    if (!ParseTcfFields(text))
        return false;
    count = TcTimeToWord();
    return true;
}

std::uint64_t CTimeCode::TcTimeToWideWord() const
{
    // The same sum as in TcTimeToWord, but in 64 bits and without changing m_time, so long times
    // keep their true count: 25 hours at 48000 Hz are 4320000000 samples, more than 32 bits hold.
    if (!ValidModeAndRate())
        return 0;
    const FrameModeRow& row = tc_md_T[m_frameMode - 1];
    const std::int64_t d = row.samplesPerTwoFrames[m_rateIndex - 1];
    const bool pullDown = isPullDownMode(m_frameMode);
    const std::int64_t sample = pullDown ? TcConvert1001to1000(m_time.sample) : m_time.sample;
    std::int64_t frames = std::int64_t{m_time.minute} * row.framesPerMinute +
                          std::int64_t{m_time.second} * row.framesPerSecond + m_time.frame;
    if (row.dropFrame)
        frames += 2 * (m_time.minute / 10);
    const std::int64_t count = (d * row.framesPerHour / 2) * m_time.hour + (frames * d + 1) / 2 + sample;
    // readDecimal accepts a minus sign, so the fields can add up to less than zero; that counts as
    // 0.
    if (count < 0)
        return 0;
    const auto n = static_cast<std::uint64_t>(count);
    return pullDown ? (n / 1000) * 1001 + n % 1000 : n;
}

bool CTimeCode::IsTcfForm(const char* text)
{
    // Looking one character past the expected length is enough to tell a longer text from an exact
    // one.
    if (text == nullptr || ::strnlen(text, kTcfLength + 1) != kTcfLength)
        return false;
    for (int i : {0, 1, 3, 4, 6, 7, 9, 10, 12, 13, 14, 15}) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    const char family = text[2];
    // strchr would also find a NUL, as the end of its list, but the length test has already ruled
    // one out at this position.
    if (std::strchr("=.:|", family) == nullptr || text[5] != family)
        return false;
    const bool dropFamily = family == ':' || family == '|';
    if (text[8] != '.' && !(dropFamily && (text[8] == ',' || text[8] == ';')))
        return false;
    return std::strchr("L|/,", text[11]) != nullptr;
}

std::uint64_t CTimeCode::TcfWideCount(const char* text)
{
    // A fresh object keeps the caller's state out of it: a text with white space as its rate mark
    // is counted with the constructor's rate index 2. A result of 0 can mean a bad text as well as
    // time zero.
    CTimeCode tc;
    if (text == nullptr || ::strnlen(text, kTcfLength + 1) != kTcfLength || !tc.ParseTcfFields(text))
        return 0;
    return tc.TcTimeToWideWord();
}

bool CTimeCode::SetTcf(const char* text)
{
    m_error = false;
    if (text == nullptr || std::strlen(text) != kTcfLength) {
        m_error = true;
        return false;
    }
    // A text of the right length with a bad separator sets m_word to 0, while one of the wrong
    // length has returned above with m_word unchanged.
    std::uint32_t count = 0;
    ParseTcf(text, count);
    m_word = count;
    return !m_error;
}

std::uint32_t CTimeCode::TcTcfToTotalWord(const char* text)
{
    // strnlen never looks past the NUL of a shorter text.
    if (text == nullptr || ::strnlen(text, kTcfLength + 1) != kTcfLength) {
        m_error = true;
        return 0;
    }
    // The count is only returned and m_word stays, but m_time, the mode and the rate take on what
    // the text says.
    std::uint32_t count = 0;
    ParseTcf(text, count);
    return count;
}

void CTimeCode::GetTcf(char* buffer)
{
    // Refreshes m_time from m_word, so the text shows the present count. The buffer needs room for
    // 17 bytes; an invalid mode or rate leaves an empty text in it.
    TcWordToTime(m_word);
    if (!ValidModeAndRate()) {
        buffer[0] = '\0';
        return;
    }
    // These marks are the ones ParseTcfFields reads, so a text leads back to the same mode and
    // rate. Modes that share a family mark differ in the ',' or '.' before the frames. Count 1838
    // in mode 1 with rate index 2 gives "00=00=00.01|0000".
    static const char kFamily[6] = {'=', '.', ':', ':', '|', '|'};
    static const char kRate[3] = {'L', '|', '/'};
    const char family = kFamily[m_frameMode - 1];
    const char third = tc_md_T[m_frameMode - 1].dropFrame ? ',' : '.';
    // Printed into a scratch buffer wide enough for any field values, then cut to
    // the 16 characters the caller's buffer is sized for.
    char text[64];
    std::snprintf(text, sizeof text, "%02d%c%02d%c%02d%c%02d%c%04d", m_time.hour, family, m_time.minute,
                  family, m_time.second, third, m_time.frame, kRate[m_rateIndex - 1],
                  static_cast<int>(m_time.sample));
    std::memcpy(buffer, text, kTcfLength);
    buffer[kTcfLength] = '\0';
}

}  // namespace sonnelo
