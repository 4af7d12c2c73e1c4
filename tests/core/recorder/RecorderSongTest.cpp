/*
 * Checks RecorderSong, a volume folder and a song name kept together, from which the paths of the
 * song's folder, its list file, its sound files and its mix folder are built. The object is a
 * plain value: the tests use folders that need not exist.
 */
#include "recorder/RecorderSong.h"

#include <gtest/gtest.h>

using sonnelo::RecorderSong;

TEST(RecorderSong, BuildsEveryPathOfTheSong)
{
    const RecorderSong song("/media/me/REC", "Song01");
    EXPECT_EQ(song.volumeFolder(), "/media/me/REC");
    EXPECT_EQ(song.name(), "Song01");
    EXPECT_EQ(song.folder(), "/media/me/REC/Song01");
    EXPECT_EQ(song.adlPath(), "/media/me/REC/Song01/Song01.adl");
    EXPECT_EQ(song.file("vek80003.wav"), "/media/me/REC/Song01/vek80003.wav");
    EXPECT_EQ(song.mixFolder(), "/media/me/REC/Song01/2mix");
}

TEST(RecorderSong, NamesAreTakenAsTheyAre)
{
    // No case folding, no trimming: the recorder's names are exact.
    const RecorderSong song("/media/me/REC", "song 1+");
    EXPECT_EQ(song.adlPath(), "/media/me/REC/song 1+/song 1+.adl");
    EXPECT_EQ(song.file("Take One.WAV"), "/media/me/REC/song 1+/Take One.WAV");
}

TEST(RecorderSong, IsEmptyWithoutAVolumeOrASong)
{
    // One missing half is enough to make it empty, since no usable path can be built from the
    // other alone.
    EXPECT_TRUE(RecorderSong().empty());
    EXPECT_TRUE(RecorderSong("/media/me/REC", "").empty());
    EXPECT_TRUE(RecorderSong("", "Song01").empty());
    EXPECT_FALSE(RecorderSong("/media/me/REC", "Song01").empty());
}

TEST(RecorderSong, EqualWhenVolumeAndNameAre)
{
    EXPECT_EQ(RecorderSong("/a", "S"), RecorderSong("/a", "S"));
    EXPECT_NE(RecorderSong("/a", "S"), RecorderSong("/b", "S"));
    // The case of a letter counts, in line with names being taken exactly.
    EXPECT_NE(RecorderSong("/a", "S"), RecorderSong("/a", "s"));
}
