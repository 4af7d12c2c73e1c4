#pragma once

#include "platform/FileSystem.h"
#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sonnelo {

// What the import panel shows of a song before anything is imported.
struct SongInfo {
    bool adlRead = false;                                 // the song's ADL file opened and read
    std::string adlRefusal;                               // why it was not, when adlRead is false
    std::array<bool, layout::kTrackCount> available{};    // available[t - 1]: track t holds audio
    std::array<bool, layout::kTrackCount> availableAB{};  // and some of it between locate points A and B
    std::uint16_t sampleRateCode = 0;
    std::string rateText;  // "48000", "44100", ... or "" for an unknown code
    std::string bitText;   // "16", "24", " 8", or "?" (only when adlRead)
    std::uint32_t locateA = 0;
    std::uint32_t locateB = 0;
    // The edit list's lines that could not be read and the entries it left out, one
    // text each ("line 47: event 0002, track 2: bad timecode 00.0x.00.12/0960").
    std::vector<std::string> editListProblems;
    int unreadLines = 0;  // how many of them are lines; the rest tell the entries left out

    bool anyAvailable() const;
    // Import between the locate points needs A before B.
    bool locateRangeUsable() const { return locateA < locateB; }
};

// A position on the song's timeline as the user reads it: "00:01:12.500" (hours,
// minutes, seconds and milliseconds, cut down to the millisecond) at rateHz; the plain
// sample count followed by " samples" when the rate is unknown (0).
std::string positionText(std::uint32_t samples, std::uint32_t rateHz);

// The song's locate points: "A 00:01:12.500  B 00:03:40.000".
std::string locatePointsText(const SongInfo& info);

// Reads the song's ADL file and the format of the song folder's first WAV file; the
// edit list as read goes to timeline when one is given (the song view lays it out).
struct SongTimeline;
SongInfo readSongInfo(const FileSystem& fs, const RecorderSong& song, SongTimeline* timeline = nullptr);

// The tracks that hold audio: those whose import takes at least one sample from a
// source, found by the walk the import itself makes (so a Cut that a later Silence
// covers whole offers nothing). Between song positions from and to (excluded) when given.
struct TimelineEvent;
std::array<bool, layout::kTrackCount> availableTracks(const std::vector<TimelineEvent>& events,
                                                      std::uint32_t from = 0, std::uint32_t to = 0xFFFFFFFFu);

// The text of an ADL sample-rate code, "" for an unknown one.
std::string rateTextOfCode(std::uint16_t code);

}  // namespace sonnelo
