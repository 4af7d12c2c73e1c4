/*
 * Runs ExportJob through ExportFixture against real temporary folders and checks what it leaves
 * behind: alert titles, report, recorder files and the text of the ADL file. A test first puts
 * songs and track files in place, then queues answers for the questions to come, then calls run(),
 * because the run takes its answers from that queue. The table of CheckCase rows covers the checks
 * made before copying starts. The single tests after it follow the copy itself: names, events,
 * progress, cancelling, and failures halfway through. Two of them compare against a second route,
 * a song written directly through CAdl and a trip back through ImportJob.
 */
#include "support/ExportFixture.h"

#include "adl/CAdl.h"
#include "import/ImportJob.h"
#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"
#include "support/AdlNewSong.h"
#include "support/ChildProcess.h"
#include "support/ScopedUnprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

using namespace sonnelo;
using namespace sonnelo::test;
namespace fs = std::filesystem;

namespace {

// Both values are button indexes in the order the alert lists its buttons, {"Cancel", "OK"}. A
// question with no queued answer ends as Cancel, so a test that queues nothing declines.
constexpr int kOk = 1;      // the "OK" button of a question
constexpr int kCancel = 0;  // "Cancel", the default

// The three titles are compared as whole strings, so a changed word or full stop in the job fails
// the tests that expect them.
const char* const kCreate = "Create new song. Are you ok?";
const char* const kOverwrite = "Overwrite this song?";
const char* const kProtected = "This song is Protected.";

// Gives the names in the folder that start with "vek8", sorted. Hidden copies, the ADL file and
// "2mix" are left out, so an equality check on the result is about finished recorder files alone.
std::vector<std::string> recorderFiles(const std::string& folder)
{
    std::vector<std::string> names;
    // A song that was refused has no folder, and constructing directory_iterator on a missing path
    // throws. An empty list lets callers treat "no folder" and "no recorder files" alike.
    if (!fs::is_directory(folder))
        return names;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        // rfind with start position 0 can match at the very beginning only, which makes it a
        // prefix test that does not search the rest of the name.
        if (name.rfind("vek8", 0) == 0)
            names.push_back(name);
    }
    // directory_iterator returns entries in no defined order, so without sorting the comparisons
    // with literal lists would depend on the file system.
    std::sort(names.begin(), names.end());
    return names;
}

// One check of the export: the situation, the request and the alerts it gives, in order.
struct CheckCase {
    // Also becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    // Runs on a fresh fixture before the answers are queued and the request is built, so it may
    // replace whole parts of the fixture, as FreeSpaceUnknown does with the workspace.
    std::function<void(ExportFixture&)> setup;
    std::string song;
    // Track numbers count from 1, as in the file names tr01.wav and tr02.wav; the test body shifts
    // them to the 0-based request array.
    std::vector<int> tracks;
    // With 0 the first question gets its default, Cancel. That is how the declined cases and the
    // conversion cases are stopped.
    int answers;  // how many questions get "OK"
    // The full expected sequence, not a subset: an extra alert fails the row just as a missing one
    // does.
    std::vector<std::string> titles;
    // Compared with report.checksPassed, and when false it also switches on the checks that
    // nothing was written.
    bool copies;  // the export goes through
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of CheckCase. It makes a failing row print its name in place of the raw bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class Checks : public ::testing::TestWithParam<CheckCase> { };

// The plain starting point of many rows: Song01 with default settings and a matching file for
// track 1. On its own it passes the checks, as the row "Passes" shows, so a row that adds one
// change tests just that change.
void existingSong(ExportFixture& f)
{
    f.song("Song01");
    f.trackFile(1);
}

}  // namespace

TEST_P(Checks, AlertsInOrderAndWritesNothingWhenStopped)
{
    // GetParam returns a reference to the row kept by GoogleTest; it stays valid for the length of
    // the test.
    const CheckCase& c = GetParam();
    ExportFixture f;
    c.setup(f);
    for (int i = 0; i < c.answers; ++i)
        f.alerts.answerNext(kOk);
    // The request starts with no track chosen. Track t sets index t - 1, so {1, 4} sets entries 0
    // and 3; a 0 in the table would wrap around to a huge index.
    ExportRequest request = f.request({}, c.song);
    for (int t : c.tracks)
        request.tracks[static_cast<std::size_t>(t - 1)] = true;

    const ExportReport report = f.run(request);
    EXPECT_EQ(f.alerts.titles(), c.titles);
    EXPECT_EQ(report.checksPassed, c.copies);
    // An empty name, "." and ".." do not name a folder of their own below the volume, so looking
    // there for recorder files would inspect some other folder.
    if (!c.copies && !c.song.empty() && c.song != "." && c.song != "..") {
        EXPECT_TRUE(recorderFiles(f.songFolder(c.song)).empty());
    }
    // The one row that creates "chk" itself is exempt. c.name is a char pointer, so one side must
    // be a std::string for the text to be compared and not the addresses.
    EXPECT_FALSE(fs::exists(f.volumeFolder + "/chk") && c.name != std::string("OldChkFolderDoesNotBlock"))
        << "no probe of that name is made";
    // A leading dot marks the hidden working folders, such as the probe. This runs for passing and
    // refused rows alike, so cleaning up may not depend on how the checks end.
    for (const auto& e : fs::directory_iterator(f.volumeFolder))
        EXPECT_NE(e.path().filename().string()[0], '.') << "the probe folder is always removed";
    // In this table Song02 is the name that is valid but has no folder yet, so its folder could
    // exist here only if the export had made it.
    if (!c.copies && c.song == "Song02") {
        EXPECT_FALSE(fs::exists(f.songFolder(c.song))) << "a refused export leaves no new song";
    }
}

