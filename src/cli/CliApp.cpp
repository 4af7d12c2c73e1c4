/*
 * Runs one command line of sonnelo-cli and turns its outcome into an exit status. run catches what
 * dispatch throws, and dispatch picks the command function by the first argument and hands it the
 * rest. A command has its arguments parsed first, where a status of -1 from checkArguments means
 * go on, then checks its folders and only then starts work. Import, export and analyze run an
 * engine job whose alerts, progress and cancel flag travel together in a JobContext. Results go to
 * m_out, while errors, alerts and progress go to m_err, so the output can be piped. The cancel
 * flag is read after a job, before success is reported.
 */
#include "cli/CliApp.h"

#include "adl/EditListRecovery.h"
#include "analysis/LevelAnalysis.h"
#include "analysis/LevelText.h"
#include "cli/CdCommands.h"
#include "cli/CliAlerts.h"
#include "cli/CliOptions.h"
#include "cli/CliProgress.h"
#include "cli/ExitCodes.h"
#include "cli/Interruption.h"
#include "cli/PrintedName.h"
#include "export/ExportJob.h"
#include "export/ExportSources.h"
#include "export/SongName.h"
#include "import/ImportJob.h"
#include "import/SongInfo.h"
#include "platform/FileSystem.h"
#include "platform/Job.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"
#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"

#include "SonneloVersion.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>

