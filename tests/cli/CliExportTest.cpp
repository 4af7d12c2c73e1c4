/*
 * Runs the export command inside the test process and checks its exit status, its printed text and
 * what it leaves in the song folder. Each test builds a CliExport, changes songs, track files,
 * free space or faults as needed, and calls cli() with the full argument list. Finished tracks are
 * listed on stdout; questions, their answers and errors go to stderr. The ADL entries are then
 * read back to show which events were really added. Runs within one test share the folders, so a
 * later run sees the songs and events an earlier one left.
 */
#include "support/ExportFixture.h"

#include "CliRun.h"
#include "audio/AudioSource.h"
#include "cli/CliApp.h"
#include "support/FaultyFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>

using namespace sonnelo;
using namespace sonnelo::test;
using sonnelo::cli::CliApp;
namespace fs = std::filesystem;

namespace {

// Track files 1 and 3 at 44100 Hz and a volume holding Song01.
struct CliExport : ExportFixture {
    // The gap at track 2 matters: it lets tests tell track numbers from the numbers of the new
    // files, and gives them a track that has no file.
    CliExport()
    {
        trackFile(1, 1000);
        trackFile(3, 3000);
        song("Song01");
    }
    // With interrupted set, the stop flag is up before the run begins, so the cancellation does
    // not depend on timing.
    CliRun cli(const std::vector<std::string>& args, bool interrupted = false)
    {
        std::atomic<bool> stop{interrupted};
        // Inside this struct fs is the fixture's file system; the fs:: used in the tests is
        // std::filesystem.
        return runCli(workspace, fs, args, stop);
    }
    // Only joins the path; the song need not exist, which is how the tests ask for a new one.
    std::string songArg(const std::string& song) const { return volumeFolder + "/" + song; }
};

}  // namespace

TEST(CliExport, NewSongWithYes)
{
    CliExport s;
    const CliRun run = s.cli({"export", "--yes", s.sourceFolder, s.songArg("Song02")});
    EXPECT_EQ(run.code, 0) << run.err;
    // Tracks keep their source numbers, but new files are numbered without gaps: track 3 is the
    // second file, so it becomes vek80002.wav.
    EXPECT_EQ(run.out, "1\tvek80001.wav\n3\tvek80002.wav\n2 tracks exported to Song02 on REC\n");
    // --yes answers the question but does not silence it: the question and the chosen [OK] still
    // appear on stderr.
    EXPECT_EQ(run.err, "sonnelo-cli: Create new song. Are you ok?: song name : Song02 [OK]\n");
    EXPECT_TRUE(fs::is_directory(s.songFolder("Song02") + "/2mix"));
    EXPECT_EQ(s.entryLines("Song02").size(), 2u);
}