// The rows are independent of each other, as the test body builds a new fixture for each. The
// lambda at the end turns the row's name into the test name, which makes a single row selectable
// with a filter.
INSTANTIATE_TEST_SUITE_P(
    Table, Checks,
    ::testing::Values(
        CheckCase{"NoSongName", existingSong, "", {1}, 1, {"Please select song first."}, false},
        // The probe no longer takes that name: a folder "chk" may be the user's.
        CheckCase{"OldChkFolderDoesNotBlock",
                  [](ExportFixture& f) {
                      existingSong(f);
                      fs::create_directory(f.volumeFolder + "/chk");
                  },
                  "Song01",
                  {1},
                  1,
                  {kOverwrite},
                  true},
        CheckCase{"NewSongDeclined", existingSong, "Song02", {1}, 0, {kCreate}, false},
        CheckCase{"ExistingSongDeclined", existingSong, "Song01", {1}, 0, {kOverwrite}, false},
        CheckCase{"SongWithoutAdl",
                  [](ExportFixture& f) {
                      // The song folder exists but holds no ADL file. The song is then reported as
                      // protected, and the overwrite question is not asked.
                      fs::create_directories(f.songFolder());
                      f.trackFile(1);
                  },
                  "Song01",
                  {1},
                  1,
                  {kProtected},
                  false},
        CheckCase{"AdlIsAFolder",
                  [](ExportFixture& f) {
                      // A folder under the ADL file's name must not pass as the file: a bare test
                      // for existence would accept it, yet the expected result is the same as with
                      // no file at all.
                      fs::create_directories(f.songFolder() + "/Song01.adl");
                      f.trackFile(1);
                  },
                  "Song01",
                  {1},
                  1,
                  {kProtected},
                  false},
        CheckCase{"FreeSpaceBelowExport",
                  [](ExportFixture& f) {
                      existingSong(f);
                      // The expected title is built from neededFor({2000}), so the row relies on
                      // trackFile using 2000 samples when no length is given. Changing that
                      // default means changing this number too.
                      f.workspace.setFreeBytes(f.volumeFolder, 1000);
                  },
                  "Song01",
                  {1},
                  1,
                  {ExportJob::volumeFullTitle("REC", 1000, ExportFixture::neededFor({2000}))},
                  false},
        CheckCase{"FreeSpaceUnknown",
                  [](ExportFixture& f) {
                      existingSong(f);
                      // A new FakeWorkspace has no free size set for the volume. An unknown size
                      // must stop the export with its own message and must not be taken as 0 bytes
                      // or as enough.
                      f.workspace = FakeWorkspace();
                  },
                  "Song01",
                  {1},
                  1,
                  {"Can't read the free space of the volume."},
                  false},
        CheckCase{"AdlUnreadable",
                  [](ExportFixture& f) {
                      fs::create_directories(f.songFolder());
                      // The file is there but holds just the five bytes "<ADL>", so it gets past
                      // the protected check and fails when it is opened. That gives a different
                      // title from the two rows before it.
                      writeFileBytes(f.songFile("Song01.adl"), Bytes{'<', 'A', 'D', 'L', '>'});
                      f.trackFile(1);
                  },
                  "Song01",
                  {1},
                  1,
                  {"Can't open adl file."},
                  false},
        CheckCase{"RateDiffers",
                  [](ExportFixture& f) {
                      f.song("Song01");
                      // 48000 Hz against the song's 44100 Hz. The mismatch leads to a question
                      // about converting, and since no answer is queued it is declined and the
                      // export ends there.
                      f.trackFile(1, 100, 48000);
                  },
                  "Song01",
                  {1},
                  0,
                  {ExportJob::kConvertTitle},
                  false},
        CheckCase{"BitsDiffer",
                  [](ExportFixture& f) {
                      f.song("Song01");
                      // The rate matches and only the width differs, 24 bits against 16. It leads
                      // to the same question as a different rate.
                      f.trackFile(1, 100, 44100, 24);
                  },
                  "Song01",
                  {1},
                  0,
                  {ExportJob::kConvertTitle},
                  false},
        CheckCase{"NotMono",
                  [](ExportFixture& f) {
                      f.song("Song01");
                      // The last argument is the channel count. A stereo file is refused outright,
                      // with no offer to convert it, although rate and width match.
                      f.trackFile(1, 100, 44100, 16, 2);
                  },
                  "Song01",
                  {1},
                  1,
                  {"Wave file not acceptable!"},
                  false},
        CheckCase{"FirstFailingFileDecides",
                  [](ExportFixture& f) {
                      f.song("Song01");
                      // Both files fail, one by rate and one by width, yet a single title is
                      // expected: the checks stop at the first file and do not ask once per track.
                      f.trackFile(1, 100, 48000);
                      f.trackFile(2, 100, 44100, 24);
                  },
                  "Song01",
                  {1, 2},
                  0,
                  {ExportJob::kConvertTitle},
                  false},
        CheckCase{"ChosenTrackWithoutFile",
                  existingSong,
                  "Song01",
                  {1, 4},
                  1,
                  {"Sampling Frequency not matched!"},
                  false},
        CheckCase{"NoTrackChosenAfterSpaceCheck",
                  [](ExportFixture& f) {
                      existingSong(f);
                      // With no track chosen, 0 free bytes raises no alert about space; the one
                      // title expected is about the missing choice. Free space that is set but 0
                      // also differs from free space that is unknown.
                      f.workspace.setFreeBytes(f.volumeFolder, 0);
                  },
                  "Song01",
                  {},
                  1,
                  {"Select tracks."},
                  false},
        CheckCase{"SongAt96000",
                  [](ExportFixture& f) {
                      // An existing song at 96000 Hz accepts a file of the same rate. A new song
                      // cannot be made at that rate, as NoNewSongWithoutARateTheProjectFileCanName
                      // shows.
                      f.song("Song01", AdlBuilder().rate(96000));
                      f.trackFile(1, 100, 96000);
                  },
                  "Song01",
                  {1},
                  1,
                  {kOverwrite},
                  true},
        CheckCase{"UnknownSongRate",
                  [](ExportFixture& f) {
                      f.song("Song01", AdlBuilder().sampleRateText("S12345"));
                      // The file's header states rate 0 while the song's rate text is one the
                      // recorder does not define. The two must not count as equal just because
                      // neither gives a usable rate.
                      f.trackFile(1, 100, 0);
                  },
                  "Song01",
                  {1},
                  1,
                  {"Sampling Frequency not matched!"},
                  false},
        CheckCase{"Passes", existingSong, "Song01", {1}, 1, {kOverwrite}, true},
        // A new song may not be named like the probe folder, in any letter case, nor
        // leave the volume folder, nor break the typed-name rules.
        CheckCase{"NewSongNamedChk", existingSong, "chk", {1}, 1, {"Can't use this song name."}, false},
        CheckCase{"NewSongNamedCHK", existingSong, "CHK", {1}, 1, {"Can't use this song name."}, false},
        CheckCase{"NewSongNamedChK", existingSong, "ChK", {1}, 1, {"Can't use this song name."}, false},
        CheckCase{"SongNamedDot", existingSong, ".", {1}, 1, {"Can't use this song name."}, false},
        CheckCase{"SongNamedDotDot", existingSong, "..", {1}, 1, {"Can't use this song name."}, false},
        CheckCase{"SongNameWithSlash", existingSong, "a/b", {1}, 1, {"Can't use this song name."}, false},
        CheckCase{
            "NewSongNameWithSpace", existingSong, "My Song", {1}, 1, {"Can't use this song name."}, false},
        CheckCase{"NewSongNameTooLong",
                  existingSong,
                  "abcdefghijklmnopq",
                  {1},
                  1,
                  {"Can't use this song name."},
                  false},
        // An existing song is taken as it is listed, whatever its name.
        CheckCase{"ExistingSongWithSpace",
                  [](ExportFixture& f) {
                      // "My Song" breaks the rule for typed names, as the row NewSongNameWithSpace
                      // shows, but here the folder is already there and the rule is not applied.
                      f.song("My Song");
                      f.trackFile(1);
                  },
                  "My Song",
                  {1},
                  1,
                  {kOverwrite},
                  true}),
    [](const auto& info) { return info.param.name; });

