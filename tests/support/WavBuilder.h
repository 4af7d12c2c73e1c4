#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sonnelo::test {

using Bytes = std::vector<std::uint8_t>;

// Builds a RIFF/WAVE file byte by byte, chunk by chunk in the order they are added,
// for tests that need a file of known samples or a damaged one:
//
//   WavBuilder().fmt(2, 44100, 16).data(WavBuilder::pattern(4000)).write(path);
//   WavBuilder().fmt(1, 48000, 16).chunk("LIST", Bytes(17, 'x')).data(...).write(path);
//
// Odd-sized chunk bodies get the pad byte of the RIFF rules unless padOdd(false).
// size() and riffSize() override stored sizes, truncate() cuts the finished file.
class WavBuilder {
public:
    // A "fmt " chunk: 16 bytes (PCM), or 18 with an extra-size field of 0, or any
    // larger size with zero bytes after the 18.
    WavBuilder& fmt(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                    std::uint32_t fmtSize = 16, std::uint16_t formatTag = 1);
    WavBuilder& data(Bytes samples);
    WavBuilder& chunk(const std::string& id, Bytes body);
    // The stored size of the chunk added last, instead of its body length.
    WavBuilder& size(std::uint32_t storedSize);
    // The stored RIFF size, instead of file length - 8.
    WavBuilder& riffSize(std::uint32_t storedSize);
    WavBuilder& padOdd(bool pad);
    // Keep only the first n bytes of the finished file.
    WavBuilder& truncate(std::size_t n);

    Bytes bytes() const;
    void write(const std::string& path) const;

    // n bytes of a repeating pattern that no run of zeros or shifted copy matches.
    static Bytes pattern(std::size_t n, std::uint8_t seed = 1);
    // 16-bit samples as little-endian bytes.
    static Bytes pcm16(const std::vector<std::int16_t>& samples);

private:
    struct Chunk {
        std::string id;
        Bytes body;
        std::optional<std::uint32_t> storedSize;
    };
    std::vector<Chunk> m_chunks;
    std::optional<std::uint32_t> m_riffSize;
    std::optional<std::size_t> m_truncate;
    bool m_padOdd = true;
};

// Whole-file helpers for checking what was written.
Bytes readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const Bytes& bytes);
std::uint16_t le16At(const Bytes& bytes, std::size_t offset);
std::uint32_t le32At(const Bytes& bytes, std::size_t offset);
std::string idAt(const Bytes& bytes, std::size_t offset);

}  // namespace sonnelo::test