namespace sonnelo::cli {

namespace {

// Track t sits at index t - 1: with indexes 0 and 2 set the text is "1,3". With no track set it is
// "none", so the value column of the info output is never empty.
std::string joinTracks(const std::array<bool, layout::kTrackCount>& tracks)
{
    std::string text;
    for (int t = 1; t <= layout::kTrackCount; ++t) {
        if (!tracks[static_cast<std::size_t>(t - 1)])
            continue;
        // The comma goes in front of each number but the first, so skipped tracks leave no stray
        // commas behind.
        if (!text.empty())
            text += ',';
        text += std::to_string(t);
    }
    return text.empty() ? "none" : text;
}

// Takes one or two plain digits, so the sum cannot overflow: "08" gives 8, while "", "+3" and
// "017" are refused. "0" and "00" pass as 0, which leaves the range check to the caller. After a
// refusal value may hold a partial number.
bool parseNumber(const std::string& text, int& value)
{
    if (text.empty() || text.size() > 2)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// The options import and export share.
struct TransferOptions {
    bool ab = false;
    bool yes = false;
    bool convert = false;
    // Tells a list given by the user from an empty one: without it, the command chooses the tracks
    // from what the song or the source folder holds.
    bool tracksGiven = false;
    bool flac = false;
    // Track numbers from 1 to 16 in the order typed. A number named twice stands here twice, which
    // does no harm because the commands only set one flag per track.
    std::vector<int> tracks;
};

// The parser of import's or export's options into options.
OptionParser transferParser(TransferOptions& options, bool forImport)
{
    OptionParser parser;
    parser
        .option(
            "--tracks",
            [&options](const std::string& v) {
                // The result is kept as well as returned: a refused list leaves tracksGiven false
                // and makes the parser report the message below.
                options.tracksGiven = CliApp::parseTrackList(v, options.tracks);
                return options.tracksGiven;
            },
            "--tracks needs a list such as 1,3,5-8 (tracks 1 to 16)")
        .flag("--yes", options.yes);
    if (forImport) {
        parser.flag("--ab", options.ab)
            .option(
                "--format",
                [&options](const std::string& v) {
                    // Any value other than flac sets false here, and the next line refuses what is
                    // neither format, so a mistyped name never falls back to WAV unnoticed.
                    options.flac = v == "flac";
                    return v == "wav" || v == "flac";
                },
                "--format needs wav or flac")
            .operands({"SONG_FOLDER", "DEST_FOLDER"});
    } else {
        parser.flag("--convert", options.convert).operands({"SOURCE_FOLDER", "SONG_FOLDER"});
    }
    return parser;
}

// What each command prints for `sonnelo-cli COMMAND --help`, and its lines in the
// program's usage.
struct CommandUsage {
    const char* name;
    const char* lines;
    const char* details;
};

// The order here is the order in the program's usage. An entry only supplies text: a new command
// also needs its branch in dispatch.
const CommandUsage kCommandUsages[] = {
    {"volumes", "  sonnelo-cli volumes                    display name TAB mount folder, one per line\n",
     "The removable media that are mounted, as the volume lists of the application show\n"
     "them: the display name, a tab and the mount folder.\n"},
    {"songs", "  sonnelo-cli songs VOLUME_FOLDER        song names in listing order\n",
     "VOLUME_FOLDER is a mount folder as volumes prints it; its songs are its folders\n"
     "whose names begin with neither . nor (.\n"},
    {"info",
     "  sonnelo-cli info SONG_FOLDER           rate, bit depth, tracks that hold audio, locate A and B\n",
     "SONG_FOLDER is VOLUME_FOLDER/SONG; a relative one is taken from the current folder\n"
     "(info Song01 inside the volume folder). Prints one line each: name, tab, value.\n"},
    {"import",
     "  sonnelo-cli import [--ab] [--tracks LIST] [--format wav|flac] [--yes] SONG_FOLDER DEST_FOLDER\n",
     "Writes each chosen track of the song as one continuous file trNN.wav in DEST_FOLDER.\n"
     "SONG_FOLDER is VOLUME_FOLDER/SONG; a relative one is taken from the current folder.\n"
     "LIST is like 1,3,5-8 (tracks 1 to 16); without --tracks, every track that holds\n"
     "audio. --ab imports between locate points A and B; --format flac writes trNN.flac\n"
     "(the same samples, lossless) instead of 16-bit trNN.wav. When track files exist,\n"
     "--yes answers Replace All; without it the answer is Cancel and nothing is imported.\n"},
    {"export", "  sonnelo-cli export [--tracks LIST] [--convert] [--yes] SOURCE_FOLDER SONG_FOLDER\n",
     "Copies the track files of SOURCE_FOLDER (trNN.wav, trNN.flac, trNN.aif or trNN.aiff;\n"
     ".wav first) into the song, a new one when SONG is not there yet, and prints TRACK\n"
     "TAB recorder file. SONG_FOLDER is VOLUME_FOLDER/SONG; a relative one is taken from\n"
     "the current folder. LIST is like 1,3,5-8; without --tracks, every track file there.\n"
     "--convert lets export convert files at another rate or sample format to 16-bit mono\n"
     "at the song's rate. Questions get their default answer (Cancel) unless --yes\n"
     "answers OK.\n"},
    {"analyze",
     "  sonnelo-cli analyze FILE...            frames, rate, peaks and loudness (EBU R128) of audio files\n",
     "Measures each audio file (WAV, AIFF, FLAC and what else the audio reader opens) and\n"
     "prints a block of lines per file, name TAB value, the blocks apart by an empty line:\n"
     "file, frames, rate (Hz), channels, sample peak (dBFS), true peak (dBTP, ITU-R\n"
     "BS.1770), integrated loudness (LUFS, EBU R128), loudness range (LU) and clipping (no,\n"
     "or the runs of 3 or more full-scale samples in a row). Digital silence reads -inf.\n"
     "A file that cannot be read is told on one line on stderr and the others are still\n"
     "measured; the exit status is then 1.\n"},
    {"--version", "  sonnelo-cli --version                  the program's name and version\n", ""},
};

// Gives a pointer into the static table, valid for the whole run, or null for a name that has no
// entry. Names must match exactly, with no abbreviations.
const CommandUsage* findUsage(const std::string& command)
{
    for (const CommandUsage& usage : kCommandUsages)
        if (command == usage.name)
            return &usage;
    return nullptr;
}

}  // namespace

// The workspace, the file system and the cancel flag are held by reference and must outlive this
// object. Holding the flag rather than its value is what lets a command see a cancel that arrives
// while it runs.
CliApp::CliApp(Workspace& workspace, FileSystem& fs, std::FILE* out, std::FILE* err,
               const std::atomic<bool>& cancel, bool errIsTerminal)
    : m_workspace(workspace)
    , m_fs(fs)
    , m_out(out)
    , m_err(err)
    , m_cancelFlg(cancel)
    , m_errIsTerminal(errIsTerminal)
{
    // The overload with an error code does not throw when the current folder has been deleted.
    // m_strCurrentFolder then stays empty, and absoluteSongFolder leaves relative paths as they
    // are.
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (!error)
        m_strCurrentFolder = current.string();
}

// The text is put together once, at the first call, and kept in a static string, so the returned
// pointer stays valid until the program ends.
const char* CliApp::usageText()
{
    static const std::string text = [] {
        std::string lines = "usage:\n";
        for (const CommandUsage& usage : kCommandUsages)
            lines += usage.lines;
        return lines +
               "  sonnelo-cli COMMAND --help             the usage of one command\n"
               "\n"
               "SONG_FOLDER is VOLUME_FOLDER/SONG; a relative one is taken from the current folder.\n"
               "LIST is like 1,3,5-8 (tracks 1 to 16); without --tracks, every track that holds\n"
               "audio (import; with --ab, between A and B) or has its file trNN.wav (export;\n"
               "trNN.flac, trNN.aif or trNN.aiff too, .wav first). --convert lets export convert\n"
               "files at another rate or sample format to 16-bit mono at the song's rate.\n"
               "--ab imports between locate points A and B; --format flac writes trNN.flac (the same\n"
               "samples, lossless) instead of 16-bit trNN.wav. export copies the track files into\n"
               "the song, a new one when SONG is not there yet, and prints TRACK TAB recorder file.\n"
               "Questions get their default answer (Cancel) unless --yes answers OK (Replace All).\n"
               "A value follows its option (--tracks 1-4) or an = (--tracks=1-4); one that begins\n"
               "with -- only after = (--title=--x). -- ends the options.\n";
    }();
    return text.c_str();
}

// Joins the usage lines and the details, with an empty line between them only when there are
// details; --version has none. An unknown command gives an empty string.
std::string CliApp::commandUsageText(const std::string& command)
{
    const CommandUsage* usage = findUsage(command);
    if (!usage)
        return {};
    return std::string("usage:\n") + usage->lines + (*usage->details ? "\n" : "") + usage->details;
}

// Binds the command's name and the problem to the error stream. An empty command stands for a
// mistake made before any command was recognised.
int CliApp::usage(const std::string& command, const std::string& problem)
{
    return usageError(m_err, command, problem);
}

// Help that was asked for is a result: it goes to standard output and counts as success, unlike
// the usage printed after a mistake.
int CliApp::commandHelp(const std::string& command)
{
    std::fputs(commandUsageText(command).c_str(), m_out);
    return kExitOk;
}

// Returns the failure status so that a caller can report and leave in one statement, return
// fail(...).
int CliApp::fail(const std::string& message)
{
    std::fprintf(m_err, "sonnelo-cli: %s\n", message.c_str());
    return kExitFailed;
}

int CliApp::failUnreadableAdl(const std::string& adlPath, const std::string& reason)
{
    return fail("Can't open adl file. " + reason + " (" + adlPath + ")");
}

// Ends a cancelled command with the status of the signal that stopped it instead of the plain
// failure status, so a calling script can tell the two apart.
int CliApp::interrupted(const std::string& command)
{
    std::fprintf(m_err, "sonnelo-cli: interrupted by %s; %s cancelled\n", Interruption::signalName(),
                 command.c_str());
    return Interruption::exitStatus();
}

// Reports the problem itself, so a caller only returns kExitFailed. Where two calls are joined by
// ||, the second is not made once the first has failed, and one message appears.
bool CliApp::requireFolder(const std::string& path)
{
    if (m_fs.isDirectory(path))
        return true;
    fail("not a folder: " + path);
    return false;
}

// Reads items between commas, each a number or a range: "1,3,5-8" gives 1, 3, 5, 6, 7, 8. One bad
// item refuses the whole text, and tracks may then hold the items before it, so it is of use only
// after true.
bool CliApp::parseTrackList(const std::string& text, std::vector<int>& tracks)
{
    tracks.clear();
    std::size_t start = 0;
    // The test is <= so that an empty text and the empty item after a final comma are still looked
    // at and refused: for "1," the second round starts at 2, the text's size, and parseNumber gets
    // "".
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string item = text.substr(start, comma - start);
        // Only the first dash splits the item. In "1-2-3" the right part is "2-3", which is longer
        // than two characters and is refused by parseNumber.
        const std::size_t dash = item.find('-');
        int from = 0;
        int to = 0;
        if (dash == std::string::npos) {
            if (!parseNumber(item, from))
                return false;
            to = from;
        } else if (!parseNumber(item.substr(0, dash), from) || !parseNumber(item.substr(dash + 1), to)) {
            return false;
        }
        // Refuses track 0, tracks above 16 and reversed ranges such as 8-5. As from <= to, testing
        // the lower end of one and the upper end of the other covers both.
        if (from < 1 || to > layout::kTrackCount || from > to)
            return false;
        for (int t = from; t <= to; ++t)
            tracks.push_back(t);
        start = comma + 1;
    }
    return !tracks.empty();
}

// Cuts the path at its last slash: "/media/card/Song01/" gives the volume folder "/media/card" and
// the song "Song01". A bare name or "/" has no volume or no song part and is refused, with song
// left untouched. Nothing is looked up on disk.
bool CliApp::splitSongFolder(const std::string& songFolder, RecorderSong& song)
{
    std::string path = songFolder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 >= path.size())
        return false;
    // For a song right under the root the part before the slash would be empty, so "/Song01" gets
    // the volume folder "/".
    std::string volumeFolder = slash == 0 ? std::string("/") : path.substr(0, slash);
    // A doubled slash, as in "/media/card//Song01", leaves one at the end of the volume folder; it
    // is dropped here.
    if (volumeFolder.size() > 1 && volumeFolder.back() == '/')
        volumeFolder.pop_back();
    song = RecorderSong(volumeFolder, path.substr(slash + 1));
    return true;
}