// Neither run queues an answer, so both questions end as Cancel. That is enough to read their
// texts, and it also shows that a declined new song leaves no folder.
TEST(ExportJob, ConfirmationsNameTheSong)
{
    ExportFixture f;
    f.trackFile(1);
    f.run(f.request({1}, "Song02"));
    // Track 1 of Song01 already plays something.
    f.song("Song01", AdlBuilder().cut(1, 1, "take1.wav", 0, 0, 4800));
    f.run(f.request({1}, "Song01"));
    const auto shown = f.alerts.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].message, "song name : Song02");
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Cancel", "OK"}));
    EXPECT_EQ(shown[0].defaultButton, 0);
    EXPECT_EQ(shown[1].title, kOverwrite);
    // Nothing of the song is replaced: the question says what is added.
    EXPECT_EQ(shown[1].message,
              "song name : Song01\n1 track is added to Song01; its event starts at 0:00 and "
              "plays over what track 1 holds there.");
    EXPECT_FALSE(fs::exists(f.songFolder("Song02"))) << "Cancel creates nothing";
}

// Pins the limit from both sides: with free space equal to the need the export passes, and with
// one byte less it is refused. A comparison written as "less or equal" would fail the first round.
TEST(ExportJob, FreeSpaceExactlyTheExportSizePasses)
{
    for (std::uint64_t less : {0, 1}) {
        ExportFixture f;
        f.song("Song01");
        f.trackFile(1, 441000);
        f.trackFile(2, 1000);
        const std::uint64_t needed = ExportFixture::neededFor({441000, 1000});
        // The recorder files are whole 32768-byte headers plus the samples, not the
        // sources' own 44-byte headers, each in whole 4096-byte units; and the ADL file
        // with its two new lines.
        const std::uint64_t adl = f.adlText().size() + 2u * ExportJob::kAdlRoomPerTrack;
        // Track 1 takes 32768 + 882000 = 914768 bytes, which is 223.3 units of 4096 and so 224.
        // Track 2 takes 32768 + 2000 = 34768 bytes, 8.5 units and so 9. Adding 4095 before
        // dividing rounds the ADL size up in the same way.
        EXPECT_EQ(needed, 224u * 4096u + 9u * 4096u + (adl + 4095u) / 4096u * 4096u);
        f.workspace.setFreeBytes(f.volumeFolder, needed - less);
        f.alerts.answerNext(kOk);
        const ExportReport report = f.run(f.request({1, 2}));
        if (less == 0) {
            EXPECT_TRUE(report.allCopied());
            EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{kOverwrite}));
        } else {
            EXPECT_FALSE(report.checksPassed);
            // back() is used because the alert about space has to be the last one. Its title is
            // the short sentence in MB followed by the long text with the exact byte counts.
            EXPECT_EQ(f.alerts.titles().back(),
                      ExportJob::volumeFullText("REC", needed - 1, needed) +
                          "\r\nFile too large !\r\n\r\nVEK-8:" + std::to_string(needed - 1) +
                          "\r\n(available capacity inside VEK-8)\r\nWAVE:" + std::to_string(needed) +
                          "(Total file to transfer)");
        }
    }
}

