#include "cli/CliApp.h"

#include "cli/CdCommands.h"
#include "cli/CliAlerts.h"
#include "cli/CliProgress.h"
#include "cli/ExitCodes.h"
#include "export/ExportJob.h"
#include "export/ExportSources.h"
#include "export/SongName.h"
#include "fileio/FileIo.h"
#include "import/ImportJob.h"
#include "import/SongInfo.h"
#include "platform/FileSystem.h"
#include "platform/Workspace.h"
#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"

#include "SonneloVersion.h"

#include <algorithm>
#include <cstdlib>

namespace sonnelo::cli {

namespace {

std::string joinTracks(const std::array<bool, 16>& tracks)
{
    std::string text;
    for (int t = 1; t <= 16; ++t) {
        if (!tracks[static_cast<std::size_t>(t - 1)])
            continue;
        if (!text.empty())
            text += ',';
        text += std::to_string(t);
    }
    return text.empty() ? "none" : text;
}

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

// The options import and export share, and the two folders they take.
struct TransferOptions {
    bool ab = false;
    bool yes = false;
    bool convert = false;
    bool tracksGiven = false;
    bool flac = false;
    std::vector<int> tracks;
    std::vector<std::string> positional;
};

bool parseTransferOptions(const std::vector<std::string>& args, bool forImport, TransferOptions& options,
                          std::string& problem, bool allowConvert = false)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (forImport && a == "--ab") {
            options.ab = true;
        } else if (forImport && a == "--format") {
            if (i + 1 >= args.size() || (args[i + 1] != "wav" && args[i + 1] != "flac")) {
                problem = "--format needs wav or flac";
                return false;
            }
            options.flac = args[i + 1] == "flac";
            ++i;
        } else if (a == "--yes") {
            options.yes = true;
        } else if (allowConvert && a == "--convert") {
            options.convert = true;
        } else if (a == "--tracks") {
            if (i + 1 >= args.size() || !CliApp::parseTrackList(args[i + 1], options.tracks)) {
                problem = "--tracks needs a list such as 1,3,5-8 (tracks 1 to 16)";
                return false;
            }
            options.tracksGiven = true;
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            problem = "unknown option: " + a;
            return false;
        } else {
            options.positional.push_back(a);
        }
    }
    return true;
}

}  // namespace

CliApp::CliApp(Workspace& workspace, FileSystem& fs, std::FILE* out, std::FILE* err,
               const std::atomic<bool>& cancel, bool errIsTerminal)
    : m_workspace(workspace)
    , m_fs(fs)
    , m_out(out)
    , m_err(err)
    , m_cancelFlg(cancel)
    , m_errIsTerminal(errIsTerminal)
{ }

const char* CliApp::usageText()
{
    return "usage:\n"
           "  sonnelo-cli volumes                    display name TAB mount folder, one per line\n"
           "  sonnelo-cli songs VOLUME_FOLDER        song names in listing order\n"
           "  sonnelo-cli info SONG_FOLDER           rate, bit depth, tracks that hold audio, locate A and B\n"
           "  sonnelo-cli import [--ab] [--tracks LIST] [--format wav|flac] [--yes] SONG_FOLDER DEST_FOLDER\n"
           "  sonnelo-cli export [--tracks LIST] [--convert] [--yes] SOURCE_FOLDER SONG_FOLDER\n"
           "  sonnelo-cli --version                  the program's name and version\n"
           "\n"
           "SONG_FOLDER is VOLUME_FOLDER/SONG. LIST is like 1,3,5-8 (tracks 1 to 16); without\n"
           "--tracks, every track that holds audio (import) or has its file trNN.wav (export;\n"
           "trNN.flac, trNN.aif or trNN.aiff too, .wav first). --convert lets export convert\n"
           "files at another rate or sample format to 16-bit mono at the song's rate.\n"
           "--ab imports between locate points A and B; --format flac writes trNN.flac (the same\n"
           "samples, lossless) instead of 16-bit trNN.wav. export copies the track files into\n"
           "the song, a new one when SONG is not there yet, and prints TRACK TAB recorder file.\n"
           "Questions get their default answer (Cancel) unless --yes answers OK (Replace All).\n";
}

int CliApp::usage(const std::string& problem)
{
    if (!problem.empty())
        std::fprintf(m_err, "sonnelo-cli: %s\n", problem.c_str());
    std::fputs(usageText(), m_err);
    std::fputs(cdUsageText(), m_err);
    return kExitUsage;
}

int CliApp::fail(const std::string& message)
{
    std::fprintf(m_err, "sonnelo-cli: %s\n", message.c_str());
    return kExitFailed;
}