// Makes a relative song folder absolute so that splitSongFolder finds a volume in it: "Song01"
// typed in "/media/card" becomes "/media/card/Song01". An absolute path only loses its trailing
// slashes.
std::string CliApp::absoluteSongFolder(const std::string& songFolder, const std::string& currentFolder)
{
    namespace fs = std::filesystem;
    std::string path = songFolder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty() || path.front() == '/' || currentFolder.empty())
        return path;
    const fs::path joined = fs::path(currentFolder) / path;
    const fs::path name = joined.filename();
    std::error_code error;
    // "." and ".." are no song names, so here the whole path has to be resolved: "." typed inside
    // "/media/card/Song01" becomes that folder, whose last part is the song.
    if (name == "." || name == "..") {
        // weakly_canonical follows links and accepts a last part that does not exist. If it fails,
        // the dots are taken out of the text alone, without asking the disk.
        const fs::path folder = fs::weakly_canonical(joined, error);
        std::string text = error ? joined.lexically_normal().string() : folder.string();
        while (text.size() > 1 && text.back() == '/')  // the lexical rest of a folder not there
            text.pop_back();
        return text;
    }
    // The folders above the song are resolved as the system resolves them; the song
    // keeps its name, even when it is a link or not there yet (a new song of export).
    const fs::path volume = fs::weakly_canonical(joined.parent_path(), error);
    // Only the parent comes from the resolved path; the name is put back as typed. Resolving the
    // whole path would swap the name of a linked song for that of its target.
    return ((error ? joined.parent_path().lexically_normal() : volume) / name).string();
}

