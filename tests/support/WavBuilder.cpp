/*
 * Assembles WAV files in memory chunk by chunk, including ones whose stored sizes disagree with
 * their contents, and offers helpers to read bytes back for checks. The chunk calls append to a
 * list and the other setters change how it is written, each returning the builder so that calls
 * chain. Nothing is laid out until bytes() runs, which write() also uses, so chunks appear in the
 * order they were added.
 */
#include "support/WavBuilder.h"

#include <fstream>
#include <stdexcept>

namespace sonnelo::test {

namespace {

void putLe16(Bytes& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putLe32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putId(Bytes& out, const std::string& id)
{
    if (id.size() != 4)
        throw std::invalid_argument("chunk id must have 4 characters: " + id);
    out.insert(out.end(), id.begin(), id.end());
}

}  // namespace

WavBuilder& WavBuilder::fmt(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                            std::uint32_t fmtSize, std::uint16_t formatTag)
{
    // Bits are cut down to whole bytes per sample: 16 bits and 2 channels give 4, which at a rate
    // of 44100 makes 176400 bytes per second.
    const auto blockAlign = static_cast<std::uint16_t>((bits / 8) * channels);
    Bytes body;
    putLe16(body, formatTag);
    putLe16(body, channels);
    putLe32(body, rate);
    putLe32(body, blockAlign * rate);
    putLe16(body, blockAlign);
    putLe16(body, bits);
    // The fields above take 16 bytes, so a smaller fmtSize cuts them short: 14 drops the bits
    // field.
    if (fmtSize > 16)
        body.resize(fmtSize, 0);  // the extra-size field and anything after it: zeros
    else
        body.resize(fmtSize);
    return chunk("fmt ", std::move(body));
}

WavBuilder& WavBuilder::data(Bytes samples)
{
    return chunk("data", std::move(samples));
}

WavBuilder& WavBuilder::chunk(const std::string& id, Bytes body)
{
    m_chunks.push_back(Chunk{id, std::move(body), std::nullopt});
    return *this;
}

// Changes only the size stored for the chunk added last, so it must come right after that chunk;
// the body is still written in full.
WavBuilder& WavBuilder::size(std::uint32_t storedSize)
{
    if (m_chunks.empty())
        throw std::logic_error("WavBuilder::size() before any chunk");
    m_chunks.back().storedSize = storedSize;
    return *this;
}

WavBuilder& WavBuilder::riffSize(std::uint32_t storedSize)
{
    m_riffSize = storedSize;
    return *this;
}

WavBuilder& WavBuilder::padOdd(bool pad)
{
    m_padOdd = pad;
    return *this;
}

WavBuilder& WavBuilder::truncate(std::size_t n)
{
    m_truncate = n;
    return *this;
}

Bytes WavBuilder::bytes() const
{
    Bytes out;
    putId(out, "RIFF");
    putLe32(out, 0);  // filled in below
    putId(out, "WAVE");
    for (const auto& c : m_chunks) {
        putId(out, c.id);
        putLe32(out, c.storedSize.value_or(static_cast<std::uint32_t>(c.body.size())));
        out.insert(out.end(), c.body.begin(), c.body.end());
        // Padding follows the real body length, not the stored size, and is not counted in it: a
        // body of 3 bytes states 3 but takes 4.
        if (m_padOdd && c.body.size() % 2 == 1)
            out.push_back(0);
    }
    // The first 8 bytes, id and size field, are not counted: 44 bytes give 36. This comes before
    // the cut below, so a truncated file still states its full length.
    const std::uint32_t riff = m_riffSize.value_or(static_cast<std::uint32_t>(out.size() - 8));
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    if (m_truncate && *m_truncate < out.size())
        out.resize(*m_truncate);
    return out;
}

void WavBuilder::write(const std::string& path) const
{
    writeFileBytes(path, bytes());
}

Bytes WavBuilder::pattern(std::size_t n, std::uint8_t seed)
{
    Bytes out(n);
    // Xorshift would stay at 0 for good; the seed changes only the low byte of this constant, so
    // the start is never 0.
    std::uint32_t x = 0x9E3779B9u ^ seed;
    for (std::size_t i = 0; i < n; ++i) {
        // xorshift: no zero runs, no short period
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The low bit is set so that every byte is odd and none can pass for zero padding.
        out[i] = static_cast<std::uint8_t>(x | 1);
    }
    return out;
}

Bytes WavBuilder::pcm16(const std::vector<std::int16_t>& samples)
{
    Bytes out;
    out.reserve(samples.size() * 2);
    for (auto s : samples)
        putLe16(out, static_cast<std::uint16_t>(s));
    return out;
}

Bytes readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // The file was opened at its end, so the position is its size.
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

void writeFileBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::uint16_t le16At(const Bytes& bytes, std::size_t offset)
{
    if (offset + 2 > bytes.size())
        throw std::out_of_range("le16At past the end");
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint32_t le32At(const Bytes& bytes, std::size_t offset)
{
    if (offset + 4 > bytes.size())
        throw std::out_of_range("le32At past the end");
    std::uint32_t v = 0;
    // Goes from the highest byte down: 78 56 34 12 in the buffer gives 0x12345678.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | bytes[offset + i];
    return v;
}

std::string idAt(const Bytes& bytes, std::size_t offset)
{
    if (offset + 4 > bytes.size())
        throw std::out_of_range("idAt past the end");
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                       bytes.begin() + static_cast<std::ptrdiff_t>(offset + 4));
}

}  // namespace sonnelo::test
