/*
 * Cuts one track's timeline into silent and source stretches and hands them to a sink in song
 * order. walkTrack holds a segment in st and end, each a time with an event index, and moves it
 * forward through the CTrackSearch calls; pos follows what has been delivered. Each stretch goes
 * through deliver, which clips it to the file end and turns the sink's answer into a reason to go
 * on or finish. takesSourceSample runs the same walk with a sink that only looks, so its answer
 * follows the same rules as a real import.
 */
#include "import/TrackWalk.h"

namespace sonnelo {

namespace {

std::uint32_t timeOf(const EVENTPOS& p)
{
    return p.timecode.m_word;
}

void setTime(EVENTPOS& p, std::uint32_t t)
{
    p.timecode = t;
}

}  // namespace

namespace {

// Stop comes from the sink and ends the walk as Stopped; ReachedEnd comes from the file end and
// ends it as Complete.
enum class Delivery { Go, Stop, ReachedEnd };

}  // namespace

TrackWalkEnd walkTrack(const CTrackSearch& search, std::uint16_t track, std::uint32_t fileEnd,
                       const std::function<bool(const TrackPiece&)>& sink)
{
    const auto& events = search.events();
    CTimeCode fileEndTc;
    fileEndTc = fileEnd;
    EVENTPOS st;
    EVENTPOS end;
    // Song position up to which the timeline has been laid down; the next piece must start exactly
    // here.
    std::uint32_t pos = 0;

    // The file ends at the file end: a Silence event that pulled the end back can
    // otherwise carry the walk on past it.
    auto deliver = [&](TrackPiece piece) {
        if (piece.length == 0)
            return Delivery::Go;
        // This test comes before the subtraction below, which would wrap for a piece starting past
        // the file end. With fileEnd 10000, a piece at 8000 of length 3000 is cut to 2000 and ends
        // the walk.
        if (piece.songPos >= fileEnd)
            return Delivery::ReachedEnd;
        const bool crosses = piece.length > fileEnd - piece.songPos;
        if (crosses)
            piece.length = fileEnd - piece.songPos;
        if (!sink(piece))
            return Delivery::Stop;
        return crosses ? Delivery::ReachedEnd : Delivery::Go;
    };
    auto silence = [&](std::uint32_t at, std::uint32_t n) {
        return deliver(TrackPiece{TrackPiece::Kind::Silence, at, n, 0, 0});
    };

    for (;;) {
        if (timeOf(st) != timeOf(end)) {
            search.searchStPos(track, st, end, fileEndTc);
        } else {
            search.searchNextFilePos(track, st, end);
            if (timeOf(st) == timeOf(end)) {
                // Nothing plays on here: silence up to the earliest start ahead.
                setTime(end, fileEnd);
                bool matched = false;
                for (std::int32_t slot : search.entryIndex()) {
                    const auto i = static_cast<std::uint32_t>(slot);
                    const TimelineEvent& e = events[i];
                    if (e.destCh != track)
                        continue;
                    // Each match pulls end back to its start, so the earliest start remains. From
                    // 1000 with fileEnd 9000, starts at 5000, 3000 and 7000 move end to 5000, then
                    // 3000, and reject 7000: the gap is 2000. Among equal starts the last in
                    // entryIndex order wins.
                    if (timeOf(st) <= e.destSt && e.destSt <= timeOf(end)) {
                        search.name(st, i);
                        search.name(end, i);
                        setTime(end, e.destSt);
                        matched = true;
                    }
                }
                const std::uint32_t gap = timeOf(end) > timeOf(st) ? timeOf(end) - timeOf(st) : 0;
                const Delivery d = silence(pos, gap);
                if (d != Delivery::Go)
                    return d == Delivery::Stop ? TrackWalkEnd::Stopped : TrackWalkEnd::Complete;
                // Without a match the silence just delivered ran to the file end, so the track is
                // finished.
                if (!matched)
                    return TrackWalkEnd::Complete;
                pos += gap;
                setTime(st, timeOf(end));
                setTime(end, events[end.eventIndex].destEnd);
                search.name(st, end.eventIndex);
            }
        }

        search.searchEndPos(track, st, end);
        // Also keeps the unsigned length end - st further down from wrapping.
        if (timeOf(st) > timeOf(end))
            return TrackWalkEnd::NothingToPlay;

        const std::uint32_t rel = timeOf(st);
        if (rel > pos) {
            const Delivery d = silence(pos, rel - pos);
            if (d != Delivery::Go)
                return d == Delivery::Stop ? TrackWalkEnd::Stopped : TrackWalkEnd::Complete;
            pos = rel;
        } else if (rel < pos) {
            return TrackWalkEnd::Overlap;
        }

        const TimelineEvent& playing = events[st.eventIndex];
        const std::uint32_t n = timeOf(end) - timeOf(st);
        Delivery d;
        if (playing.eventType == TimelineEvent::kSilence) {
            d = silence(pos, n);
        } else {
            // A segment may begin inside its event, and the source is then entered as far in. An
            // event at 1000 with srcSt 200, taken up at 1500, plays from source sample 700.
            const std::uint32_t into = timeOf(st) > playing.destSt ? timeOf(st) - playing.destSt : 0;
            d = deliver(TrackPiece{TrackPiece::Kind::Copy, pos, n, st.eventIndex, playing.srcSt + into});
        }
        if (d != Delivery::Go)
            return d == Delivery::Stop ? TrackWalkEnd::Stopped : TrackWalkEnd::Complete;
        if (timeOf(end) == fileEnd)
            return TrackWalkEnd::Complete;

        // The next segment starts where this one ended, with the event named in end. If that event
        // ends right there, st and end are equal and the next round searches for what follows.
        pos += n;
        setTime(st, timeOf(end));
        setTime(end, events[end.eventIndex].destEnd);
        search.name(st, end.eventIndex);
    }
}

std::uint32_t trackFileEnd(const CTrackSearch& search, std::uint16_t track)
{
    EVENTPOS endPos;
    CTimeCode fileEnd;
    search.searchFileEndPos(track, endPos, fileEnd);
    return fileEnd.m_word;
}

bool takesSourceSample(const CTrackSearch& search, std::uint16_t track, std::uint32_t from, std::uint32_t to)
{
    const std::uint32_t fileEnd = trackFileEnd(search, track);
    if (from >= to || fileEnd == 0)
        return false;
    bool taken = false;
    walkTrack(search, track, fileEnd, [&](const TrackPiece& piece) {
        if (piece.songPos >= to)
            return false;
        const std::uint64_t pieceEnd = std::uint64_t{piece.songPos} + piece.length;
        // Overwritten by each piece, but the walk stops at the first true, so a later piece can't
        // reset it. For 500 to 800, a Copy ending at 500 doesn't count, while one ending at 501
        // does.
        taken = piece.kind == TrackPiece::Kind::Copy && pieceEnd > from;
        return !taken;
    });
    return taken;
}

}  // namespace sonnelo