// One MB is 1000000 bytes here. Free space is rounded down and the need is rounded up: 120999999
// gives 120 and 480000001 gives 481. Whenever the need is larger, even by one byte, the two
// printed numbers therefore differ, as with 5000 and 5001.
TEST(ExportJob, AFullVolumeIsNamedWithItsSizesBeforeTheNumbersInFull)
{
    const struct {
        std::uint64_t freeBytes;
        std::uint64_t needed;
        const char* text;
    } cases[] = {
        {120000000, 480000000, "REC has 120 MB free; this export needs 480 MB."},
        {120999999, 480000001, "REC has 120 MB free; this export needs 481 MB."},
        {0, 1, "REC has 0 MB free; this export needs 1 MB."},
        {5000000000ull, 5000000001ull, "REC has 5000 MB free; this export needs 5001 MB."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportJob::volumeFullText("REC", c.freeBytes, c.needed), c.text);
    EXPECT_EQ(ExportJob::volumeFullTitle("REC", 120000000, 480000000),
              "REC has 120 MB free; this export needs 480 MB.\r\n" +
                  ExportJob::fileTooLargeTitle(120000000, 480000000));
}

TEST(ExportJob, FileTooLargeWritesNumbersInFull)
{
    // Both sizes lie beyond 32 bits. Held in a 32-bit value, 4294967296 would print as 0 and
    // 5000000000 as 705032704.
    EXPECT_EQ(ExportJob::fileTooLargeTitle(5000000000ull, 4294967296ull),
              "File too large !\r\n\r\nVEK-8:5000000000\r\n(available capacity inside VEK-8)\r\n"
              "WAVE:4294967296(Total file to transfer)");
}

// Uses real permissions in place of a fake error. Root ignores permission bits, so the run has to
// happen as an ordinary user, and the test is skipped where that switch is not possible.
TEST(ExportJob, ReadOnlyVolumeIsProtected)
{
    ExportFixture f;
    f.song("Song01");
    f.trackFile(1);
    const std::string adlBefore = f.adlText();
    // Others may reach the files; only the volume folder itself is closed for writing.
    fs::permissions(f.dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(f.volumeFolder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    // Declared outside the block so that the result outlives the switch of user; the checks and
    // the restoring of the permissions come after the switch has ended.
    ExportReport report;
    {
        ScopedUnprivileged user;
        if (!user.active()) {
            // Write permission goes back on before the skip, since GTEST_SKIP returns from the
            // test at once and the line after the block would not be reached.
            fs::permissions(f.volumeFolder, fs::perms::owner_all);
            GTEST_SKIP() << "cannot drop root to make the volume read-only for the test";
        }
        f.alerts.answerNext(kOk);
        report = f.run(f.request({1}));
    }
    // Has to run after the block, since changing the mode of a folder is left to its owner or
    // root.
    fs::permissions(f.volumeFolder, fs::perms::owner_all);
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{kProtected}));
    EXPECT_FALSE(report.checksPassed);
    EXPECT_EQ(f.adlText(), adlBefore);
    EXPECT_FALSE(fs::exists(f.volumeFolder + "/chk"));
}

// A folder called "chk" belongs to the user, whether it holds a file or is empty. The second half
// queues no answer, so that export is declined, and the empty folder must survive this outcome
// too.
TEST(ExportJob, OldProbeFolderIsNeverRemovedAndNeverBlocks)
{
    ExportFixture f;
    f.song("Song01");
    f.trackFile(1);
    fs::create_directories(f.volumeFolder + "/chk");
    writeFileBytes(f.volumeFolder + "/chk/keep.txt", Bytes{'k'});
    f.alerts.answerNext(kOk);
    EXPECT_TRUE(f.run(f.request({1})).allCopied());
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{kOverwrite}));
    EXPECT_EQ(readFileBytes(f.volumeFolder + "/chk/keep.txt"), Bytes{'k'});

    // An empty leftover stays too: only the probe's own folder is removed.
    ExportFixture g;
    g.song("Song01");
    g.trackFile(1);
    fs::create_directories(g.volumeFolder + "/chk");
    g.run(g.request({1}));
    EXPECT_TRUE(fs::is_directory(g.volumeFolder + "/chk"));
}

// The song already holds the files 1 and 3, so the two new tracks must fill the gap at 2 and then
// go on at 4. Numbering from the count of files, or from the highest number, would give other
// names.
TEST(ExportJob, TakesFreeRecorderNamesAndAppendsEvents)
{
    ExportFixture f;
    AdlBuilder song;
    song.cut(1, 1, "vek80001.wav", 0, 0, 100).cut(2, 3, "vek80003.wav", 0, 0, 100);
    f.song("Song01", song);
    writeFileBytes(f.songFile("vek80001.wav"), Bytes{'1'});
    writeFileBytes(f.songFile("vek80003.wav"), Bytes{'3'});
    // Two different lengths, 300 and 500 samples, so that events swapped between the tracks would
    // show in their end times.
    f.trackFile(2, 300);
    f.trackFile(5, 500);
    const std::string before = f.adlText();

    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({2, 5}));
    ASSERT_TRUE(report.allCopied());
    ASSERT_EQ(report.tracks.size(), 2u);
    EXPECT_EQ(report.tracks[0].fileName, "vek80002.wav");
    EXPECT_EQ(report.tracks[1].fileName, "vek80004.wav");
    EXPECT_EQ(recorderFiles(f.songFolder()),
              (std::vector<std::string>{"vek80001.wav", "vek80002.wav", "vek80003.wav", "vek80004.wav"}));
    EXPECT_EQ(readFileBytes(f.songFile("vek80001.wav")), Bytes{'1'}) << "nothing is overwritten";
    EXPECT_EQ(readFileBytes(f.songFile("vek80003.wav")), Bytes{'3'});

    AdlBuilder tc;  // 44100 Hz, 25 frames
    const std::vector<std::string> entries = f.entryLines();
    ASSERT_EQ(entries.size(), 4u);
    // Entry numbers go on from the two old lines, to 3 and 4, and have nothing to do with the file
    // numbers 2 and 4. Both events start at 0, and their end equals the sample count of the
    // source.
    EXPECT_EQ(entries[2], AdlBuilder::entryLine(3, 2, "vek80002.wav", tc.tcf(0), tc.tcf(0), tc.tcf(300)));
    EXPECT_EQ(entries[3], AdlBuilder::entryLine(4, 5, "vek80004.wav", tc.tcf(0), tc.tcf(0), tc.tcf(500)));
    // The old lines stay as they were, the new ones come after them.
    const std::string after = f.adlText();
    // The text up to the closing tag of the event list must be the same byte for byte; the check
    // after it pins the end of the file. Between the two there is room for the new lines and
    // nothing else can have moved.
    const std::string head = before.substr(0, before.find("\t</EVENT_LIST>"));
    EXPECT_EQ(after.substr(0, head.size()), head);
    EXPECT_EQ(after.substr(after.find("\t</EVENT_LIST>")), "\t</EVENT_LIST>\r\n</ADL>\r\n");
}

