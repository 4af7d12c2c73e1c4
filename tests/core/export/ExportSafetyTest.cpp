// What the export leaves on the volume when a step fails, when a crash cut an earlier
// one short, and when the volume or the files are not what the export expects: a song
// is whole or absent, every event names a complete file, nothing else is overwritten.
#include "support/ExportFixture.h"

#include "adl/CAdl.h"
#include "platform/Job.h"
#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"
#include "support/FaultyFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>

using namespace sonnelo;
using namespace sonnelo::test;
namespace fs = std::filesystem;

namespace {

// The answers a test queues for the boxes, in the order the boxes come up: 1 goes ahead, 0
// declines.
constexpr int kOk = 1;
constexpr int kCancel = 0;
const char* const kCreate = "Create new song. Are you ok?";
const char* const kOverwrite = "Overwrite this song?";
const char* const kProtected = "This song is Protected.";

// Sorted, because a directory iterator gives names in no fixed order and the tests compare whole
// lists.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    // A missing folder counts as empty instead of throwing, so a check for "no names" passes for a
    // folder that was never made as well as for one with nothing in it.
    if (!fs::is_directory(folder))
        return names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The export's unfinished work has names that start with a dot (a probe, a song being built, a
// copy being made), so a hidden name after a run is either a leftover or something a test put
// there.
std::vector<std::string> hiddenIn(const std::string& folder)
{
    std::vector<std::string> hidden;
    for (const std::string& name : namesIn(folder))
        if (name[0] == '.')
            hidden.push_back(name);
    return hidden;
}

// The song opens; every event names a complete recorder file (its data as long as the
// event); every recorder file is one an event names; a new song has its "2mix".
void expectWholeSong(const ExportFixture& f, const std::string& song, const std::string& context,
                     bool newSong = true)
{
    // Adds the context to each failure reported below. The ASSERTs leave this helper only, so the
    // calling test goes on after one fails.
    SCOPED_TRACE(context);
    const RecorderSong rs(f.volumeFolder, song);
    CAdl adl;
    ASSERT_TRUE(adl.OpenFile(rs.adlPath().c_str(), true)) << adl.GetErrorReason();
    if (newSong) {
        EXPECT_TRUE(fs::is_directory(rs.mixFolder()));
    }
    // Collects the names the events use, so that the loop over the folder can check the other
    // direction: no recorder file without an event.
    std::set<std::string> named;
    for (int i = 0; i < adl.GetEventCount(); ++i) {
        const std::string name = adl.GetEventSrcFileName(i);
        named.insert(name);
        const Bytes data = ExportFixture::dataOf(rs.file(name));
        // Samples are 16-bit mono, two bytes each, so an event that ends at 3000 needs 6000 bytes
        // of data. Comparing with the end alone works because these events start at 0; a later
        // start would need its offset taken off.
        EXPECT_EQ(data.size(), 2u * adl.GetEventDestEnd(i).GetTotalWord()) << name;
        const Bytes bytes = readFileBytes(rs.file(name));
        // A recorder file has 32768 bytes ahead of its samples. A shorter one must stop the check
        // here, before the size field is read from it.
        ASSERT_GE(bytes.size(), 32768u) << name;
        // The size field at offset 4 counts what follows it, the file length less 8. For 3000
        // samples the file has 32768 + 6000 = 38768 bytes and the field holds 38760. A header
        // still carrying a provisional size fails here.
        EXPECT_EQ(le32At(bytes, 4), bytes.size() - 8) << name << ": the header is final";
    }
    for (const std::string& name : namesIn(rs.folder())) {
        // Searching backwards from position 0 can match at the start only, so this is a prefix
        // test.
        if (name.rfind("vek8", 0) == 0) {
            EXPECT_TRUE(named.count(name)) << name << " is under a final name without an event";
        }
    }
    // Neither the song folder nor the volume may keep a hidden name, so a test that plants hidden
    // files of its own can not use this helper.
    EXPECT_TRUE(hiddenIn(rs.folder()).empty()) << ::testing::PrintToString(hiddenIn(rs.folder()));
    EXPECT_TRUE(hiddenIn(f.volumeFolder).empty()) << ::testing::PrintToString(hiddenIn(f.volumeFolder));
}

// One row of the sweep: the kind of call that fails, and the export it fails in. The torn flag
// goes with Op::Write, since it replaces the plain failure by a write that lands in part.
struct FaultCase {
    const char* name;
    Op op;
    bool newSong;
    bool torn = false;     // the write lands half its bytes, then fails
    bool convert = false;  // track 2 is converted (48000 Hz 24-bit into the 44100 Hz song)
};

// Googletest finds this by argument lookup, so it has to stay in the namespace of FaultCase.
// Without it a failing row is printed as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

// Holds no state: the test body makes a new ExportFixture for each N, so that one failure can not
// leave files behind for the next.
class FaultAtEveryStep : public ::testing::TestWithParam<FaultCase> { };

}  // namespace