// Returns the status to leave with, or -1 when the arguments were accepted and the command goes
// on. Exit statuses are 0 or above, so callers test for >= 0. Operand values should be read only
// after -1.
int CliApp::checkArguments(const std::string& command, OptionParser& parser,
                           const std::vector<std::string>& args)
{
    switch (parser.parse(args)) {
    case OptionParser::Outcome::Help:
        return commandHelp(command);
    case OptionParser::Outcome::Refused:
        return usage(command, parser.problem());
    case OptionParser::Outcome::Parsed:
        break;
    }
    return -1;
}

// Turns the typed operand into a volume and a song. status is written only on failure, when it
// holds what the command must return; whether the folder exists is left to the caller, since
// export may name a new song.
bool CliApp::songOperand(const std::string& command, const std::string& operand, RecorderSong& song,
                         int& status)
{
    if (splitSongFolder(absoluteSongFolder(operand, m_strCurrentFolder), song))
        return true;
    status = usage(command, "SONG_FOLDER must be VOLUME_FOLDER/SONG: " + operand);
    return false;
}

int CliApp::run(const std::vector<std::string>& args)
{
    // An exception that gets this far ends the command like any failure: what it
    // started was cleaned up on the way out, and one line says why.
    try {
        // All output and clean-up of a command happen below this call, so the handlers only add
        // the reason and the failure status.
        return dispatch(args);
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, which would otherwise take it. The fixed
        // text needs no further formatting at a moment when memory has run out.
        std::fputs("sonnelo-cli: out of memory\n", m_err);
    } catch (const std::exception& error) {
        std::fprintf(m_err, "sonnelo-cli: %s\n", error.what());
    }
    return kExitFailed;
}

