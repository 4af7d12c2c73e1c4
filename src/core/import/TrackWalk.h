#pragma once

#include "import/CTrackSearch.h"

#include <cstdint>
#include <functional>

namespace sonnelo {

// One stretch of a track's timeline: silence, or samples of an event's source.
struct TrackPiece {
    enum class Kind { Silence, Copy };
    Kind kind = Kind::Silence;
    std::uint32_t songPos = 0;     // where the stretch lies on the song's timeline
    std::uint32_t length = 0;      // samples
    std::uint32_t eventIndex = 0;  // Copy: the event whose source plays
    std::uint32_t srcPos = 0;      // Copy: first source sample, from the source's data start
};

enum class TrackWalkEnd {
    Complete,       // the timeline reached the file end
    Stopped,        // the piece sink asked to stop (cancel, write failure)
    NothingToPlay,  // a segment would start after its end: nothing to import
    Overlap,        // a segment would begin before what is already laid down
};

// Walks one track from song position 0 to its file end, segment by segment, and hands
// each stretch in timeline order to the sink; the sink returns false to stop.
TrackWalkEnd walkTrack(const CTrackSearch& search, std::uint16_t track, std::uint32_t fileEnd,
                       const std::function<bool(const TrackPiece&)>& sink);

// The song position where the track's file ends; 0 when it has none.
std::uint32_t trackFileEnd(const CTrackSearch& search, std::uint16_t track);

// True when the walk of the track lays at least one source sample between song positions
// from and to (to excluded). As the edit list says: whether the source file holds that
// sample is not looked at (past its end it plays silence).
bool takesSourceSample(const CTrackSearch& search, std::uint16_t track, std::uint32_t from, std::uint32_t to);

}  // namespace sonnelo
