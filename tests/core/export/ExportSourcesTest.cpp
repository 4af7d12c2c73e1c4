/*
 * Checks how a folder of audio files is turned into the list offered for export, and which file is
 * picked for each track. A name is first read as a track number or as none; the listing then
 * gathers the files with their format, and the track lookup settles which of several candidates a
 * track gets. Each test fills the source folder of a fresh fixture, since leftover files would
 * change both the list and the choice.
 */
#include "support/ExportFixture.h"

#include "export/ExportSources.h"

#include "../audio/SndFileFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sonnelo;
using namespace sonnelo::test;
namespace fs = std::filesystem;

TEST(ExportSources, TrackFileNames)
{
    struct Case {
        const char* name;
        int track;
    } cases[] = {
        {"tr01.wav", 1},  {"tr16.wav", 16}, {"TR03.WAV", 3},   {"TR03.wav", 3},   {"tr03.WAV", 3},
        {"Tr05.wav", 0},  {"tR05.wav", 0},  {"tr17.wav", 0},   {"tr00.wav", 0},   {"tr1.wav", 0},
        {"tr01.Wav", 0},  {"tr01.aif", 1},  {"tr01.x.wav", 0}, {"tr01wav", 0},    {"tr001.wav", 0},
        {"tr02.flac", 2}, {"TR02.FLAC", 2}, {"tr02.aiff", 2},  {"TR02.AIF", 2},   {"tr02.Flac", 0},
        {"tr02.mp3", 0},  {"tr02.aifc", 0}, {"tr2.flac", 0},   {"tr02.flacc", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trackOfSourceName(c.name), c.track) << c.name;
}

TEST(ExportSources, ListsEveryWaveFileAndTheTrackFiles)
{
    ExportFixture f;
    f.trackFile(1, 2000);
    f.trackFile(3, 100, 48000, 24, 1, "TR03.WAV");
    f.trackFile(0, 50, 22050, 16, 2, "notes.wav");
    f.trackFile(5, 10, 44100, 16, 1, "Tr05.wav");
    writeFileBytes(f.sourceFolder + "/broken.WAV", Bytes{'x', 'y'});
    writeFileBytes(f.sourceFolder + "/readme.txt", Bytes{'r'});
    fs::create_directory(f.sourceFolder + "/tr02.wav");  // a folder is no file

    const ExportSourceList list = listExportSources(f.fs, f.sourceFolder);
    std::vector<std::string> names;
    for (const auto& file : list.files)
        names.push_back(file.name);
    // The order ignores case: by byte value TR03.WAV would come before tr01.wav. Tr05.wav is
    // listed as a file although its name gives no track.
    EXPECT_EQ(names,
              (std::vector<std::string>{"broken.WAV", "notes.wav", "tr01.wav", "TR03.WAV", "Tr05.wav"}));

    // A WAV file that cannot be read stays in the list, with zeros for its format.
    const WaveFileInfo& broken = list.files[0];
    EXPECT_EQ(broken.rate, 0);
    EXPECT_EQ(broken.bits, 0);
    EXPECT_EQ(broken.channels, 0);
    EXPECT_EQ(list.files[1].channels, 2);
    EXPECT_EQ(list.files[1].rate, 22050);
    // 2000 mono samples of 16 bits take 4000 bytes, after a header of 44.
    EXPECT_EQ(list.files[2].size, 44u + 4000u);
    EXPECT_EQ(list.files[3].bits, 24);

    std::string present;
    // One digit per track puts all sixteen answers into a single comparison, so a wrong one shows
    // its place.
    for (int t = 1; t <= 16; ++t)
        present += list.present(t) ? '1' : '0';
    EXPECT_EQ(present, "1010000000000000");
    EXPECT_EQ(list.trackFiles[2], "TR03.WAV");
    EXPECT_TRUE(list.anyTrack());
}

TEST(ExportSources, EmptyOrMissingFolder)
{
    ExportFixture f;
    f.trackFile(0, 10, 44100, 16, 1, "mix.wav");
    const ExportSourceList list = listExportSources(f.fs, f.sourceFolder);
    EXPECT_EQ(list.files.size(), 1u);
    EXPECT_FALSE(list.anyTrack());
    EXPECT_TRUE(listExportSources(f.fs, f.dir.file("nowhere")).files.empty());
}

TEST(ExportSources, LowerCaseNameWinsForOneTrack)
{
    ExportFixture f;
    f.trackFile(1, 10, 44100, 16, 1, "TR01.WAV");
    f.trackFile(1, 10, 44100, 16, 1, "TR01.wav");
    EXPECT_EQ(findTrackFiles(f.fs, f.sourceFolder)[0], "TR01.WAV");  // the first listed
    f.trackFile(1, 10);
    EXPECT_EQ(findTrackFiles(f.fs, f.sourceFolder)[0], "tr01.wav");
}

TEST(ExportSources, ListsFlacAndAiffFilesWithTheirFormat)
{
    ExportFixture f;
    // The mono files below reuse the first 4800 values; only the format is checked, not the sound.
    const std::vector<float> tone = sineFloats(4800, 2, 1000.0, 48000, 0.5);
    ASSERT_TRUE(
        writeFloatFrames(f.sourceFolder + "/mix.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2, tone));
    ASSERT_TRUE(writeFloatFrames(f.sourceFolder + "/TR02.AIF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 1,
                                 std::vector<float>(tone.begin(), tone.begin() + 4800)));
    ASSERT_TRUE(writeFloatFrames(f.sourceFolder + "/tr03.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1,
                                 std::vector<float>(tone.begin(), tone.begin() + 4800)));
    writeFileBytes(f.sourceFolder + "/tr04.flac", Bytes{'n', 'o'});  // not audio: left out

    const ExportSourceList list = listExportSources(f.fs, f.sourceFolder);
    ASSERT_EQ(list.files.size(), 3u);
    EXPECT_EQ(list.files[0].name, "mix.flac");
    EXPECT_EQ(formatText(list.files[0]), "48000 Hz 24-bit stereo FLAC");
    EXPECT_EQ(list.files[0].rate, 48000);
    EXPECT_EQ(list.files[0].bits, 24);
    EXPECT_EQ(list.files[0].channels, 2);
    EXPECT_EQ(list.files[0].size, fs::file_size(f.sourceFolder + "/mix.flac"));
    EXPECT_EQ(formatText(list.files[1]), "44100 Hz 16-bit mono AIFF");
    EXPECT_EQ(formatText(list.files[2]), "22050 Hz 32-bit float mono WAV");
    EXPECT_EQ(list.trackFiles[1], "TR02.AIF");
    EXPECT_EQ(list.trackFiles[2], "tr03.wav");
    // A track without a usable file keeps its slot, with an empty name, so later tracks do not
    // shift.
    EXPECT_EQ(list.trackFiles[3], "");
}

// The file type outranks case, so TR01.WAV beats tr01.flac. Case decides only within a type, and
// .aif and .aiff count as one: tr01.aiff beats TR01.AIF.
TEST(ExportSources, WavWinsThenFlacThenAiff)
{
    struct Case {
        std::vector<std::string> names;
        std::string chosen;
    } cases[] = {
        {{"tr01.aif", "tr01.flac", "tr01.wav"}, "tr01.wav"},
        {{"TR01.WAV", "tr01.flac"}, "TR01.WAV"},
        {{"tr01.aiff", "TR01.FLAC"}, "TR01.FLAC"},
        {{"TR01.AIF", "tr01.aiff"}, "tr01.aiff"},
        {{"TR01.AIFF"}, "TR01.AIFF"},
    };
    for (const Case& c : cases) {
        ExportFixture f;
        // One byte is enough content, because findTrackFiles chooses by name and does not need
        // valid audio.
        for (const std::string& name : c.names)
            writeFileBytes(f.sourceFolder + "/" + name, Bytes{'x'});
        EXPECT_EQ(findTrackFiles(f.fs, f.sourceFolder)[0], c.chosen) << c.chosen;
    }
}