int CliApp::dispatch(const std::vector<std::string>& args)
{
    if (args.empty())
        return usage("", "no command given");
    const std::string& command = args[0];
    // The command functions get the arguments without the command's own name, so the first operand
    // is at index 0 for them.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "volumes")
        return cmdVolumes(rest);
    if (command == "songs")
        return cmdSongs(rest);
    if (command == "info")
        return cmdInfo(rest);
    if (command == "import")
        return cmdImport(rest);
    if (command == "export")
        return cmdExport(rest);
    if (command == "analyze")
        return cmdAnalyze(rest);
    if (command == "--version") {
        OptionParser parser;
        // The parser has no options or operands set up, so an extra argument is refused before the
        // version is printed, while --help is still answered.
        if (const int status = checkArguments(command, parser, rest); status >= 0)
            return status;
        std::fprintf(m_out, "sonnelo-cli %s\n", SONNELO_VERSION);
        return kExitOk;
    }
    if (command == "help" && !rest.empty()) {
        // help COMMAND: the usage of that command.
        if (rest.size() > 1)
            return usage(command, "unexpected argument " + rest[1]);
        // Runs the named command with --help, so CD commands answer this form too. It cannot go
        // round forever: "help help" becomes help --help, then --help --help, which prints the
        // general usage below.
        return dispatch({rest[0], "--help"});
    }
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(usageText(), m_out);
        std::fputs(cdUsageText(), m_out);
        return kExitOk;
    }
    // CD commands are tried only when a disc recorder is present. Without one their names end as
    // unknown commands.
    if (m_disc) {
        const int code =
            runCdCommand(command, rest, *m_disc, m_fs, m_out, m_err, m_cancelFlg, m_errIsTerminal);
        // -1 means the name is not a CD command, and the search goes on to the error messages; any
        // other value is the finished command's exit status.
        if (code != -1)
            return code;
    }
    // A lone "-" is reported as an unknown command, since it names no option.
    if (command.size() > 1 && command[0] == '-')
        return usage("", "unknown option " + command);
    return usage("", "unknown command " + command);
}

int CliApp::cmdVolumes(const std::vector<std::string>& args)
{
    OptionParser parser;
    if (const int status = checkArguments("volumes", parser, args); status >= 0)
        return status;
    // printedName is applied to each column separately, so the tab between them is written by this
    // line alone.
    for (const Volume& v : m_workspace.removableMedia())
        std::fprintf(m_out, "%s\t%s\n", printedName(v.displayName).c_str(), printedName(v.folder).c_str());
    return kExitOk;
}

int CliApp::cmdSongs(const std::vector<std::string>& args)
{
    OptionParser parser;
    parser.operands({"VOLUME_FOLDER"});
    if (const int status = checkArguments("songs", parser, args); status >= 0)
        return status;
    // Index 0 is there because one operand was declared and checkArguments has accepted the line.
    const std::string& volumeFolder = parser.operandValues()[0];
    if (!requireFolder(volumeFolder))
        return kExitFailed;
    for (const std::string& song : layout::listSongs(m_fs, volumeFolder))
        std::fprintf(m_out, "%s\n", printedName(song).c_str());
    return kExitOk;
}

int CliApp::cmdInfo(const std::vector<std::string>& args)
{
    OptionParser parser;
    parser.operands({"SONG_FOLDER"});
    int status = checkArguments("info", parser, args);
    if (status >= 0)
        return status;
    RecorderSong song;
    if (!songOperand("info", parser.operandValues()[0], song, status))
        return status;
    if (!requireFolder(song.folder()))
        return kExitFailed;
    const SongInfo info = readSongInfo(m_fs, song);
    if (!info.adlRead)
        return failUnreadableAdl(song.adlPath(), info.adlRefusal);
    // A rate that the song does not give is shown as "?", so the line keeps its value column.
    std::fprintf(m_out, "rate\t%s\n", info.rateText.empty() ? "?" : info.rateText.c_str());
    std::fprintf(m_out, "bits\t%s\n", info.bitText.c_str());
    std::fprintf(m_out, "tracks\t%s\n", joinTracks(info.available).c_str());
    std::fprintf(m_out, "locate A\t%u\n", info.locateA);
    std::fprintf(m_out, "locate B\t%u\n", info.locateB);
    // What the edit list holds but the tracks above do not play.
    for (const std::string& problem : info.editListProblems)
        std::fprintf(m_out, "unread\t%s\n", problem.c_str());
    return kExitOk;
}

