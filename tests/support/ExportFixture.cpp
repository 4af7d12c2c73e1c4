/*
 * Sets up a recorder volume and a source folder inside a temporary directory and runs export jobs
 * between them, using the fixture's own file system, workspace, alerts, progress sink and cancel
 * flag. Input comes from trackFile and song, request describes the job and run carries it out;
 * adlText, entryLines and dataOf then read back what is on disk. Song paths come from RecorderSong
 * throughout, so that setup, job and checks agree on the places.
 */
#include "support/ExportFixture.h"

#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sonnelo::test {

ExportFixture::ExportFixture()
{
    volumeFolder = dir.file("REC");
    sourceFolder = dir.file("pc");
    std::filesystem::create_directories(volumeFolder);
    std::filesystem::create_directories(sourceFolder);
    // The fake workspace answers with an error for a folder that has no entry, so the volume needs
    // one before a job asks for its space.
    workspace.setFreeBytes(volumeFolder, std::uint64_t{1} << 40);
    workspace.setLocalDate({2024, 5, 6});
}

std::int16_t ExportFixture::sampleOf(int track, std::uint32_t index)
{
    // Only the low 12 bits of the index fit, so values repeat every 4096 samples: for track 2,
    // indexes 5 and 4101 both give 0x2005.
    return static_cast<std::int16_t>((track << 12) | (index & 0xFFF));
}

std::string ExportFixture::trackFile(int track, std::uint32_t samples, std::uint32_t rate, std::uint16_t bits,
                                     std::uint16_t channels, const std::string& name)
{
    std::vector<std::int16_t> pcm;
    pcm.reserve(samples);
    for (std::uint32_t i = 0; i < samples; ++i)
        pcm.push_back(sampleOf(track, i));
    const std::string path =
        name.empty() ? layout::trackFilePath(sourceFolder, track) : sourceFolder + "/" + name;
    // bits and channels go to the fmt call alone; the data is the same run of 16-bit samples
    // whatever they say.
    WavBuilder().fmt(channels, rate, bits).data(WavBuilder::pcm16(pcm)).write(path);
    return path;
}

void ExportFixture::song(const std::string& name, AdlBuilder adl)
{
    std::filesystem::create_directories(songFolder(name));
    adl.title(name).write(RecorderSong(volumeFolder, name).adlPath());
}

ExportRequest ExportFixture::request(std::initializer_list<int> tracks, const std::string& songName) const
{
    ExportRequest r;
    r.song = RecorderSong(volumeFolder, songName);
    r.sourceFolder = sourceFolder;
    // Track numbers count from 1, the request's flags from 0.
    for (int t : tracks)
        r.tracks[static_cast<std::size_t>(t - 1)] = true;
    return r;
}

ExportReport ExportFixture::run(const ExportRequest& request)
{
    ExportJob job(fs, workspace, alerts, progress, cancel, &listener);
    return job.run(request);
}

std::string ExportFixture::songFolder(const std::string& songName) const
{
    return RecorderSong(volumeFolder, songName).folder();
}

std::string ExportFixture::songFile(const std::string& file, const std::string& songName) const
{
    return RecorderSong(volumeFolder, songName).file(file);
}

std::string ExportFixture::adlText(const std::string& songName) const
{
    std::ifstream in(RecorderSong(volumeFolder, songName).adlPath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> ExportFixture::entryLines(const std::string& songName) const
{
    std::vector<std::string> lines;
    std::istringstream in(adlText(songName));
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the line feed, so a CR LF ending would leave its carriage return
        // behind.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find("(Entry)") != std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

Bytes ExportFixture::dataOf(const std::string& path)
{
    const Bytes bytes = readFileBytes(path);
    // The chunks of a WAV file start after the 12-byte RIFF header, each with a 4-byte id and a
    // 4-byte size.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = le32At(bytes, at + 4);
        if (idAt(bytes, at) == "data")
            return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at + 8), bytes.end());
        // Chunks are padded to an even length: one of 5 bytes moves the position on by 8 + 5 + 1 =
        // 14.
        at += 8 + size + (size & 1u);
    }
    return Bytes();
}

std::uint64_t ExportFixture::neededFor(std::initializer_list<std::uint32_t> samples, std::uint64_t adlBytes,
                                       std::uint64_t unit)
{
    // Rounds up to whole units for one file at a time. 2000 samples count 32768 + 4000 = 36768
    // bytes, which takes 9 units of 4096, or 36864.
    const auto whole = [unit](std::uint64_t bytes) { return (bytes + unit - 1) / unit * unit; };
    if (adlBytes == 0)
        adlBytes = AdlBuilder().title("Song01").text().size();
    std::uint64_t total = 0;
    for (std::uint32_t n : samples)
        total += whole(32768 + std::uint64_t{n} * 2);
    // Without tracks the ADL file adds nothing, and the total stays 0.
    if (samples.size() > 0)
        total += whole(adlBytes + ExportJob::kAdlRoomPerTrack * samples.size());
    return total;
}

}  // namespace sonnelo::test
