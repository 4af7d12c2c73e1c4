#include "cd/CdSourceListing.h"

#include "recorder/RecorderLayout.h"
#include "wave/CWave.h"

namespace sonnelo::cdsource {

bool isCdWaveFile(const std::string& path)
{
    if (!layout::hasExtension(path, "wav", "WAV"))
        return false;
    CWave wave;
    if (!wave.OpenFile(path, true))
        return false;
    std::uint16_t channels = 0;
    std::uint16_t bits = 0;
    std::uint32_t rate = 0;
    const bool read = wave.GetFormat(channels, bits, rate);
    wave.CloseFile();
    return read && channels == 2 && bits == 16 && rate == 44100;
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