// Follows one track from the source to its bytes on disk, to the line in the ADL file and to the
// event CAdl reads back. 441000 samples at 44100 Hz are 10 seconds, and at 2 bytes per sample
// 882000 bytes.
TEST(ExportJob, TenSecondTrackBecomesOneRecorderFileAndOneCutEvent)
{
    ExportFixture f;
    f.song("Song01");
    const std::string source = f.trackFile(1, 441000);
    f.alerts.answerNext(kOk);
    ASSERT_TRUE(f.run(f.request({1})).allCopied());

    const std::string copy = f.songFile("vek80001.wav");
    EXPECT_EQ(fs::file_size(copy), 32768u + 882000u);
    const Bytes bytes = readFileBytes(copy);
    // The samples start at 32768, so the 8 bytes before them are the data chunk's id and its size.
    // The RIFF size at offset 4 counts the whole file except its own first 8 bytes.
    EXPECT_EQ(idAt(bytes, 32760), "data");
    EXPECT_EQ(le32At(bytes, 32764), 882000u);
    EXPECT_EQ(le32At(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(le16At(bytes, 22), 1) << "the source's format, not the 2 channels it was created with";
    EXPECT_EQ(le32At(bytes, 24), 44100u);
    // The header differs from the source's, so the samples are compared on their own, without the
    // bytes in front of them.
    EXPECT_EQ(ExportFixture::dataOf(copy), ExportFixture::dataOf(source));

    AdlBuilder tc;
    EXPECT_EQ(f.entryLines(),
              (std::vector<std::string>{"\t\t(Entry)\t0001\t(Cut)\tF\t\"vek80001.wav\"\t1\t1\t" + tc.tcf(0) +
                                        "\t" + tc.tcf(0) + "\t" + tc.tcf(441000) + "\t_"}));
    EXPECT_EQ(tc.tcf(441000), "00.00.10.00|0000");

    CAdl adl;
    // Reading the file back through CAdl shows that the line is not just the expected text but
    // also parses. Events are indexed from 0 while channels are numbered from 1.
    ASSERT_TRUE(adl.OpenFile(RecorderSong(f.volumeFolder, "Song01").adlPath().c_str(), true));
    ASSERT_EQ(adl.GetEventCount(), 1);
    EXPECT_EQ(adl.GetEventSrcCh(0), 1);
    EXPECT_EQ(adl.GetEventDestCh(0), 1);
    EXPECT_EQ(adl.GetEventSrcSt(0).GetTotalWord(), 0u);
    EXPECT_EQ(adl.GetEventDestSt(0).GetTotalWord(), 0u);
    EXPECT_EQ(adl.GetEventDestEnd(0).GetTotalWord(), 441000u);
}

// The sequence starts at 96000 samples, 2 seconds at 48000 Hz. The event must take the notation of
// that start time but not its value, so its time runs from 0 to 48000.
TEST(ExportJob, EventsTakeTheTimeFormatOfTheSequenceStart)
{
    ExportFixture f;
    AdlBuilder song;
    song.rate(48000).timeFormat(3, 3);
    song.destStart(song.tcf(96000));
    f.song("Song01", song);
    f.trackFile(1, 48000, 48000);
    f.alerts.answerNext(kOk);
    ASSERT_TRUE(f.run(f.request({1})).allCopied());
    // Count 0, not the sequence start; the separators of mode 3.
    EXPECT_EQ(f.entryLines(), (std::vector<std::string>{AdlBuilder::entryLine(
                                  1, 1, "vek80001.wav", song.tcf(0), song.tcf(0), song.tcf(48000))}));
    EXPECT_NE(song.tcf(0).find(':'), std::string::npos);
}

TEST(ExportJob, ANewSongWhoseAdlFileCannotBeWrittenIsReportedProtected)
{
    ExportFixture f;
    f.trackFile(1, 4800, 48000);
    // A volume path so long that the probe, the hidden song folder and its "2mix" fit
    // below the system's path limit and the temporary name of the song's ADL file does
    // not: + "/.Song04.new.XXXXXX/2mix" < 4096 <= + "/.Song04.new.XXXXXX/.Song04.adl.XXXXXX.tmp"
    constexpr std::size_t kVolumeLength = 4060;
    // The path is built up to exactly 4060 characters. With "/.Song04.new.XXXXXX/2mix" it reaches
    // 4084 and still fits; with the temporary ADL name inside the hidden folder it reaches 4102
    // and does not.
    std::string volume = f.dir.file("v");
    while (volume.size() < kVolumeLength) {
        const std::size_t rest = kVolumeLength - volume.size();
        // A step is one slash and up to 200 letters, below the usual limit of 255 for a single
        // name. With 202 left, taking 201 would leave 1, a slash with no name after it, so 100 is
        // taken and 102 remain.
        const std::size_t take = rest <= 201 ? rest : (rest - 201 >= 2 ? 201 : 100);
        volume += "/" + std::string(take - 1, 'd');
    }
    ASSERT_EQ(volume.size(), kVolumeLength);
    fs::create_directories(volume);
    f.volumeFolder = volume;
    // Free space is stored per folder, so the new volume path needs its own entry; otherwise the
    // run would stop at the alert about unknown free space.
    f.workspace.setFreeBytes(volume, std::uint64_t{1} << 40);

    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({1}, "Song04"));
    EXPECT_FALSE(report.checksPassed);
    EXPECT_FALSE(report.songCreated);
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{kCreate, kProtected}));
    // The message names the folder the user asked for, not the hidden one in which the failure
    // happened.
    EXPECT_EQ(f.alerts.shown()[1].message, "folder : " + volume + "/Song04\nFile name too long");
    // The panel hears of a song only once it exists, so a failed creation must not add it to the
    // list or set its name.
    EXPECT_TRUE(f.listener.calls().empty());
    // Nothing of the song is left: not its folder, not the hidden one it was built in.
    EXPECT_TRUE(fs::is_empty(volume));
}

