/*
 * Turns a song's edit events into one lane per track by repeating the import's own walk and
 * keeping its Copy pieces as blocks, joined where they carry on the same source. One CTrackSearch
 * over the events serves the tracks in turn, and each track's file end bounds its walk and raises
 * the song's end. The list of source files is drawn from the finished blocks alone.
 */
#include "analysis/LaneLayout.h"

#include "import/CTrackSearch.h"
#include "import/SongTimeline.h"
#include "import/TrackWalk.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <set>

namespace sonnelo {

std::vector<std::string> SongLayout::sourceFiles() const
{
    // The set only drops repeats; its plain string order would put "T10" before "T2", hence the
    // natural sort afterwards.
    std::set<std::string> seen;
    for (const Lane& lane : lanes)
        for (const LaneBlock& block : lane.blocks)
            seen.insert(block.sourceFile);
    std::vector<std::string> names(seen.begin(), seen.end());
    sortNatural(names);
    return names;
}

SongLayout layoutSong(const SongTimeline& song)
{
    SongLayout out;
    out.locateA = song.locateA;
    out.locateB = song.locateB;
    const CTrackSearch search(song.events);
    const auto& events = search.events();
    for (int track = 1; track <= layout::kTrackCount; ++track) {
        Lane& lane = out.lanes[static_cast<std::size_t>(track - 1)];
        lane.track = track;
        const auto t = static_cast<std::uint16_t>(track);
        const std::uint32_t fileEnd = trackFileEnd(search, t);
        lane.end = fileEnd;
        lane.playsNothing = !takesSourceSample(search, t, 0, 0xFFFFFFFFu);
        lane.playsNothingAB = !takesSourceSample(search, t, song.locateA, song.locateB);
        out.songEnd = std::max(out.songEnd, fileEnd);
        // An empty track keeps its number and flags but no blocks; its unread lines are still
        // added below.
        if (fileEnd == 0)
            continue;
        walkTrack(search, t, fileEnd, [&](const TrackPiece& piece) {
            if (piece.kind != TrackPiece::Kind::Copy)
                return true;
            const TimelineEvent& e = events[piece.eventIndex];
            // A piece that carries straight on from the block before it is one block.
            if (!lane.blocks.empty()) {
                LaneBlock& last = lane.blocks.back();
                // A block 1000..1500 that starts at source sample 200 takes in a piece at song
                // position 1500 only if that piece starts at source sample 200 + 500 = 700. The
                // 64-bit sum cannot wrap round to match a small srcPos.
                if (last.destOut == piece.songPos && last.entryNo == e.entryNo &&
                    last.sourceFile == e.srcFileName &&
                    std::uint64_t{last.sourceIn} + (last.destOut - last.destIn) == piece.srcPos) {
                    last.destOut = piece.songPos + piece.length;
                    return true;
                }
            }
            lane.blocks.push_back(LaneBlock{piece.songPos, piece.songPos + piece.length, e.entryNo,
                                            e.srcFileName, piece.srcPos});
            return true;
        });
    }
    for (const AdlLineProblem& line : song.lineProblems) {
        // The range is tested before the subtraction, since track 0 would otherwise index far
        // outside the array.
        if (line.track >= 1 && line.track <= layout::kTrackCount)
            out.lanes[static_cast<std::size_t>(line.track - 1)].unreadLines.push_back(line);
        else
            out.unplacedLines.push_back(line);
    }
    return out;
}

}  // namespace sonnelo
