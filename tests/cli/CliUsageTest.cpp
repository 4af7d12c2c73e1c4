// The command line's arguments: one line for a usage error, the usage of one command
// for its --help, values and operands that begin with dashes, and song folders given
// relative to the current folder.

#include "support/ExportFixture.h"
#include "support/ImportFixture.h"

#include "CliRun.h"
#include "cli/CdCommands.h"
#include "cli/CliApp.h"
#include "support/FakeDiscRecording.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sonnelo;
using namespace sonnelo::test;
using sonnelo::cli::CliApp;
namespace fs = std::filesystem;

namespace {

// A volume with Song01 (audio on track 1), a folder to import into, and the CD commands
// on a drive that is never reached.
struct UsageCli : ImportFixture {
    // Track 1 gets a cut of 100 samples from src1.wav, so an import that did run would have
    // something to write. The tests look for that with trackRuns(1), where "missing" means that
    // nothing was imported.
    UsageCli()
    {
        source(1);
        writeSong(AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 100));
        disc.addDrive("ACME", "Burner", MediaInfo{});
    }
    std::string song() const { return volumeFolder + "/" + songName; }
    // The cancel flag belongs to this one call and stays false, so a run ends by itself. The disc
    // is passed by address, so what a command does to the drive can still be read from the fixture
    // after the run.
    CliRun cli(const std::vector<std::string>& args, const std::string& currentFolder = {})
    {
        std::atomic<bool> noCancel{false};
        return runCli(workspace, fs, args, noCancel, currentFolder, &disc);
    }
    FakeDiscRecording disc;
};

// Searching backwards from position 0 can match at the very start and nowhere else, so the rest of
// the text is not scanned. An empty start matches any text.
bool startsWith(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0;
}

}  // namespace

// The cases can share one fixture because none of them may change anything; the check after the
// loop covers them together.
TEST(CliUsage, AUsageErrorIsOneLineThatNamesTheProblem)
{
    UsageCli s;
    const std::string song = s.song();
    const std::string dest = s.destFolder;
    // A value option takes the next word even when that word looks like an option: "--format
    // --help" is a bad format, not a request for help, and "--tracks --yes" is a bad list. A value
    // that is absent gets the same message as a bad one. An unknown option is named without its
    // value, so "--foo=1" is reported as --foo. Operands are named by what is still lacking:
    // "import" alone lacks two, with a song folder it lacks DEST_FOLDER.
    struct Case {
        std::vector<std::string> args;
        std::string line;  // after "sonnelo-cli: ", before "; see sonnelo-cli --help"
    } cases[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command frobnicate"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"help", "import", "export"}, "help: unexpected argument export"},
        {{"help", "frobnicate"}, "unknown command frobnicate"},
        {{"--version", "x"}, "--version: unexpected argument x"},
        {{"volumes", "x"}, "volumes: unexpected argument x"},
        {{"volumes", "--yes"}, "volumes: unknown option --yes"},
        {{"songs"}, "songs: missing VOLUME_FOLDER"},
        {{"songs", s.volumeFolder, "x"}, "songs: unexpected argument x"},
        {{"info"}, "info: missing SONG_FOLDER"},
        {{"info", "/"}, "info: SONG_FOLDER must be VOLUME_FOLDER/SONG: /"},
        {{"import"}, "import: missing SONG_FOLDER and DEST_FOLDER"},
        {{"import", song}, "import: missing DEST_FOLDER"},
        {{"import", song, dest, "x"}, "import: unexpected argument x"},
        {{"import", "--foo", song, dest}, "import: unknown option --foo"},
        {{"import", "--foo=1", song, dest}, "import: unknown option --foo"},
        {{"import", "-x", song, dest}, "import: unknown option -x"},
        {{"import", "--convert", song, dest}, "import: unknown option --convert"},
        {{"import", "--ab=yes", song, dest}, "import: --ab takes no value"},
        {{"import", "--tracks", "0", song, dest},
         "import: --tracks needs a list such as 1,3,5-8 (tracks 1 to 16)"},
        {{"import", song, dest, "--tracks"},
         "import: --tracks needs a list such as 1,3,5-8 (tracks 1 to 16)"},
        {{"import", "--tracks", "--yes", song, dest},
         "import: --tracks needs a list such as 1,3,5-8 (tracks 1 to 16)"},
        {{"import", "--tracks=", song, dest},
         "import: --tracks needs a list such as 1,3,5-8 (tracks 1 to 16)"},
        {{"import", "--format", "mp3", song, dest}, "import: --format needs wav or flac"},
        {{"import", "--format", "--help", song, dest}, "import: --format needs wav or flac"},
        {{"export", dest}, "export: missing SONG_FOLDER"},
        {{"export", "--ab", dest, song}, "export: unknown option --ab"},
        {{"export", "--tracks", "0-2", dest, song},
         "export: --tracks needs a list such as 1,3,5-8 (tracks 1 to 16)"},
        {{"burn", "--title", "--help", "a.wav"}, "burn: --title needs a text"},
        {{"burn", "--pregap", "--yes", "a.wav"}, "burn: --pregap needs whole seconds from 0 to 65535"},
        {{"cd-image", "out.cue"}, "cd-image: missing FILE"},
    };
    for (const Case& c : cases) {
        const CliRun run = s.cli(c.args);
        // Code 2 is for arguments that cannot be used. A command that parses and then fails gives
        // 1, as info does further down for a folder that is not there.
        EXPECT_EQ(run.code, 2) << c.line;
        // The whole error text is compared, so a second line or a printed usage after the message
        // would fail here too.
        EXPECT_EQ(run.err, "sonnelo-cli: " + c.line + "; see sonnelo-cli --help\n");
        EXPECT_EQ(run.out, "");
    }
    // Several import cases name the real song and destination, so a parser that complained but
    // went on would have left a track file.
    EXPECT_EQ(s.trackRuns(1), "missing");
}