// Compares the whole ADL file of a new song with one built independently through CAdl, so a
// difference in any line shows. Song01 is there at its default rate to show that the new song
// takes its rate from the track files and not from a neighbour.
TEST(ExportJob, NewSongIsTheRecorderFileWithItsEvents)
{
    ExportFixture f;
    f.song("Song01");
    f.trackFile(1, 4800, 48000);
    f.trackFile(3, 9600, 48000);
    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({1, 3}, "Song04"));
    ASSERT_TRUE(report.allCopied());
    EXPECT_TRUE(report.songCreated);
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{kCreate}));
    EXPECT_TRUE(fs::is_directory(f.songFolder("Song04")));
    EXPECT_TRUE(fs::is_directory(f.songFolder("Song04") + "/2mix"));
    EXPECT_TRUE(fs::is_empty(f.songFolder("Song04") + "/2mix"));
    EXPECT_EQ(recorderFiles(f.songFolder("Song04")),
              (std::vector<std::string>{"vek80001.wav", "vek80002.wav"}));

    // The same file, made by the writer calls of a new song and the two insertions.
    const std::string expectedPath = f.dir.file("expected.adl");
    {
        // Each step has a CAdl of its own in its own block, so the one that wrote the empty song
        // is gone before the same path is opened again to add events.
        CAdl adl;
        ASSERT_TRUE(adltest::WriteNewSong(adl, expectedPath, "Song04", "2024-05-06", CAdl::kRate48000, 3));
    }
    {
        CAdl adl;
        ASSERT_TRUE(adl.OpenFile(expectedPath.c_str(), false));
        // Recorder files are numbered in the order of copying while events keep the track number,
        // so track 3 gets vek80002.wav.
        int file = 1;
        for (auto [track, samples] : {std::pair<int, std::uint32_t>{1, 4800}, {3, 9600}}) {
            CAdl::_EVENT e;
            e.eventType = CAdl::kEventCut;
            e.srcType = CAdl::kSourceFile;
            std::snprintf(e.srcFileName, sizeof e.srcFileName, "vek8%04d.wav", file++);
            e.srcCh = 1;
            e.destCh = static_cast<std::uint8_t>(track);
            e.srcSt.SetWord(0, 2, 3);
            e.destSt.SetWord(0, 2, 3);
            // Start is 0, so the end equals the number of samples: 4800 for track 1 and 9600 for
            // track 3.
            e.destEnd.SetWord(samples, 2, 3);
            e.status = 6;
            ASSERT_TRUE(adl.AddEvent(e));
        }
        // The file must be closed before its bytes are read for the comparison, or the end of it
        // might still be missing.
        adl.CloseFile();
    }
    const Bytes expected = readFileBytes(expectedPath);
    EXPECT_EQ(f.adlText("Song04"), std::string(expected.begin(), expected.end()));
    EXPECT_NE(f.adlText("Song04").find("\t\t(PROJ_CREATE_DATE)\t2024-05-06\r\n"), std::string::npos);
    EXPECT_NE(f.adlText("Song04").find("\t\t(SEQ_SAMPLE_RATE)\tS48000\r\n"), std::string::npos);
}

// Track 2 is not chosen, yet its 48000 Hz set the rate, as it is the lowest-numbered file present.
// Track 7 at 44100 Hz then does not match and leads to the question about converting.
TEST(ExportJob, NewSongTakesTheRateOfTheFirstTrackFilePresent)
{
    ExportFixture f;
    f.trackFile(2, 100, 48000);
    f.trackFile(7, 100, 44100);
    f.alerts.answerNext(kCancel);
    const ExportReport report = f.run(f.request({7}, "Song02"));
    EXPECT_FALSE(report.songCreated);
    EXPECT_FALSE(report.checksPassed);
    // The checks run against the rate the new song would get, before the song question.
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{ExportJob::kConvertTitle}));
    EXPECT_EQ(f.alerts.shown()[0].message, "tr07.wav: 44100 Hz 16-bit → 48000 Hz 16-bit");
    EXPECT_FALSE(fs::exists(f.songFolder("Song02")));
}

// Three ways to have no usable rate: one that a new song cannot have, a file that cannot be read,
// and no file. In each the run ends before the question about creating the song, and neither the
// disk nor the panel sees a change.
TEST(ExportJob, NoNewSongWithoutARateTheProjectFileCanName)
{
    struct Case {
        const char* name;
        std::function<void(ExportFixture&)> setup;
        std::vector<std::string> titles;
    } cases[] = {
        // Converting could make it a 48000 Hz song: declined, nothing more is said.
        {"96000", [](ExportFixture& f) { f.trackFile(1, 100, 96000); }, {ExportJob::kConvertTitle}},
        {"unreadable",
         [](ExportFixture& f) { writeFileBytes(f.sourceFolder + "/tr01.wav", Bytes{'x'}); },
         {"Sampling Frequency not matched!"}},
        {"no track file", [](ExportFixture&) {}, {"No track file in this folder."}},
    };
    for (const Case& c : cases) {
        ExportFixture f;
        c.setup(f);
        f.alerts.answerNext(kCancel);
        const ExportReport report = f.run(f.request({1}, "Song02"));
        EXPECT_FALSE(report.songCreated) << c.name;
        EXPECT_EQ(f.alerts.titles(), c.titles) << c.name;
        EXPECT_FALSE(fs::exists(f.songFolder("Song02"))) << c.name;
        EXPECT_TRUE(f.listener.calls().empty()) << c.name;
    }
}

// The order matters for a new song: it is added to the list first and then named, so the name
// refers to an entry that exists. An existing song is already listed and gives the name alone.
TEST(ExportJob, TellsThePanelAboutANewSongAndTheName)
{
    ExportFixture f;
    f.trackFile(1);
    f.alerts.answerNext(kOk);
    f.run(f.request({1}, "Song04"));
    EXPECT_EQ(f.listener.calls(), (std::vector<std::string>{"list:Song04", "name:Song04"}));

    ExportFixture g;
    g.song("Song01");
    g.trackFile(1);
    g.alerts.answerNext(kOk);
    g.run(g.request({1}));
    EXPECT_EQ(g.listener.calls(), (std::vector<std::string>{"name:Song01"}));
}

// The cancel flag is set from inside the run, when the progress text announces track 2. This hits
// the same point on each run without timing or threads.
TEST(ExportJob, CancelDuringTheSecondOfThree)
{
    ExportFixture f;
    f.song("Song01");
    f.trackFile(1, 1000);
    // 200000 samples are 400000 bytes, many copy blocks, so there is plenty left to copy when the
    // flag is seen.
    f.trackFile(2, 200000);
    f.trackFile(3, 1000);
    f.progress.onTrack = [&f](const std::string& track) {
        if (track == "Track 2 of 3 (tr02.wav)")
            f.cancel.store(true);
    };
    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({1, 2, 3}));
    EXPECT_TRUE(report.cancelled);
    EXPECT_FALSE(report.allCopied());
    // The track being copied gets an entry marked Cancelled, while track 3 gets none: the report
    // lists tracks that were begun, not those requested.
    ASSERT_EQ(report.tracks.size(), 2u);
    EXPECT_EQ(report.tracks[0].result, TrackExport::Copied);
    EXPECT_EQ(report.tracks[1].result, TrackExport::Cancelled);
    EXPECT_EQ(recorderFiles(f.songFolder()), (std::vector<std::string>{"vek80001.wav"}));
    EXPECT_EQ(f.entryLines().size(), 1u);
    EXPECT_EQ(f.progress.texts().size(), 2u) << "track 3 is not touched";
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{kOverwrite}));
    // The file is closed properly: it still reads.
    CAdl adl;
    EXPECT_TRUE(adl.OpenFile(RecorderSong(f.volumeFolder, "Song01").adlPath().c_str(), true));
}

