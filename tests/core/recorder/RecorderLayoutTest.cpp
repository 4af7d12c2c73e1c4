/*
 * Checks the names and paths used on the recorder's volume and for track files: how they are
 * built, and how they are recognised again among the entries of a folder. Building and recognising
 * must agree, because the hidden names of an export are later told apart from songs by their
 * pattern alone. Most tests work on plain strings; the song listing builds a real folder tree and
 * reads it through LocalFileSystem.
 */
#include "recorder/RecorderLayout.h"

#include "linux/LocalFileSystem.h"
#include "platform/TempFile.h"
#include "recorder/RecorderSong.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace sonnelo;
namespace fs = std::filesystem;

TEST(RecorderLayout, PathPatterns)
{
    EXPECT_EQ(RecorderSong("/media/u/REC", "Song01").folder(), "/media/u/REC/Song01");
    EXPECT_EQ(RecorderSong("/media/u/REC", "Song01").adlPath(), "/media/u/REC/Song01/Song01.adl");
    EXPECT_EQ(RecorderSong("/media/u/REC", "Song01").file("vek80001.wav"),
              "/media/u/REC/Song01/vek80001.wav");
    EXPECT_EQ(layout::mixFolder("/media/u/REC/Song01"), "/media/u/REC/Song01/2mix");
    EXPECT_EQ(layout::probeFolder("/media/u/REC", "aB3xY9"), "/media/u/REC/.sonnelo-probe-aB3xY9");
    EXPECT_EQ(layout::newSongTempName("Song04", "aB3xY9"), ".Song04.new.aB3xY9");
    EXPECT_EQ(layout::recorderTempName("aB3xY9"), ".sonnelo-copy-aB3xY9.wav");
    EXPECT_EQ(layout::trackFilePath("/home/me", 3), "/home/me/tr03.wav");
    EXPECT_EQ(layout::trackFilePath("/home/me", 16), "/home/me/tr16.wav");
    EXPECT_EQ(layout::recorderFileName(1), "vek80001.wav");
    // The number is added to 80000 rather than appended: 1 gives 80001 and 5000 gives 85000.
    EXPECT_EQ(layout::recorderFileName(5000), "vek85000.wav");
}

TEST(RecorderLayout, ANewSongsHiddenNameStaysWithinAFolderEntry)
{
    // The dot before the song and the \".new.aB3xY9\" after it take 12 characters, so a song name
    // of 250 would make 262, more than the 255 a folder entry may have on common Linux file
    // systems.
    const std::string longSong(250, 'S');
    const std::string name = layout::newSongTempName(longSong, "aB3xY9");
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(name.compare(0, 200, "." + longSong.substr(0, 199)), 0);
    // Only the shortened song name can be read back from the hidden one. The 12 is the room kept
    // for the dot, \".new.\" and the six random characters.
    EXPECT_EQ(layout::songOfNewSongTempName(name), fileio::TempFile::ShortName(longSong, 12));
    // The two songs differ only in their last character, which the shortening cuts into. Their
    // hidden names must still differ, even with the same random part.
    EXPECT_NE(name, layout::newSongTempName(std::string(249, 'S') + "T", "aB3xY9"));
}

