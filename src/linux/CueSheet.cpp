/*
 * Computes where each track lies in a BIN image and prints that layout as a cue sheet. layout()
 * must run first; imageBlocks() and text() only read the spans it returns.
 */
#include "linux/CueSheet.h"

#include <cstdio>

namespace sonnelo {

std::vector<CueTrackSpan> CueSheet::layout(const std::vector<DiscTrack>& tracks)
{
    std::vector<CueTrackSpan> spans;
    spans.reserve(tracks.size());
    // With a first gap equal to the default and 1000 blocks of audio, track 1 starts at 0; a
    // second track with gap 150 and length 500 then starts at 1150 and ends at 1650.
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        CueTrackSpan span;
        span.preGapBlocks = tracks[i].preGapBlocks;
        // Only the part beyond the default gap is stored in the image; a shorter gap becomes 0.
        if (i == 0)
            span.preGapBlocks = span.preGapBlocks > DiscRecording::kDefaultPreGapBlocks
                                    ? span.preGapBlocks - DiscRecording::kDefaultPreGapBlocks
                                    : 0;
        span.startBlock = at + span.preGapBlocks;
        span.lengthBlocks = tracks[i].audio.lengthBlocks();
        at = span.startBlock + span.lengthBlocks;
        spans.push_back(span);
    }
    return spans;
}

std::uint64_t CueSheet::imageBlocks(const std::vector<CueTrackSpan>& spans)
{
    return spans.empty() ? 0 : spans.back().startBlock + spans.back().lengthBlocks;
}

std::string CueSheet::msf(std::uint64_t blocks)
{
    char text[48];
    // 75 blocks make a second: 4580 blocks are 61 seconds and 5 blocks, printed as 01:01:05.
    // Minutes run on past 59, as there is no field for hours.
    std::snprintf(text, sizeof text, "%02llu:%02u:%02u", static_cast<unsigned long long>(blocks / 75 / 60),
                  static_cast<unsigned>(blocks / 75 % 60), static_cast<unsigned>(blocks % 75));
    return text;
}

std::string CueSheet::text(const std::string& binFileName, const std::vector<CueTrackSpan>& spans)
{
    std::string cue = "FILE \"" + binFileName + "\" BINARY\n";
    for (std::size_t i = 0; i < spans.size(); ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "  TRACK %02u AUDIO\n", static_cast<unsigned>(i + 1));
        cue += line;
        if (spans[i].preGapBlocks > 0)
            cue += "    INDEX 00 " + msf(spans[i].startBlock - spans[i].preGapBlocks) + "\n";
        cue += "    INDEX 01 " + msf(spans[i].startBlock) + "\n";
    }
    return cue;
}

}  // namespace sonnelo