// The Nth write, rename or sync fails, for every N the export reaches: afterwards the
// song is whole (or, new, absent), and a run that did not finish said why.
TEST_P(FaultAtEveryStep, LeavesAWholeSongAndSaysWhy)
{
    const FaultCase& c = GetParam();
    const char* const reason = "Input/output error";
    // Stays 0 if the loop runs to its bound without a plain run, and then the check after the loop
    // fails. The bound of 400 therefore can not hide an export that keeps making more calls.
    int reached = 0;
    for (int n = 1; n < 400; ++n) {
        ExportFixture f;
        if (!c.newSong)
            f.song("Song01");
        f.trackFile(1, 3000);
        f.trackFile(2, 5000, c.convert ? 48000 : 44100, c.convert ? 24 : 16);
        // The conversion question comes before the one about the song, so its answer is queued
        // first. With one answer too few the second question would be left without its OK.
        if (c.convert)
            f.alerts.answerNext(kOk);
        f.alerts.answerNext(kOk);
        ExportReport report;
        int seen = 0;
        {
            // The fault lives in this block only. The count is read before the block ends, and the
            // checks that follow do their own file work without the fault.
            ScopedFault fault(c.op, n, EIO);
            if (c.torn)
                FaultInjection::tearNthWrite(n, EIO);
            report = f.run(f.request({1, 2}));
            seen = FaultInjection::callsSeen(c.op);
        }
        const std::string context = std::string(c.name) + " #" + std::to_string(n);
        // With 12 writes in a complete export, n = 13 sees 12 calls, nothing fails, and reached
        // becomes 12.
        if (seen < n) {
            // The fault was never reached: a plain run, which must have gone through.
            EXPECT_TRUE(report.allCopied()) << context;
            reached = n - 1;
            break;
        }
        // A new song may be there only if every track was copied. An existing song may have gained
        // some of the tracks, as long as each event it has names a complete file.
        if (fs::exists(f.songFolder())) {
            expectWholeSong(f, "Song01", context, c.newSong);
            EXPECT_TRUE(!c.newSong || report.allCopied()) << context << ": a new song is complete or absent";
        } else {
            // Never made, or made and removed whole when a track failed.
            EXPECT_TRUE(c.newSong && (!report.songCreated || report.songRemoved)) << context;
            EXPECT_TRUE(namesIn(f.volumeFolder).empty()) << context;
        }
        // A fault does not have to stop the run: one that the export gets past leaves allCopied
        // true, and no message is asked for. Otherwise at least one box must carry the system's
        // text for EIO.
        if (!report.allCopied()) {
            bool told = false;
            for (const AlertSpec& a : f.alerts.shown())
                told = told || a.message.find(reason) != std::string::npos;
            EXPECT_TRUE(told) << context << ": " << ::testing::PrintToString(f.alerts.titles());
        }
    }
    EXPECT_GT(reached, 1) << "the export passes the seam at more than one step";
}

// The values after the operation are newSong, torn and convert. Rows that convert put the fault
// into a run that also rewrites track 2, in new and in existing songs. The names end up in the
// test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Steps, FaultAtEveryStep,
                         ::testing::Values(FaultCase{"WriteIntoNewSong", Op::Write, true},
                                           FaultCase{"RenameIntoNewSong", Op::Rename, true},
                                           FaultCase{"SyncIntoNewSong", Op::Sync, true},
                                           FaultCase{"WriteIntoExistingSong", Op::Write, false},
                                           FaultCase{"RenameIntoExistingSong", Op::Rename, false},
                                           FaultCase{"SyncIntoExistingSong", Op::Sync, false},
                                           FaultCase{"TornWriteIntoNewSong", Op::Write, true, true},
                                           FaultCase{"TornWriteIntoExistingSong", Op::Write, false, true},
                                           FaultCase{"WriteWhileConverting", Op::Write, false, false, true},
                                           FaultCase{"RenameWhileConverting", Op::Rename, true, false, true},
                                           FaultCase{"SyncWhileConverting", Op::Sync, false, false, true},
                                           FaultCase{"TornWriteWhileConverting", Op::Write, true, true,
                                                     true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The file is stereo, which no conversion is offered for, so the export stops before it asks to
// create the song.
TEST(ExportSafety, ARefusedExportLeavesNoNewSong)
{
    ExportFixture f;
    f.trackFile(1, 100, 44100, 16, 2);
    // An answer is ready although no question should come; the list of titles below shows that the
    // create question was not asked.
    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({1}, "Song02"));
    EXPECT_FALSE(report.songCreated);
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{"Wave file not acceptable!"}))
        << "refused before the question";
    EXPECT_EQ(f.alerts.shown()[0].message, "tr01.wav: 2 channels, the recorder takes mono");
    EXPECT_TRUE(namesIn(f.volumeFolder).empty()) << ::testing::PrintToString(namesIn(f.volumeFolder));
}