// Works in three stages: it checks everything that can be refused early, runs the job, then sorts
// the report into one exit status. The order of the tests after the job matters, as each relies on
// the ones before it having ruled their case out.
int CliApp::cmdImport(const std::vector<std::string>& args)
{
    TransferOptions options;
    OptionParser parser = transferParser(options, true);
    int status = checkArguments("import", parser, args);
    if (status >= 0)
        return status;
    const bool ab = options.ab;
    const bool yes = options.yes;
    const bool tracksGiven = options.tracksGiven;
    const std::vector<int>& trackList = options.tracks;
    const std::vector<std::string>& operands = parser.operandValues();

    ImportRequest request;
    if (!songOperand("import", operands[0], request.song, status))
        return status;
    if (!requireFolder(request.song.folder()) || !requireFolder(operands[1]))
        return kExitFailed;
    request.destFolder = operands[1];
    // Trailing slashes go, but the loop stops at one character so that "/" remains the root.
    while (request.destFolder.size() > 1 && request.destFolder.back() == '/')
        request.destFolder.pop_back();
    request.abMode = ab;
    request.format = options.flac ? ImportFormat::Flac : ImportFormat::Wav16;

    // The song is read here too when the tracks are given, so that a refused ADL file
    // is told with its reason before anything starts.
    const std::string adlPath = request.song.adlPath();
    // The test is made on the path that pathToRead chooses for the ADL file, not on adlPath
    // itself, while the message names the song's usual ADL path.
    if (!m_fs.exists(editlist::pathToRead(m_fs, adlPath)))
        return fail("no ADL file: " + adlPath);
    const SongInfo info = readSongInfo(m_fs, request.song);
    if (!info.adlRead)
        return failUnreadableAdl(adlPath, info.adlRefusal);
    if (tracksGiven) {
        for (int t : trackList)
            request.tracks[static_cast<std::size_t>(t - 1)] = true;
    } else {
        // Between A and B: the tracks with audio there. Locate points out of order are
        // left to the import, which says so.
        const bool between = ab && info.locateRangeUsable();
        // With --ab and usable locate points, a track with audio only outside A to B is left out.
        // A list given with --tracks goes to the job as typed, without this choice.
        request.tracks = between ? info.availableAB : info.available;
        request.wholeSongAsked = true;
        if (std::none_of(request.tracks.begin(), request.tracks.end(), [](bool b) { return b; })) {
            // The entries that could not be read may be the reason why no track is left, so they
            // are told before the failure.
            for (const std::string& problem : info.editListProblems)
                std::fprintf(m_err, "sonnelo-cli: %s, %s\n", fileio::NameOf(adlPath).c_str(),
                             problem.c_str());
            return fail(between ? "the song has no track that holds audio between locate points A and B"
                                : "the song has no track that holds audio");
        }
    }

    CliAlerts alerts(yes, m_err);
    CliProgress progress(m_err, m_errIsTerminal, 2.0);
    // The callback keeps a reference to progress, so an alert may be shown only while both locals
    // exist. It wipes the progress bar first, so that the alert does not land on the same line.
    alerts.setBeforeWrite([&progress] { progress.clearLine(); });
    JobContext context{m_cancelFlg, progress, alerts};
    const ImportReport report =
        runJobAtEdge(engineJob<ImportJob, ImportRequest>(m_fs, m_workspace), request, context);
    progress.clearLine();

    if (!report.started) {
        // A cancel can stop the job before it starts; it is tested first so that it is not
        // reported as a missing ADL file.
        if (m_cancelFlg.load())
            return interrupted("import");
        // A missing ADL file ends the import without an alert; say why here.
        if (alerts.errorCount() == 0)
            fail("no ADL file: " + request.song.adlPath());
        return kExitFailed;
    }
    if (report.overwriteDeclined)
        return fail("nothing imported: track files exist (use --yes to replace them)");
    printImportSummary(report);
    if (m_cancelFlg.load() || report.cancelled)
        return interrupted("import");
    // Every track can be written and the import still fail: when something was lost on the way,
    // the status tells a script that the files are not the complete song.
    if (report.allWritten())
        return report.losses.empty() ? kExitOk : kExitFailed;  // the summary named each loss
    // The summary names a track that plays nothing; an alert or the hint told the rest.
    const bool toldWhy = alerts.errorCount() > 0 || report.count(TrackResult::Skipped) > 0 ||
                         report.count(TrackResult::Nothing) > 0;
    // The general message appears only when nothing else has given a reason, so a failure is never
    // silent and seldom told twice.
    return toldWhy ? kExitFailed : fail("not every track was imported");
}

// Takes the summary of either direction and splits it over the two streams. Lines may contain line
// breaks, which oneLine turns into spaces, keeping one message per line.
void CliApp::printSummary(const TransferSummary& summary)
{
    if (!summary.show)
        return;
    // What was done goes to standard output; what went otherwise than asked, to errors.
    std::fprintf(m_out, "%s\n", summary.headline.c_str());
    for (const std::string& line : summary.lines)
        std::fprintf(m_err, "sonnelo-cli: %s\n", CliAlerts::oneLine(line).c_str());
}