TEST(CliUsage, HelpOfACommandPrintsItsUsageAndDoesNothingElse)
{
    UsageCli s;
    const char* commands[] = {"volumes", "songs",    "info", "import", "export", "analyze",
                              "drives",  "cd-image", "burn", "erase",  "eject"};
    // The order of the two parts matters: the program's own --help is compared with this text as a
    // whole below.
    const std::string usage = std::string(CliApp::usageText()) + cli::cdUsageText();
    for (const char* command : commands) {
        // In the fourth form --help wins over errors that the same operands would otherwise cause:
        // volumes takes no operand, and "volumes x" is refused in the test above, yet here it must
        // print its usage and return 0.
        const std::vector<std::vector<std::string>> asked = {
            {command, "--help"},
            {command, "-h"},
            {"help", command},
            // Before the operands are counted or looked at.
            {command, s.song(), "--help", s.destFolder},
        };
        for (const auto& args : asked) {
            const CliRun run = s.cli(args);
            EXPECT_EQ(run.code, 0) << command;
            EXPECT_EQ(run.err, "") << command;
            const std::string first = std::string("usage:\n  sonnelo-cli ") + command + " ";
            // This has to stop the test on failure, since the cut below counts on the 7 characters
            // of "usage:" and its line end being there.
            ASSERT_TRUE(startsWith(run.out, first)) << run.out;
            // Its lines are those of the program's usage; more follows them.
            const std::string lines = run.out.substr(7, run.out.find("\n\n") - 6);
            // The piece starts after those 7 characters and, with a length of the blank line's
            // position minus 6, still includes the line end before the blank line. A usage line
            // that was cut short would therefore not be found in the full usage.
            EXPECT_NE(usage.find(lines), std::string::npos) << lines;
            // Of the 20 characters, 7 are the heading, so at least 14 more must follow the usage
            // lines. Without a blank line the piece would run to the end of the output and this
            // check would fail.
            EXPECT_GT(run.out.size(), lines.size() + 20) << run.out;
        }
    }
    EXPECT_EQ(s.trackRuns(1), "missing");
    EXPECT_TRUE(s.disc.m_burns.empty());

    // The program's usage, on standard output, names every command and the help of one.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"-h"}, {"help"}}) {
        const CliRun run = s.cli(args);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.out, usage);
        // The line end and two spaces before the name and the space after it make the match a
        // whole command name at the start of a usage line, not a mention inside some description.
        for (const char* command : commands)
            EXPECT_NE(run.out.find(std::string("\n  sonnelo-cli ") + command + " "), std::string::npos)
                << command;
        EXPECT_NE(run.out.find("\n  sonnelo-cli COMMAND --help "), std::string::npos);
    }
}

