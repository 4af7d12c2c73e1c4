/*
 * Turns level figures into display text; clipTip and acrossTracks build their sentences on length
 * and decibels, so a figure is rounded the same way in each sentence.
 */
#include "analysis/LevelText.h"

#include "timecode/ClockText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sonnelo::leveltext {

std::string decibels(double db, int decimals)
{
    if (std::isinf(db) && db < 0)
        return "-inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, db);
    // A level that rounds to zero from below reads 0, not "-0.0".
    if (text[0] == '-' && std::fabs(std::strtod(text, nullptr)) == 0.0)
        return text + 1;
    return text;
}

std::string length(std::uint64_t frames, std::uint32_t rate)
{
    if (rate == 0)
        return {};
    // Integer division drops the part second: 550000 frames at 44100 are 12 seconds.
    return minutesSecondsText(frames / rate);
}

std::string clipTip(const FileLevels& levels, LevelStream stream)
{
    const std::uint64_t runs = levels.figures.clipRuns;
    return std::string(stream == LevelStream::CdAudio ? "Clips on the CD: " : "Clips: ") +
           std::to_string(runs) + (runs == 1 ? " run" : " runs") + " of " + std::to_string(kClipRunSamples) +
           " or more full-scale samples in a row, the first at " +
           length(levels.figures.firstClipFrame, levels.rate);
}

std::string acrossTracks(double quietestLufs, double loudestLufs)
{
    // The unrounded values are compared. Two negative infinities are equal as well, so silence
    // alone takes this single-figure form.
    if (quietestLufs == loudestLufs)
        return "Loudness across tracks: " + decibels(loudestLufs, 1) + " LUFS";
    return "Loudness range across tracks: " + decibels(quietestLufs, 1) + " to " + decibels(loudestLufs, 1) +
           " LUFS";
}

}  // namespace sonnelo::leveltext
