#pragma once

#include "import/TimelineEvent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sonnelo {

// What the import reads from a song's ADL file.
struct SongTimeline {
    std::vector<TimelineEvent> events;  // in the order of the file's entry lines
    std::uint16_t sampleRateCode = 0;   // the sequence's code: 1 = 48000 ... 5 = 88200
    std::uint32_t locateA = 0;          // memory 1
    std::uint32_t locateB = 0;          // memory 2
};

// Reads the song's ADL file read-only; false when it cannot be opened or read, with
// the reason in refusalReason when one is given.
bool loadSongTimeline(const std::string& adlPath, SongTimeline& song, std::string* refusalReason = nullptr);

}  // namespace sonnelo
