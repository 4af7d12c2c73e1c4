#pragma once

#include <string>

namespace sonnelo {

// A line of an ADL event list that could not be used as an event, and why.
struct AdlLineProblem {
    int lineNo = 0;     // counted from 1 in the file
    std::string entry;  // the entry number as written; empty when it could not be read
    int track = 0;      // the destination track as written, 1 to 16; 0 when it could not be read
    std::string what;   // "bad timecode 00.0x.00.12/0960"

    // "line 47: event 0002, track 2: bad timecode 00.0x.00.12/0960", leaving out what
    // could not be read.
    std::string text() const;
};

// "the edit list holds 5012 entries; the recorder plays the first 5000, 12 were left
// out"; empty when none was.
std::string adlLeftOutText(int leftOut);

}  // namespace sonnelo
