#pragma once

#include <string>

// The names of a CUE/BIN disc image: NAME.cue and NAME.bin beside it.
namespace sonnelo::cdimage {

// A name the image's sheet can have: its file name ends in ".cue" in any case
// ("o.Cue", "disc.CUE") with something before it.
bool isCueName(const std::string& path);

// The path as the window takes a chosen name: as it is when it is a cue name, else
// with ".cue" added.
std::string withCueExtension(const std::string& path);

// The BIN file that goes with a cue path: NAME.cue gives NAME.bin, in any case of
// ".cue"; any other name gets ".bin" appended.
std::string binPathFor(const std::string& cuePath);

}  // namespace sonnelo::cdimage
