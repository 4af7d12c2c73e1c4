/*
 * Checks the command line front end by its visible results: exit code, text on stdout, text on
 * stderr and the files left in the destination folder. A few tests call the parsing, quoting and
 * alert helpers directly; the others pass an argument list through runCli to a song built by
 * CliSong. Exit codes pinned here are 0 for success, 1 for work that failed in whole or part, 2
 * for a bad option value and 130 for an interrupted import. Runs within one test share the
 * destination folder, so a later import meets the earlier files and needs --yes, another file name
 * or their removal.
 */
#include "support/ImportFixture.h"

#include "CliRun.h"
#include "cli/CliAlerts.h"
#include "cli/CliApp.h"
#include "cli/PrintedName.h"
#include "linux/LocalFileSystem.h"
#include "support/FakeWorkspace.h"

#include "SonneloVersion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>

using namespace sonnelo;
using namespace sonnelo::test;
using sonnelo::cli::CliAlerts;
using sonnelo::cli::CliApp;

namespace {

// Taking the flag as a pointer lets tests that don't cancel leave it out; the shared runner wants
// a reference, so null is replaced by a local flag that stays false for the whole run.
CliRun runCli(Workspace& ws, FileSystem& fs, const std::vector<std::string>& args,
              std::atomic<bool>* cancel = nullptr)
{
    std::atomic<bool> noCancel{false};
    return sonnelo::test::runCli(ws, fs, args, cancel ? *cancel : noCancel);
}

// A song with audio on tracks 1 and 3.
struct CliSong : ImportFixture {
    // The cut arguments are event number, track, source file, start in the source, then start and
    // end in the song. Event 2 thus plays source samples from 5 at song position 10 to 60, which
    // is 50 samples, and an import of track 3 reads back as "S10 X1[5,55)": 10 samples of silence,
    // then source 1 from 5 up to but not including 55.
    CliSong()
    {
        source(1);
        AdlBuilder song;
        song.rate(48000).cut(1, 1, "src1.wav", 0, 0, 100).cut(2, 3, "src1.wav", 5, 10, 60).locate(20, 40);
        writeSong(song);
    }
    std::string songFolder() const { return volumeFolder + "/" + songName; }
};

}  // namespace

TEST(CliApp, ParsesTrackLists)
{
    // An empty expected list doubles as the mark for refused text, so a parse that succeeds with
    // no tracks can't be expressed here. The accepted bounds are 1 and 16, a range may start and
    // end on the same track, and "001" is refused although its value would be in range.
    struct Case {
        const char* text;
        std::vector<int> tracks;  // empty: refused
    } cases[] = {{"1", {1}},   {"1,3,5-8", {1, 3, 5, 6, 7, 8}},
                 {"16", {16}}, {"2-2", {2}},
                 {"0", {}},    {"17", {}},
                 {"1,", {}},   {"", {}},
                 {"3-1", {}},  {"a", {}},
                 {"1-", {}},   {"-3", {}},
                 {"1,,2", {}}, {"001", {}}};
    for (const auto& c : cases) {
        std::vector<int> tracks;
        const bool ok = CliApp::parseTrackList(c.text, tracks);
        EXPECT_EQ(ok, !c.tracks.empty()) << c.text;
        if (ok) {
            EXPECT_EQ(tracks, c.tracks) << c.text;
        }
    }
}

// A trailing slash is ignored and relative paths work, but the path must hold both a parent folder
// and a song name: "Song01" alone and "/" are refused.
TEST(CliApp, SplitsSongFolder)
{
    sonnelo::RecorderSong song;
    ASSERT_TRUE(CliApp::splitSongFolder("/media/me/REC/Song01/", song));
    EXPECT_EQ(song.volumeFolder(), "/media/me/REC");
    EXPECT_EQ(song.name(), "Song01");
    ASSERT_TRUE(CliApp::splitSongFolder("REC/Song01", song));
    EXPECT_EQ(song.volumeFolder(), "REC");
    EXPECT_FALSE(CliApp::splitSongFolder("Song01", song));
    EXPECT_FALSE(CliApp::splitSongFolder("/", song));
}

