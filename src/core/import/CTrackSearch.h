#pragma once

#include "import/TimelineEvent.h"
#include "timecode/CTimeCode.h"

#include <cstdint>
#include <vector>

namespace sonnelo {

// A position on the song's timeline and the event it belongs to.
struct EVENTPOS {
    CTimeCode timecode;
    std::uint32_t entryNo = 0;     // 0 before any event has been found
    std::uint32_t eventIndex = 0;  // index into CTrackSearch::events()
    std::uint8_t movedToLocateA = 0;
};

// The four searches over one track's events that decide which stretch of which event
// lands where on the track's timeline. Events are visited in entry order: by ascending
// entry number, the last stored event of a repeated number, entry number 0 never placed
// and left-over slots holding the first event, as the recorder orders its takes.
//
// Events whose end is not after their start play nothing and would let the searches
// cycle on one position; they are left out before the entry order is built.
class CTrackSearch {
public:
    explicit CTrackSearch(std::vector<TimelineEvent> events);

    const std::vector<TimelineEvent>& events() const { return m_events; }
    const std::vector<std::int32_t>& entryIndex() const { return m_entryIndex; }

    static std::vector<std::int32_t> buildEntryOrder(const std::vector<TimelineEvent>& events);

    // The position where the track's file ends, and the event that ends it (in destEnd).
    void searchFileEndPos(std::uint16_t track, EVENTPOS& destEnd, CTimeCode& fileEndTc) const;
    // The segment that contains destSt, or else the earliest segment.
    void searchStPos(std::uint16_t track, EVENTPOS& destSt, EVENTPOS& destEnd,
                     const CTimeCode& fileEndTc) const;
    // Where the segment from destSt to destEnd stops because a later entry takes over.
    void searchEndPos(std::uint16_t track, EVENTPOS& destSt, EVENTPOS& destEnd) const;
    // The event that carries on where a segment ended.
    void searchNextFilePos(std::uint16_t track, EVENTPOS& destSt, EVENTPOS& destEnd) const;

    // An event names a record: the record takes its entry number and index.
    void name(EVENTPOS& pos, std::uint32_t eventIndex) const;

private:
    template <typename Fn> void pass(std::uint16_t track, Fn&& fn) const;

    std::vector<TimelineEvent> m_events;
    std::vector<std::int32_t> m_entryIndex;
};

}  // namespace sonnelo
