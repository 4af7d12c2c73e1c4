#pragma once

// Small text helpers shared by the ADL reader and writer.

#include "timecode/CTimeCode.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace sonnelo::adltext {

// Copies text into a fixed field, cut to fit and always NUL-terminated.
template <std::size_t N> void CopyField(char (&field)[N], std::string_view text)
{
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    if (n > 0)
        std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

// A field's text up to its NUL, or the whole field when a caller filled it completely.
template <std::size_t N> std::string FieldText(const char (&field)[N])
{
    return std::string(field, ::strnlen(field, N));
}

// Decimal conversion as the C library's: leading white space, an optional sign,
// digits up to the first non-digit; a non-number gives 0. Saturates far above any
// 32-bit value instead of overflowing.
inline long long ParseDecimal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\v' ||
                               text[i] == '\f' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr long long kCap = 1000000000000LL;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kCap)
            value = kCap;
    }
    return negative ? -value : value;
}

// The low bits of a decimal, as storing the C library's int in a narrower field.
template <typename T> T ParseDecimalTo(std::string_view text)
{
    return static_cast<T>(static_cast<unsigned long long>(ParseDecimal(text)));
}

// Parses a field as a TCF into tc; the field is at most one line long.
inline void ParseTcfField(CTimeCode& tc, std::string_view text)
{
    char buffer[401];
    const std::size_t n = text.size() < sizeof buffer - 1 ? text.size() : sizeof buffer - 1;
    if (n > 0)
        std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    tc.SetTcf(buffer);
}

// Every field of tc, its error flag and broken-down time included (CTimeCode's own
// assignment copies only the count, mode and rate).
inline void CopyTimeCode(CTimeCode& to, const CTimeCode& from)
{
    to.m_time = from.m_time;
    to.m_word = from.m_word;
    to.m_error = from.m_error;
    to.m_frameMode = from.m_frameMode;
    to.m_rateIndex = from.m_rateIndex;
}

// A timecode with count, mode and rate index all 0 (a cleared record's).
inline void ClearTimeCode(CTimeCode& tc)
{
    tc.SetWord(0, 0, 0);
    tc.m_time = CTimeCode::_TIME{0, 0, 0, 0, 0, 0, 0, 0};
}

// The TCF text of tc; empty when its mode or rate index is not valid.
inline std::string TcfText(const CTimeCode& tc)
{
    CTimeCode copy(tc);
    char buffer[CTimeCode::kTcfLength + 1] = {};
    copy.GetTcf(buffer);
    return buffer;
}

}  // namespace sonnelo::adltext