// A new song is built under a hidden name and gets its own name when it is finished, so neither
// the folder nor the text inside the ADL file may still show the hidden one.
TEST(ExportSafety, TheNewSongIsWholeUnderItsOwnName)
{
    ExportFixture f;
    // A new song takes its rate from the track files, so 48000 Hz raises no conversion question
    // here.
    f.trackFile(1, 4800, 48000);
    f.alerts.answerNext(kOk);
    ASSERT_TRUE(f.run(f.request({1}, "Song04")).allCopied());
    EXPECT_EQ(namesIn(f.volumeFolder), (std::vector<std::string>{"Song04"}));
    EXPECT_EQ(namesIn(f.songFolder("Song04")),
              (std::vector<std::string>{"2mix", "Song04.adl", "vek80001.wav"}));
    EXPECT_NE(f.adlText("Song04").find("\t\t(PROJ_TITLE)\t\"Song04\"\r\n"), std::string::npos)
        << f.adlText("Song04");
    expectWholeSong(f, "Song04", "new song");
}

TEST(ExportSafety, ANewSongNameTakenMeanwhileIsRefusedAndNothingIsLeft)
{
    // The folder must appear after the question is put and before the song gets its name. Making
    // it inside show() hits that moment on each run without any timing.
    ExportFixture f;
    f.trackFile(1, 4800, 48000);
    // The user (or another program) makes the folder while the question is open.
    struct TakingAlerts : RecordingAlerts {
        std::string folder;
        int show(const AlertSpec& alert) override
        {
            // Only the create question triggers this, so the later box that refuses the export
            // does not try to make the folder again.
            if (alert.title == kCreate)
                fs::create_directory(folder);
            RecordingAlerts::show(alert);
            return kOk;
        }
    } alerts;
    alerts.folder = f.songFolder("Song04");
    // The job is built by hand because it has to use the local alerts in place of the fixture's
    // own; the rest comes from the fixture.
    ExportJob job(f.fs, f.workspace, alerts, f.progress, f.cancel, &f.listener);
    const ExportReport report = job.run(f.request({1}, "Song04"));
    EXPECT_FALSE(report.songCreated);
    EXPECT_FALSE(report.checksPassed);
    EXPECT_EQ(alerts.titles(), (std::vector<std::string>{kCreate, kProtected}));
    // "File exists" is the system's text for EEXIST: making the song must fail on a folder that is
    // already there, even an empty one, and not move into it.
    EXPECT_EQ(alerts.shown()[1].message, "folder : " + f.songFolder("Song04") + "\nFile exists");
    EXPECT_TRUE(fs::is_empty(f.songFolder("Song04"))) << "the folder that appeared is left as it was";
    EXPECT_EQ(namesIn(f.volumeFolder), (std::vector<std::string>{"Song04"}));
}

TEST(ExportSafety, LeftoversOfACrashAreNotListedDoNotBlockAndAreCleaned)
{
    ExportFixture f;
    f.song("Song01");
    f.trackFile(1, 1000);
    const std::string v = f.volumeFolder;
    // What a crash leaves: a probe, a new song half built, a copy half made.
    fs::create_directory(v + "/.sonnelo-probe-aB3xY9");
    // This leftover holds nothing but what a half-built song has: the "2mix" folder, the ADL file
    // and its temporary file. That is what sets it apart from .Song03.new.Kp00Kp below, which
    // holds a foreign mine.wav and has to stay.
    fs::create_directories(v + "/.Song02.new.Qw12Er/2mix");
    writeFileBytes(v + "/.Song02.new.Qw12Er/Song02.adl", Bytes{'<'});
    writeFileBytes(v + "/.Song02.new.Qw12Er/.Song02.adl.Zx98Cv.tmp", Bytes{'<'});
    writeFileBytes(f.songFile(".sonnelo-copy-Mn45Bv.wav"), Bytes(100, 1));
    // Look-alikes holding something the export never puts there stay.
    fs::create_directory(v + "/.sonnelo-probe-KeepMe");
    writeFileBytes(v + "/.sonnelo-probe-KeepMe/note.txt", Bytes{'n'});
    fs::create_directories(v + "/.Song03.new.Kp00Kp/2mix");
    writeFileBytes(v + "/.Song03.new.Kp00Kp/mine.wav", Bytes{'m'});
    // The last part of this name has seven characters, where the copy that must go has six.
    writeFileBytes(f.songFile(".sonnelo-copy-notmine.wav"), Bytes{'m'});

    // Asked before the run, while all the leftovers are still there: a half-built Song02 must not
    // show up as a song.
    EXPECT_EQ(layout::listSongs(f.fs, v), (std::vector<std::string>{"Song01"}));
    f.alerts.answerNext(kOk);
    ASSERT_TRUE(f.run(f.request({1})).allCopied()) << ::testing::PrintToString(f.alerts.titles());
    // The usual question is the one box: cleaning up is not reported, and the look-alikes that
    // stay do not stop the export.
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{kOverwrite}));
    EXPECT_EQ(hiddenIn(v), (std::vector<std::string>{".Song03.new.Kp00Kp", ".sonnelo-probe-KeepMe"}));
    EXPECT_EQ(readFileBytes(v + "/.Song03.new.Kp00Kp/mine.wav"), Bytes{'m'});
    EXPECT_EQ(hiddenIn(f.songFolder()), (std::vector<std::string>{".sonnelo-copy-notmine.wav"}));
    EXPECT_EQ(namesIn(f.songFolder()),
              (std::vector<std::string>{".sonnelo-copy-notmine.wav", "Song01.adl", "vek80001.wav"}));

    // A leftover of the very song being made again does not stand in its way.
    ExportFixture g;
    g.trackFile(1, 1000);
    fs::create_directories(g.volumeFolder + "/.Song02.new.Qw12Er/2mix");
    g.alerts.answerNext(kOk);
    ASSERT_TRUE(g.run(g.request({1}, "Song02")).allCopied());
    EXPECT_EQ(namesIn(g.volumeFolder), (std::vector<std::string>{"Song02"}));
}

