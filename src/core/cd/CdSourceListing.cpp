/*
 * Finds the files of a folder that can become CD tracks. listCdSources() passes each regular file
 * to sourceFile(), which opens it, checks its channels and builds its row. A file that fails there
 * is left out without a message.
 */
#include "cd/CdSourceListing.h"

#include "audio/AudioSource.h"
#include "audio/ConversionText.h"
#include "platform/CdAudioFormat.h"
#include "recorder/WaveFormat.h"

namespace sonnelo::cdsource {

std::string formatText(const AudioFormat& format)
{
    // sourceFile() asks only for one or two channels; any other count, such as 6, would read "6
    // channels".
    const std::string channels = format.channels == 1   ? "mono"
                                 : format.channels == 2 ? "stereo"
                                                        : std::to_string(format.channels) + " channels";
    return std::to_string(format.rate) + " Hz " + sampleFormatText(format) + " " + channels;
}

std::optional<CdSourceFile> sourceFile(const std::string& folder, const std::string& name)
{
    const std::string path = folder + "/" + name;
    AudioSource source;
    if (!source.open(path))
        return std::nullopt;
    const AudioFormat& format = source.format();
    if (format.channels < 1 || format.channels > 2)
        return std::nullopt;
    // The same test the disc-recording service makes for a byte-exact track.
    const bool exact = isCdAudio(readWaveFormat(path)) &&
                       !needsConversion(format, AudioTarget{cdaudio::kSampleRate, cdaudio::kChannels});
    // Both tests must pass for a track to be copied as it is, so failing either one marks the file
    // as converted.
    return CdSourceFile{name, formatText(format), !exact};
}

std::vector<CdSourceFile> listCdSources(const FileSystem& fs, const std::string& folder)
{
    std::vector<CdSourceFile> files;
    if (folder.empty())
        return files;
    std::vector<FsEntry> entries;
    // A folder that cannot be read gives the same empty list as one without usable files.
    if (!fs.listFolderEntries(folder, entries))
        return files;
    for (const FsEntry& e : entries) {
        if (e.type != EntryType::RegularFile)
            continue;
        if (std::optional<CdSourceFile> file = sourceFile(folder, e.name))
            files.push_back(std::move(*file));
    }
    return files;
}

}  // namespace sonnelo::cdsource
