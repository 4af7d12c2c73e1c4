#pragma once

#include "audio/AudioFormat.h"
#include "recorder/RecorderLayout.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sonnelo {

class FileSystem;

// One audio file of the computer folder as the export's table shows it; zeros for a WAV
// file that cannot be read.
struct WaveFileInfo {
    std::string name;
    std::int32_t rate = 0;
    std::int32_t bits = 0;
    std::int32_t channels = 0;
    std::uint64_t size = 0;
    bool audioRead = false;  // the audio reader opened it: audio holds its format
    AudioFormat audio;
};

// "48000 Hz 24-bit stereo FLAC"; "" when the audio reader could not open the file.
std::string formatText(const WaveFileInfo& file);

// The names of the track files found in a folder: entry t - 1 for track t, "" when
// the folder has none.
using TrackFileNames = std::array<std::string, layout::kTrackCount>;

// The export's view of a computer folder: every WAV file ("wav" or "WAV" extension) and
// every other file the audio reader opens (FLAC, AIFF...), in listing order, and which
// tracks have a track file ("tr%02d.EXT" or "TR%02d.EXT").
struct ExportSourceList {
    std::vector<WaveFileInfo> files;
    TrackFileNames trackFiles;

    bool present(int track) const { return !trackFiles[static_cast<std::size_t>(track - 1)].empty(); }
    bool anyTrack() const;
};

// The track a file name marks: "tr%02d.EXT" or "TR%02d.EXT" with t = 1..16 and the
// name's own extension EXT, one of "wav", "flac", "aif", "aiff" all in lower or all in
// upper case; 0 for any other name.
int trackOfSourceName(const std::string& name);

// The track files of a folder. Of two names for one track, the extension decides first:
// .wav wins, then .flac, then .aif or .aiff (a WAV copies as it is when it needs no
// conversion). Of two names with the same rank (tr01.wav and TR01.WAV on a file system
// that tells case), the lower-case "tr%02d.EXT" wins, else the first listed.
TrackFileNames findTrackFiles(const FileSystem& fs, const std::string& folder);

// Lists the folder: opens each WAV file read-only for its format and length. Folders
// are left out; a file that cannot be read is listed with zeros. Never fails: a folder
// that cannot be listed gives an empty list.
ExportSourceList listExportSources(const FileSystem& fs, const std::string& folder);

}  // namespace sonnelo