TEST(RecorderLayout, HiddenNamesOfTheExportAreKnownOnlyInTheirOwnPattern)
{
    // An empty newSong means that the name is not that of a new song's hidden folder. The rows
    // that miss the pattern do so by little: five characters instead of six, a dot among them, one
    // character too many, no leading dot, or a song name that is empty or a single dot.
    struct Case {
        std::string name;
        bool probe;
        std::string newSong;
        bool copy;
    } cases[] = {
        {".sonnelo-probe-aB3xY9", true, "", false},
        {".sonnelo-probe-aB3xY", false, "", false},
        {".sonnelo-probe-aB3x.9", false, "", false},
        {"chk", false, "", false},
        {".Song04.new.aB3xY9", false, "Song04", false},
        {".My Song.new.000000", false, "My Song", false},
        {".Song04.new.aB3xY9x", false, "", false},
        {"Song04.new.aB3xY9", false, "", false},
        {"..new.aB3xY9", false, "", false},
        {"...new.aB3xY9", false, "", false},
        {".sonnelo-copy-aB3xY9.wav", false, "", true},
        {".sonnelo-copy-aB3xY9.WAV", false, "", false},
        {".sonnelo-copy-aB3xY.wav", false, "", false},
        {"vek80001.wav", false, "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layout::isProbeFolderName(c.name), c.probe) << c.name;
        EXPECT_EQ(layout::songOfNewSongTempName(c.name), c.newSong) << c.name;
        EXPECT_EQ(layout::isRecorderTempName(c.name), c.copy) << c.name;
        // Whatever the three patterns say, a name with a leading dot must not be listed as a song,
        // even when it is a folder.
        EXPECT_FALSE(layout::isSongEntry(c.name, EntryType::Directory) && c.name[0] == '.') << c.name;
    }
}

TEST(RecorderLayout, SongsAreVisibleFoldersAndLinksToFolders)
{
    // Holds one entry for each way to be left out: a hidden folder, \"(System)\", a plain file and
    // a link whose target is missing. \"Linked\" counts, because the link leads to a folder. The
    // expected list is in alphabetical order.
    test::TempDir dir;
    const fs::path v = dir.path();
    fs::create_directory(v / "Song01");
    fs::create_directory(v / ".Trashes");
    fs::create_directory(v / "(System)");
    fs::create_directory(v / "Other");
    std::ofstream(v / "plain.txt") << "x";
    fs::create_directory_symlink(v / "Other", v / "Linked");
    fs::create_symlink(v / "gone", v / "Dangling");
    LocalFileSystem files;
    EXPECT_EQ(layout::listSongs(files, v.string()), (std::vector<std::string>{"Linked", "Other", "Song01"}));
    // A folder that is not there gives an empty list, the same as one without songs.
    EXPECT_TRUE(layout::listSongs(files, (v / "missing").string()).empty());
}

TEST(RecorderLayout, TrackFileNames)
{
    // Track 0 means that the name is no track file. The prefix may be \"tr\" or \"TR\" but not
    // mixed, the number needs two digits from 01 to 16, and a dot with something after it must
    // follow. The extension itself is not judged here: tr16.aiff is track 16.
    struct Case {
        const char* name;
        int track;
    } cases[] = {{"tr01.wav", 1}, {"TR03.WAV", 3}, {"tr16.aiff", 16}, {"Tr05.wav", 0},
                 {"tR05.wav", 0}, {"tr17.wav", 0}, {"tr00.wav", 0},   {"tr1.wav", 0},
                 {"tr01wav", 0},  {"tr01.", 0},    {"notes.wav", 0},  {"tr0a.wav", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(layout::trackOfFileName(c.name), c.track) << c.name;
}

TEST(RecorderLayout, ExtensionsAndPlainNames)
{
    // Two spellings are passed and matched exactly, so \"Wav\" is neither. The extension must end
    // the path and follow a dot, which rules out \"x.wav/b\" and a bare \"wav\".
    EXPECT_TRUE(layout::hasExtension("a/b.wav", "wav", "WAV"));
    EXPECT_TRUE(layout::hasExtension("b.WAV", "wav", "WAV"));
    EXPECT_FALSE(layout::hasExtension("b.Wav", "wav", "WAV"));
    EXPECT_FALSE(layout::hasExtension("b.wave", "wav", "WAV"));
    EXPECT_FALSE(layout::hasExtension("x.wav/b", "wav", "WAV"));
    EXPECT_FALSE(layout::hasExtension("wav", "wav", "WAV"));
    for (const char* bad : {"", ".", "..", "a/b.wav", "/etc/passwd", "../x.wav"})
        EXPECT_FALSE(layout::isPlainFileName(bad)) << bad;
    EXPECT_TRUE(layout::isPlainFileName("vek80001.wav"));
    // Two leading dots alone do no harm: without a slash this is still one name inside the folder,
    // unlike \"..\" itself.
    EXPECT_TRUE(layout::isPlainFileName("..x.wav"));
}
