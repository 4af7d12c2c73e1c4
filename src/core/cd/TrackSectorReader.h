#pragma once

#include "platform/DiscRecording.h"
#include "platform/DiscTrackFeed.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace sonnelo {

// One track's sound as a disc takes it: 16-bit little-endian stereo frames at 44100 Hz,
// then the track's silence (a short track padded to 4 seconds) and zeros to the end of
// the last 2352-byte sector. The image drive and the burn
// source pull from it the same way, whether the track is an exact copy or converted.
class TrackSectorReader : public SectorSource {
public:
    static constexpr std::uint32_t kSectorBytes = AudioTrack::kBlockBytes;

    static std::uint64_t paddedSize(std::uint64_t bytes)
    {
        return (bytes + kSectorBytes - 1) / kSectorBytes * kSectorBytes;
    }

    // 16-bit samples as the disc takes them: little-endian, two bytes each.
    static void putLittleEndian(const std::int16_t* samples, std::size_t count, unsigned char* out)
    {
        for (std::size_t i = 0; i < count; ++i) {
            const auto v = static_cast<std::uint16_t>(samples[i]);
            out[2 * i] = static_cast<unsigned char>(v & 0xFF);
            out[2 * i + 1] = static_cast<unsigned char>(v >> 8);
        }
    }

    // The reader a track needs: its data chunk's bytes, or its converted frames.
    static std::unique_ptr<TrackSectorReader> forTrack(const AudioTrack& track);
};

}  // namespace sonnelo