int CliApp::failUnreadableAdl(const std::string& adlPath, const std::string& reason)
{
    return fail("Can't open adl file. " + reason + " (" + adlPath + ")");
}

int CliApp::interrupted(const std::string& command)
{
    std::fprintf(m_err, "sonnelo-cli: %s interrupted\n", command.c_str());
    return kExitInterrupted;
}

bool CliApp::requireFolder(const std::string& path)
{
    if (m_fs.isDirectory(path))
        return true;
    fail("not a folder: " + path);
    return false;
}

bool CliApp::parseTrackList(const std::string& text, std::vector<int>& tracks)
{
    tracks.clear();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string item = text.substr(start, comma - start);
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
        if (from < 1 || to > 16 || from > to)
            return false;
        for (int t = from; t <= to; ++t)
            tracks.push_back(t);
        start = comma + 1;
    }
    return !tracks.empty();
}

bool CliApp::splitSongFolder(const std::string& songFolder, RecorderSong& song)
{
    std::string path = songFolder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 >= path.size())
        return false;
    std::string volumeFolder = slash == 0 ? std::string("/") : path.substr(0, slash);
    if (volumeFolder.size() > 1 && volumeFolder.back() == '/')
        volumeFolder.pop_back();
    song = RecorderSong(volumeFolder, path.substr(slash + 1));
    return true;
}

int CliApp::run(const std::vector<std::string>& args)
{
    if (args.empty())
        return usage("no command given");
    const std::string& command = args[0];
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
    if (command == "--version") {
        std::fprintf(m_out, "sonnelo-cli %s\n", SONNELO_VERSION);
        return kExitOk;
    }
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(usageText(), m_out);
        std::fputs(cdUsageText(), m_out);
        return kExitOk;
    }
    if (m_disc) {
        const int code =
            runCdCommand(command, rest, *m_disc, m_fs, m_out, m_err, m_cancelFlg, m_errIsTerminal);
        if (code != -1)
            return code;
    }
    return usage("unknown command: " + command);
}

int CliApp::cmdVolumes(const std::vector<std::string>& args)
{
    if (!args.empty())
        return usage("volumes takes no arguments");
    for (const Volume& v : m_workspace.removableMedia())
        std::fprintf(m_out, "%s\t%s\n", v.displayName.c_str(), v.folder.c_str());
    return kExitOk;
}

int CliApp::cmdSongs(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return usage("songs takes one VOLUME_FOLDER");
    if (!requireFolder(args[0]))
        return kExitFailed;
    for (const std::string& song : layout::listSongs(m_fs, args[0]))
        std::fprintf(m_out, "%s\n", song.c_str());
    return kExitOk;
}