TEST(CliAlerts, OneLineAndDefaultAnswers)
{
    // Each line break becomes one space, with \r\n counting as a single break, so the blank line
    // leaves two spaces before VEK-8:1. A break at the very end leaves nothing behind.
    EXPECT_EQ(CliAlerts::oneLine("File too large !\r\n\r\nVEK-8:1"), "File too large !  VEK-8:1");
    EXPECT_EQ(CliAlerts::oneLine("Overwrite wave file.\nAre you ok?\n"), "Overwrite wave file. Are you ok?");

    std::FILE* err = std::tmpfile();
    // Both alert objects write to one stream, so the text read back at the end also pins the order
    // of the messages. A question is logged with the answer it was given, while inform has no
    // bracketed answer.
    CliAlerts no(false, err);
    EXPECT_FALSE(no.confirm("Overwrite?", "file : x"));
    CliAlerts yes(true, err);
    EXPECT_TRUE(yes.confirm("Overwrite?", "file : x"));
    yes.inform("Select tracks.");
    EXPECT_EQ(readAll(err), "sonnelo-cli: Overwrite?: file : x [Cancel]\n"
                            "sonnelo-cli: Overwrite?: file : x [OK]\n"
                            "sonnelo-cli: Select tracks.\n");
    std::fclose(err);
}

TEST(CliAlerts, YesAnswersReplaceAllNoTakesCancel)
{
    std::FILE* err = std::tmpfile();
    // The final 2 is the position of Cancel in the button list. show returns a position in that
    // list: 0, the first button, when yes was given, and 2 otherwise.
    const AlertSpec question{"Overwrite wave files.\nAre you ok?\n",
                             "file : a\nfile : b",
                             {"Replace All", "Skip Existing", "Cancel"},
                             2};
    CliAlerts yes(true, err);
    EXPECT_EQ(yes.show(question), 0);
    CliAlerts no(false, err);
    EXPECT_EQ(no.show(question), 2);
    EXPECT_EQ(readAll(err),
              "sonnelo-cli: Overwrite wave files. Are you ok?: file : a file : b [Replace All]\n"
              "sonnelo-cli: Overwrite wave files. Are you ok?: file : a file : b [Cancel]\n");
    std::fclose(err);
}

TEST(CliApp, VolumesSongsAndInfo)
{
    CliSong s;
    // The medium's label and its path are printed as two fields with a tab between them; the space
    // in USB STICK needs no quoting.
    s.workspace.setMedia({{"REC", s.volumeFolder}, {"USB STICK", "/media/me/USB STICK"}});
    CliRun volumes = runCli(s.workspace, s.fs, {"volumes"});
    EXPECT_EQ(volumes.code, 0);
    EXPECT_EQ(volumes.out, "REC\t" + s.volumeFolder + "\nUSB STICK\t/media/me/USB STICK\n");

    CliRun songs = runCli(s.workspace, s.fs, {"songs", s.volumeFolder});
    EXPECT_EQ(songs.code, 0);
    EXPECT_EQ(songs.out, "Song01\n");

    CliRun info = runCli(s.workspace, s.fs, {"info", s.songFolder()});
    EXPECT_EQ(info.code, 0);
    // Tracks and locate points come from the events and the locate call in CliSong; fields are
    // separated by a tab so that scripts can split them.
    EXPECT_EQ(info.out, "rate\t48000\nbits\t16\ntracks\t1,3\nlocate A\t20\nlocate B\t40\n");
}

