/*
 * Turns a folder listing into the export's table of audio files and its map of track number to
 * file name. Both folder functions pass names through noteTrackFile, which keeps one winner per
 * track, so the two agree on precedence. findTrackFiles goes by names alone and opens nothing;
 * listExportSources also opens each file with the audio reader, and reads a WAV file's header as
 * well. A folder that cannot be listed gives an empty result, not an error.
 */
#include "export/ExportSources.h"

#include "audio/AudioSource.h"
#include "audio/ConversionText.h"
#include "platform/FileSystem.h"
#include "recorder/RecorderLayout.h"
#include "recorder/WaveFormat.h"

#include <algorithm>

namespace sonnelo {

namespace {

std::uint64_t fileBytesOf(const FileSystem& fs, const std::string& path)
{
    const ResultOf<FileInfo> info = fs.stat(path);
    return info ? info.value().size : 0;
}

// Rank of a track file's extension: 0 for WAV, 1 FLAC, 2 AIFF; 3 for none of them.
int extensionRank(const std::string& name)
{
    if (layout::hasExtension(name, "wav", "WAV"))
        return 0;
    if (layout::hasExtension(name, "flac", "FLAC"))
        return 1;
    if (layout::hasExtension(name, "aif", "AIF") || layout::hasExtension(name, "aiff", "AIFF"))
        return 2;
    return 3;
}

void noteTrackFile(TrackFileNames& names, const std::string& name)
{
    const int track = trackOfSourceName(name);
    if (track == 0)
        return;
    // Slots count from 0, tracks from 1. With "TR01.WAV" in slot 0, "tr01.flac" loses (rank 1
    // against 0), then "tr01.wav" wins: equal rank, lower case against upper. A full tie keeps the
    // name listed first.
    std::string& slot = names[static_cast<std::size_t>(track - 1)];
    const bool lower = name[0] == 't';
    if (slot.empty() || extensionRank(name) < extensionRank(slot) ||
        (extensionRank(name) == extensionRank(slot) && lower && slot[0] != 't'))
        slot = name;
}

}  // namespace

std::string formatText(const WaveFileInfo& file)
{
    if (!file.audioRead)
        return std::string();
    const AudioFormat& a = file.audio;
    return std::to_string(a.rate) + " Hz " + sampleFormatText(a) + " " + channelsText(a.channels) + " " +
           a.container;
}

bool ExportSourceList::anyTrack() const
{
    return std::any_of(trackFiles.begin(), trackFiles.end(), [](const std::string& n) { return !n.empty(); });
}

// "tr01.wav" has 8 characters and "tr01.flac" 9, so the size test drops longer names before the
// layout's parser sees them. Callers take 0 as no track.
int trackOfSourceName(const std::string& name)
{
    // Exactly "tr" or "TR", two digits, ".", then the extension and nothing else.
    if ((name.size() != 8 && name.size() != 9) || extensionRank(name) == 3)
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
        if (e.type == EntryType::Directory)
            continue;
        const std::string path = folder + "/" + e.name;
        const bool wav = layout::hasExtension(e.name, "wav", "WAV");
        WaveFileInfo info;
        info.name = e.name;
        AudioSource source;
        info.audioRead = static_cast<bool>(source.open(path));
        if (info.audioRead)
            info.audio = source.format();
        source.close();
        if (wav) {
            // Every WAV file is listed, what its header says shown as it is.
            const WaveFormat format = readWaveFormat(path);
            if (format.opened) {
                info.channels = format.channels;
                info.bits = format.bits;
                // Capped before the cast: a header may claim a rate above the signed maximum,
                // which would otherwise show as negative.
                info.rate = static_cast<std::int32_t>(std::min<std::uint32_t>(format.rate, 0x7FFFFFFF));
                info.size = format.fileBytes;
            }
        } else if (info.audioRead) {
            info.channels = info.audio.channels;
            info.bits = info.audio.bits;
            info.rate = static_cast<std::int32_t>(std::min<std::uint32_t>(info.audio.rate, 0x7FFFFFFF));
            info.size = fileBytesOf(fs, path);
        } else {
            // Skipped before noteTrackFile, so an unreadable "tr02.flac" marks no track here,
            // though findTrackFiles would take its name.
            continue;  // not audio the reader knows
        }
        list.files.push_back(std::move(info));
        // Uses e.name because info has just been moved from.
        noteTrackFile(list.trackFiles, e.name);
    }
    return list;
}

}  // namespace sonnelo
