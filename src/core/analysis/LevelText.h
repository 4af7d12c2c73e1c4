#pragma once

#include "analysis/LevelAnalysis.h"

#include <cstdint>
#include <string>

namespace sonnelo {

// The texts of the level figures, shared by the command line and the panels.
namespace leveltext {

// A level in dB with the decimals given ("-3.01"); "-inf" for digital silence.
std::string decibels(double db, int decimals);
// "m:ss" of frames at rate, whole seconds rounded down ("3:07"); "" without a rate.
std::string length(std::uint64_t frames, std::uint32_t rate);
// The tool tip of a file that clips: "Clips: 2 runs of 3 or more full-scale samples in a
// row, the first at 0:12" (the CD's stream: "Clips on the CD: ...").
std::string clipTip(const FileLevels& levels, LevelStream stream);
// "Loudness range across tracks: -14.2 to -9.8 LUFS"; one measured track gives one
// figure ("Loudness across tracks: -14.2 LUFS"); silence alone, "-inf".
std::string acrossTracks(double quietestLufs, double loudestLufs);

}  // namespace leveltext

}  // namespace sonnelo