TEST(ExportJob, CancelledTrackThatCannotBeRemovedIsReported)
{
    ExportFixture f;
    f.song("Song01");
    f.trackFile(1, 1000);
    f.trackFile(2, 200000);
    f.progress.onTrack = [&f](const std::string& track) {
        if (track == "Track 2 of 2 (tr02.wav)")
            f.cancel.store(true);
    };
    // The copy in progress lives under a hidden name until it is complete.
    const std::string hidden = f.songFile(".sonnelo-copy-");
    // Makes the removal of the unfinished copy fail. The path is a prefix because the rest of the
    // hidden name is not known in advance, and that is also why the message is checked by its
    // beginning and its end.
    f.fs.refuseRemovalOfPathsStartingWith(hidden);
    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({1, 2}));
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{kOverwrite, "Can not remove file !"}));
    const std::string message = f.alerts.shown()[1].message;
    EXPECT_EQ(message.rfind("file : " + hidden, 0), 0u) << message;
    EXPECT_EQ(message.substr(message.size() - std::string(RefusingFileSystem::kReason).size()),
              RefusingFileSystem::kReason);
    EXPECT_EQ(recorderFiles(f.songFolder()), (std::vector<std::string>{"vek80001.wav"}))
        << "never under a recorder file name";
}

// Leaving the probe folder behind does no harm to the song, so the user is told and the export
// continues. In the table test the same leftover would count as a failure.
TEST(ExportJob, ProbeFolderThatCannotBeRemovedIsReportedAndTheExportGoesOn)
{
    ExportFixture f;
    f.song("Song01");
    f.trackFile(1, 1000);
    const std::string probe = f.volumeFolder + "/.sonnelo-probe-";
    f.fs.refuseRemovalOfPathsStartingWith(probe);
    // Answers are used up in the order the alerts appear, including alerts with a single button.
    // Without this entry the kOk below would go to the probe alert and the overwrite question
    // would be declined.
    f.alerts.answerNext(0);  // OK of the alert
    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({1}));
    EXPECT_TRUE(report.allCopied());
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{"Can not remove folder !", kOverwrite}));
    const std::string message = f.alerts.shown()[0].message;
    EXPECT_EQ(message.rfind("folder : " + probe, 0), 0u) << message;
    EXPECT_NE(message.find("\n" + std::string(RefusingFileSystem::kReason)), std::string::npos);
}

TEST(ExportJob, SourceGoneSinceTheCheckIsSkippedWithAnAlert)
{
    ExportFixture f;
    f.song("Song01");
    const std::string first = f.trackFile(1, 1000);
    f.trackFile(2, 1000);
    // The file passes the checks and is deleted when track 1 is announced, just before it is
    // opened. That produces a source that was there during the checks and is missing during the
    // copy.
    f.progress.onTrack = [&](const std::string& track) {
        if (track == "Track 1 of 2 (tr01.wav)")
            fs::remove(first);
    };
    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({1, 2}));
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{kOverwrite, "Can not open wave file !"}));
    EXPECT_EQ(f.alerts.shown()[1].message, "file : " + first + "\nNo such file or directory");
    ASSERT_EQ(report.tracks.size(), 2u);
    // A source that cannot be read skips that track alone, unlike a failed write or a lack of free
    // names, which end the run.
    EXPECT_EQ(report.tracks[0].result, TrackExport::SourceUnreadable);
    EXPECT_EQ(report.tracks[1].result, TrackExport::Copied);
    // No empty file and no event of length 0 for track 1; track 2 takes the free name.
    EXPECT_EQ(recorderFiles(f.songFolder()), (std::vector<std::string>{"vek80002.wav"}));
    AdlBuilder tc;
    // Track 1 uses up the name vek80001.wav although nothing is stored under it, but no event
    // number is lost: the event of track 2 is entry 1.
    EXPECT_EQ(f.entryLines(), (std::vector<std::string>{AdlBuilder::entryLine(1, 2, "vek80002.wav", tc.tcf(0),
                                                                              tc.tcf(0), tc.tcf(1000))}));
}

// The names run from vek80001.wav to vek85000.wav, so 5000 files fill a song. They are created
// empty, and a size still at 0 afterwards proves that none of them was written to.
TEST(ExportJob, AllRecorderNamesTakenEndsTheRunWithoutOverwriting)
{
    ExportFixture f;
    f.song("Song01");
    f.trackFile(1, 100);
    for (int k = 1; k <= layout::kMaxRecorderFiles; ++k)
        writeFileBytes(f.songFile(layout::recorderFileName(k)), Bytes{});
    const std::string before = f.adlText();
    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({1}));
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{kOverwrite, "No free file name in this song."}));
    ASSERT_EQ(report.tracks.size(), 1u);
    EXPECT_EQ(report.tracks[0].result, TrackExport::NoFreeName);
    EXPECT_EQ(fs::file_size(f.songFile("vek80001.wav")), 0u);
    EXPECT_EQ(fs::file_size(f.songFile("vek85000.wav")), 0u);
    // Going past the last number would produce a name outside the recorder's range, so running out
    // must end the run.
    EXPECT_FALSE(fs::exists(f.songFile("vek85001.wav")));
    EXPECT_EQ(f.adlText(), before);
}