TEST(CliApp, PrintedNamesQuoteWhatWouldBreakALine)
{
    // Quoting is triggered by a control character, a backslash, a space at either end or a leading
    // double quote. A double quote inside an otherwise plain name leaves it untouched, as does
    // UTF-8 text, but once something else forces quoting the inner quotes are escaped too: a"b
    // plus a newline prints as "a\"b\n".
    struct Case {
        std::string name;
        std::string printed;
    } cases[] = {
        {"Song01", "Song01"},
        {"My Song", "My Song"},
        {"caf\xc3\xa9 \"live\"", "caf\xc3\xa9 \"live\""},
        {"Two\nLines", "\"Two\\nLines\""},
        {"tab\there", "\"tab\\there\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"esc\x1b[0m", "\"esc\\x1b[0m\""},
        {"cr\r", "\"cr\\r\""},
        {"del\x7f", "\"del\\x7f\""},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
        {"\"quoted\"", "\"\\\"quoted\\\"\""},
        {"a\"b\n", "\"a\\\"b\\n\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cli::printedName(c.name), c.printed) << c.name;
}

TEST(CliApp, SongsAndVolumesPrintOneLinePerName)
{
    CliSong s;
    // These folders hold no ADL file, yet they are listed: songs goes by folders, not by their
    // content.
    for (const char* name : {"Two\nLines", " lead", "back\\slash"})
        std::filesystem::create_directories(s.volumeFolder + "/" + name);
    CliRun songs = runCli(s.workspace, s.fs, {"songs", s.volumeFolder});
    EXPECT_EQ(songs.code, 0) << songs.err;
    std::vector<std::string> lines;
    std::istringstream in(songs.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Sorting removes any dependence on the order in which the folders are listed. Quoted names
    // come first because the double quote sorts before letters.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines,
              (std::vector<std::string>{"\" lead\"", "\"Two\\nLines\"", "\"back\\\\slash\"", "Song01"}));

    // Label and path are quoted separately, so the only raw tab left on the line is the one
    // between the two fields.
    s.workspace.setMedia({{"MY\tDISK", "/media/me/MY\tDISK"}, {"REC", s.volumeFolder}});
    CliRun volumes = runCli(s.workspace, s.fs, {"volumes"});
    EXPECT_EQ(volumes.out, "\"MY\\tDISK\"\t\"/media/me/MY\\tDISK\"\nREC\t" + s.volumeFolder + "\n");
}

TEST(CliApp, ImportsOfferedTracksByDefault)
{
    CliSong s;
    CliRun run = runCli(s.workspace, s.fs, {"import", s.songFolder(), s.destFolder});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(s.trackRuns(1), "X1[0,100)");
    EXPECT_EQ(s.trackRuns(3), "S10 X1[5,55)");

    // tr01.wav is still there from the run above, so --yes has a question to answer, and its
    // answer is Replace All even for a single file. With --ab the track is cut to the locate
    // points 20 and 40, giving source samples 20 to 40.
    CliRun ab =
        runCli(s.workspace, s.fs, {"import", "--ab", "--tracks", "1", "--yes", s.songFolder(), s.destFolder});
    EXPECT_EQ(ab.code, 0) << ab.err;
    EXPECT_EQ(s.trackRuns(1), "X1[20,40)");
    EXPECT_NE(ab.err.find("Overwrite wave file. Are you ok?: file : " + s.trackPath(1) + " [Replace All]"),
              std::string::npos)
        << ab.err;
}

TEST(CliApp, ImportEndsWithItsSummaryLine)
{
    CliSong s;
    CliRun run = runCli(s.workspace, s.fs, {"import", s.songFolder(), s.destFolder});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "2 tracks imported into " + s.destFolder + "\n");

    // A track that cannot be imported is named with its reason; later ones are not started.
    s.workspace.setFreeBytes(s.destFolder, 100);
    // With the first run's files still in place, and no --yes, the import would stop at the
    // overwrite question and never reach the check for free space.
    std::filesystem::remove(s.trackPath(1));
    std::filesystem::remove(s.trackPath(3));
    CliRun full = runCli(s.workspace, s.fs, {"import", s.songFolder(), s.destFolder});
    EXPECT_EQ(full.code, 1);
    EXPECT_EQ(full.out, "0 tracks imported into " + s.destFolder + "\n");
    EXPECT_NE(full.err.find("sonnelo-cli: tr01.wav: failed, nothing was written: folder : " + s.destFolder +
                            " tr01.wav needs 36864 bytes; "
                            "100 bytes are free.\n"),
              std::string::npos)
        << full.err;
    EXPECT_NE(full.err.find("sonnelo-cli: Not started: track 3\n"), std::string::npos) << full.err;
}

TEST(CliApp, EditListLinesThatCouldNotBeReadAreToldByInfoAndFailTheImport)
{
    // The x in the second timecode makes this event unreadable. It is the only event on track 3,
    // so the track vanishes from the list of tracks and only the problem line still mentions it.
    CliSong s;
    const std::string damaged = "\t\t(Entry)\t0002\t(Cut)\tF\t\"src1.wav\"\t1\t3\t00.00.00.00/0000"
                                "\t00.0x.00.12/0960\t00.00.01.00/0000\t_";
    AdlBuilder song;
    song.rate(48000).cut(1, 1, "src1.wav", 0, 0, 100).line(AdlBuilder::Section::EventList, damaged);
    s.writeSong(song);
    const std::string text = song.text();
    // The expected line number is worked out from the text, one more than the line breaks before
    // the damaged line, so it holds if the builder's header changes. This needs the damaged line
    // to appear in the text exactly as passed in.
    const std::string lineNo =
        std::to_string(1 + std::count(text.begin(), text.begin() + text.find(damaged), '\n'));
    const std::string problem = "line " + lineNo + ": event 0002, track 3: bad timecode 00.0x.00.12/0960";

    // An unreadable line doesn't fail info, which exits with 0 and adds an unread row; the same
    // line makes an import that covers track 3 exit with 1.
    CliRun info = runCli(s.workspace, s.fs, {"info", s.songFolder()});
    EXPECT_EQ(info.code, 0);
    EXPECT_EQ(info.out,
              "rate\t48000\nbits\t16\ntracks\t1\nlocate A\t0\nlocate B\t0\nunread\t" + problem + "\n");

    // Without --tracks the whole song was asked for: track 3's audio is missing.
    CliRun run = runCli(s.workspace, s.fs, {"import", s.songFolder(), s.destFolder});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "1 track imported into " + s.destFolder + "\n");
    EXPECT_NE(run.err.find("sonnelo-cli: Not imported: Song01.adl, " + problem + "\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(s.trackRuns(1), "X1[0,100)");

    // Track 1 alone was asked for and arrived whole.
    CliRun one =
        runCli(s.workspace, s.fs, {"import", "--tracks", "1", "--yes", s.songFolder(), s.destFolder});
    EXPECT_EQ(one.code, 0) << one.err;
    // Asking for track 3 by number makes its unreadable event count again, so the run fails
    // although track 1 can be written. --yes is needed because tr01.wav exists from the earlier
    // runs.
    CliRun three =
        runCli(s.workspace, s.fs, {"import", "--tracks", "1,3", "--yes", s.songFolder(), s.destFolder});
    EXPECT_EQ(three.code, 1);
    EXPECT_NE(three.err.find("Not imported: Song01.adl, " + problem), std::string::npos) << three.err;
}

TEST(CliApp, SongWhoseOnlyLinesCouldNotBeReadNamesThem)
{
    CliSong s;
    // Only the third timecode is reported, so the | before the last four digits in the other two
    // is accepted. At 48000 samples a second, 25 hours are 25 * 3600 * 48000 = 4320000000 samples,
    // more than the 4294967295 that fit in 32 unsigned bits.
    const std::string damaged = "\t\t(Entry)\t0001\t(Cut)\tF\t\"src1.wav\"\t1\t2\t00.00.00.00|0000"
                                "\t00.00.00.00|0000\t25.00.00.00/0000\t_";
    s.writeSong(AdlBuilder().line(AdlBuilder::Section::EventList, damaged));
    CliRun run = runCli(s.workspace, s.fs, {"import", s.songFolder(), s.destFolder});
    EXPECT_EQ(run.code, 1);
    // The search starts after the line number, which is left open, but it does require the reason
    // to come directly before the message that no track holds audio.
    EXPECT_NE(
        run.err.find(": event 0001, track 2: timecode 25.00.00.00/0000 is out of range: past 4294967295 "
                     "samples\nsonnelo-cli: the song has no track that holds audio\n"),
        std::string::npos)
        << run.err;
}

TEST(CliApp, ImportFormatFlac)
{
    CliSong s;
    CliRun run = runCli(s.workspace, s.fs,
                        {"import", "--format", "flac", "--tracks", "1", s.songFolder(), s.destFolder});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "1 track imported into " + s.destFolder + "\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(s.destFolder + "/tr01.flac"));
    // trackPath gives the .wav name, so this shows that the FLAC import leaves no WAV file beside
    // its result. The WAV import that follows needs no --yes, since tr01.flac is a different file.
    EXPECT_FALSE(std::filesystem::exists(s.trackPath(1)));

    CliRun wav = runCli(s.workspace, s.fs,
                        {"import", "--format", "wav", "--tracks", "1", s.songFolder(), s.destFolder});
    EXPECT_EQ(wav.code, 0) << wav.err;
    EXPECT_EQ(s.trackRuns(1), "X1[0,100)");

    // An unknown format and an option with nothing after it share one message and exit code 2,
    // unlike the 1 used for imports that fail.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import", "--format", "mp3", s.songFolder(), s.destFolder},
          std::vector<std::string>{"import", "--format"}}) {
        CliRun bad = runCli(s.workspace, s.fs, args);
        EXPECT_EQ(bad.code, 2);
        EXPECT_NE(bad.err.find("--format needs wav or flac"), std::string::npos) << bad.err;
    }
}

TEST(CliApp, FarPastSourceWarningOnStderr)
{
    CliSong s;
    // The event lasts 480000 samples, 10 seconds at this rate. Running past the source is only a
    // warning: the missing part is filled with silence and the run still exits with 0.
    s.writeSong(AdlBuilder().rate(48000).cut(1, 1, "src1.wav", 0, 0, 48000 * 10));
    CliRun run = runCli(s.workspace, s.fs, {"import", s.songFolder(), s.destFolder});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("sonnelo-cli: Track 1 (tr01.wav): an event runs far past the end of its "
                           "source; silence was added: src1.wav 10.0 seconds\n"),
              std::string::npos)
        << run.err;
}