void CliApp::printImportSummary(const ImportReport& report)
{
    printSummary(importSummary(report));
    // The hint about --yes is for the command line alone, so it is added here and not in the
    // shared summary.
    if (report.count(TrackResult::Skipped) > 0)
        std::fprintf(m_err, "sonnelo-cli: use --yes to replace existing track files\n");
}

// Checks the song's name and the track files before the job starts, then prints the copied tracks,
// the summary and one exit status. Unlike import, it accepts a song folder that does not exist
// yet.
int CliApp::cmdExport(const std::vector<std::string>& args)
{
    TransferOptions options;
    OptionParser parser = transferParser(options, false);
    int status = checkArguments("export", parser, args);
    if (status >= 0)
        return status;
    const bool yes = options.yes;
    const bool tracksGiven = options.tracksGiven;
    const std::vector<int>& trackList = options.tracks;
    const std::vector<std::string>& operands = parser.operandValues();

    ExportRequest request;
    request.sourceFolder = operands[0];
    while (request.sourceFolder.size() > 1 && request.sourceFolder.back() == '/')
        request.sourceFolder.pop_back();
    if (!songOperand("export", operands[1], request.song, status))
        return status;
    const std::string& songName = request.song.name();
    // The volume folder is tested and not the song's, because a new song has no folder yet.
    if (!requireFolder(request.sourceFolder) || !requireFolder(request.song.volumeFolder()))
        return kExitFailed;

    // The third argument lets alerts answer "Convert". --yes alone does not, so a conversion is
    // only ever agreed to through --convert.
    CliAlerts alerts(yes, m_err, options.convert);
    CliProgress progress(m_err, m_errIsTerminal, 1.0);
    alerts.setBeforeWrite([&progress] { progress.clearLine(); });

    // A song of the volume is taken as listed, as if picked from the panel's list; any
    // other name is typed, and follows the rules of a typed name.
    const std::vector<std::string> songs = layout::listSongs(m_fs, request.song.volumeFolder());
    // The rules for typed names apply only to names that are not listed, so a song already on the
    // volume can be exported to even if its name would be refused for a new one.
    if (std::find(songs.begin(), songs.end(), songName) == songs.end()) {
        const songname::TypedNameCheck check = songname::checkTypedSongName(songName);
        if (!check.refused.empty()) {
            alerts.inform(songname::refusedCharacterTitle(check.refused));
            return kExitFailed;
        }
        // A name that is too long is refused and not shortened, since the tracks would otherwise
        // go into a song the user did not name.
        if (check.lengthCut != songName)
            return fail("a song name has at most " + std::to_string(layout::kMaxSongNameLength) +
                        " characters: " + songName);
    }

    const TrackFileNames files = findTrackFiles(m_fs, request.sourceFolder);
    if (tracksGiven) {
        // One missing file among the tracks asked for refuses the whole export before anything is
        // copied: with --tracks 1-3 and no file for track 2, track 1 is not exported either.
        for (int t : trackList) {
            if (files[static_cast<std::size_t>(t - 1)].empty())
                return fail("no track file for track " + std::to_string(t) + ": " +
                            layout::trackFilePath(request.sourceFolder, t));
            request.tracks[static_cast<std::size_t>(t - 1)] = true;
        }
    } else {
        bool any = false;
        for (int t = 1; t <= layout::kTrackCount; ++t) {
            const bool present = !files[static_cast<std::size_t>(t - 1)].empty();
            // Without --tracks a missing file merely leaves its track out, and only a folder with
            // no track file at all is an error.
            request.tracks[static_cast<std::size_t>(t - 1)] = present;
            any = any || present;
        }
        if (!any)
            return fail("no track file (tr01.wav ... tr16.wav) in " + request.sourceFolder);
    }

    JobContext context{m_cancelFlg, progress, alerts};
    const ExportReport report =
        runJobAtEdge(engineJob<ExportJob, ExportRequest>(m_fs, m_workspace), request, context);
    progress.clearLine();

    // Only the tracks the song now plays: a file whose event could not be added was removed.
    for (const ExportedTrack& t : report.tracks) {
        if (t.result == TrackExport::Copied && t.eventAdded)
            std::fprintf(m_out, "%d\t%s\n", t.track, t.fileName.c_str());
    }
    const std::string& volumeFolder = request.song.volumeFolder();
    // The volume is named by the last part of its folder: "/media/CARD" gives "CARD". A path
    // without a slash is used whole, as npos + 1 is 0.
    printSummary(exportSummary(request, report, volumeFolder.substr(volumeFolder.find_last_of('/') + 1)));
    // The copied tracks and the summary are already printed, so a cancelled export still tells
    // what reached the song.
    if (m_cancelFlg.load() || report.cancelled)
        return interrupted("export");
    if (report.allCopied())
        return kExitOk;
    // Tested before the general decline so that the hint names --convert, the option that answers
    // this question; --yes would not help.
    if (report.conversionDeclined)
        return fail("nothing exported (use --convert to convert)");
    // With --yes given the hint would be pointless, so a decline then falls through to the last
    // line.
    if (report.declined && !yes)
        return fail("nothing exported (use --yes to answer OK)");
    return alerts.errorCount() > 0 ? kExitFailed : fail("not every track was exported");
}