// The probe is a folder the export tries to make on the volume before it asks anything. The
// system's reason picks the title: no space or no quota reads as a full volume, a refused write as
// a protected one.
TEST(ExportSafety, AProbeThatCannotBeMadeSaysWhy)
{
    struct Case {
        const char* reason;
        std::string title;
    } cases[] = {
        {"No space left on device", "The volume is full."},
        {"Disk quota exceeded", "The volume is full."},
        {"Read-only file system", kProtected},
        {"Permission denied", kProtected},
        {"Operation not permitted", kProtected},
    };
    for (const Case& c : cases) {
        ExportFixture f;
        f.song("Song01");
        f.trackFile(1);
        // Given as a prefix, since the end of a probe's name differs from run to run.
        f.fs.refuseMakingFolders(f.volumeFolder + "/.sonnelo-probe-", c.reason);
        f.alerts.answerNext(kOk);
        const ExportReport report = f.run(f.request({1}));
        EXPECT_FALSE(report.checksPassed) << c.reason;
        ASSERT_EQ(f.alerts.titles(), (std::vector<std::string>{c.title})) << c.reason;
        // The system's text is passed on below the folder, so two reasons that share a title can
        // still be told apart.
        EXPECT_EQ(f.alerts.shown()[0].message, "folder : " + f.volumeFolder + "\n" + c.reason);
    }
}

TEST(ExportSafety, AFailedEventEndsTheRunAndRemovesItsFile)
{
    ExportFixture f;
    AdlBuilder song;
    // An event with entry number 65535 leaves no higher number for the next one, so the first
    // event the export adds is refused after its file has been copied.
    song.cut(65535, 1, "vek80009.wav", 0, 0, 100);
    f.song("Song01", song);
    f.trackFile(1, 1000);
    f.trackFile(2, 1000);
    const std::string before = f.adlText();
    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({1, 2}));
    EXPECT_FALSE(report.allCopied());
    EXPECT_EQ(f.alerts.titles(),
              (std::vector<std::string>{kOverwrite, "Error A", "Can not add the event of track 1 !"}));
    EXPECT_EQ(f.alerts.shown()[2].message, "file : " + RecorderSong(f.volumeFolder, "Song01").adlPath() +
                                               "\nthe event list is full (entry number 65535 is taken)");
    // Two tracks were asked for, yet the report has one entry: the run ends at the first event
    // that fails.
    ASSERT_EQ(report.tracks.size(), 1u) << "nothing more is copied";
    EXPECT_EQ(report.tracks[0].result, TrackExport::EventFailed);
    EXPECT_FALSE(report.tracks[0].eventAdded);
    // The copy of track 1 is taken away again, since no event names it. The vek80009.wav of the
    // prepared event was never on the disk, so the ADL file is all that remains.
    EXPECT_EQ(namesIn(f.songFolder()), (std::vector<std::string>{"Song01.adl"}));
    EXPECT_EQ(f.adlText(), before);
}

// Each event is added by a rename onto the ADL file. The path given to the fault limits the count
// to those renames, so number 2 is track 2's event however many other renames the copies need.
TEST(ExportSafety, AFailedEventRenameSaysTheSystemsReason)
{
    ExportFixture f;
    f.song("Song01");
    f.trackFile(1, 1000);
    f.trackFile(2, 1000);
    f.alerts.answerNext(kOk);
    ExportReport report;
    {
        // The second rename onto the ADL file: the one that adds track 2's event.
        ScopedFault fault(Op::Rename, 2, ENOSPC, "/Song01.adl");
        report = f.run(f.request({1, 2}));
    }
    ASSERT_EQ(report.tracks.size(), 2u);
    EXPECT_TRUE(report.tracks[0].eventAdded);
    EXPECT_EQ(report.tracks[1].result, TrackExport::EventFailed);
    EXPECT_EQ(f.alerts.titles().back(), "Can not add the event of track 2 !");
    EXPECT_EQ(f.alerts.shown().back().message,
              "file : " + RecorderSong(f.volumeFolder, "Song01").adlPath() + "\nNo space left on device");
    // Track 1 was finished before the failure and stays. The file of track 2 had been copied
    // already and is removed with its refused event.
    EXPECT_EQ(namesIn(f.songFolder()), (std::vector<std::string>{"Song01.adl", "vek80001.wav"}));
    expectWholeSong(f, "Song01", "second event refused", false);
}

