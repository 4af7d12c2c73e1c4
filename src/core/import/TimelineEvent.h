#pragma once

#include <cstdint>
#include <string>

namespace sonnelo {

// The parts of an ADL event that the import reads, as sample counts.
struct TimelineEvent {
    static constexpr std::uint16_t kCut = 1;
    static constexpr std::uint16_t kSilence = 2;

    std::uint16_t entryNo = 0;
    std::uint8_t destCh = 0;  // recorder track 1..16
    std::uint16_t eventType = kCut;
    std::uint32_t destSt = 0;   // song position where the event starts
    std::uint32_t destEnd = 0;  // song position where it ends (exclusive)
    std::uint32_t srcSt = 0;    // first sample of the source played at destSt
    std::string srcFileName;    // file name inside the song folder
};

}  // namespace sonnelo
