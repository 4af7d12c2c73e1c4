#include "export/ExportLeftovers.h"

#include "export/NewSongFolder.h"
#include "platform/FileSystem.h"
#include "recorder/RecorderLayout.h"

#include <vector>

namespace sonnelo::leftovers {

namespace {

// The names of a folder's entries, read whole before anything in it is removed.
std::vector<std::string> namesIn(const FileSystem& fs, const std::string& folder)
{
    std::vector<std::string> names;
    static_cast<void>(fs.scanFolder(folder, [&names](const FsEntry& entry) {
        names.push_back(entry.name);
        return true;
    }));
    return names;
}

// The entry itself is of that type; links are never followed here.
bool isEntryOf(const FileSystem& fs, const std::string& path, EntryType type)
{
    const ResultOf<FileInfo> info = fs.stat(path, Links::Refuse);
    return info && !info.value().link && info.value().type == type;
}

}  // namespace

int removeFromVolume(FileSystem& fs, const std::string& volumeFolder)
{
    int removed = 0;
    for (const std::string& name : namesIn(fs, volumeFolder)) {
        const std::string path = volumeFolder + "/" + name;
        if (layout::isProbeFolderName(name)) {
            // Only an empty one: a probe someone filled stays.
            if (isEntryOf(fs, path, EntryType::Directory) && fs.removeFolder(path))
                ++removed;
            continue;
        }
        const std::string song = layout::songOfNewSongTempName(name);
        if (song.empty())
            continue;
        // A hidden song whose lock is held is another export's, in the making: it stays.
        // Its lock is held here while it goes.
        const ResultOf<std::unique_ptr<FileLock>> lock = fs.tryLock(path, LockMode::Exclusive);
        if (!lock && lock.kind() == ErrorKind::Busy)
            continue;
        if (NewSongFolder::RemoveIfOurs(fs, path, song))
            ++removed;
    }
    return removed;
}

int removeFromSong(FileSystem& fs, const std::string& songFolder)
{
    int removed = 0;
    for (const std::string& name : namesIn(fs, songFolder)) {
        const std::string path = songFolder + "/" + name;
        if (layout::isRecorderTempName(name) && isEntryOf(fs, path, EntryType::RegularFile) &&
            fs.removeFile(path))
            ++removed;
    }
    return removed;
}

}  // namespace sonnelo::leftovers
