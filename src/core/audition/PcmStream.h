#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sonnelo {

// Interleaved 16-bit little-endian frames.
struct PcmFormat {
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;

    std::uint32_t frameBytes() const { return 2u * channels; }
    bool operator==(const PcmFormat& other) const { return rate == other.rate && channels == other.channels; }
};

// Sound to listen to, pulled in order from one thread: the bytes a track will be on
// its way out (an imported file, a disc, a recorder file), read as the engines write them.
class PcmStream {
public:
    virtual ~PcmStream() = default;

    virtual PcmFormat format() const = 0;
    // Up to size bytes, whole frames; fewer only at the end. 0: the end, or a failure
    // that failure() names.
    virtual std::size_t read(std::uint8_t* buffer, std::size_t size) = 0;
    // Why the stream stopped short or gives nothing; "" while it is fine.
    virtual const std::string& failure() const = 0;
};

}  // namespace sonnelo
