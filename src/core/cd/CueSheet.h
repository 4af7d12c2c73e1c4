#pragma once

#include "platform/DiscRecording.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sonnelo {

// Where one track lies in a BIN image, in blocks (2352-byte sectors) from its start.
struct CueTrackSpan {
    std::uint64_t preGapBlocks = 0;  // silence stored before the track (INDEX 00 to INDEX 01)
    std::uint64_t startBlock = 0;    // INDEX 01: the first block of the track's sound
    std::uint64_t lengthBlocks = 0;  // the track's sound, padded to whole blocks
};

// The CD-TEXT a cue sheet carries, UTF-8: TITLE and PERFORMER of the disc, and each
// track's TITLE (the disc's performer is every track's too). Empty texts are left out.
struct CueText {
    std::string title;
    std::string performer;
    std::vector<std::string> trackTitles;  // by track; missing ones are empty

    static CueText of(const BurnRequest& request);
};

// The layout and the cue sheet of an audio-CD image: one BINARY file of raw sectors,
// pre-gap silence stored before each track so that a burn of the image puts every
// track where a burn of the track list does. Track 1's first 2 seconds are the disc's
// own pause before the program area and are not stored; only a longer pre-gap's
// excess is.
class CueSheet {
public:
    static std::vector<CueTrackSpan> layout(const std::vector<DiscTrack>& tracks);

    // Blocks of the whole BIN file.
    static std::uint64_t imageBlocks(const std::vector<CueTrackSpan>& spans);

    // The cue sheet, lines ending in LF; binFileName is the BIN file's name without folder.
    // CD-TEXT goes as TITLE and PERFORMER lines, the disc's before the FILE line, a
    // track's after its TRACK line.
    static std::string text(const std::string& binFileName, const std::vector<CueTrackSpan>& spans,
                            const CueText& cdText = {});

    // Why a text cannot go in a cue sheet (it is written in double quotes on one line),
    // naming it; empty when every text can.
    static std::string textProblem(const CueText& cdText);

    // "mm:ss:ff" of a block count (75 frames a second); minutes may pass 99.
    static std::string msf(std::uint64_t blocks);
};

}  // namespace sonnelo
