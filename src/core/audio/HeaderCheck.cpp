#include "audio/HeaderCheck.h"

#include <cstdint>
#include <cstring>

namespace sonnelo {

namespace {

constexpr const char* kCutShort = "the header is cut short";
// Enough for any real header; a file of endless tiny chunks is not walked to its end.
constexpr int kMaxChunks = 4096;

class HeaderBytes {
public:
    HeaderBytes(File& file, std::uint64_t size)
        : m_file(file)
        , m_nSize(size)
    { }
    std::uint64_t size() const { return m_nSize; }
    // All n bytes at offset, or false when the file ends (or the read fails) first.
    bool read(std::uint64_t offset, unsigned char* out, std::size_t n) const
    {
        if (offset + n > m_nSize)
            return false;
        const ResultOf<std::size_t> got = m_file.readAt(offset, out, n);
        return got && got.value() == n;
    }

private:
    File& m_file;
    std::uint64_t m_nSize;
};

std::uint32_t word32(const unsigned char* p, bool bigEndian)
{
    return bigEndian
               ? (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3])
               : (std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
}

std::uint16_t word16(const unsigned char* p, bool bigEndian)
{
    return static_cast<std::uint16_t>(bigEndian ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]));
}

// The chunks of a RIFF/WAVE or FORM/AIFF file up to its sample data: the format chunk
// ("fmt " or "COMM") read for its channel count, the file's end met before the data.
std::string chunkProblem(const HeaderBytes& file, bool bigEndian, const char* formatId, const char* dataId,
                         bool aiff)
{
    unsigned char head[12];
    if (!file.read(0, head, sizeof head))
        return kCutShort;
    const bool declaredLonger = std::uint64_t(word32(head + 4, bigEndian)) + 8 > file.size();
    std::uint64_t offset = 12;
    for (int i = 0; i < kMaxChunks; ++i) {
        unsigned char chunk[8];
        if (!file.read(offset, chunk, sizeof chunk))
            break;
        const std::uint32_t length = word32(chunk + 4, bigEndian);
        if (std::memcmp(chunk, dataId, 4) == 0)
            return "";  // the header is whole: the reader's own reason stands
        if (std::memcmp(chunk, formatId, 4) == 0) {
            unsigned char body[8];
            if (offset + 8 + length > file.size() || length < 8 || !file.read(offset + 8, body, sizeof body))
                return kCutShort;
            const std::uint16_t channels = word16(body + (aiff ? 0 : 2), bigEndian);
            if (channels == 0)
                return "no audio, the header declares 0 channels";
            if (!aiff && word32(body + 4, bigEndian) == 0)
                return "the header declares no sample rate";
        }
        offset += 8 + std::uint64_t(length) + (length & 1);
    }
    if (declaredLonger || offset > file.size())
        return kCutShort;
    return aiff ? "no audio, it has no sound data chunk" : "no audio, it has no data chunk";
}

// The metadata blocks of a FLAC stream up to the last one, and the sample width its
// stream information gives: the reader decodes 8, 16 and 24 bits.
std::string flacProblem(const HeaderBytes& file)
{
    std::uint64_t offset = 4;
    for (int i = 0; i < kMaxChunks; ++i) {
        unsigned char block[4];
        if (!file.read(offset, block, sizeof block))
            return kCutShort;
        const std::uint32_t length = std::uint32_t(block[1]) << 16 | std::uint32_t(block[2]) << 8 | block[3];
        if (offset + 4 + length > file.size())
            return kCutShort;
        if ((block[0] & 0x7F) == 0 && length >= 18) {  // STREAMINFO
            unsigned char info[18];
            if (!file.read(offset + 4, info, sizeof info))
                return kCutShort;
            const int bits = (((info[12] & 1) << 4) | (info[13] >> 4)) + 1;
            if (bits != 8 && bits != 16 && bits != 24)
                return "it is FLAC of " + std::to_string(bits) +
                       " bits a sample, a width the audio reader does not decode";
        }
        if ((block[0] & 0x80) != 0)
            return "";
        offset += 4 + std::uint64_t(length);
    }
    return "";
}

}  // namespace

std::string headerProblem(File& opened)
{
    const ResultOf<std::uint64_t> size = opened.size();
    if (!size)
        return "";
    const HeaderBytes file(opened, size.value());
    unsigned char magic[12] = {};
    const std::size_t have =
        file.size() < sizeof magic ? static_cast<std::size_t>(file.size()) : sizeof magic;
    if (!file.read(0, magic, have))
        return "";
    // A file cut inside its first bytes still shows the start of a known magic.
    for (const char* known : {"RIFF", "RIFX", "FORM", "fLaC"})
        if (have < 4 && have > 0 && std::memcmp(magic, known, have) == 0)
            return kCutShort;
    if (have >= 4 && std::memcmp(magic, "fLaC", 4) == 0)
        return flacProblem(file);
    const bool riff = have >= 4 && (std::memcmp(magic, "RIFF", 4) == 0 || std::memcmp(magic, "RIFX", 4) == 0);
    const bool form = have >= 4 && std::memcmp(magic, "FORM", 4) == 0;
    if (!riff && !form)
        return "";
    if (have < 12)
        return kCutShort;
    if (riff && std::memcmp(magic + 8, "WAVE", 4) == 0)
        return chunkProblem(file, magic[3] == 'X', "fmt ", "data", false);
    if (form && (std::memcmp(magic + 8, "AIFF", 4) == 0 || std::memcmp(magic + 8, "AIFC", 4) == 0))
        return chunkProblem(file, true, "COMM", "SSND", true);
    return "";
}

std::string headerProblem(const std::string& path, FileSystem* fs)
{
    ResultOf<std::unique_ptr<File>> opened =
        (fs != nullptr ? *fs : FileSystem::current()).openFile(path, OpenMode::Read);
    if (!opened)
        return "";
    return headerProblem(*opened.value());
}

}  // namespace sonnelo
