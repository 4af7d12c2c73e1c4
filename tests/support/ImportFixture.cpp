/*
 * Builds a small recorder song on disk, runs an import over it and turns the resulting track back
 * into readable text. Each sample carries its source id in the top four bits and its position in
 * the low twelve, so trackRuns can tell from the output alone where a stretch came from. A test
 * writes sources and song first, then makes a request, runs it and reads the runs.
 */
#include "support/ImportFixture.h"

#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sonnelo::test {

ImportFixture::ImportFixture()
{
    volumeFolder = dir.file("REC");
    destFolder = dir.file("out");
    std::filesystem::create_directories(volumeFolder + "/" + songName);
    std::filesystem::create_directories(destFolder);
    workspace.setFreeBytes(destFolder, std::uint64_t{1} << 40);
}

// The position wraps at 4096: sampleOf(2, 4097) is 0x2001. Id 0 reads back as silence, and ids up
// to 7 keep the sample positive.
std::int16_t ImportFixture::sampleOf(int id, std::uint32_t index)
{
    return static_cast<std::int16_t>((id << 12) | (index & 0xFFF));
}

// bits and channels go only into the format description; the data is made of 16-bit samples either
// way.
void ImportFixture::source(int id, std::uint32_t samples, std::uint16_t bits, std::uint16_t channels)
{
    std::vector<std::int16_t> pcm;
    for (std::uint32_t i = 0; i < samples; ++i)
        pcm.push_back(sampleOf(id, i));
    Bytes data = WavBuilder::pcm16(pcm);
    WavBuilder()
        .fmt(channels, 44100, bits)
        .data(data)
        .write(RecorderSong(volumeFolder, songName).file("src" + std::to_string(id) + ".wav"));
}

void ImportFixture::writeSong(const AdlBuilder& song)
{
    song.write(RecorderSong(volumeFolder, songName).adlPath());
}

ImportRequest ImportFixture::request(std::initializer_list<int> tracks, bool ab) const
{
    ImportRequest r;
    r.song = RecorderSong(volumeFolder, songName);
    // Tracks are numbered from 1, the array from 0.
    for (int t : tracks)
        r.tracks[static_cast<std::size_t>(t - 1)] = true;
    r.abMode = ab;
    r.destFolder = destFolder;
    return r;
}

ImportReport ImportFixture::run(const ImportRequest& request)
{
    ImportJob job(fs, workspace, alerts, progress, cancel);
    return job.run(request);
}

std::string ImportFixture::trackPath(int track) const
{
    return layout::trackFilePath(destFolder, track);
}

std::string ImportFixture::trackRuns(int track) const
{
    const std::string path = trackPath(track);
    if (!std::filesystem::exists(path))
        return "missing";
    const Bytes bytes = readFileBytes(path);
    EXPECT_GE(bytes.size(), 32768u);
    EXPECT_EQ(idAt(bytes, 32760), "data");
    EXPECT_EQ(le16At(bytes, 22), 1) << "mono";
    EXPECT_EQ(le16At(bytes, 34), 16) << "16 bit";
    const std::uint32_t dataSize = le32At(bytes, 32764);
    EXPECT_EQ(dataSize, bytes.size() - 32768u);

    std::ostringstream out;
    auto flush = [&](int id, std::uint32_t from, std::uint32_t count) {
        if (count == 0)
            return;
        if (out.tellp() > 0)
            out << ' ';
        if (id == 0)
            out << 'S' << count;
        else
            out << 'X' << id << '[' << from << ',' << from + count << ')';
    };
    // No sample has the id -1, so the first one opens a run, and flush drops the empty run before
    // it.
    int runId = -1;
    std::uint32_t runFrom = 0, runCount = 0;
    for (std::size_t off = 32768; off + 1 < bytes.size(); off += 2) {
        const auto s = static_cast<std::uint16_t>(le16At(bytes, off));
        const int id = s >> 12;
        const std::uint32_t index = s & 0xFFFu;
        // Silence continues whatever its low bits hold; a source must go on at the next position,
        // modulo 4096. So 5000 samples from 0 stay one run, X1[0,5000), although the stored
        // position falls back to 0 at 4096.
        const bool continues = runId == id && (id == 0 || index == ((runFrom + runCount) & 0xFFFu));
        if (!continues) {
            flush(runId, runFrom, runCount);
            runId = id;
            runFrom = id == 0 ? 0 : index;
            runCount = 0;
        }
        ++runCount;
    }
    flush(runId, runFrom, runCount);
    return out.str();
}

}  // namespace sonnelo::test
