#pragma once

#include "platform/FileSystem.h"

#include <string>
#include <vector>

// The WAV files a folder offers as CD tracks.
namespace sonnelo::cdsource {

// A file of CD audio: its extension exactly "wav" or "WAV", and its format 2 channels,
// 16 bits per sample, 44100 Hz. The file is opened read-only: listing must never
// rewrite it, and a write-protected recorder disk must list like any other.
bool isCdWaveFile(const std::string& path);

// The names of the folder's regular files that are CD audio, in listing order. A
// missing or empty folder path lists nothing.
std::vector<std::string> listCdWaveFiles(const FileSystem& fs, const std::string& folder);

}  // namespace sonnelo::cdsource
