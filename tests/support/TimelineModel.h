#pragma once

#include "import/TimelineEvent.h"

#include <cstdint>
#include <vector>

namespace sonnelo::test {

// What the edit list plays, event by event as the import reads them (the model of
// support/EditListModel.h works on whole songs and files), with nothing of its searches:
// at each song position the covering event (destSt <= pos < destEnd on the track) with
// the highest entry number wins; a Silence event plays silence, any other its source
// from srcSt + pos - destSt. Entry numbers must differ: how the recorder orders repeated
// ones is the import's own rule, not modelled here.
class TimelineModel {
public:
    static constexpr std::int64_t kSilence = -1;

    explicit TimelineModel(std::vector<TimelineEvent> events)
        : m_events(std::move(events))
    { }

    // The source sample that plays at pos (counted from the source's data start), or
    // kSilence; eventIndex is set to the winning event when one plays.
    std::int64_t sampleAt(std::uint16_t track, std::uint32_t pos, std::size_t* eventIndex = nullptr) const
    {
        const TimelineEvent* winner = nullptr;
        std::size_t index = 0;
        for (std::size_t i = 0; i < m_events.size(); ++i) {
            const TimelineEvent& e = m_events[i];
            if (e.destCh != track || pos < e.destSt || pos >= e.destEnd)
                continue;
            if (winner == nullptr || e.entryNo > winner->entryNo) {
                winner = &e;
                index = i;
            }
        }
        if (winner == nullptr || winner->eventType == TimelineEvent::kSilence)
            return kSilence;
        if (eventIndex)
            *eventIndex = index;
        return std::int64_t{winner->srcSt} + (pos - winner->destSt);
    }

    // Whether any position in [from, to) plays a source sample.
    bool takesSourceSample(std::uint16_t track, std::uint32_t from, std::uint32_t to) const
    {
        std::uint32_t last = 0;
        for (const TimelineEvent& e : m_events)
            last = e.destCh == track && e.destEnd > last ? e.destEnd : last;
        for (std::uint32_t pos = from; pos < to && pos < last; ++pos) {
            if (sampleAt(track, pos) != kSilence)
                return true;
        }
        return false;
    }

private:
    std::vector<TimelineEvent> m_events;
};

}  // namespace sonnelo::test