TEST(ExportSafety, ANameTakenDuringTheCopyIsNeverOverwritten)
{
    ExportFixture f;
    f.song("Song01");
    f.trackFile(1, 5000);
    bool made = false;
    // The progress callback runs inside the copy, which lets the test take the name at a point
    // where the export has already started. The flag makes it happen once, as later progress
    // values call this again.
    f.progress.onValue = [&](double value) {
        if (value > 0 && !made) {
            made = true;
            writeFileBytes(f.songFile("vek80001.wav"), Bytes{'X'});
        }
    };
    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({1}));
    ASSERT_TRUE(made);
    ASSERT_TRUE(report.allCopied());
    // The export moves on to the next free number and leaves the one-byte file alone.
    EXPECT_EQ(report.tracks[0].fileName, "vek80002.wav");
    EXPECT_EQ(readFileBytes(f.songFile("vek80001.wav")), Bytes{'X'});
    AdlBuilder tc;
    // The event has to carry the name the file got in the end, not the one that was free at the
    // start. It runs from 0 to 5000, the length of the source.
    EXPECT_EQ(f.entryLines(), (std::vector<std::string>{AdlBuilder::entryLine(1, 1, "vek80002.wav", tc.tcf(0),
                                                                              tc.tcf(0), tc.tcf(5000))}));
}

// fs::exists follows links and says no for one whose target is missing. A search for a free name
// that relied on it would pick vek80001.wav and write to a place outside the song.
TEST(ExportSafety, ADanglingLinkTakesItsRecorderName)
{
    ExportFixture f;
    f.song("Song01");
    f.trackFile(1, 100);
    const std::string outside = f.dir.file("outside.wav");
    fs::create_symlink(outside, f.songFile("vek80001.wav"));
    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({1}));
    ASSERT_TRUE(report.allCopied());
    EXPECT_EQ(report.tracks[0].fileName, "vek80002.wav");
    EXPECT_FALSE(fs::exists(outside)) << "nothing is written through the link";
}

// Both links lead to a usable song, so the link itself is what the export must object to. It has
// to do so before the question, as the refusal is the one box.
TEST(ExportSafety, LinksOnTheVolumeSideAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(ExportFixture&)> setup;
        std::string message;
    } cases[] = {
        {"adl is a link",
         [](ExportFixture& f) {
             AdlBuilder().title("Song01").write(f.dir.file("elsewhere.adl"));
             fs::create_directories(f.songFolder());
             fs::create_symlink(f.dir.file("elsewhere.adl"), f.songFile("Song01.adl"));
         },
         "/Song01/Song01.adl\nthe ADL file is a link"},
        {"song folder is a link",
         [](ExportFixture& f) {
             fs::create_directories(f.dir.file("elsewhere"));
             AdlBuilder().title("Song01").write(f.dir.file("elsewhere/Song01.adl"));
             fs::create_directory_symlink(f.dir.file("elsewhere"), f.songFolder());
         },
         "/Song01\nthe song folder is a link"},
    };
    for (const Case& c : cases) {
        ExportFixture f;
        c.setup(f);
        f.trackFile(1, 100);
        // Read through the link, as is the second reading below, so the comparison is about the
        // file the link points to.
        const Bytes before = readFileBytes(f.songFile("Song01.adl"));
        f.alerts.answerNext(kOk);
        const ExportReport report = f.run(f.request({1}));
        EXPECT_FALSE(report.checksPassed) << c.name;
        ASSERT_EQ(f.alerts.titles(), (std::vector<std::string>{kProtected})) << c.name;
        const std::string message = f.alerts.shown()[0].message;
        // Compares the end of the message only, because the path in front of it depends on the
        // temporary folder of the run.
        EXPECT_EQ(message.substr(message.size() - c.message.size()), c.message) << c.name;
        EXPECT_EQ(readFileBytes(f.songFile("Song01.adl")), before) << c.name;
        EXPECT_FALSE(fs::exists(f.songFile("vek80001.wav"))) << c.name;
    }
}

// A file takes up whole units. With units of 4096, 34768 bytes need 9 units, or 36864 bytes; two
// files and one unit for the ADL file make 77824. With units of 131072 each of the three files
// takes one unit, 393216 in all. Exactly that much free space is enough, and one byte less is
// refused.
TEST(ExportSafety, TheSpaceCheckCountsWholeAllocationUnits)
{
    // Two tracks of 1000 samples: 2 x 34768 bytes of recorder files and the ADL file
    // with two new lines, about 71 KB byte by byte.
    struct Case {
        std::uint64_t unit;
        std::uint64_t freeBytes;
        bool passes;
        std::string message;
    } cases[] = {
        {4096, 200000, true, ""},
        {131072, 200000, false, "needs 394 KB, 200 KB free"},
        {131072, 393216, true, ""},
        {131072, 393215, false, "needs 394 KB, 393 KB free"},
        {4096, 77823, false, "needs 78 KB, 77 KB free"},
        {4096, 77824, true, ""},
    };
    for (const Case& c : cases) {
        ExportFixture f;
        f.song("Song01");
        f.trackFile(1, 1000);
        f.trackFile(2, 1000);
        // The expected sums count one unit for the ADL file. This stops the test if the file, with
        // room for two new lines, could grow past 4096 bytes and make them wrong.
        ASSERT_LT(f.adlText().size() + 512, 4096u);
        f.workspace.setFragmentBytes(c.unit);
        f.workspace.setFreeBytes(f.volumeFolder, c.freeBytes);
        const std::uint64_t needed = c.unit == 4096 ? 9u * 4096u * 2u + 4096u : 3u * 131072u;
        // The fixture's own calculation is held against the sum worked out by hand.
        EXPECT_EQ(ExportFixture::neededFor({1000, 1000}, f.adlText().size(), c.unit), needed);
        f.alerts.answerNext(kOk);
        const ExportReport report = f.run(f.request({1, 2}));
        EXPECT_EQ(report.allCopied(), c.passes) << c.unit << " " << c.freeBytes;
        if (!c.passes) {
            ASSERT_EQ(f.alerts.titles(),
                      (std::vector<std::string>{ExportJob::volumeFullTitle("REC", c.freeBytes, needed)}));
            EXPECT_EQ(f.alerts.shown()[0].message, c.message);
            // The refusal comes before any copy, so no part of a track is left in the song.
            EXPECT_TRUE(namesIn(f.songFolder()) == std::vector<std::string>{"Song01.adl"});
        }
    }
}

