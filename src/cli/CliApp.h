#pragma once

#include "recorder/RecorderSong.h"
#include "transfer/TransferSummary.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace sonnelo {
struct FileLevels;
struct ImportReport;
class DiscRecording;
class FileSystem;
class Workspace;
}  // namespace sonnelo

namespace sonnelo::cli {

class OptionParser;

// The command-line front end: the same engines as the application, with alerts and
// progress on stderr.
class CliApp {
public:
    CliApp(Workspace& workspace, FileSystem& fs, std::FILE* out, std::FILE* err,
           const std::atomic<bool>& cancel, bool errIsTerminal);

    // The CD drives for the CD commands; without them those commands are unknown.
    void setDiscRecording(DiscRecording* disc) { m_disc = disc; }

    int run(const std::vector<std::string>& args);

    // The folder a relative SONG_FOLDER is taken from; the process's current folder
    // unless set.
    void setCurrentFolder(const std::string& folder) { m_strCurrentFolder = folder; }

    static const char* usageText();
    // What `sonnelo-cli COMMAND --help` prints for one of these commands; empty for others.
    static std::string commandUsageText(const std::string& command);

    // "1,3,5-8" into chosen tracks 1..16; false on any other text.
    static bool parseTrackList(const std::string& text, std::vector<int>& tracks);

    // VOLUME_FOLDER/SONG into its two parts; false when there is no volume part.
    static bool splitSongFolder(const std::string& songFolder, RecorderSong& song);

    // A relative SONG_FOLDER as an absolute one, from currentFolder: the folders above
    // the song resolved (links, "." and ".."), the song's name kept as given. An
    // absolute one is left as it is.
    static std::string absoluteSongFolder(const std::string& songFolder, const std::string& currentFolder);

private:
    // The command's work; run is its edge.
    int dispatch(const std::vector<std::string>& args);
    // "sonnelo-cli: COMMAND: PROBLEM; see sonnelo-cli --help", the usage exit status.
    int usage(const std::string& command, const std::string& problem);
    int commandHelp(const std::string& command);
    // -1 when the arguments are right, else the exit status of the usage or the error.
    int checkArguments(const std::string& command, OptionParser& parser,
                       const std::vector<std::string>& args);
    // The song of a SONG_FOLDER operand, or the status of a usage error.
    bool songOperand(const std::string& command, const std::string& operand, RecorderSong& song, int& status);
    int fail(const std::string& message);
    // "Can't open adl file." with the reason the reader gave.
    int failUnreadableAdl(const std::string& adlPath, const std::string& reason);
    int interrupted(const std::string& command);
    int cmdVolumes(const std::vector<std::string>& args);
    int cmdSongs(const std::vector<std::string>& args);
    int cmdInfo(const std::vector<std::string>& args);
    int cmdImport(const std::vector<std::string>& args);
    int cmdExport(const std::vector<std::string>& args);
    int cmdAnalyze(const std::vector<std::string>& args);
    // One file's block of name TAB value lines; an empty line before all but the first.
    void printLevels(const FileLevels& levels, bool first);
    // The end of an import: warnings and what became of each track on stderr, then
    // "N tracks imported into FOLDER" on stdout.
    void printSummary(const TransferSummary& summary);
    void printImportSummary(const ImportReport& report);
    bool requireFolder(const std::string& path);

    Workspace& m_workspace;
    FileSystem& m_fs;
    std::FILE* m_out;
    std::FILE* m_err;
    const std::atomic<bool>& m_cancelFlg;
    bool m_errIsTerminal;
    DiscRecording* m_disc = nullptr;
    std::string m_strCurrentFolder;
};

}  // namespace sonnelo::cli