// Writes one block of name TAB value lines. The empty line comes before a block and not after it,
// so the output neither begins nor ends with one.
void CliApp::printLevels(const FileLevels& levels, bool first)
{
    const LevelFigures& f = levels.figures;
    if (!first)
        std::fputs("\n", m_out);
    std::fprintf(m_out, "file\t%s\n", printedName(levels.path).c_str());
    std::fprintf(m_out, "frames\t%llu\n", static_cast<unsigned long long>(levels.frames));
    std::fprintf(m_out, "rate\t%u\n", levels.rate);
    std::fprintf(m_out, "channels\t%u\n", static_cast<unsigned>(levels.channels));
    std::fprintf(m_out, "sample peak\t%s dBFS\n", leveltext::decibels(f.samplePeakDb, 2).c_str());
    std::fprintf(m_out, "true peak\t%s dBTP\n", leveltext::decibels(f.truePeakDb, 2).c_str());
    std::fprintf(m_out, "integrated\t%s LUFS\n", leveltext::decibels(f.integratedLufs, 1).c_str());
    std::fprintf(m_out, "loudness range\t%s LU\n", leveltext::decibels(f.loudnessRangeLu, 1).c_str());
    // Without clipping the value is "no"; otherwise it reads like "2 runs, the first at" and the
    // position, which is worked out from the frame and the file's own rate. The joined string
    // lives until fprintf returns, so its c_str() may be passed on.
    std::fprintf(m_out, "clipping\t%s\n",
                 f.clips ? (std::to_string(f.clipRuns) + (f.clipRuns == 1 ? " run, " : " runs, ") +
                            "the first at " + leveltext::length(f.firstClipFrame, levels.rate))
                               .c_str()
                         : "no");
}

int CliApp::cmdAnalyze(const std::vector<std::string>& args)
{
    OptionParser parser;
    // The second argument lets the last operand repeat, so one command takes several files.
    parser.operands({"FILE"}, true);
    if (const int status = checkArguments("analyze", parser, args); status >= 0)
        return status;
    LevelRequest request;
    request.paths = parser.operandValues();
    request.scope = LevelScope::Loudness;

    CliAlerts alerts(false, m_err);
    CliProgress progress(m_err, m_errIsTerminal, 1.0);
    alerts.setBeforeWrite([&progress] { progress.clearLine(); });
    JobContext context{m_cancelFlg, progress, alerts};
    // One file at a time, so each block is printed as soon as it is measured.
    bool anyFailed = false;
    // Becomes false only once a block has been printed, so a first file that cannot be read does
    // not leave an empty line at the top.
    bool first = true;
    for (const std::string& path : request.paths) {
        // A copy of the request with its paths replaced by this one, so each run keeps the same
        // scope and its report holds at most this file.
        LevelRequest one = request;
        one.paths = {path};
        const LevelReport report = runJobAtEdge(levelAnalysisJob(m_fs), one, context);
        progress.clearLine();
        // Tested before the report is used, so figures from a measurement cut short are not
        // printed. Blocks already written for earlier files stay.
        if (report.cancelled || m_cancelFlg.load())
            return interrupted("analyze");
        if (report.files.empty()) {
            anyFailed = true;  // the job ended at its edge; its alert said why
            continue;
        }
        const FileLevels& levels = report.files.front();
        if (!levels.measured) {
            std::fprintf(m_err, "sonnelo-cli: %s: could not be read: %s\n", printedName(path).c_str(),
                         CliAlerts::oneLine(levels.reason).c_str());
            // The failure is remembered and the loop goes on; a later file that succeeds does not
            // turn the exit status back to success.
            anyFailed = true;
            continue;
        }
        printLevels(levels, first);
        first = false;
        // Without the flush a block could wait in the buffer when the output is a pipe or a file,
        // and would reach the reader later than the errors about the files after it.
        std::fflush(m_out);
    }
    return anyFailed ? kExitFailed : kExitOk;
}

}  // namespace sonnelo::cli