TEST(CliUsage, ValuesAfterEqualsAndOperandsAfterTwoDashes)
{
    UsageCli s;
    const CliRun run = s.cli({"import", "--tracks=1", "--format=flac", "--", s.song(), s.destFolder});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(fs::exists(s.destFolder + "/tr01.flac"));

    // After "--" a word that begins with a dash is an operand, here a song folder.
    const CliRun dashed = s.cli({"info", "--", s.volumeFolder + "/--help"});
    // Code 1 and not 2: the arguments were accepted and the command itself refused the folder. Had
    // the word been taken for a request for help, the code would be 0.
    EXPECT_EQ(dashed.code, 1);
    EXPECT_EQ(dashed.err, "sonnelo-cli: not a folder: " + s.volumeFolder + "/--help\n");
}

TEST(CliUsage, AbsoluteSongFolders)
{
    // Neither 2mix nor NewSong is created, so the cases that use them show that a path is worked
    // out even where its last folder, or the current one, does not exist.
    TempDir dir;
    const std::string volume = dir.file("REC");
    fs::create_directories(volume + "/Song01");
    fs::create_directories(dir.file("Other"));
    fs::create_directory_symlink(volume, dir.file("LinkToRec"));
    // One link stands in for the volume, the other for a song. Following the second would give
    // Other, whose parent is not REC, and the song would no longer belong to its volume.
    fs::create_directory_symlink(dir.file("Other"), volume + "/Linked");
    const std::string song = volume + "/Song01";
    // The current folder counts for relative names alone: the two /media/me cases ignore it and
    // lose nothing but their trailing slashes.
    const struct {
        std::string songFolder;
        std::string current;
        std::string absolute;
    } cases[] = {
        {"Song01", volume, song},
        {"Song01/", volume, song},
        {"./Song01", volume, song},
        {"REC/Song01", dir.path(), song},
        {"../REC/Song01", dir.file("Other"), song},
        {".", song, song},
        {"..", song + "/2mix", song},
        {"NewSong", volume, volume + "/NewSong"},  // export's new song, not there yet
        {"LinkToRec/Song01", dir.path(), song},    // the volume through a link: the volume itself
        {"Linked", volume, volume + "/Linked"},    // a song that is a link stays that song
        {"Song01", "", "Song01"},                  // no current folder: as given
        {"/media/me/REC/Song01", volume, "/media/me/REC/Song01"},
        {"/media/me/REC/Song01//", volume, "/media/me/REC/Song01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CliApp::absoluteSongFolder(c.songFolder, c.current), c.absolute)
            << c.songFolder << " from " << c.current;
}

TEST(CliUsage, RelativeSongFoldersForInfoImportAndExport)
{
    UsageCli s;
    // This output is the reference for the next two runs, which name the same song from inside it
    // and from the volume's parent.
    const CliRun info = s.cli({"info", "Song01"}, s.volumeFolder);
    EXPECT_EQ(info.code, 0) << info.err;
    EXPECT_TRUE(startsWith(info.out, "rate\t")) << info.out;
    EXPECT_EQ(s.cli({"info", "."}, s.song()).out, info.out);
    EXPECT_EQ(s.cli({"info", fs::path(s.volumeFolder).filename().string() + "/Song01"},
                    fs::path(s.volumeFolder).parent_path().string())
                  .out,
              info.out);

    // The song folder is the relative one here; the destination is given in full, so the track
    // must turn up there and not below the current folder.
    const CliRun import = s.cli({"import", "Song01", s.destFolder}, s.volumeFolder);
    EXPECT_EQ(import.code, 0) << import.err;
    EXPECT_TRUE(fs::exists(s.destFolder + "/tr01.wav"));
}

TEST(CliUsage, RelativeSongFolderOfANewSongForExport)
{
    ExportFixture s;
    s.trackFile(1, 1000);
    std::atomic<bool> noCancel{false};
    const CliRun run =
        runCli(s.workspace, s.fs, {"export", "--yes", s.sourceFolder, "Song02"}, noCancel, s.volumeFolder);
    EXPECT_EQ(run.code, 0) << run.err;
    // Song02 does not exist before the run, so its name has to be joined to the current folder
    // without looking it up. Its first recorder file gets number 1, hence vek80001.wav.
    EXPECT_EQ(run.out, "1\tvek80001.wav\n1 track exported to Song02 on REC\n");
    EXPECT_EQ(s.entryLines("Song02").size(), 1u);
}
