#include "export/ExportLeftovers.h"

#include "export/NewSongFolder.h"
#include "fileio/FileIo.h"
#include "recorder/RecorderLayout.h"

#include <functional>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sonnelo::leftovers {

namespace {

// Visits the names of a folder's entries; links are never followed here.
void forEachName(const std::string& folder, const std::function<void(const std::string&)>& visit)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir))
        visit(entry->d_name);
    ::closedir(dir);
}

bool isKind(const std::string& path, mode_t kind)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

}  // namespace

int removeFromVolume(const std::string& volumeFolder)
{
    int removed = 0;
    forEachName(volumeFolder, [&](const std::string& name) {
        const std::string path = volumeFolder + "/" + name;
        if (layout::isProbeFolderName(name)) {
            // Non-recursive: a probe someone filled stays.
            if (isKind(path, S_IFDIR) && ::rmdir(path.c_str()) == 0)
                ++removed;
            return;
        }
        const std::string song = layout::songOfNewSongTempName(name);
        if (!song.empty() && NewSongFolder::RemoveIfOurs(path, song))
            ++removed;
    });
    return removed;
}

int removeFromSong(const std::string& songFolder)
{
    int removed = 0;
    forEachName(songFolder, [&](const std::string& name) {
        const std::string path = songFolder + "/" + name;
        if (layout::isRecorderTempName(name) && isKind(path, S_IFREG) && fileio::Unlink(path))
            ++removed;
    });
    return removed;
}

}  // namespace sonnelo::leftovers
