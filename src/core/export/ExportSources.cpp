#include "export/ExportSources.h"

#include "platform/FileSystem.h"
#include "recorder/RecorderLayout.h"
#include "recorder/WaveFormat.h"

#include <algorithm>

namespace sonnelo {

namespace {

void noteTrackFile(TrackFileNames& names, const std::string& name)
{
    const int track = trackOfSourceName(name);
    if (track == 0)
        return;
    std::string& slot = names[static_cast<std::size_t>(track - 1)];
    const std::string lower = layout::trackFilePath("", track).substr(1);  // "tr%02d.wav"
    if (slot.empty() || name == lower)
        slot = name;
}

}  // namespace

bool ExportSourceList::anyTrack() const
{
    return std::any_of(trackFiles.begin(), trackFiles.end(), [](const std::string& n) { return !n.empty(); });
}

int trackOfSourceName(const std::string& name)
{
    // Exactly "tr" or "TR", two digits, ".", then the extension and nothing else.
    if (name.size() != 8 || !layout::hasExtension(name, "wav", "WAV"))
        return 0;
    return layout::trackOfFileName(name);
}

TrackFileNames findTrackFiles(const FileSystem& fs, const std::string& folder)
{
    TrackFileNames names;
    std::vector<FsEntry> entries;
    if (!fs.listFolderEntries(folder, entries))
        return names;
    for (const FsEntry& e : entries) {
        if (e.type != EntryType::Directory)
            noteTrackFile(names, e.name);
    }
    return names;
}

ExportSourceList listExportSources(const FileSystem& fs, const std::string& folder)
{
    ExportSourceList list;
    std::vector<FsEntry> entries;
    if (!fs.listFolderEntries(folder, entries))
        return list;
    for (const FsEntry& e : entries) {
        if (e.type == EntryType::Directory || !layout::hasExtension(e.name, "wav", "WAV"))
            continue;
        WaveFileInfo info;
        info.name = e.name;
        const WaveFormat format = readWaveFormat(folder + "/" + e.name);
        if (format.opened) {
            info.channels = format.channels;
            info.bits = format.bits;
            info.rate = static_cast<std::int32_t>(std::min<std::uint32_t>(format.rate, 0x7FFFFFFF));
            info.size = format.fileBytes;
        }
        list.files.push_back(std::move(info));
        noteTrackFile(list.trackFiles, e.name);
    }
    return list;
}

}  // namespace sonnelo