TEST(CliApp, TrackThatPlaysNothingIsNamedAndFails)
{
    CliSong s;
    CliRun nine = runCli(s.workspace, s.fs, {"import", "--tracks", "9", s.songFolder(), s.destFolder});
    EXPECT_EQ(nine.code, 1);
    EXPECT_EQ(nine.out, "0 tracks imported into " + s.destFolder + "\n");
    // Comparing the whole of stderr, not a part of it, shows that no other message joins this one.
    // A track without audio gets no file at all, not a silent one.
    EXPECT_EQ(nine.err,
              "sonnelo-cli: tr09.wav: track 9 plays nothing in this song; nothing was written for it\n");
    EXPECT_EQ(s.trackRuns(9), "missing");

    // With a track that plays, the rest is written and the run still fails.
    CliRun some = runCli(s.workspace, s.fs, {"import", "--tracks", "1,9", s.songFolder(), s.destFolder});
    EXPECT_EQ(some.code, 1);
    EXPECT_EQ(s.trackRuns(1), "X1[0,100)");
    EXPECT_NE(some.err.find("sonnelo-cli: tr09.wav: track 9 plays nothing in this song"), std::string::npos)
        << some.err;
}

TEST(CliApp, OffersAndImportsTheTracksThatPlay)
{
    // Track 2: audio, then a Silence event past its last Cut; track 4: a Cut covered
    // whole by a later Silence; track 5: audio only before A.
    CliSong s;
    // Later events win where they overlap. On track 2 the silence cuts the first event off at 200
    // and the next audio starts at 1000, so the gap is 800 samples although the Silence event
    // itself ends at 900.
    s.writeSong(AdlBuilder()
                    .rate(48000)
                    .cut(1, 2, "src1.wav", 0, 0, 300)
                    .silence(2, 2, 200, 900)
                    .cut(3, 4, "src1.wav", 0, 100, 200)
                    .silence(4, 4, 0, 500)
                    .cut(5, 5, "src1.wav", 0, 0, 50)
                    .cut(6, 2, "src1.wav", 1000, 1000, 1100)
                    .locate(100, 1050));
    CliRun info = runCli(s.workspace, s.fs, {"info", s.songFolder()});
    EXPECT_EQ(info.code, 0);
    EXPECT_NE(info.out.find("tracks\t2,5\n"), std::string::npos) << info.out;

    CliRun run = runCli(s.workspace, s.fs, {"import", s.songFolder(), s.destFolder});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(s.trackRuns(2), "X1[0,200) S800 X1[1000,1100)");
    EXPECT_EQ(s.trackRuns(5), "X1[0,50)");
    EXPECT_EQ(s.trackRuns(4), "missing");

    // Between A and B by default only the tracks with audio there.
    CliRun ab = runCli(s.workspace, s.fs, {"import", "--ab", "--yes", s.songFolder(), s.destFolder});
    EXPECT_EQ(ab.code, 0) << ab.err;
    EXPECT_EQ(ab.out, "1 track imported into " + s.destFolder + "\n");
    // The range from 100 to 1050 is 950 samples: 100 of audio, 800 of silence and 50 of audio.
    // Track 5 ends at 50, before A, so it isn't offered and the summary counts one track.
    EXPECT_EQ(s.trackRuns(2), "X1[100,200) S800 X1[1000,1050)");

    // The only audio now ends at 50 while A is at 100, so nothing is left to offer and the import
    // fails before writing.
    s.writeSong(AdlBuilder().rate(48000).cut(1, 2, "src1.wav", 0, 0, 50).locate(100, 200));
    CliRun none = runCli(s.workspace, s.fs, {"import", "--ab", s.songFolder(), s.destFolder});
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.err.find("the song has no track that holds audio between locate points A and B"),
              std::string::npos)
        << none.err;
}

