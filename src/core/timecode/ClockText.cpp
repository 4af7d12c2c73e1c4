/*
 * Formats a length as text, letting minutes grow past 59.
 */
#include "timecode/ClockText.h"

#include <cstdio>

namespace sonnelo {

std::string minutesSecondsText(std::uint64_t seconds)
{
    // The largest count needs 22 bytes, terminator included.
    char text[48];
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

}  // namespace sonnelo
