/*
 * Works out what an edit list plays by visiting song positions one at a time, and generates random
 * songs to compare on. The track queries build on byEntry, which gives a track's events by
 * ascending entry number: trackEnd folds them into an end, window limits a range to that end,
 * playing paints them onto positions, and play turns the result into samples. The event pointers
 * refer into m_events, so a later addEvent can invalidate them. RandomSong::generate takes its
 * choices from the caller's generator, so adding or reordering draws changes the song a seed
 * gives.
 */
#include "support/EditListModel.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <sstream>

namespace sonnelo::test {

void EditListModel::addSource(const std::string& name, std::vector<std::int16_t> samples)
{
    // Adding a name again replaces its earlier samples.
    m_sources[name] = std::move(samples);
}

void EditListModel::addEvent(const ModelEvent& event)
{
    m_events.push_back(event);
}

std::vector<const ModelEvent*> EditListModel::byEntry(int track) const
{
    std::vector<const ModelEvent*> events;
    for (const ModelEvent& e : m_events) {
        // Reversed spans drop out together with empty ones, so callers can rely on destSt <
        // destEnd.
        if (e.track == track && e.destEnd > e.destSt)
            events.push_back(&e);
    }
    // Should two events share an entry number, the stable sort keeps them in the order they were
    // added.
    std::stable_sort(events.begin(), events.end(),
                     [](const ModelEvent* a, const ModelEvent* b) { return a->entryNo < b->entryNo; });
    return events;
}

std::uint32_t EditListModel::trackEnd(int track) const
{
    std::uint32_t end = 0;
    // Cuts [0,100) and [50,200) followed by a Silence [150,300) take the end to 100, 200 and then
    // 150. A Silence [150,180) would leave it at 200, because it stops short of the end.
    for (const ModelEvent* e : byEntry(track)) {
        if (!e->silence && e->destEnd >= end)
            end = e->destEnd;
        else if (e->silence && e->destSt <= end && end <= e->destEnd)
            end = e->destSt;
    }
    return end;
}

ModelWindow EditListModel::window(int track, bool ab, std::uint32_t a, std::uint32_t b) const
{
    const std::uint32_t end = trackEnd(track);
    if (!ab)
        return {0, end};
    // The outer max keeps the length from wrapping below zero when A lies past the track's end:
    // with end 300, A 500 and B 900 the window is {500, 500}, which is empty.
    return {a, std::max(a, std::min(b, end))};
}

std::vector<const ModelEvent*> EditListModel::playing(int track, ModelWindow window) const
{
    // Painted in ascending entry order: the highest entry covering a position is painted last.
    std::vector<const ModelEvent*> at(window.length(), nullptr);
    for (const ModelEvent* e : byEntry(track)) {
        // Clipping to the window keeps p - window.start inside the vector. An event wholly outside
        // it gives from >= to and paints nothing.
        const std::uint32_t from = std::max(e->destSt, window.start);
        const std::uint32_t to = std::min(e->destEnd, window.end);
        for (std::uint32_t p = from; p < to; ++p)
            at[p - window.start] = e;
    }
    return at;
}

std::int16_t EditListModel::sampleOf(const ModelEvent& cut, std::uint32_t p) const
{
    const auto source = m_sources.find(cut.source);
    if (source == m_sources.end())
        return 0;
    // The sum is made in 64 bits so that a large srcSt cannot wrap back into the source. p must
    // not lie before destSt, since that subtraction is unsigned. With srcSt 100 and destSt 50,
    // position 60 reads sample 110.
    const std::uint64_t index = std::uint64_t{cut.srcSt} + (p - cut.destSt);
    return index < source->second.size() ? source->second[index] : std::int16_t{0};
}

std::size_t EditListModel::sourceLength(const std::string& name) const
{
    const auto source = m_sources.find(name);
    return source == m_sources.end() ? 0 : source->second.size();
}

std::vector<std::int16_t> EditListModel::play(int track, ModelWindow window) const
{
    const std::vector<const ModelEvent*> at = playing(track, window);
    std::vector<std::int16_t> out(at.size(), 0);
    for (std::size_t i = 0; i < at.size(); ++i) {
        // Positions without an event, or with a Silence on top, keep the 0 that out was filled
        // with.
        if (at[i] && !at[i]->silence)
            out[i] = sampleOf(*at[i], window.start + static_cast<std::uint32_t>(i));
    }
    return out;
}

namespace {

// Both bounds are inclusive, and lo must not exceed hi.
std::uint32_t uniform(std::mt19937& rng, std::uint32_t lo, std::uint32_t hi)
{
    return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng);
}

}  // namespace