TEST(CliApp, ExistingFileIsKeptWithoutYes)
{
    CliSong s;
    // A single known byte stands in for an earlier recording, so any write to the file would show
    // in the comparison below.
    writeFileBytes(s.trackPath(1), Bytes{'k'});
    CliRun run = runCli(s.workspace, s.fs, {"import", "--tracks", "1", s.songFolder(), s.destFolder});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(readFileBytes(s.trackPath(1)), Bytes{'k'});
    EXPECT_NE(run.err.find("[Cancel]"), std::string::npos);
    EXPECT_NE(run.err.find("use --yes"), std::string::npos);
    // A declined overwrite prints no summary line, whereas an import whose tracks fail still
    // reports "0 tracks imported".
    EXPECT_EQ(run.out, "") << "nothing imported";
}

TEST(CliApp, VersionPrintsTheNameAndTheProjectVersion)
{
    FakeWorkspace workspace;
    LocalFileSystem fs;
    const CliRun run = runCli(workspace, fs, {"--version"});
    EXPECT_EQ(run.code, 0);
    // The version is joined to the text by literal concatenation, so SONNELO_VERSION must be a
    // string literal. The pattern below must match all of it: three numbers separated by dots,
    // with no suffix.
    EXPECT_EQ(run.out, "sonnelo-cli " SONNELO_VERSION "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::regex_match(SONNELO_VERSION, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")));

    const CliRun help = runCli(workspace, fs, {"--help"});
    EXPECT_NE(help.out.find("sonnelo-cli --version"), std::string::npos) << help.out;
}

