// What a power cut on FAT leaves when it falls inside the rename over an existing file:
// the old name gone, our whole, synced temporary beside it. The song still opens and
// imports, the next export puts the edit list back, the next import the track file.
#include "adl/EditListRecovery.h"
#include "audition/ExportFileStream.h"
#include "audition/RecorderTrackStream.h"
#include "import/SongInfo.h"
#include "import/TrackOutputFile.h"
#include "linux/LocalFileSystem.h"
#include "platform/TempFile.h"
#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"
#include "support/ExportFixture.h"
#include "support/ImportFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace sonnelo::test {
namespace {

namespace fsys = std::filesystem;

// An answer is the button's number in its dialog, counted from zero. This and the next constant
// are both 1 but belong to different dialogs.
constexpr int kOk = 1;            // "OK" to a question
constexpr int kSkipExisting = 1;  // of "Replace All", "Skip Existing", "Cancel"

// ".NAME.UNIQUE.tmp" beside path.
std::string tempOf(const std::string& path, const std::string& unique)
{
    // Takes the prefix from TempFile itself, so the planted name is one the recovery code
    // recognises; only the unique part, such as "Ab12Cd", is the test's own.
    return fsys::path(path).parent_path().string() + "/" +
           fileio::TempFile::Prefix(fsys::path(path).filename().string()) + unique + ".tmp";
}

std::vector<std::string> namesIn(const std::string& folder)
{
    // Lists one level, hidden names included, so a forgotten temporary shows up in the
    // comparisons.
    std::vector<std::string> names;
    for (const fsys::directory_entry& entry : fsys::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator has no fixed order; sorting lets the tests compare against a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

void setAge(const std::string& path, int secondsAgo)
{
    // Sets the time outright, because files written one after the other may end up with times too
    // close to order them.
    fsys::last_write_time(path, fsys::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

TEST(PowerCutRecovery, SongWithOnlyItsTemporaryIsListedOpensAndTheNextExportPutsItBack)
{
    ExportFixture f;
    f.song("Song01", AdlBuilder().cut(1, 1, "vek80001.wav", 0, 0, 1500));
    WavBuilder()
        .fmt(1, 44100, 16)
        .data(WavBuilder::pcm16(std::vector<std::int16_t>(1500, 77)))
        .write(f.songFile("vek80001.wav"));
    // Taken while the edit list still has its name, to compare with the first entry after the
    // export.
    const std::vector<std::string> before = f.entryLines();
    const std::string adl = RecorderSong(f.volumeFolder, "Song01").adlPath();
    const std::string temp = tempOf(adl, "Ab12Cd");
    // The rename stands for the cut: the name is gone and the whole text sits in the temporary.
    fsys::rename(adl, temp);
    // Listed after the rename, so the later comparison shows that listing, finding and reading the
    // song left the temporary where it was.
    const std::vector<std::string> onDisk = namesIn(f.songFolder());

    FileSystem& fs = LocalFileSystem::instance();
    EXPECT_EQ(layout::listSongs(fs, f.volumeFolder), std::vector<std::string>{"Song01"});
    EXPECT_EQ(editlist::pathToRead(fs, adl), temp);
    const SongInfo info = readSongInfo(fs, RecorderSong(f.volumeFolder, "Song01"));
    EXPECT_TRUE(info.adlRead) << info.adlRefusal;
    EXPECT_TRUE(info.available[0]);
    EXPECT_EQ(namesIn(f.songFolder()), onDisk) << "reading writes nothing";

    // An export of a second track is what triggers the repair; the question about the existing
    // song is answered with OK beforehand, since run does not return until it is done.
    f.trackFile(2, 1200);
    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({2}));
    ASSERT_TRUE(report.allCopied()) << ::testing::PrintToString(f.alerts.titles());
    EXPECT_FALSE(fsys::exists(temp)) << "put back under its name, not copied";
    const std::vector<std::string> after = f.entryLines();
    // Two entries: the one from before the cut, unchanged and still first, and the one for the
    // exported track 2. An export that started from an empty list would give just one.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]);
    // No temporary is left, and the new sound file took the number after vek80001.wav.
    EXPECT_EQ(namesIn(f.songFolder()),
              (std::vector<std::string>{"Song01.adl", "vek80001.wav", "vek80002.wav"}));
}

TEST(PowerCutRecovery, SongWithOnlyItsTemporaryImports)
{
    ImportFixture f;
    f.source(1, 2000);
    f.writeSong(AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 2000));
    const std::string adl = RecorderSong(f.volumeFolder, f.songName).adlPath();
    const std::string temp = tempOf(adl, "xY3456");
    // The only copy of the edit list is now the temporary; the import has to find it there.
    fsys::rename(adl, temp);

    const ImportReport report = f.run(f.request({1}));
    ASSERT_EQ(report.tracks.size(), 1u);
    EXPECT_EQ(report.tracks[0].result, TrackResult::Written);
    // The run covers samples 0 up to but not including 2000 of source 1, just as the cut says.
    EXPECT_EQ(f.trackRuns(1), "X1[0,2000)");
    // Unlike an export, an import must not repair the song folder: the name stays missing and the
    // temporary stays in place.
    EXPECT_FALSE(fsys::exists(adl)) << "an import only reads the song";
    EXPECT_TRUE(fsys::exists(temp));
}

TEST(PowerCutRecovery, SongWithOnlyItsTemporaryPlaysAsItImports)
{
    ImportFixture f;
    f.source(1, 2000);
    f.writeSong(AdlBuilder().rate(44100).cut(1, 1, "src1.wav", 0, 0, 2000));
    const std::string adl = RecorderSong(f.volumeFolder, f.songName).adlPath();
    fsys::rename(adl, tempOf(adl, "pL4y00"));

    // The stream is given the song, not the temporary's path, so it must do the same search as the
    // import.
    RecorderTrackStream stream(f.fs, {RecorderSong(f.volumeFolder, f.songName), 1, false, 0});
    ASSERT_TRUE(stream.open()) << stream.failure();
    EXPECT_EQ(stream.format().rate, 44100u);
    // The cut has 2000 samples starting at 0, so the playing window ends at 2000.
    EXPECT_EQ(stream.window().end, 2000u);
    // Asked with the missing name, the rate must still come from the temporary's text.
    EXPECT_EQ(exportSongRate(f.fs, adl, false, ""), 44100u) << "the rate an export to it writes at";
    EXPECT_FALSE(fsys::exists(adl)) << "listening only reads the song";
}

TEST(PowerCutRecovery, TheNewestWholeTemporaryWinsAndATornOneNeverDoes)
{
    ExportFixture f;
    f.song("Song01");
    const std::string adl = RecorderSong(f.volumeFolder, "Song01").adlPath();
    fsys::remove(adl);
    const std::string older = AdlBuilder().title("Song01").cut(1, 1, "vek80001.wav", 0, 0, 100).text();
    // The newer text has one cut more than the older one, so the restored contents tell which
    // temporary was taken.
    const std::string newer = AdlBuilder()
                                  .title("Song01")
                                  .cut(1, 1, "vek80001.wav", 0, 0, 100)
                                  .cut(2, 2, "vek80002.wav", 0, 0, 100)
                                  .text();
    const std::string olderPath = tempOf(adl, "aaaaa1");
    const std::string newerPath = tempOf(adl, "aaaaa2");
    const std::string tornPath = tempOf(adl, "aaaaa3");
    writeFileBytes(olderPath, Bytes(older.begin(), older.end()));
    writeFileBytes(newerPath, Bytes(newer.begin(), newer.end()));
    // Half of the newer text, as a write cut short would leave it.
    writeFileBytes(tornPath,
                   Bytes(newer.begin(), newer.begin() + static_cast<std::ptrdiff_t>(newer.size() / 2)));
    // The torn file is made the youngest on purpose: going by age alone would choose it, so only
    // the check for wholeness leads to the one 20 seconds old.
    setAge(olderPath, 30);
    setAge(newerPath, 20);
    setAge(tornPath, 10);

    FileSystem& fs = LocalFileSystem::instance();
    EXPECT_EQ(editlist::pathToRead(fs, adl), newerPath);
    // While the name is missing the leftover removal keeps the whole ones.
    EXPECT_EQ(fileio::TempFile::RemoveLeftovers(
                  fs, adl, [&fs](const std::string& p) { return editlist::isWhole(fs, p); }),
              1);
    EXPECT_TRUE(fsys::exists(olderPath));
    EXPECT_TRUE(fsys::exists(newerPath));
    EXPECT_FALSE(fsys::exists(tornPath));

    // After this the newest whole temporary bears the real name, and reading goes to that name
    // again.
    ASSERT_TRUE(editlist::restore(fs, adl));
    EXPECT_EQ(f.adlText(), newer);
    EXPECT_EQ(editlist::pathToRead(fs, adl), adl);
    // With the name back, what is left is a leftover like any other.
    EXPECT_EQ(fileio::TempFile::RemoveLeftovers(
                  fs, adl, [&fs](const std::string& p) { return editlist::isWhole(fs, p); }),
              1);
    // The older temporary is still whole, yet it goes now: wholeness protects a temporary only as
    // long as the real name is missing.
    EXPECT_EQ(namesIn(f.songFolder()), std::vector<std::string>{"Song01.adl"});
}

TEST(PowerCutRecovery, NoWholeTemporaryLeavesTheSongUnreadable)
{
    ExportFixture f;
    f.song("Song01");
    const std::string adl = RecorderSong(f.volumeFolder, "Song01").adlPath();
    // Read before the removal; its first 40 bytes make the torn temporary.
    const std::string text = f.adlText();
    fsys::remove(adl);
    writeFileBytes(tempOf(adl, "bbbbb1"), Bytes(text.begin(), text.begin() + 40));

    FileSystem& fs = LocalFileSystem::instance();
    // With no whole temporary to offer, the path is the plain name, so the reader fails on the
    // missing file and not on a torn one.
    EXPECT_EQ(editlist::pathToRead(fs, adl), adl);
    EXPECT_FALSE(readSongInfo(fs, RecorderSong(f.volumeFolder, "Song01")).adlRead);
    // Having nothing to put back counts as success, and no file is made up in its place.
    ASSERT_TRUE(editlist::restore(fs, adl));
    EXPECT_FALSE(fsys::exists(adl));
}

TEST(PowerCutRecovery, NextImportPutsBackAWholeTrackFileAndAsksAboutIt)
{
    ImportFixture f;
    f.source(1, 2000);
    f.source(2, 2000);
    f.writeSong(AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 2000).cut(2, 2, "src2.wav", 0, 0, 2000));
    // 300 samples of the value 9, unlike the source in length and contents, so a skipped track
    // cannot be mistaken for a fresh import.
    const Bytes old =
        WavBuilder().fmt(1, 44100, 16).data(WavBuilder::pcm16(std::vector<std::int16_t>(300, 9))).bytes();
    const std::string whole = tempOf(f.trackPath(1), "ccccc1");
    const std::string torn = tempOf(f.trackPath(2), "ccccc2");
    writeFileBytes(whole, old);
    writeFileBytes(torn, Bytes(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(old.size() / 2)));

    // One answer is enough: the restored track 1 is the only file the import finds in its way.
    f.alerts.answerNext(kSkipExisting);
    const ImportReport report = f.run(f.request({1, 2}));
    ASSERT_EQ(report.tracks.size(), 2u);
    ASSERT_EQ(f.alerts.shown().size(), 1u);
    EXPECT_NE(f.alerts.shown()[0].message.find("tr01.wav"), std::string::npos)
        << "the restored file is asked about";
    EXPECT_EQ(report.tracks[0].result, TrackResult::Skipped);
    EXPECT_EQ(readFileBytes(f.trackPath(1)), old);
    // The torn temporary is not put back, so track 2 has no old file to ask about and is written
    // as new.
    EXPECT_EQ(report.tracks[1].result, TrackResult::Written);
    EXPECT_EQ(f.trackRuns(2), "X2[0,2000)");
    // Both temporaries are gone: one got its name back, the other was removed.
    EXPECT_EQ(namesIn(f.destFolder), (std::vector<std::string>{"tr01.wav", "tr02.wav"}));
}

TEST(PowerCutRecovery, NextFlacImportPutsBackAWholeFlacAndRemovesATornOne)
{
    ImportFixture f;
    f.source(1, 2000);
    f.source(2, 2000);
    f.writeSong(AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 2000).cut(2, 2, "src2.wav", 0, 0, 2000));
    ImportRequest flac = f.request({1, 2});
    flac.format = ImportFormat::Flac;
    // A real import makes the two FLAC files, so the whole and the torn temporary are cut from
    // genuine encoder output.
    ASSERT_TRUE(f.run(flac).allWritten());
    const std::string first = TrackOutputFile::pathOf(f.destFolder, 1, ImportFormat::Flac);
    const std::string second = TrackOutputFile::pathOf(f.destFolder, 2, ImportFormat::Flac);
    const Bytes firstBytes = readFileBytes(first);
    const Bytes secondBytes = readFileBytes(second);
    // Track 1's rename was cut after the old name went; track 2's new file never got
    // past its first half, and its old one is gone too.
    fsys::rename(first, tempOf(first, "ddddd1"));
    fsys::remove(second);
    writeFileBytes(tempOf(second, "ddddd2"),
                   Bytes(secondBytes.begin(),
                         secondBytes.begin() + static_cast<std::ptrdiff_t>(secondBytes.size() / 2)));
    EXPECT_FALSE(TrackOutputFile::isWholeFlac(f.fs, tempOf(second, "ddddd2")));

    // Asks for track 2 alone, to show that putting files back covers the folder and not just the
    // requested tracks.
    ImportRequest again = f.request({2});
    again.format = ImportFormat::Flac;
    const ImportReport report = f.run(again);
    ASSERT_EQ(report.tracks.size(), 1u);
    EXPECT_EQ(report.tracks[0].result, TrackResult::Written);
    EXPECT_EQ(readFileBytes(first), firstBytes) << "the only copy of track 1 is kept and put back";
    EXPECT_EQ(namesIn(f.destFolder), (std::vector<std::string>{"tr01.flac", "tr02.flac"}));
}

TEST(PowerCutRecovery, AFlacImportCutOffWhileEncodingLeavesNoTrackWavToPutBack)
{
    // The assembled WAV of a FLAC import is whole before the encoding starts; a crash or
    // cut then leaves it, and the user never asked for trNN.wav.
    TempDir dir;
    const std::string folder = dir.path().string();
    TrackOutputFile out(folder, 1, ImportFormat::Flac);
    ASSERT_TRUE(out.create(44100));
    const std::vector<std::uint8_t> samples(600, 7);
    ASSERT_TRUE(out.wave().WriteData(samples.data(), static_cast<std::uint32_t>(samples.size()), 0));
    // Closing completes the WAV; the encoding is never started, which is the state a crash at that
    // point leaves.
    ASSERT_TRUE(out.closeWave());

    // The same order as a next import needs: put back first, then remove. Removing first would
    // clear the folder and hide a wrongly restored tr01.wav.
    TrackOutputFile::restoreMissing(folder);
    TrackOutputFile::removeLeftovers(folder);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{});
    // Comes after the check, so the empty folder is the work of the two calls above and not of
    // discard.
    out.discard();
}

}  // namespace
}  // namespace sonnelo::test
