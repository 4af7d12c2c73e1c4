/*
 * Answers position queries on a track's timeline of possibly overlapping events. The constructor
 * drops empty events and builds a visiting order by rising entry number; the searches then walk
 * that order through pass, so an event with a higher entry number can override an earlier answer.
 * Positions are in-out arguments: the searches read the time code or entry number left in them by
 * the caller or by a previous search, and leave them untouched where nothing matches, apart from
 * the flag searchStPos clears.
 */
#include "import/CTrackSearch.h"

#include <algorithm>

namespace sonnelo {

namespace {

std::vector<TimelineEvent> withoutEmptyEvents(std::vector<TimelineEvent> events)
{
    events.erase(std::remove_if(events.begin(), events.end(),
                                [](const TimelineEvent& e) { return e.destEnd <= e.destSt; }),
                 events.end());
    return events;
}

}  // namespace

// buildEntryOrder reads m_events, so that member must stay declared before m_entryIndex.
CTrackSearch::CTrackSearch(std::vector<TimelineEvent> events)
    : m_events(withoutEmptyEvents(std::move(events)))
    , m_entryIndex(buildEntryOrder(m_events))
{ }

std::vector<std::int32_t> CTrackSearch::buildEntryOrder(const std::vector<TimelineEvent>& events)
{
    // Same result as repeatedly picking the smallest entry number above the previous
    // one (the last stored event winning ties), in O(n log n) instead of O(n^2).
    std::vector<std::int32_t> byEntry;
    byEntry.reserve(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].entryNo != 0)
            byEntry.push_back(static_cast<std::int32_t>(i));
    }
    // Stability matters: events with equal numbers keep their stored order, so the last of a run
    // is the last one stored.
    std::stable_sort(byEntry.begin(), byEntry.end(),
                     [&](std::int32_t a, std::int32_t b) { return events[a].entryNo < events[b].entryNo; });

    std::vector<std::int32_t> order;
    order.reserve(events.size());
    for (std::size_t k = 0; k < byEntry.size(); ++k) {
        const bool lastOfItsNumber =
            k + 1 == byEntry.size() || events[byEntry[k + 1]].entryNo != events[byEntry[k]].entryNo;
        if (lastOfItsNumber)
            order.push_back(byEntry[k]);
    }
    // Dropped events leave slots that point at event 0, which pass then visits again at the end.
    // Entry numbers 2, 0, 1, 2 give the order 2, 3, 0, 0.
    order.resize(events.size(), 0);
    return order;
}

void CTrackSearch::name(EVENTPOS& pos, std::uint32_t eventIndex) const
{
    // The index refers to the filtered m_events, not to the list given to the constructor. The
    // time code is left for the caller to set.
    pos.entryNo = m_events[eventIndex].entryNo;
    pos.eventIndex = eventIndex;
}

template <typename Fn> void CTrackSearch::pass(std::uint16_t track, Fn&& fn) const
{
    for (std::int32_t slot : m_entryIndex) {
        const auto index = static_cast<std::uint32_t>(slot);
        if (m_events[index].destCh == track)
            fn(index, m_events[index]);
    }
}

void CTrackSearch::searchFileEndPos(std::uint16_t track, EVENTPOS& destEnd, CTimeCode& fileEndTc) const
{
    fileEndTc = std::uint32_t{0};
    pass(track, [&](std::uint32_t i, const TimelineEvent& e) {
        const std::uint32_t fileEnd = fileEndTc.m_word;
        if (e.eventType != TimelineEvent::kSilence) {
            // With sound at 0 to 100, a silence at 80 to 120 pulls the end back to 80; a later
            // sound ending at 90 moves it to 90.
            if (fileEnd <= e.destEnd) {
                fileEndTc = e.destEnd;
                destEnd.timecode = e.destEnd;
                name(destEnd, i);
            }
        } else if (e.destSt <= fileEnd && fileEnd <= e.destEnd) {
            // A silence that spans the end reached so far pulls it back to its start.
            fileEndTc = e.destSt;
            destEnd.timecode = e.destSt;
            name(destEnd, i);
        }
    });
}

void CTrackSearch::searchStPos(std::uint16_t track, EVENTPOS& destSt, EVENTPOS& destEnd,
                               const CTimeCode& fileEndTc) const
{
    bool matched = false;
    auto take = [&](std::uint32_t i, const TimelineEvent& e) {
        destSt.timecode = e.destSt;
        name(destSt, i);
        destEnd.timecode = e.destEnd;
        name(destEnd, i);
        matched = true;
    };
    // Saved first, because take overwrites destSt.entryNo and the second pass still needs the
    // original bound.
    const std::uint32_t minEntry = destSt.entryNo;

    pass(track, [&](std::uint32_t i, const TimelineEvent& e) {
        if (e.entryNo < minEntry)
            return;
        // Each hit moves the position that later events are tested against: from 150, an event at
        // 100 to 200 moves it to 100, and a following one at 120 to 300 no longer matches.
        if (e.destSt <= destSt.timecode.m_word && destSt.timecode.m_word <= e.destEnd)
            take(i, e);
    });

    if (!matched) {
        std::uint32_t limit = fileEndTc.m_word;
        pass(track, [&](std::uint32_t i, const TimelineEvent& e) {
            if (e.entryNo < minEntry)
                return;
            // The shrinking limit leads to the earliest start not after the file end: with limit
            // 300, starts 200, 100 and 250 end at 100.
            if (e.destSt <= limit) {
                take(i, e);
                limit = e.destSt;
            }
        });
    }
    destSt.movedToLocateA = 0;
}

void CTrackSearch::searchEndPos(std::uint16_t track, EVENTPOS& destSt, EVENTPOS& destEnd) const
{
    const std::uint32_t entry = destSt.entryNo;
    pass(track, [&](std::uint32_t i, const TimelineEvent& e) {
        if (e.entryNo <= entry)
            return;
        // Each hit shortens the range, so the nearest overlapping start remains: for 100 to 500,
        // later entries starting at 300 and 400 give 300.
        if (destSt.timecode.m_word <= e.destSt && e.destSt <= destEnd.timecode.m_word) {
            destEnd.timecode = e.destSt;
            name(destEnd, i);
        }
    });
}

void CTrackSearch::searchNextFilePos(std::uint16_t track, EVENTPOS& destSt, EVENTPOS& destEnd) const
{
    const std::uint32_t remembered = destSt.entryNo;
    pass(track, [&](std::uint32_t i, const TimelineEvent& e) {
        const std::uint32_t at = destSt.timecode.m_word;
        // The end is exclusive here, unlike in searchStPos, so an event that stops exactly at the
        // position is passed over. The last match visited wins, and the start time code stays as
        // it was.
        if (e.destSt <= at && at < e.destEnd && e.entryNo != remembered) {
            name(destSt, i);
            destEnd.timecode = e.destEnd;
            name(destEnd, i);
        }
    });
}

}  // namespace sonnelo
