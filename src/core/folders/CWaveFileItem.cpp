/*
 * Turns a WAV file's numbers into the table's display texts, once, in the constructor, through
 * four static formatters that share one snprintf helper.
 */
#include "folders/CWaveFileItem.h"

#include <cinttypes>
#include <cstdio>

namespace sonnelo {

namespace {

template <typename... Args> std::string format(const char* fmt, Args... args)
{
    // Longer text would be cut at 63 characters; the widest result here, a 20-digit size with
    // "KB", needs 22.
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

}  // namespace

// In the initialisers the parameter format hides the helper of that name, so m_format receives the
// caller's text.
CWaveFileItem::CWaveFileItem(const std::string& fileName, std::int32_t fs, std::int32_t bit, std::int32_t ch,
                             std::uint64_t size, const std::string& format)
    : m_fileName(fileName)
    , m_fs(formatFS(fs))
    , m_bit(formatBIT(bit))
    , m_ch(formatCH(ch))
    , m_size(formatSIZE(size))
    , m_format(format)
{ }

std::unique_ptr<CWaveFileItem> CWaveFileItem::waveItemWithParam(const std::string& fileName, std::int32_t fs,
                                                                std::int32_t bit, std::int32_t ch,
                                                                std::uint64_t size, const std::string& format)
{
    return std::make_unique<CWaveFileItem>(fileName, fs, bit, ch, size, format);
}

std::string CWaveFileItem::formatFS(std::int32_t fs)
{
    // Through single precision first, as the rate has always been shown.
    const double khz = static_cast<double>(static_cast<float>(fs)) / 1000.0;
    // A rate of 44100 gives 44.1 and shows as "44.10kHz".
    return format("%.2fkHz", khz);
}

std::string CWaveFileItem::formatBIT(std::int32_t bit)
{
    return format("%dbit", static_cast<int>(bit));
}

std::string CWaveFileItem::formatCH(std::int32_t ch)
{
    return format("%d", static_cast<int>(ch));
}

std::string CWaveFileItem::formatSIZE(std::uint64_t size)
{
    const std::uint64_t kib = (size >> 10) + 1;
    // PRIu64 supplies the printf conversion that fits std::uint64_t on the platform in use.
    return format("%" PRIu64 "KB", kib);
}

}  // namespace sonnelo