TEST(CliApp, FailuresAndUsageErrors)
{
    CliSong s;
    // These paths don't exist, and each command reports them the same way whether the path is a
    // volume, a destination or a song.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* errPart;
    } cases[] = {
        {{"songs", s.dir.file("nowhere")}, 1, "not a folder"},
        {{"import", s.songFolder(), s.dir.file("nowhere")}, 1, "not a folder"},
        {{"info", s.volumeFolder + "/NoSong"}, 1, "not a folder"},
    };
    for (const auto& c : cases) {
        CliRun run = runCli(s.workspace, s.fs, c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
    }

    // A song folder without an ADL file, and a damaged one.
    std::filesystem::create_directories(s.volumeFolder + "/Empty");
    CliRun noAdl =
        runCli(s.workspace, s.fs, {"import", "--tracks", "1", s.volumeFolder + "/Empty", s.destFolder});
    EXPECT_EQ(noAdl.code, 1);
    EXPECT_NE(noAdl.err.find("no ADL file"), std::string::npos);
    // The ADL file carries the name of its song folder. One stray byte is enough to get past the
    // "no ADL file" message and reach the check of the content.
    writeFileBytes(s.volumeFolder + "/Empty/Empty.adl", Bytes{'x'});
    CliRun bad =
        runCli(s.workspace, s.fs, {"import", "--tracks", "1", s.volumeFolder + "/Empty", s.destFolder});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("Can't open adl file. not an ADL file (no <ADL> line)"), std::string::npos)
        << bad.err;
}

TEST(CliApp, InterruptedImportExits130AndCleansUp)
{
    CliSong s;
    // The flag is set before the run starts, so the outcome doesn't depend on timing and no real
    // signal is sent. The exit code follows the shell convention of 128 plus the signal number,
    // and SIGINT is 2.
    std::atomic<bool> cancel{true};
    CliRun run = runCli(s.workspace, s.fs, {"import", s.songFolder(), s.destFolder}, &cancel);
    EXPECT_EQ(run.code, 130);
    EXPECT_NE(run.err.find("sonnelo-cli: interrupted by SIGINT; import cancelled\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(s.trackRuns(1), "missing");
}
