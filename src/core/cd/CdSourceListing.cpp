#include "cd/CdSourceListing.h"

#include "recorder/RecorderLayout.h"
#include "recorder/WaveFormat.h"

namespace sonnelo::cdsource {

bool isCdWaveFile(const std::string& path)
{
    if (!layout::hasExtension(path, "wav", "WAV"))
        return false;
    return isCdAudio(readWaveFormat(path));
}

std::vector<std::string> listCdWaveFiles(const FileSystem& fs, const std::string& folder)
{
    std::vector<std::string> names;
    if (folder.empty())
        return names;
    std::vector<FsEntry> entries;
    if (!fs.listFolderEntries(folder, entries))
        return names;
    for (const FsEntry& e : entries) {
        if (e.type == EntryType::RegularFile && isCdWaveFile(folder + "/" + e.name))
            names.push_back(e.name);
    }
    return names;
}

}  // namespace sonnelo::cdsource
