#pragma once

#include "adl/AdlLineProblem.h"
#include "adl/CAdl.h"

#include <cstdint>

namespace sonnelo {

// Reads the fields of one "(Entry)" line into event. False when the line cannot be
// used as an event: a field missing, not a number, not a known value or out of range,
// a time that is not a TCF, passes the 32-bit count or is at another rate than the
// song (songRateIndex, the TCF rate index of the sequence's rate; 0 checks no rate).
// The problem then says why, with the entry number and track where they could be
// read; its line number is the caller's.
bool readEntryLine(const char* line, std::uint8_t songRateIndex, CAdl::_EVENT& event,
                   AdlLineProblem& problem);

}  // namespace sonnelo
