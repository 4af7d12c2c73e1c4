#pragma once

#include <string>

// What an export cut short by a crash leaves behind, removed by the next export. Only
// names of the export's own hidden patterns are touched, and only what the export puts
// there: never a link's target, never anything a user may have made.
namespace sonnelo {
class FileSystem;
}

namespace sonnelo::leftovers {

// Empty probe folders and hidden new-song folders at the top of the volume, but none
// whose lock another export holds; the number removed.
int removeFromVolume(FileSystem& fs, const std::string& volumeFolder);

// Recorder files cut short in a song folder (regular files of the copy pattern). Only
// under the song's lock: another export's copies in flight have the same pattern.
int removeFromSong(FileSystem& fs, const std::string& songFolder);

}  // namespace sonnelo::leftovers