// The size needed is rounded up and the free size down, so a shortage of one byte still reads as
// one: 2000000000 against 1999999999 gives 2.0 GB and 1.9 GB. Units are powers of 1000; GB has one
// decimal, MB and KB none, and below 1000 plain bytes are given, so 1001 becomes 2 KB beside 999
// bytes.
TEST(ExportSafety, FileTooLargeSaysTheSizes)
{
    struct Case {
        std::uint64_t freeBytes;
        std::uint64_t needed;
        const char* message;
    } cases[] = {
        {850000000, 1200000000, "needs 1.2 GB, 850 MB free"},
        {850999999, 1200000001, "needs 1.3 GB, 850 MB free"},
        {1999999999, 2000000000, "needs 2.0 GB, 1.9 GB free"},
        {999, 1001, "needs 2 KB, 999 bytes free"},
        {0, 5000000000, "needs 5.0 GB, 0 bytes free"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportJob::fileTooLargeMessage(c.freeBytes, c.needed), c.message);
}

TEST(ExportSafety, RefusalsNameTheFileAndWhatIsExpected)
{
    // The title and message describe the plain refusal. In rows marked convertible a question
    // takes its place, and of these two texts just the file name is used.
    struct Case {
        const char* name;
        std::function<void(ExportFixture&)> setup;
        int track;
        bool convertible;  // the conversion question comes first, and is declined
        std::string title;
        std::string message;
    } cases[] = {
        {"rate", [](ExportFixture& f) { f.trackFile(2, 100, 48000); }, 2, true,
         "Sampling Frequency not matched!", "tr02.wav: 48000 Hz, the song is 44100 Hz"},
        {"bits", [](ExportFixture& f) { f.trackFile(3, 100, 44100, 24); }, 3, true, "Bit digit not matched!",
         "tr03.wav: 24-bit, the recorder takes 16-bit"},
        {"channels", [](ExportFixture& f) { f.trackFile(5, 100, 44100, 16, 2); }, 5, false,
         "Wave file not acceptable!", "tr05.wav: 2 channels, the recorder takes mono"},
        {"unreadable", [](ExportFixture& f) { writeFileBytes(f.sourceFolder + "/tr04.wav", Bytes{'x'}); }, 4,
         false, "Sampling Frequency not matched!", "tr04.wav: can not be read as a WAV file"},
    };
    for (const Case& c : cases) {
        ExportFixture f;
        f.song("Song01");
        c.setup(f);
        // Declines the conversion where one is offered; in the other rows the box is a notice and
        // the answer changes nothing that is checked.
        f.alerts.answerNext(kCancel);
        const ExportReport report = f.run(f.request({c.track}));
        EXPECT_EQ(report.conversionDeclined, c.convertible) << c.name;
        if (c.convertible) {
            // Declined: the question, which named the file, is the one box.
            ASSERT_EQ(f.alerts.titles(), std::vector<std::string>{ExportJob::kConvertTitle}) << c.name;
            // Cuts the expected text after the colon, "tr02.wav:" for the first row, and checks
            // that the question starts with it. The rest of the question may be worded freely.
            EXPECT_EQ(f.alerts.shown()[0].message.rfind(c.message.substr(0, c.message.find(':') + 1), 0), 0u)
                << c.name;
            continue;
        }
        ASSERT_EQ(f.alerts.titles(), std::vector<std::string>{c.title}) << c.name;
        EXPECT_EQ(f.alerts.shown().back().message, c.message) << c.name;
    }
}

TEST(ExportSafety, TrackFilesWithoutAudioAreRefusedBeforeAnythingIsMade)
{
    // tr01.wav is empty, tr02.wav declares 0 channels; tr03.wav is good. A new song takes
    // the rate of the first track file present, chosen or not, so tr01.wav stops it
    // whatever is chosen.
    const std::string empty = "tr01.wav: no audio, the file is empty";
    const std::string noChannels = "tr02.wav: no audio, the header declares 0 channels";
    struct Case {
        bool newSong;
        std::initializer_list<int> tracks;
        std::string message;
    } cases[] = {
        {false, {1}, empty},    {false, {2}, noChannels}, {false, {3, 2}, noChannels},
        {false, {1, 2}, empty}, {true, {1, 2}, empty},    {true, {2, 3}, empty},
    };
    for (const Case& c : cases) {
        const std::string context = std::string(c.newSong ? "new song, " : "") + c.message;
        ExportFixture f;
        if (!c.newSong)
            f.song("Song01");
        // Kept to show later that an existing song is unchanged by the refusal; a new song has no
        // text yet.
        const std::string adl = c.newSong ? "" : f.adlText();
        writeFileBytes(f.sourceFolder + "/tr01.wav", Bytes{});
        // The samples are there and the rate and bits are good, so the channel count of 0 is the
        // one thing that can cause the refusal.
        WavBuilder()
            .fmt(0, 44100, 16)
            .data(WavBuilder::pcm16({1, 2, 3, 4}))
            .write(f.sourceFolder + "/tr02.wav");
        f.trackFile(3, 100);
        f.alerts.answerNext(kOk);
        // The chosen files are checked together before the first copy: with tracks 3 and 2, the
        // good track 3 must not be copied before track 2 is refused.
        const ExportReport report = f.run(f.request(c.tracks));
        EXPECT_FALSE(report.checksPassed) << context;
        ASSERT_EQ(f.alerts.titles(), (std::vector<std::string>{"Wave file not acceptable!"})) << context;
        EXPECT_EQ(f.alerts.shown()[0].message, c.message) << context;
        if (c.newSong) {
            EXPECT_TRUE(namesIn(f.volumeFolder).empty()) << context;
        } else {
            EXPECT_EQ(namesIn(f.songFolder()), (std::vector<std::string>{"Song01.adl"})) << context;
            EXPECT_EQ(f.adlText(), adl) << context;
        }
    }
}

namespace {

// A "fmt " body for 16-bit mono at 44100 Hz with this tag; extensible ones carry the
// sub-format GUID whose first two bytes are subTag.
Bytes formatBody(std::uint16_t tag, std::uint16_t subTag = 0)
{
    Bytes body;
    // WAV numbers are stored low byte first: 44100 is 0xAC44 and goes out as 44 AC. The 32-bit
    // version below sends its low half first for the same reason.
    const auto put16 = [&body](std::uint16_t v) {
        body.push_back(static_cast<std::uint8_t>(v));
        body.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto put32 = [&](std::uint32_t v) {
        put16(static_cast<std::uint16_t>(v));
        put16(static_cast<std::uint16_t>(v >> 16));
    };
    put16(tag);
    put16(1);
    put32(44100);
    // The byte rate and the frame size follow from the format: 2 bytes for each mono 16-bit frame,
    // 44100 * 2 = 88200 a second. They must change together with the rate, channels or bits.
    put32(88200);
    put16(2);
    put16(16);
    if (tag == 0xFFFE) {
        // The extension's length: 2 bytes of valid bits, 4 of channel mask and 16 of GUID make 22.
        // With its own 2 bytes the body grows from 16 to 40.
        put16(22);
        put16(16);
        put32(4);  // front centre
        // The first two bytes of the GUID; the 14 in the loop complete it to 16.
        put16(subTag);
        for (std::uint8_t b :
             {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71})
            body.push_back(b);
    }
    return body;
}

}  // namespace

// An extensible header can hide either PCM or float, so the tag 0xFFFE alone does not decide. The
// sub-format does, and PCM accepted that way must come out with the plain header of any other
// recorder file.
TEST(ExportSafety, OnlyPcmIsCopiedAndExtensiblePcmBecomesTag1)
{
    struct Case {
        const char* name;
        Bytes format;
        bool accepted;
        std::string message;
    } cases[] = {
        {"PCM", formatBody(1), true, ""},
        {"extensible PCM", formatBody(0xFFFE, 1), true, ""},
        {"float", formatBody(3), false, "tr01.wav: IEEE float, the recorder takes PCM"},
        {"A-law", formatBody(6), false, "tr01.wav: A-law, the recorder takes PCM"},
        {"mu-law", formatBody(7), false, "tr01.wav: mu-law, the recorder takes PCM"},
        {"extensible float", formatBody(0xFFFE, 3), false,
         "tr01.wav: extensible, not PCM, the recorder takes PCM"},
    };
    // The steps of 37 run past the 16-bit range and the cast wraps them: i = 1427 gives 32799,
    // which becomes -32737. The data thus has both signs and varied bytes, and a shifted or
    // swapped copy would show.
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 3000; ++i)
        samples.push_back(static_cast<std::int16_t>(i * 37 - 20000));
    const Bytes data = WavBuilder::pcm16(samples);
    for (const Case& c : cases) {
        ExportFixture f;
        f.song("Song01");
        // The extra chunk between format and samples means the reader has to find the data by its
        // chunk and not at a fixed place.
        WavBuilder()
            .chunk("fmt ", c.format)
            .chunk("fact", Bytes{0xB8, 0x0B, 0, 0})
            .data(data)
            .write(f.sourceFolder + "/tr01.wav");
        // What is not PCM may be offered for conversion: declined, the question was the
        // one box; else it is refused.
        f.alerts.answerNext(c.accepted ? kOk : kCancel);
        const ExportReport report = f.run(f.request({1}));
        EXPECT_EQ(report.allCopied(), c.accepted) << c.name;
        if (!c.accepted) {
            const std::vector<std::string> titles = f.alerts.titles();
            // Either outcome is allowed for a format that is not PCM, but a declined conversion
            // must not be followed by a refusal as well.
            if (report.conversionDeclined) {
                EXPECT_EQ(titles, std::vector<std::string>{ExportJob::kConvertTitle}) << c.name;
                continue;
            }
            EXPECT_EQ(titles, std::vector<std::string>{"Wave file not acceptable!"}) << c.name;
            EXPECT_EQ(f.alerts.shown().back().message, c.message) << c.name;
            continue;
        }
        const Bytes copy = readFileBytes(f.songFile("vek80001.wav"));
        ASSERT_EQ(copy.size(), 32768u + data.size()) << c.name;
        // The format body starts at offset 20 of the copy: tag at 20, channels at 22, rate at 24
        // and bits at 34.
        EXPECT_EQ(le16At(copy, 20), 1) << c.name << ": written as tag 1";
        EXPECT_EQ(le16At(copy, 22), 1) << c.name;
        EXPECT_EQ(le32At(copy, 24), 44100u) << c.name;
        EXPECT_EQ(le16At(copy, 34), 16) << c.name;
        // Offset 36 comes right after a 16-byte body, where an extensible header would have its
        // extension length of 22. It is checked for the sources that had an extension.
        if (c.format.size() > 16) {
            EXPECT_EQ(le16At(copy, 36), 0) << c.name << ": no extension";
        }
        EXPECT_EQ(ExportFixture::dataOf(f.songFile("vek80001.wav")), data) << c.name << ": byte for byte";
    }
}

// Memory runs out at the Nth call of the file layer (each kind in turn, for every N the
// export reaches), into a new song and into one that exists: the edge ends the run with
// "Out of memory.", and the unwinding left no hidden copy and no half-built song; the
// existing song is as before or plays whole tracks only.
TEST(ExportSafety, OutOfMemoryAtEveryStepEndsTheRunCleanly)
{
    // Sync, open and unlink are swept too, as an exception can come out of a clean-up step as well
    // as out of a copy.
    const Op ops[] = {Op::Open, Op::Write, Op::Sync, Op::Rename, Op::Unlink};
    for (const bool newSong : {true, false}) {
        for (const Op op : ops) {
            int thrown = 0;
            for (int n = 1; n < 400; ++n) {
                ExportFixture f;
                if (!newSong)
                    f.song("Song01");
                const std::string adlBefore = newSong ? std::string() : f.adlText();
                f.trackFile(1, 3000);
                f.trackFile(2, 5000);
                f.alerts.answerNext(kOk);
                ExportReport report;
                int seen = 0;
                {
                    // Set up with call 0 and no error code, so the failure comes from throwNth
                    // alone: an exception in place of an error result, which has to unwind through
                    // the job.
                    ScopedFault fault(op, 0, 0);
                    FaultInjection::throwNth(op, n);
                    JobContext context{f.cancel, f.progress, f.alerts};
                    // Run through the edge and not through the fixture, because turning the
                    // exception into a box and a report is the edge's part and is tested here too.
                    report = runJobAtEdge(engineJob<ExportJob, ExportRequest>(f.fs, f.workspace),
                                          f.request({1, 2}), context);
                    seen = FaultInjection::callsSeen(op);
                }
                const std::string context = std::string(newSong ? "new song" : "existing song") + ", op " +
                                            std::to_string(static_cast<unsigned>(op)) + " #" +
                                            std::to_string(n);
                if (seen < n) {
                    EXPECT_TRUE(report.allCopied()) << context;
                    // Ends this operation's sweep at the first N the export does not reach; thrown
                    // then holds the number of calls that were made to throw.
                    break;
                }
                ++thrown;
                EXPECT_FALSE(report.allCopied()) << context;
                ASSERT_FALSE(f.alerts.titles().empty()) << context;
                EXPECT_EQ(f.alerts.titles().back(), "Out of memory.") << context;
                if (fs::exists(f.songFolder())) {
                    expectWholeSong(f, "Song01", context, newSong);
                    // Without entries no event was added, so the text must be exactly the old one.
                    // With entries the text has rightly changed, and expectWholeSong has checked
                    // the files behind them.
                    if (!newSong && f.entryLines().empty()) {
                        EXPECT_EQ(f.adlText(), adlBefore) << context;
                    }
                } else {
                    EXPECT_TRUE(newSong) << context;
                    EXPECT_TRUE(namesIn(f.volumeFolder).empty())
                        << context << ": " << ::testing::PrintToString(namesIn(f.volumeFolder));
                }
            }
            // Asked for writes and renames only. For another operation a plain export may make one
            // call or none, and a sweep that ends at once is then no failure.
            if (op == Op::Write || op == Op::Rename) {
                EXPECT_GT(thrown, 1) << "the export passes the seam at more than one step";
            }
        }
    }
}