// Uses a real write error, by limiting the file size in a child process. Track 1 needs 32768 +
// 2000 = 34768 bytes and fits in 65536; track 2 would need 32768 + 200000.
TEST(ExportJob, WriteFailureKeepsFinishedTracksAndEndsTheRun)
{
    ExportFixture f;
    f.song("Song01");
    f.trackFile(1, 1000);
    f.trackFile(2, 100000);
    f.trackFile(3, 1000);
    // Files of the child cannot grow past 64 KiB: track 1's copy fits, track 2's does not.
    const int code = runWithFileSizeLimit(65536, [&f] {
        f.alerts.answerNext(kOk);
        const ExportReport report = f.run(f.request({1, 2, 3}));
        const auto shown = f.alerts.shown();
        const bool alerted = shown.size() == 2 && shown[1].title == "Can not write wave file !" &&
                             shown[1].message == "file : " + f.songFile("vek80002.wav") + "\nFile too large";
        const bool reported = report.tracks.size() == 2 && report.tracks[0].result == TrackExport::Copied &&
                              report.tracks[1].result == TrackExport::WriteFailed;
        // What the child changes in memory does not reach the parent, so the child checks alerts
        // and report itself and passes on the verdict as its exit code. Files on disk are shared,
        // and the parent checks those afterwards.
        return alerted && reported ? 2 : 1;
    });
    EXPECT_EQ(code, 2);
    EXPECT_EQ(recorderFiles(f.songFolder()), (std::vector<std::string>{"vek80001.wav"}));
    EXPECT_EQ(fs::file_size(f.songFile("vek80001.wav")), 32768u + 2000u);
    for (const auto& e : fs::directory_iterator(f.songFolder()))
        EXPECT_NE(e.path().filename().string()[0], '.') << "no hidden copy is left";
    AdlBuilder tc;
    EXPECT_EQ(f.entryLines(), (std::vector<std::string>{AdlBuilder::entryLine(1, 1, "vek80001.wav", tc.tcf(0),
                                                                              tc.tcf(0), tc.tcf(1000))}));
    CAdl adl;
    EXPECT_TRUE(adl.OpenFile(RecorderSong(f.volumeFolder, "Song01").adlPath().c_str(), true))
        << "closed properly";
}

// The range is the sample bytes of the chosen tracks, 4000 + 6000 = 10000, without the 32768-byte
// headers. "Track 2 of 2" counts the chosen tracks, while the file name keeps track number 3.
TEST(ExportJob, ProgressCountsTheBytesCopied)
{
    ExportFixture f;
    f.song("Song01");
    f.trackFile(1, 2000);
    f.trackFile(3, 3000);
    f.alerts.answerNext(kOk);
    ASSERT_TRUE(f.run(f.request({1, 3})).allCopied());
    EXPECT_EQ(f.progress.minimum(), 0.0);
    EXPECT_EQ(f.progress.maximum(), 10000.0);
    EXPECT_EQ(f.progress.value(), 10000.0);
    EXPECT_EQ(f.progress.text(), "PC to VEK");
    EXPECT_EQ(f.progress.optional(), "Track 2 of 2 (tr03.wav)");
}

TEST(ExportJob, ProgressFollowsTheCopyBlockByBlockAndNeverGoesBack)
{
    ExportFixture f;
    f.song("Song01");
    f.trackFile(1, 3000);  // 6000 bytes: blocks of 2048, 4096 and 6000
    f.trackFile(2, 1000);  // 2000 bytes, after the first track's 6000
    f.alerts.answerNext(kOk);
    ASSERT_TRUE(f.run(f.request({1, 2})).allCopied());
    const std::vector<double> values = f.progress.values();
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // The last value shows that the second track goes on from the first one's 6000 and does not
    // start again at 0. find compares doubles exactly, which works because these are whole
    // numbers.
    for (double block : {2048.0, 4096.0, 6000.0, 6000.0 + 2000.0})
        EXPECT_NE(std::find(values.begin(), values.end(), block), values.end()) << block;
    EXPECT_EQ(f.progress.value(), 8000.0);
}

// Track files are found whatever the case of their name. The test needs a file system that tells
// tr01.wav from TR01.WAV, since both have to exist side by side.
TEST(ExportJob, OpensTheListedTrackFileName)
{
    ExportFixture f;
    f.song("Song01");
    f.trackFile(3, 300, 44100, 16, 1, "TR03.WAV");
    f.trackFile(1, 100, 44100, 16, 1, "TR01.WAV");
    f.trackFile(1, 200);  // tr01.wav wins over TR01.WAV
    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({1, 3}));
    ASSERT_TRUE(report.allCopied()) << ::testing::PrintToString(f.alerts.titles());
    // The byte counts tell which file was opened: 400 bytes are the 200 samples of tr01.wav, while
    // TR01.WAV with 100 samples would give 200.
    EXPECT_EQ(report.tracks[0].dataBytes, 400u);
    EXPECT_EQ(report.tracks[1].dataBytes, 600u);
}

// Exports two tracks to a new song and imports them again, so the two jobs must agree on names,
// header size, channels and event times. 70001 samples are 140002 bytes, not a multiple of the
// 2048-byte block, so a lost or padded last block would show.
TEST(ExportJob, RoundTripThroughTheImportGivesTheSamples)
{
    ExportFixture f;
    const std::string one = f.trackFile(1, 50000, 48000);
    const std::string three = f.trackFile(3, 70001, 48000);
    f.alerts.answerNext(kOk);
    ASSERT_TRUE(f.run(f.request({1, 3}, "Song02")).allCopied());

    const std::string back = f.dir.file("back");
    fs::create_directories(back);
    ImportRequest request;
    request.song = RecorderSong(f.volumeFolder, "Song02");
    // Indexes 0 and 2 stand for tracks 1 and 3, the same shift by one as in the export request.
    request.tracks[0] = request.tracks[2] = true;
    request.destFolder = back;
    // The import gets alerts, progress and a cancel flag of its own, so the check that it raised
    // no alert is not mixed up with the question the export asked.
    RecordingAlerts importAlerts;
    RecordingProgressSink importProgress;
    std::atomic<bool> cancel{false};
    FakeWorkspace importSpace;
    importSpace.setFreeBytes(back, std::uint64_t{1} << 40);
    ImportJob job(f.fs, importSpace, importAlerts, importProgress, cancel);
    const ImportReport report = job.run(request);
    ASSERT_TRUE(report.allWritten()) << ::testing::PrintToString(importAlerts.titles());
    EXPECT_TRUE(importAlerts.shown().empty());
    EXPECT_EQ(ExportFixture::dataOf(back + "/tr01.wav"), ExportFixture::dataOf(one));
    EXPECT_EQ(ExportFixture::dataOf(back + "/tr03.wav"), ExportFixture::dataOf(three));
    EXPECT_FALSE(fs::exists(back + "/tr02.wav"));
}
