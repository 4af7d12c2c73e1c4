#pragma once

#include "adl/AdlLineProblem.h"
#include "recorder/RecorderLayout.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sonnelo {

struct SongTimeline;

// One stretch of a track that plays a source: a Copy piece of the import's walk.
struct LaneBlock {
    std::uint32_t destIn = 0;   // song position of its first sample
    std::uint32_t destOut = 0;  // song position just past its last sample
    std::uint16_t entryNo = 0;
    std::string sourceFile;      // file name in the song folder
    std::uint32_t sourceIn = 0;  // source sample played at destIn
};

// What one track lane shows: the blocks in song order (gaps and Silence events lie
// between them, drawn empty), whether the track plays anything at all, and the edit
// list's lines of this track that could not be read.
struct Lane {
    int track = 0;          // 1..16
    std::uint32_t end = 0;  // the track's file end: where its import stops
    std::vector<LaneBlock> blocks;
    bool playsNothing = true;    // no source sample anywhere: the track is not offered
    bool playsNothingAB = true;  // none between locate points A and B (none when A >= B)
    std::vector<AdlLineProblem> unreadLines;
};

struct SongLayout {
    std::array<Lane, layout::kTrackCount> lanes;
    std::uint32_t songEnd = 0;  // the latest file end of any track
    std::uint32_t locateA = 0;
    std::uint32_t locateB = 0;
    // Lines that could not be read and name no track of 1 to 16.
    std::vector<AdlLineProblem> unplacedLines;

    // Every source file a block plays, once each, in naturalLess order (the order a
    // recorder writes its takes, so mostly the order they lie on its disk).
    std::vector<std::string> sourceFiles() const;
};

// The lanes of a song as the import would write its tracks: each track walked with
// walkTrack up to its file end, so what is drawn is exactly what is imported.
SongLayout layoutSong(const SongTimeline& song);

}  // namespace sonnelo
