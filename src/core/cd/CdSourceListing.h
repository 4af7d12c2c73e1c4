#pragma once

#include "audio/AudioFormat.h"
#include "platform/FileSystem.h"

#include <optional>
#include <string>
#include <vector>

// The audio files a folder offers as CD tracks.
namespace sonnelo::cdsource {

// One file fit for a track, as the source list shows it.
struct CdSourceFile {
    std::string name;       // without folder
    std::string format;     // "48000 Hz 24-bit stereo"
    bool converts = false;  // not a WAV file of CD audio: converted while the disc is written
};

// The format as the list shows it: rate, sample format, channels.
std::string formatText(const AudioFormat& format);

// The file as a source, or none when it cannot become a track: the audio reader cannot
// open it, or it has neither one nor two channels. The file is opened read-only:
// listing must never rewrite it, and a write-protected recorder disk must list like
// any other.
std::optional<CdSourceFile> sourceFile(const std::string& folder, const std::string& name);

// The folder's regular files that can become tracks, in listing order. A missing or
// empty folder path lists nothing.
std::vector<CdSourceFile> listCdSources(const FileSystem& fs, const std::string& folder);

}  // namespace sonnelo::cdsource
