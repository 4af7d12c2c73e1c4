#pragma once

#include <cstdint>

namespace sonnelo {

// A sample-accurate position or length on a song's timeline. The sample count is the
// value; the frame-rate mode and sample-rate index only say how it breaks down into
// hours, minutes, seconds, frames and samples for the 16-character ADL text (TCF).
//
// Frame-rate modes: 1 = 24, 2 = 25, 3 = 29.97, 4 = 29.97 drop frame, 5 = 30,
// 6 = 30 drop frame. Sample-rate indices: 1 = 22050, 2 = 44100, 3 = 48000 Hz.
// Counts are 32-bit unsigned and wrap modulo 2^32.
class CTimeCode {
public:
    struct _TIME {
        std::int8_t hour;
        std::int8_t minute;
        std::int8_t second;
        std::int8_t frame;
        std::uint16_t sample;  // samples into the frame
        std::int8_t subframe;  // hundredths of a frame, output only
        std::int8_t reserved;
        std::uint16_t msec;  // milliseconds into the second, output only
    };

    struct FrameModeRow {
        std::uint32_t framesPerHour;
        std::int16_t framesPerMinute;
        std::int16_t framesPerSecond;
        std::uint8_t dropFrame;
        std::int16_t samplesPerTwoFrames[3];  // by sample-rate index 1..3
    };

    static constexpr int kTcfLength = 16;

    CTimeCode();
    ~CTimeCode() { }
    CTimeCode(const CTimeCode&) = default;

    // Copies the count, mode and rate; the broken-down form and error flag stay.
    CTimeCode operator=(const CTimeCode& source);
    // Sets the count only.
    void operator=(const std::uint32_t& count);
    // Parses a TCF, as SetTcf.
    void operator=(const char* text);

    void SetWord(std::uint32_t count, std::uint8_t mode, std::uint8_t rateIndex);
    void AddWord(std::uint32_t n);
    void SubWord(std::uint32_t n);
    std::uint32_t GetTotalWord() const;

    bool operator<(const CTimeCode& other) const { return m_word < other.m_word; }
    bool operator>(const CTimeCode& other) const { return m_word > other.m_word; }
    bool operator<=(const CTimeCode& other) const { return m_word <= other.m_word; }
    bool operator>=(const CTimeCode& other) const { return m_word >= other.m_word; }
    bool operator==(const CTimeCode& other) const { return m_word == other.m_word; }

    // Results are always in mode 2 at rate index 2.
    CTimeCode operator+(const CTimeCode& other) const;
    CTimeCode operator+(const int& count) const;
    CTimeCode operator-(const CTimeCode& other) const;
    CTimeCode operator-(const int& count) const;

    static std::uint32_t TcConvert1000to1001(std::uint32_t n);
    static std::uint32_t TcConvert1001to1000(std::uint32_t n);

    std::uint32_t TcTimeToWord();
    void TcWordToTime(std::uint32_t count);

    // Text form. SetTcf sets m_error on a rejected text; the result mirrors it.
    bool SetTcf(const char* text);
    std::uint32_t TcTcfToTotalWord(const char* text);
    void GetTcf(char* buffer);

    // True when text is a TCF exactly as the format lays it out: 16 characters, digits
    // in the five number fields, the first two separators the same family character,
    // the third "." (or "," / ";" marking drop frame in the ":" and "|" families) and a
    // rate character. SetTcf takes more than this (signs, spaces, any second separator).
    static bool IsTcfForm(const char* text);
    // The sample count SetTcf gives a text of that form, computed without the 32-bit
    // wrap, so that a time past the largest count shows (25 hours at 48000 Hz); 0 for a
    // text SetTcf rejects.
    static std::uint64_t TcfWideCount(const char* text);

    static const FrameModeRow tc_md_T[6];
    static const std::uint16_t FS_WORD[3];

    _TIME m_time;
    std::uint32_t m_word;
    bool m_error;
    std::uint8_t m_frameMode;
    std::uint8_t m_rateIndex;

private:
    bool ValidModeAndRate() const;
    bool ParseTcf(const char* text, std::uint32_t& count);
    // Steps of ParseTcf before the count: mode, rate and m_time from the text.
    bool ParseTcfFields(const char* text);
    std::uint64_t TcTimeToWideWord() const;
};

}  // namespace sonnelo
