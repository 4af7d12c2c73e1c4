/*
 * Reads a WAV file's header into one WaveFormat and names format tags for messages. readWaveFormat
 * opens the file through CWave and takes channels, bits and rate from it; only when that worked
 * does readFormatTag go back to the "fmt " chunk for the tag and sub-format. What could not be
 * read keeps its zero or false default.
 */
#include "recorder/WaveFormat.h"

#include "wave/CWave.h"

#include <algorithm>
#include <cstring>

namespace sonnelo {

namespace {

// KSDATAFORMAT_SUBTYPE_PCM, 00000001-0000-0010-8000-00aa00389b71, as stored.
constexpr std::uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                            0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
constexpr std::uint32_t kExtensibleBodySize = 40;
constexpr std::uint32_t kSubFormatOffset = 24;

// Tag and sub-format from the "fmt " body.
void readFormatTag(CWave& wave, WaveFormat& format)
{
    const std::uint32_t size = wave.MoveChunk(CWave::kKindFmt);
    // The basic "fmt " body has 16 bytes; with less, the tag stays 0 and pcm stays false.
    if (size < 16 || size == CWave::kFailCount)
        return;
    std::uint8_t body[kExtensibleBodySize] = {};
    const std::uint32_t want = std::min(size, kExtensibleBodySize);
    if (wave.ReadFile(body, want) != want)
        return;
    format.formatTag = static_cast<std::uint16_t>(CWave::BinToDec(body, 2));
    // An extensible tag counts as PCM only when all 40 bytes were read, since the sub-format fills
    // the last 16 of them.
    if (format.formatTag == CWave::kFormatPcm)
        format.pcm = true;
    else if (format.formatTag == CWave::kFormatExtensible && want == kExtensibleBodySize)
        format.pcm = std::memcmp(body + kSubFormatOffset, kPcmSubFormat, sizeof kPcmSubFormat) == 0;
}

}  // namespace

std::string formatTagName(const WaveFormat& format)
{
    switch (format.formatTag) {
    case 1:
        return "PCM";
    case 3:
        return "IEEE float";
    case 6:
        return "A-law";
    case 7:
        return "mu-law";
    case CWave::kFormatExtensible:
        return format.pcm ? "PCM (extensible)" : "extensible, not PCM";
    default:
        return "format " + std::to_string(format.formatTag);
    }
}

WaveFormat readWaveFormat(const std::string& path, Links links, FileSystem* fs)
{
    WaveFormat format;
    CWave wave(fs);
    if (!wave.OpenFile(path, true, links))
        return format;
    format.opened = true;
    format.read = wave.GetFormat(format.channels, format.bits, format.rate);
    if (format.read)
        readFormatTag(wave, format);
    format.dataBytes = wave.GetChunkSize(CWave::kKindData);
    format.fileBytes = wave.GetFileSize();
    // The size in a header can exceed what the file holds: 1000 claimed bytes in a file of 600
    // become 600. The smaller value always fits 32 bits again, as dataBytes did before.
    format.dataBytes =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(format.dataBytes, format.fileBytes));
    wave.CloseFile();
    return format;
}

}  // namespace sonnelo