RandomSong RandomSong::generate(std::mt19937& rng)
{
    static const std::uint32_t kRates[] = {48000, 44100, 22050};
    RandomSong song;
    song.rate = kRates[uniform(rng, 0, 2)];

    const int sourceCount = static_cast<int>(uniform(rng, 1, 3));
    for (int id = 1; id <= sourceCount; ++id)
        song.sources[id] = uniform(rng, 50, 1500);

    std::vector<int> allTracks(16);
    std::iota(allTracks.begin(), allTracks.end(), 1);
    std::shuffle(allTracks.begin(), allTracks.end(), rng);
    const int trackCount = static_cast<int>(uniform(rng, 1, 3));
    // The front of a shuffled list gives distinct tracks. At most three are taken, so
    // allTracks[trackCount] is still an unused track further down.
    std::vector<int> used(allTracks.begin(), allTracks.begin() + trackCount);

    // Times anywhere, on a coarse grid, or at a handful of points, so that events meet
    // and share their starts and ends.
    static const std::uint32_t kGrids[] = {1, 25, 1};
    const std::uint32_t mode = uniform(rng, 0, 2);
    const std::uint32_t grid = kGrids[mode];
    std::vector<std::uint32_t> points;
    for (int i = 0; i < 5; ++i)
        points.push_back(uniform(rng, 0, 2000));
    points.push_back(0);
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    auto span = [&](std::uint32_t& st, std::uint32_t& end, std::uint32_t maxSt, std::uint32_t maxLength) {
        if (mode == 2) {
            const auto i = uniform(rng, 0, static_cast<std::uint32_t>(points.size() - 2));
            const auto j = uniform(rng, i + 1, static_cast<std::uint32_t>(points.size() - 1));
            st = points[i];
            end = points[j];
        } else {
            // On the grid of 25, a maxSt of 1500 and a maxLength of 800 give starts of 0 to 60
            // steps and lengths of 1 to 32 steps, so the span is never empty.
            st = uniform(rng, 0, maxSt / grid) * grid;
            end = st + uniform(rng, 1, maxLength / grid) * grid;
        }
    };

    // Unique entry numbers, in an order of lines of their own.
    const int eventCount = static_cast<int>(uniform(rng, 1, 4)) * trackCount;
    // Drawing from three times as many numbers as there are events leaves gaps: 6 events get six
    // different numbers from 1 to 18.
    std::vector<int> entries(static_cast<std::size_t>(eventCount) * 3);
    std::iota(entries.begin(), entries.end(), 1);
    std::shuffle(entries.begin(), entries.end(), rng);
    for (int i = 0; i < eventCount; ++i) {
        ModelEvent e;
        e.entryNo = entries[static_cast<std::size_t>(i)];
        // Dealing the tracks out in turn gives each one the same number of events, as eventCount
        // is a multiple of trackCount.
        e.track = used[static_cast<std::size_t>(i) % used.size()];
        e.silence = uniform(rng, 0, 3) == 0;
        span(e.destSt, e.destEnd, 1500, 800);
        if (!e.silence) {
            const int id = static_cast<int>(uniform(rng, 1, static_cast<std::uint32_t>(sourceCount)));
            e.source = sourceName(id);
            // The in-point lies inside the source; the event may run past its end.
            const std::uint32_t held = song.sources[id];
            // Sources hold at least 50 samples, so held - 1 cannot wrap.
            e.srcSt = uniform(rng, 0, held - 1);
        }
        song.events.push_back(e);
    }

    song.tracks = used;
    if (uniform(rng, 0, 3) == 0)
        song.tracks.push_back(allTracks[static_cast<std::size_t>(trackCount)]);  // a track with no events
    std::sort(song.tracks.begin(), song.tracks.end());

    song.ab = uniform(rng, 0, 2) == 0;
    if (song.ab) {
        // The locate points use the same grid or points as the events, so A and B can fall exactly
        // on an event's start or end.
        span(song.locateA, song.locateB, 2000, 1500);
    }
    return song;
}

int RandomSong::nextSourceId() const
{
    // The map is ordered by id, so its last element holds the highest one.
    return sources.empty() ? 1 : sources.rbegin()->first + 1;
}

int RandomSong::nextEntryNo() const
{
    int highest = 0;
    for (const ModelEvent& e : events)
        highest = std::max(highest, e.entryNo);
    return highest + 1;
}

std::string RandomSong::describe() const
{
    std::ostringstream out;
    out << rate << " Hz";
    if (ab)
        out << ", A-B " << locateA << ".." << locateB;
    out << ", tracks";
    for (int t : tracks)
        out << ' ' << t;
    out << "\nsources:";
    for (const auto& [id, samples] : sources)
        out << ' ' << sourceName(id) << '=' << samples;
    for (const ModelEvent& e : events) {
        out << "\n  entry " << e.entryNo << " track " << e.track << ' ';
        if (e.silence)
            out << "Silence";
        else
            out << "Cut " << e.source << '@' << e.srcSt;
        out << " [" << e.destSt << ',' << e.destEnd << ')';
    }
    return out.str();
}

}  // namespace sonnelo::test
