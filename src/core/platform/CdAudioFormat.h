#pragma once

#include <cstdint>

namespace sonnelo {

// The audio of a CD, once for every user: 16-bit stereo at 44100 Hz, in sectors
// (blocks) of 2352 bytes, 588 frames, 1/75 second each.
namespace cdaudio {

constexpr std::uint32_t kSampleRate = 44100;
constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint32_t kFrameBytes = kChannels * kBitsPerSample / 8;  // 4
constexpr std::uint32_t kFramesPerBlock = 588;
constexpr std::uint32_t kBlockBytes = kFramesPerBlock * kFrameBytes;       // 2352
constexpr std::uint32_t kBlocksPerSecond = kSampleRate / kFramesPerBlock;  // 75
constexpr std::uint32_t kBytesPerSecond = kSampleRate * kFrameBytes;       // 176400

static_assert(kBlocksPerSecond * kFramesPerBlock == kSampleRate, "a second is whole blocks");

// A format of these channels, bits and rate is CD audio as it stands.
constexpr bool isCdAudio(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate)
{
    return channels == kChannels && bits == kBitsPerSample && rate == kSampleRate;
}

}  // namespace cdaudio

}  // namespace sonnelo