TEST(CliExport, ChosenTracksIntoAnExistingSong)
{
    CliExport s;
    // Both folders end in a slash, which must not turn the song name into an empty one.
    const CliRun run =
        s.cli({"export", "--tracks", "3", "--yes", s.sourceFolder + "/", s.songArg("Song01") + "/"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "3\tvek80001.wav\n1 track exported to Song01 on REC\n");
    EXPECT_NE(
        run.err.find(
            "Overwrite this song?: song name : Song01 1 track is added to Song01; its event starts at 0:00, "
            "on a track that holds nothing yet. [OK]"),
        std::string::npos);
    AdlBuilder tc;
    // Exactly one entry: number 1, on track 3, reaching to 3000, the length the constructor gave
    // tr03.wav.
    EXPECT_EQ(s.entryLines(), (std::vector<std::string>{AdlBuilder::entryLine(1, 3, "vek80001.wav", tc.tcf(0),
                                                                              tc.tcf(0), tc.tcf(3000))}));
}

TEST(CliExport, WithoutYesBothQuestionsAreCancelled)
{
    CliExport s;
    // Song02 does not exist and Song01 below does, so the two runs meet different questions. Each
    // is printed with [Cancel], gives status 1 and leaves the volume as it was.
    const CliRun create = s.cli({"export", s.sourceFolder, s.songArg("Song02")});
    EXPECT_EQ(create.code, 1);
    EXPECT_NE(create.err.find("Create new song. Are you ok?: song name : Song02 [Cancel]"),
              std::string::npos);
    EXPECT_NE(create.err.find("use --yes"), std::string::npos);
    EXPECT_FALSE(fs::exists(s.songFolder("Song02")));

    const CliRun overwrite = s.cli({"export", s.sourceFolder, s.songArg("Song01")});
    EXPECT_EQ(overwrite.code, 1);
    EXPECT_NE(
        overwrite.err.find("Overwrite this song?: song name : Song01 2 tracks are added to Song01; their "
                           "events start at 0:00, on tracks that hold nothing yet. [Cancel]"),
        std::string::npos);
    EXPECT_TRUE(s.entryLines().empty());
    EXPECT_EQ(overwrite.out, "");
}

TEST(CliExport, SongNameFollowsTheTypedNameRules)
{
    CliExport s;
    // --yes cannot get round the name rules, and a refused name must leave no folder behind. The
    // same arguments succeed at the end of this test, once the song exists.
    const CliRun space = s.cli({"export", "--yes", s.sourceFolder, s.songArg("My Song")});
    EXPECT_EQ(space.code, 1);
    EXPECT_EQ(space.err, "sonnelo-cli: Can't use this character. character : \" \"\n");
    EXPECT_FALSE(fs::exists(s.songFolder("My Song")));

    // a to q is 17 letters, one more than allowed.
    const CliRun longName = s.cli({"export", "--yes", s.sourceFolder, s.songArg("abcdefghijklmnopq")});
    EXPECT_EQ(longName.code, 1);
    EXPECT_NE(longName.err.find("at most 16 characters"), std::string::npos);

    // Short and without odd characters, so it passes the two rules above and is refused for the
    // name itself.
    const CliRun probe = s.cli({"export", "--yes", s.sourceFolder, s.songArg("CHK")});
    EXPECT_EQ(probe.code, 1);
    EXPECT_NE(probe.err.find("Can't use this song name.: song name : CHK"), std::string::npos);
    EXPECT_FALSE(fs::exists(s.songFolder("CHK")));

    // A listed song is taken as it is, whatever its name.
    s.song("My Song");
    const CliRun listed = s.cli({"export", "--yes", s.sourceFolder, s.songArg("My Song")});
    EXPECT_EQ(listed.code, 0) << listed.err;
}

TEST(CliExport, StoppedByACheck)
{
    CliExport s;
    // The track files are at 44100 Hz, so this song needs a conversion, and --yes does not answer
    // that question.
    s.song("Song48", AdlBuilder().rate(48000));
    const CliRun run = s.cli({"export", "--yes", s.sourceFolder, s.songArg("Song48")});
    EXPECT_EQ(run.code, 1);
    // The files would have to be converted: the question lists them, and without
    // --convert it is answered Cancel with nothing more said but how to go on.
    EXPECT_NE(
        run.err.find("sonnelo-cli: Convert these files?: tr01.wav: 44100 Hz 16-bit \u2192 48000 Hz 16-bit"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("not matched"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing exported (use --convert to convert)"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");

    // The rates match for Song01, so this run gets as far as the space check. Free space is
    // rounded down and the need up: 10 bytes read as 0 MB, while 4000 frames of 2 bytes, about
    // 8000 bytes, read as 1 MB.
    s.workspace.setFreeBytes(s.volumeFolder, 10);
    const CliRun full = s.cli({"export", "--yes", s.sourceFolder, s.songArg("Song01")});
    EXPECT_EQ(full.code, 1);
    EXPECT_NE(
        full.err.find("sonnelo-cli: REC has 0 MB free; this export needs 1 MB. File too large !  VEK-8:10 "
                      "(available capacity inside VEK-8) WAVE:"),
        std::string::npos)
        << full.err;
}

TEST(CliExport, UsageErrorsAndMissingFiles)
{
    CliExport s;
    // These command lines are well formed and fail on what the folders hold, so the status is 1,
    // not 2. The last case names a folder that exists but has no track files.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* errPart;
    } cases[] = {
        {{"export", s.dir.file("nowhere"), s.songArg("Song01")}, 1, "not a folder"},
        {{"export", s.sourceFolder, s.dir.file("nowhere") + "/Song01"}, 1, "not a folder"},
        {{"export", "--tracks", "2", s.sourceFolder, s.songArg("Song01")}, 1, "no track file for track 2"},
        {{"export", s.volumeFolder, s.songArg("Song01")}, 1, "no track file (tr01.wav ... tr16.wav)"},
    };
    for (const Case& c : cases) {
        const CliRun run = s.cli(c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
    }
    // Checked once after the loop: none of the four runs may have added an event to Song01.
    EXPECT_TRUE(s.entryLines().empty());
    EXPECT_NE(std::string(CliApp::usageText())
                  .find("sonnelo-cli export [--tracks LIST] [--convert] [--yes] SOURCE_FOLDER SONG_FOLDER"),
              std::string::npos);
}

TEST(CliExport, InterruptedExitsWith130AndLeavesNoFile)
{
    CliExport s;
    const CliRun run = s.cli({"export", "--yes", s.sourceFolder, s.songArg("Song01")}, true);
    // 128 + 2, the shell's convention for a program ended by SIGINT. No signal is sent here; the
    // raised flag alone leads to this status.
    EXPECT_EQ(run.code, 130);
    EXPECT_NE(run.err.find("sonnelo-cli: interrupted by SIGINT; export cancelled\n"), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(s.songFile("vek80001.wav")));
    EXPECT_TRUE(s.entryLines().empty());
}

TEST(CliExport, IntoASongOfA250CharacterName)
{
    // NAME.adl fits a folder entry; its hidden temporary would not without shortening.
    CliExport s;
    // 250 + 4 for ".adl" makes 254 bytes, one below the usual 255-byte limit for a name on Linux.
    // A temporary that adds a dot and a suffix to the full name would go over it.
    const std::string name(250, 'S');
    // The fixture creates the song, so the 16-character rule for new names does not apply.
    s.song(name);
    const CliRun run = s.cli({"export", "--tracks", "1", "--yes", s.sourceFolder, s.songArg(name)});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "1\tvek80001.wav\n1 track exported to " + name + " on REC\n");
    EXPECT_EQ(s.entryLines(name).size(), 1u);
    for (const auto& entry : fs::directory_iterator(s.songFolder(name)))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "no temporary is left";
}

TEST(CliExport, ListsOnlyTheTracksWhoseEventWasAdded)
{
    CliExport s;
    // Declared outside the block so that the result outlives the fault, which must be gone before
    // the checks below.
    CliRun run;
    {
        // The second rename onto the ADL file: the one that adds track 3's event.
        ScopedFault fault(Op::Rename, 2, ENOSPC, "/Song01.adl");
        run = s.cli({"export", "--yes", s.sourceFolder, s.songArg("Song01")});
    }
    EXPECT_EQ(run.code, 1);
    // The total counts finished tracks, not requested ones.
    EXPECT_EQ(run.out, "1\tvek80001.wav\n1 track exported to Song01 on REC\n");
    EXPECT_NE(run.err.find("sonnelo-cli: Track 3: its event could not be added, its file was removed\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("Can not add the event of track 3 !: file : " + s.songFile("Song01.adl") +
                           " No space left on device"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(s.songFile("vek80002.wav")));
    // Track 1's event was saved by a rename of its own before the fault struck, so it stays; only
    // track 3 is undone, file included.
    EXPECT_EQ(s.entryLines().size(), 1u);
}

TEST(CliExport, ConvertsOnlyWithConvert)
{
    CliExport s;
    // Replaces the constructor's tr03.wav. tr01.wav still fits the song, so the question must list
    // tr03.wav alone.
    s.trackFile(3, 4800, 48000, 24);  // tr03.wav at the wrong rate and width
    const CliRun refused = s.cli({"export", "--yes", s.sourceFolder, s.songArg("Song01")});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(
        refused.err.find("Convert these files?: tr03.wav: 48000 Hz 24-bit \u2192 44100 Hz 16-bit [Cancel]"),
        std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("use --convert"), std::string::npos) << refused.err;
    // Cancel stops the whole export: not even tr01.wav, which needs no conversion, is added.
    EXPECT_TRUE(s.entryLines().empty());

    const CliRun converted = s.cli({"export", "--convert", "--yes", s.sourceFolder, s.songArg("Song01")});
    EXPECT_EQ(converted.code, 0) << converted.err;
    EXPECT_EQ(converted.out, "1\tvek80001.wav\n3\tvek80002.wav\n2 tracks exported to Song01 on REC\n");
    EXPECT_NE(converted.err.find("[Convert]"), std::string::npos) << converted.err;
    AudioSource source;
    ASSERT_TRUE(source.open(s.sourceFolder + "/tr03.wav"));
    // The new file is 16-bit mono, 2 bytes per frame: 4800 frames at 48000 Hz last 0.1 s, which is
    // 4410 frames or 8820 bytes at 44100 Hz.
    EXPECT_EQ(ExportFixture::dataOf(s.songFile("vek80002.wav")).size(),
              2u * convertedFrames(source.format().frames, 48000, 44100));

    // --convert alone answers only the conversion question: the song question gets Cancel.
    const CliRun noYes = s.cli({"export", "--convert", s.sourceFolder, s.songArg("Song01")});
    EXPECT_EQ(noYes.code, 1);
    EXPECT_NE(
        noYes.err.find("Overwrite this song?: song name : Song01 2 tracks are added to Song01; their events "
                       "start at 0:00 and play over what tracks 1 and 3 hold there. [Cancel]"),
        std::string::npos)
        << noYes.err;
    // Still the two events of the converted run; the cancelled one added none.
    EXPECT_EQ(s.entryLines().size(), 2u);
}

TEST(CliExport, AShortFileKeepsItsSoundWhenConverted)
{
    // 10 ms at 48000 Hz into the 44100 Hz song: shorter than the resampler's delay.
    CliExport s;
    std::vector<std::int16_t> pcm;
    // 480 frames hold ten whole periods of a 1000 Hz sine.
    for (int f = 0; f < 480; ++f)
        pcm.push_back(
            static_cast<std::int16_t>(std::lround(16000 * std::sin(2 * M_PI * 1000.0 * f / 48000))));
    WavBuilder().fmt(1, 48000, 16).data(WavBuilder::pcm16(pcm)).write(s.sourceFolder + "/tr03.wav");
    const CliRun converted =
        s.cli({"export", "--convert", "--yes", "--tracks", "3", s.sourceFolder, s.songArg("Song01")});
    ASSERT_EQ(converted.code, 0) << converted.err;

    const Bytes data = ExportFixture::dataOf(s.songFile("vek80001.wav"));
    const std::uint64_t frames = convertedFrames(480, 48000, 44100);
    // Must stop the test on a mismatch, since the loop reads 2 bytes for each of these frames.
    ASSERT_EQ(data.size(), 2 * frames);
    double signal = 0, difference = 0;
    for (std::uint64_t f = 0; f < frames; ++f) {
        // The same sine computed directly at the song's rate and compared from frame 0, so sound
        // that is shifted by the resampler's delay or cut off at the end shows up as difference.
        const double want = 16000 * std::sin(2 * M_PI * 1000.0 * double(f) / 44100);
        // The cast restores the sign: the bytes FF FF are -1, not 65535.
        const double got = static_cast<std::int16_t>(le16At(data, static_cast<std::size_t>(2 * f)));
        signal += want * want;
        difference += (got - want) * (got - want);
    }
    // Both sums are energies, so 0.01 allows an RMS error of a tenth of the signal's: about 1131
    // against 11314 for a sine of amplitude 16000.
    EXPECT_LT(difference, 0.01 * signal) << "signal " << signal << " difference " << difference;
}
