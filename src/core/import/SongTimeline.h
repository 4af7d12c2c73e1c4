#pragma once

#include "adl/AdlLineProblem.h"
#include "import/TimelineEvent.h"
#include "recorder/RecorderLayout.h"

#include <array>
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
    // Entry lines that could not be read, so play nothing, and the entries past the
    // list's limit of 5000, which the recorder does not play either.
    std::vector<AdlLineProblem> lineProblems;
    int leftOutEntries = 0;
};

// Every problem of the song's edit list, one text each: the lines that could not be
// read ("line 47: event 0002, track 2: bad timecode 00.0x.00.12/0960"), then the
// entries left out.
std::vector<std::string> editListProblemTexts(const SongTimeline& song);
// The problems that may cost audio of the chosen tracks (chosen[t - 1]: track t): the
// lines of those tracks, the lines whose track could not be read and the entries left
// out. One text each, as editListProblemTexts.
std::vector<std::string> editListLossTexts(const SongTimeline& song,
                                           const std::array<bool, layout::kTrackCount>& chosen);

// Reads the song's ADL file read-only; false when it cannot be opened or read, with
// the reason in refusalReason when one is given.
bool loadSongTimeline(const std::string& adlPath, SongTimeline& song, std::string* refusalReason = nullptr);

}  // namespace sonnelo