int CliApp::cmdInfo(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return usage("info takes one SONG_FOLDER");
    RecorderSong song;
    if (!splitSongFolder(args[0], song))
        return usage("SONG_FOLDER must be VOLUME_FOLDER/SONG: " + args[0]);
    if (!requireFolder(args[0]))
        return kExitFailed;
    const SongInfo info = readSongInfo(m_fs, song);
    if (!info.adlRead)
        return failUnreadableAdl(song.adlPath(), info.adlRefusal);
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

int CliApp::cmdImport(const std::vector<std::string>& args)
{
    TransferOptions options;
    std::string problem;
    if (!parseTransferOptions(args, true, options, problem))
        return usage(problem);
    const bool ab = options.ab;
    const bool yes = options.yes;
    const bool tracksGiven = options.tracksGiven;
    const std::vector<int>& trackList = options.tracks;
    const std::vector<std::string>& positional = options.positional;
    if (positional.size() != 2)
        return usage("import takes SONG_FOLDER and DEST_FOLDER");

    ImportRequest request;
    if (!splitSongFolder(positional[0], request.song))
        return usage("SONG_FOLDER must be VOLUME_FOLDER/SONG: " + positional[0]);
    if (!requireFolder(positional[0]) || !requireFolder(positional[1]))
        return kExitFailed;
    request.destFolder = positional[1];
    while (request.destFolder.size() > 1 && request.destFolder.back() == '/')
        request.destFolder.pop_back();
    request.abMode = ab;
    request.format = options.flac ? ImportFormat::Flac : ImportFormat::Wav16;

    // The song is read here too when the tracks are given, so that a refused ADL file
    // is told with its reason before anything starts.
    const std::string adlPath = request.song.adlPath();
    if (!m_fs.exists(adlPath))
        return fail("no ADL file: " + adlPath);
    const SongInfo info = readSongInfo(m_fs, request.song);
    if (!info.adlRead)
        return failUnreadableAdl(adlPath, info.adlRefusal);
    if (tracksGiven) {
        for (int t : trackList)
            request.tracks[static_cast<std::size_t>(t - 1)] = true;
    } else {
        request.tracks = info.available;
        request.wholeSongAsked = true;
        if (!info.anyAvailable()) {
            for (const std::string& problem : info.editListProblems)
                std::fprintf(m_err, "sonnelo-cli: %s, %s\n", fileio::NameOf(adlPath).c_str(),
                             problem.c_str());
            return fail("the song has no track that holds audio");
        }
    }

    CliAlerts alerts(yes, m_err);
    CliProgress progress(m_err, m_errIsTerminal, 2.0);
    alerts.setBeforeWrite([&progress] { progress.clearLine(); });
    ImportJob job(m_fs, m_workspace, alerts, progress, m_cancelFlg);
    const ImportReport report = job.run(request);
    progress.clearLine();

    if (!report.started) {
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
    if (report.allWritten())
        return report.losses.empty() ? kExitOk : kExitFailed;  // the summary named each loss
    const bool toldWhy = alerts.errorCount() > 0 || report.count(TrackResult::Skipped) > 0;
    return toldWhy ? kExitFailed : fail("not every track was imported");
}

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
    if (report.count(TrackResult::Skipped) > 0)
        std::fprintf(m_err, "sonnelo-cli: use --yes to replace existing track files\n");
}

int CliApp::cmdExport(const std::vector<std::string>& args)
{
    TransferOptions options;
    std::string problem;
    if (!parseTransferOptions(args, false, options, problem, true))
        return usage(problem);
    const bool yes = options.yes;
    const bool tracksGiven = options.tracksGiven;
    const std::vector<int>& trackList = options.tracks;
    const std::vector<std::string>& positional = options.positional;
    if (positional.size() != 2)
        return usage("export takes SOURCE_FOLDER and SONG_FOLDER");

    ExportRequest request;
    request.sourceFolder = positional[0];
    while (request.sourceFolder.size() > 1 && request.sourceFolder.back() == '/')
        request.sourceFolder.pop_back();
    if (!splitSongFolder(positional[1], request.song))
        return usage("SONG_FOLDER must be VOLUME_FOLDER/SONG: " + positional[1]);
    const std::string& songName = request.song.name();
    if (!requireFolder(request.sourceFolder) || !requireFolder(request.song.volumeFolder()))
        return kExitFailed;

    CliAlerts alerts(yes, m_err, options.convert);
    CliProgress progress(m_err, m_errIsTerminal, 1.0);
    alerts.setBeforeWrite([&progress] { progress.clearLine(); });

    // A song of the volume is taken as listed, as if picked from the panel's list; any
    // other name is typed, and follows the rules of a typed name.
    const std::vector<std::string> songs = layout::listSongs(m_fs, request.song.volumeFolder());
    if (std::find(songs.begin(), songs.end(), songName) == songs.end()) {
        const songname::TypedNameCheck check = songname::checkTypedSongName(songName);
        if (!check.refused.empty()) {
            alerts.inform(songname::refusedCharacterTitle(check.refused));
            return kExitFailed;
        }
        if (check.lengthCut != songName)
            return fail("a song name has at most " + std::to_string(layout::kMaxSongNameLength) +
                        " characters: " + songName);
    }

    const TrackFileNames files = findTrackFiles(m_fs, request.sourceFolder);
    if (tracksGiven) {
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
            request.tracks[static_cast<std::size_t>(t - 1)] = present;
            any = any || present;
        }
        if (!any)
            return fail("no track file (tr01.wav ... tr16.wav) in " + request.sourceFolder);
    }

    ExportJob job(m_fs, m_workspace, alerts, progress, m_cancelFlg);
    const ExportReport report = job.run(request);
    progress.clearLine();

    // Only the tracks the song now plays: a file whose event could not be added was removed.
    for (const ExportedTrack& t : report.tracks) {
        if (t.result == TrackExport::Copied && t.eventAdded)
            std::fprintf(m_out, "%d\t%s\n", t.track, t.fileName.c_str());
    }
    const std::string& volumeFolder = request.song.volumeFolder();
    printSummary(exportSummary(request, report, volumeFolder.substr(volumeFolder.find_last_of('/') + 1)));
    if (m_cancelFlg.load() || report.cancelled)
        return interrupted("export");
    if (report.allCopied())
        return kExitOk;
    if (report.conversionDeclined)
        return fail("nothing exported (use --convert to convert)");
    if (report.declined && !yes)
        return fail("nothing exported (use --yes to answer OK)");
    return alerts.errorCount() > 0 ? kExitFailed : fail("not every track was exported");
}

}  // namespace sonnelo::cli
