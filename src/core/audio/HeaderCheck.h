#pragma once

#include "platform/FileSystem.h"

#include <string>

namespace sonnelo {

// Reads the header of a WAV, AIFF or FLAC file by its own rules, to say why the audio
// reader refused it or found no samples in it: "the header is cut short", "no audio, the
// header declares 0 channels", "it is FLAC of 12 bits a sample, a width the audio reader
// does not decode", "no audio, it has no data chunk". Empty when the header shows nothing
// wrong (or the file is none of those containers). Read-only; never blocks.
std::string headerProblem(File& file);
std::string headerProblem(const std::string& path, FileSystem* fs = nullptr);

}  // namespace sonnelo
