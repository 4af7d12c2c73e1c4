// Crash test: a real sonnelo-cli killed with SIGKILL at random points over real files.
//
// How to run it
//   make test runs the ctest entry crash_kill_cli (60 runs per scenario). Or run the driver:
//       build/bin/crash_kill_cli                      60 runs per scenario
//       build/bin/crash_kill_cli --runs 200           a longer soak
//       build/bin/crash_kill_cli --seed 1234 --scenario b --duration-ms 80
//   build/bin/crash_kill_cli --self-check checks the checks on planted damage, without
//   any kill (the ctest entry crash_kill_cli_checks).
//   Environment: SONNELO_CRASH_RUNS and SONNELO_CRASH_SEED set the defaults of --runs and
//   --seed; --cli PATH runs another sonnelo-cli binary than the one built here.
//
// What it does, per scenario
//   (a) export of 4 track files into a NEW song of a volume folder;
//   (b) export of 3 track files into an EXISTING song that holds events and files;
//   (c) import of a song's 4 tracks into a computer folder that already holds complete
//       tr01.wav ... tr04.wav of a previous import (the overwrite case).
//   Tracks are 8 MB each. Eight unkilled runs come first (all checked, the last seven
//   timed); then each run gets a fresh copy of the scenario's fixture (built once in a
//   temporary folder), starts sonnelo-cli (--yes, stdin from /dev/null), kills it with
//   SIGKILL after a delay drawn uniformly from [0, 1.2 x their median duration] by a
//   seeded generator, reaps it and checks:
//   1. every song the volume lists opens as an ADL file (CAdl::OpenFile); an absent song
//      folder is fine, a hidden leftover is fine because the listing skips it;
//   2. every event of every song names a complete recorder file: it exists, its RIFF size
//      covers the file exactly and its data chunk lies inside the file; a file the run
//      wrote holds exactly the samples of its track file;
//   3. no file of a song folder is an orphan under a visible name (a recorder file no
//      event names, or any other visible leftover), but for the one complete file that
//      a kill between its rename and its event leaves, which is counted; entries under
//      hidden names (in the volume or the computer folder) are counted and reported,
//      not failed, and when a run left some, the same command is run again unkilled and
//      what it did not clear is reported too;
//   4. every trNN.wav of the computer folder is either the previous file, byte for byte,
//      or the complete new one (as an unkilled import writes it);
//   5. nothing that existed before is lost: each previous trNN.wav still exists; each
//      recorder file and event of an existing song is still there, unchanged;
//   6. no probe is left that blocks an export: the volume lists no "chk", and an
//      unkilled export of one track into a new song of the same volume succeeds.
//   Each scenario prints one line on stdout: runs, kills that landed before the end,
//   runs that ended by themselves with a failure, violations of each invariant (runs that
//   broke it), orphans under final names (and how many look complete), hidden leftovers,
//   the seed. Details of the first violations go to stderr with the run's delay as a
//   fraction of the duration: --seed, --scenario and --duration-ms replay the same
//   delays (the generator of a scenario is seeded with the seed plus its letter). The
//   exit status is 1 when any invariant was broken, 2 when the harness could not run.

#include "adl/CAdl.h"
#include "support/AdlBuilder.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/ToolArgs.h"
#include "support/WavBuilder.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sonnelo;
using namespace sonnelo::test;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kTrackSamples = 4u * 1024u * 1024u;  // 8 MB of samples per track
constexpr std::uint32_t kOldSamples = 1024u * 1024u;         // the previous import's tracks
constexpr std::uint32_t kSmallSamples = 4410;                // the follow-up export's track
constexpr int kMeasuredRuns = 8;                             // unkilled runs; all but the first timed
constexpr int kDetailsPerInvariant = 4;                      // lines on stderr per invariant

// The recorder's and the computer's file names, spelled out here so that the harness
// checks the layout itself rather than trusting the code under test to build it.
namespace paths {

std::string songFolder(const std::string& volume, const std::string& song)
{
    return volume + "/" + song;
}
std::string songAdlPath(const std::string& volume, const std::string& song)
{
    return songFolder(volume, song) + "/" + song + ".adl";
}
std::string songFilePath(const std::string& volume, const std::string& song, const std::string& file)
{
    return songFolder(volume, song) + "/" + file;
}
std::string mixFolder(const std::string& songFolderPath)
{
    return songFolderPath + "/2mix";
}
std::string trackFilePath(const std::string& folder, int track)
{
    char name[32];
    std::snprintf(name, sizeof name, "tr%02d.wav", track);
    return folder + "/" + name;
}
std::string recorderFileName(int k)
{
    char name[32];
    std::snprintf(name, sizeof name, "vek8%04d.wav", k);
    return name;
}

}  // namespace paths

// ---- Options -----------------------------------------------------------------------

struct Options {
    int runs = 60;
    std::uint64_t seed = 0;
    std::string scenarios = "abc";
    double durationMs = 0;  // 0: measured
    std::string cli = SONNELO_CLI_PATH;
    bool selfCheck = false;  // only check the checks on planted damage
};

// -1 to go on, else the exit status (--help, or a usage error).
int parseOptions(int argc, char** argv, Options& options)
{
    const char* usage =
        "crash_kill_cli [--runs N] [--seed S] [--scenario abc] [--duration-ms MS] [--cli PATH] [--self-check]";
    const int status = test::checkToolArgs(argc, argv, usage,
                                           {{"--runs", true},
                                            {"--seed", true},
                                            {"--scenario", true},
                                            {"--duration-ms", true},
                                            {"--cli", true},
                                            {"--self-check", false}});
    if (status >= 0)
        return status;
    if (const char* env = std::getenv("SONNELO_CRASH_RUNS"))
        options.runs = std::atoi(env);
    if (const char* env = std::getenv("SONNELO_CRASH_SEED"))
        options.seed = std::strtoull(env, nullptr, 10);
    else
        options.seed = std::random_device{}();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--runs" && hasValue)
            options.runs = std::atoi(argv[++i]);
        else if (a == "--seed" && hasValue)
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--scenario" && hasValue)
            options.scenarios = argv[++i];
        else if (a == "--duration-ms" && hasValue)
            options.durationMs = std::atof(argv[++i]);
        else if (a == "--cli" && hasValue)
            options.cli = argv[++i];
        else if (a == "--self-check")
            options.selfCheck = true;
        else {
            std::fprintf(stderr, "crash_kill_cli: unexpected argument %s\nusage: %s\n", a.c_str(), usage);
            return 2;
        }
    }
    if (options.runs < 0) {
        std::fprintf(stderr, "crash_kill_cli: --runs needs a count of 0 or more\n");
        return 2;
    }
    return -1;
}

// ---- Processes ---------------------------------------------------------------------

struct Outcome {
    bool killed = false;    // died of the SIGKILL (the kill landed before the end)
    bool timedOut = false;  // an unkilled run that had to be stopped
    int code = -1;          // exit status when it exited
    double ms = 0;
};

pid_t spawn(const std::string& cli, const std::vector<std::string>& args, const std::string& outPath,
            const std::string& errPath)
{
    return spawnProgram(cli, args, outPath, errPath);
}

Outcome outcomeOf(int status, Clock::time_point start)
{
    Outcome o;
    o.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (WIFEXITED(status))
        o.code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        o.killed = true;
    return o;
}

// Runs to its end (stopped after a minute, as a hang).
Outcome runToEnd(const std::string& cli, const std::vector<std::string>& args, const std::string& outPath,
                 const std::string& errPath)
{
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(cli, args, outPath, errPath);
    if (pid < 0)
        return Outcome{};
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return outcomeOf(status, start);
        if (Clock::now() - start > std::chrono::seconds(60)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            Outcome o = outcomeOf(status, start);
            o.killed = false;
            o.timedOut = true;
            return o;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// SIGKILL after delayMs from the start. The child is reaped only after the kill, so
// its pid cannot have been reused; a child that ended first shows as exited.
Outcome runKilled(const std::string& cli, const std::vector<std::string>& args, double delayMs,
                  const std::string& outPath, const std::string& errPath)
{
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(cli, args, outPath, errPath);
    if (pid < 0)
        return Outcome{};
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double, std::milli>(delayMs)));
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return outcomeOf(status, start);
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// ---- WAV checks --------------------------------------------------------------------

// Empty when the file is complete: RIFF/WAVE, the RIFF size covers the file exactly, a
// "fmt " and a "data" chunk, the data chunk inside the file. Otherwise why not.
std::string incompleteReason(const Bytes& b)
{
    if (b.size() < 12 || idAt(b, 0) != "RIFF" || idAt(b, 8) != "WAVE")
        return "no RIFF/WAVE header (" + std::to_string(b.size()) + " bytes)";
    const std::uint64_t riff = le32At(b, 4);
    if (riff + 8 != b.size())
        return "RIFF size says " + std::to_string(riff + 8) + " bytes, the file holds " +
               std::to_string(b.size());
    bool fmt = false;
    for (std::uint64_t at = 12; at + 8 <= b.size();) {
        const std::uint64_t size = le32At(b, static_cast<std::size_t>(at + 4));
        const std::string id = idAt(b, static_cast<std::size_t>(at));
        if (id == "fmt ")
            fmt = true;
        if (id == "data") {
            if (!fmt)
                return "no fmt chunk before the data";
            if (at + 8 + size > b.size())
                return "data size says " + std::to_string(size) + " bytes, the file holds " +
                       std::to_string(b.size() - at - 8);
            return "";
        }
        at += 8 + size + (size & 1u);
    }
    return "no data chunk";
}

// The sample bytes of a WAV file (after the data chunk header, as far as the file holds
// them and the chunk says).
Bytes dataOf(const Bytes& b)
{
    for (std::uint64_t at = 12; at + 8 <= b.size();) {
        const std::uint64_t size = le32At(b, static_cast<std::size_t>(at + 4));
        if (idAt(b, static_cast<std::size_t>(at)) == "data") {
            const std::uint64_t end = std::min<std::uint64_t>(b.size(), at + 8 + size);
            return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at + 8),
                         b.begin() + static_cast<std::ptrdiff_t>(end));
        }
        at += 8 + size + (size & 1u);
    }
    return Bytes();
}

bool isRecorderFileName(const std::string& name)
{
    if (name.size() != 12 || name.compare(0, 4, "vek8") != 0 || name.compare(8, 4, ".wav") != 0)
        return false;
    return std::all_of(name.begin() + 4, name.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
}

// A recorder-layout WAV file: 18-byte fmt, a pad chunk, the first sample at 32768.
void writeRecorderFile(const std::string& path, const Bytes& samples)
{
    WavBuilder().fmt(1, kRate, 16, 18).chunk("pad ", Bytes(32768 - 46 - 8, 0)).data(samples).write(path);
}

void writeTrackFile(const std::string& path, const Bytes& samples)
{
    WavBuilder().fmt(1, kRate, 16).data(samples).write(path);
}

// ---- Counting ----------------------------------------------------------------------

struct Tally {
    int runs = 0;
    int killed = 0;
    int failedExit = 0;  // runs that ended by themselves with a status other than 0
    std::array<int, 7> violations{};
    std::array<int, 7> details{};
    int orphans = 0;
    int completeOrphans = 0;
    int hiddenOrphans = 0;
    int hiddenLeftAfterNext = 0;
};

// The violations of one run, one set of messages per invariant.
class RunCheck {
public:
    void fail(int invariant, const std::string& message) { m_found[invariant].push_back(message); }
    std::set<int> invariants() const
    {
        std::set<int> out;
        for (const auto& found : m_found)
            out.insert(found.first);
        return out;
    }

    int orphans = 0;          // recorder files under final names that no event names
    int completeOrphans = 0;  // of which look complete

    void addTo(Tally& tally, const std::string& scenario, const std::string& runText) const
    {
        tally.orphans += orphans;
        tally.completeOrphans += completeOrphans;
        for (const auto& [invariant, messages] : m_found) {
            ++tally.violations[static_cast<std::size_t>(invariant)];
            for (const std::string& m : messages) {
                if (tally.details[static_cast<std::size_t>(invariant)]++ >= kDetailsPerInvariant)
                    break;
                std::fprintf(stderr, "crash_kill_cli %s %s: invariant %d: %s\n", scenario.c_str(),
                             runText.c_str(), invariant, m.c_str());
            }
        }
    }

private:
    std::map<int, std::vector<std::string>> m_found;
};

// ---- The state before a run, and the checks after it ---------------------------------

// What a song of the template volume holds before the run.
struct SongBefore {
    std::string adlText;                              // its ADL file
    std::map<std::string, Bytes> files;               // recorder file -> bytes
    std::vector<std::pair<int, std::string>> events;  // (track, file)
};

struct Fixture {
    std::string name;                         // "a", "b", "c"
    fs::path root;                            // holds the template
    std::map<std::string, SongBefore> songs;  // the template volume's songs
    std::string exportSong;                   // the song an export writes into
    std::map<int, Bytes> sourceData;          // track -> samples of its track file (export)
    std::map<int, Bytes> oldTracks;           // track -> bytes of the previous trNN.wav (import)
    std::map<int, Bytes> newTracks;           // track -> bytes an unkilled import writes
    std::vector<std::string> args;            // the command, with {RUN} for the run folder
};

std::vector<std::string> argsFor(const Fixture& f, const fs::path& run)
{
    std::vector<std::string> out;
    for (std::string a : f.args) {
        const auto at = a.find("{RUN}");
        if (at != std::string::npos)
            a.replace(at, 5, run.string());
        out.push_back(a);
    }
    return out;
}

std::vector<std::string> listedSongs(const std::string& cli, const fs::path& run, RunCheck& check)
{
    const std::string out = (run / "songs.out").string();
    const Outcome o = runToEnd(cli, {"songs", (run / "REC").string()}, out, (run / "songs.err").string());
    if (o.code != 0)
        check.fail(1, "sonnelo-cli songs ended with status " + std::to_string(o.code));
    return lines(readText(out));
}

// Invariants 1, 2, 3 and the export's part of 5, over the volume folder of a run.
void checkVolume(const Fixture& f, const fs::path& run, const std::vector<std::string>& songs,
                 RunCheck& check)
{
    const std::string volume = (run / "REC").string();
    std::set<std::string> listed(songs.begin(), songs.end());
    for (const std::string& song : songs) {
        if (song == "chk")
            continue;  // invariant 6
        const std::string adlPath = paths::songAdlPath(volume, song);
        CAdl adl;
        if (!adl.OpenFile(adlPath.c_str(), true)) {
            check.fail(1, "song " + song + ": its ADL file does not open" +
                              (fs::exists(adlPath) ? " (" + std::to_string(fs::file_size(adlPath)) + " bytes)"
                                                   : " (no file)"));
            continue;
        }
        std::set<std::string> named;
        std::vector<std::pair<int, std::string>> events;
        for (int i = 0; i < adl.GetEventCount(); ++i) {
            if (adl.GetEventSrcType(i) != CAdl::kSourceFile)
                continue;
            const std::string file = adl.GetEventSrcFileName(i);
            const int track = adl.GetEventDestCh(i);
            events.emplace_back(track, file);
            named.insert(file);
        }
        adl.CloseFile();

        const auto before = f.songs.find(song);
        for (const auto& [track, file] : events) {
            const std::string path = paths::songFilePath(volume, song, file);
            if (!fs::is_regular_file(path)) {
                check.fail(2, song + ": an event of track " + std::to_string(track) + " names " + file +
                                  ", which is not there");
                continue;
            }
            const Bytes bytes = readFileBytes(path);
            const std::string why = incompleteReason(bytes);
            if (!why.empty()) {
                check.fail(2, song + "/" + file + " (track " + std::to_string(track) + "): " + why);
                continue;
            }
            const bool old = before != f.songs.end() && before->second.files.count(file) != 0;
            if (old)
                continue;  // compared under invariant 5
            const auto source = f.sourceData.find(track);
            if (source == f.sourceData.end() || dataOf(bytes) != source->second)
                check.fail(2, song + "/" + file + ": its samples are not those of track " +
                                  std::to_string(track));
        }

        std::error_code ec;
        int completeHere = 0;
        for (const auto& entry : fs::directory_iterator(paths::songFolder(volume, song), ec)) {
            const std::string name = entry.path().filename().string();
            if (name == song + ".adl" || named.count(name) != 0 || (name == "2mix" && entry.is_directory()))
                continue;
            if (name[0] == '.')
                continue;  // counted by hiddenEntries
            if (isRecorderFileName(name)) {
                ++check.orphans;
                std::string why = entry.is_regular_file()
                                      ? incompleteReason(readFileBytes(entry.path().string()))
                                      : "not a file";
                // A kill between a recorder file's rename and its event leaves that one
                // complete file without an event: counted, not failed. An incomplete file
                // under a final name, or a second one, is a fault.
                if (why.empty() && ++completeHere == 1) {
                    ++check.completeOrphans;
                    continue;
                }
                check.fail(3, song + "/" + name + " is named by no event (" +
                                  (why.empty() ? std::string("a second complete one") : why) + ")");
            } else
                check.fail(3, song + "/" + name + " is left under a visible name");
        }

        if (before != f.songs.end()) {
            const SongBefore& was = before->second;
            if (song != f.exportSong && readText(adlPath) != was.adlText)
                check.fail(5, song + ": the ADL file of a song the run does not write changed");
            for (const auto& e : was.events) {
                if (std::find(events.begin(), events.end(), e) == events.end())
                    check.fail(5, song + ": the event of track " + std::to_string(e.first) + " naming " +
                                      e.second + " is gone");
            }
        }
    }
    // Songs and files that were there before.
    for (const auto& [song, was] : f.songs) {
        if (listed.count(song) == 0) {
            check.fail(5, "song " + song + " is gone");
            continue;
        }
        for (const auto& [file, bytes] : was.files) {
            const std::string path = paths::songFilePath(volume, song, file);
            if (!fs::is_regular_file(path))
                check.fail(5, song + "/" + file + " is gone");
            else if (readFileBytes(path) != bytes)
                check.fail(5, song + "/" + file + " changed");
        }
    }
}

// Invariants 4 and 5 over the computer folder of an import.
void checkImportFolder(const Fixture& f, const fs::path& run, RunCheck& check)
{
    const fs::path out = run / "out";
    for (const auto& [track, oldBytes] : f.oldTracks) {
        const std::string path = paths::trackFilePath(out.string(), track);
        const std::string name = fs::path(path).filename().string();
        if (!fs::exists(path)) {
            check.fail(5, name + " of the previous import is gone");
            continue;
        }
        const Bytes bytes = readFileBytes(path);
        if (bytes == oldBytes || bytes == f.newTracks.at(track))
            continue;
        const std::string why = incompleteReason(bytes);
        check.fail(4, name + " is neither the previous file nor the new one (" +
                          std::to_string(bytes.size()) + " bytes" + (why.empty() ? "" : "; " + why) + ")");
    }
}

// Invariant 6: no probe listed, and an unkilled export into a new song works.
void checkNextExport(const std::string& cli, const Fixture& f, const fs::path& run,
                     const std::vector<std::string>& songs, RunCheck& check)
{
    if (std::find(songs.begin(), songs.end(), "chk") != songs.end())
        check.fail(6, "the volume lists the probe chk as a song");
    const std::string song = "Next01";
    const Outcome o =
        runToEnd(cli, {"export", "--yes", (f.root / "small").string(), (run / "REC" / song).string()},
                 (run / "next.out").string(), (run / "next.err").string());
    if (o.code != 0) {
        std::string err = readText((run / "next.err").string());
        std::replace(err.begin(), err.end(), '\n', ' ');
        check.fail(6, "the next export ended with status " + std::to_string(o.code) +
                          (o.timedOut ? " (hung)" : "") + ": " + err);
        return;
    }
    CAdl adl;
    const std::string adlPath = paths::songAdlPath((run / "REC").string(), song);
    if (!adl.OpenFile(adlPath.c_str(), true) || adl.GetEventCount() != 1)
        check.fail(6, "the next export's song does not hold its one event");
}

// Entries with hidden names anywhere under the run's volume and computer folder.
std::vector<std::string> hiddenEntries(const fs::path& run)
{
    std::vector<std::string> found;
    for (const char* top : {"REC", "out"}) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(run / top, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().filename().string()[0] == '.')
                found.push_back(fs::relative(it->path(), run).string());
        }
    }
    return found;
}

// ---- Fixtures ----------------------------------------------------------------------

Bytes samplesOf(std::uint32_t count, std::uint8_t seed)
{
    return WavBuilder::pattern(std::size_t{count} * 2, seed);
}

// A song of recorder files (one per track) on the template volume.
void addSong(Fixture& f, const std::string& song, const std::vector<std::pair<int, std::uint32_t>>& tracks,
             std::uint8_t seed)
{
    const std::string volume = (f.root / "tmpl" / "REC").string();
    fs::create_directories(paths::mixFolder(paths::songFolder(volume, song)));
    AdlBuilder adl;
    adl.title(song);
    SongBefore was;
    int k = 1;
    for (const auto& [track, samples] : tracks) {
        const std::string file = paths::recorderFileName(k);
        const Bytes data = samplesOf(samples, static_cast<std::uint8_t>(seed + k));
        writeRecorderFile(paths::songFilePath(volume, song, file), data);
        was.files[file] = readFileBytes(paths::songFilePath(volume, song, file));
        was.events.emplace_back(track, file);
        adl.cut(k, track, file, 0, 0, samples);
        ++k;
    }
    adl.write(paths::songAdlPath(volume, song));
    was.adlText = readText(paths::songAdlPath(volume, song));
    f.songs[song] = was;
}

void addSourceTracks(Fixture& f, int count)
{
    fs::create_directories(f.root / "pc");
    for (int t = 1; t <= count; ++t) {
        const Bytes data = samplesOf(kTrackSamples, static_cast<std::uint8_t>(100 + t));
        writeTrackFile(paths::trackFilePath((f.root / "pc").string(), t), data);
        f.sourceData[t] = data;
    }
}

void commonParts(Fixture& f)
{
    fs::create_directories(f.root / "tmpl" / "REC");
    fs::create_directories(f.root / "small");
    writeTrackFile(paths::trackFilePath((f.root / "small").string(), 1), samplesOf(kSmallSamples, 7));
}

bool buildFixture(const std::string& name, const fs::path& root, const std::string& cli, Fixture& f)
{
    f.name = name;
    f.root = root;
    commonParts(f);
    if (name == "a") {
        addSong(f, "Song01", {{1, 44100}}, 10);
        addSourceTracks(f, 4);
        f.exportSong = "Song02";
        f.args = {"export", "--yes", (root / "pc").string(), "{RUN}/REC/Song02"};
        return true;
    }
    if (name == "b") {
        addSong(f, "Song01", {{1, kOldSamples}, {2, kOldSamples}}, 20);
        addSourceTracks(f, 3);
        f.exportSong = "Song01";
        f.args = {"export", "--yes", (root / "pc").string(), "{RUN}/REC/Song01"};
        return true;
    }
    // c: the song to import, and the previous import of an older take in "out".
    addSong(f, "Song01", {{1, kTrackSamples}, {2, kTrackSamples}, {3, kTrackSamples}, {4, kTrackSamples}},
            30);
    addSong(f, "Take01", {{1, kOldSamples}, {2, kOldSamples}, {3, kOldSamples}, {4, kOldSamples}}, 40);
    const fs::path tmpl = root / "tmpl";
    const fs::path fresh = root / "expected";
    fs::create_directories(tmpl / "out");
    fs::create_directories(fresh);
    const Outcome old =
        runToEnd(cli, {"import", "--yes", (tmpl / "REC" / "Take01").string(), (tmpl / "out").string()},
                 (root / "old.out").string(), (root / "old.err").string());
    const Outcome now = runToEnd(cli, {"import", "--yes", (tmpl / "REC" / "Song01").string(), fresh.string()},
                                 (root / "new.out").string(), (root / "new.err").string());
    if (old.code != 0 || now.code != 0) {
        std::fprintf(stderr, "crash_kill_cli c: the imports that make the fixture failed: %s%s\n",
                     readText((root / "old.err").string()).c_str(),
                     readText((root / "new.err").string()).c_str());
        return false;
    }
    for (int t = 1; t <= 4; ++t) {
        f.oldTracks[t] = readFileBytes(paths::trackFilePath((tmpl / "out").string(), t));
        f.newTracks[t] = readFileBytes(paths::trackFilePath(fresh.string(), t));
        if (f.oldTracks[t] == f.newTracks[t] || !incompleteReason(f.newTracks[t]).empty()) {
            std::fprintf(stderr, "crash_kill_cli c: the expected tracks are not usable\n");
            return false;
        }
    }
    fs::remove_all(fresh);
    f.args = {"import", "--yes", "{RUN}/REC/Song01", "{RUN}/out"};
    return true;
}

// A fresh copy of the template for one run.
fs::path freshRun(const Fixture& f, int index)
{
    const fs::path run = f.root / ("run" + std::to_string(index));
    fs::remove_all(run);
    fs::copy(f.root / "tmpl", run, fs::copy_options::recursive);
    return run;
}

// Everything after one run; true when it broke nothing.
void checkRun(const std::string& cli, const Fixture& f, const fs::path& run, RunCheck& check, Tally& tally)
{
    const std::vector<std::string> songs = listedSongs(cli, run, check);
    checkVolume(f, run, songs, check);
    if (!f.oldTracks.empty())
        checkImportFolder(f, run, check);
    checkNextExport(cli, f, run, songs, check);
    // Hidden leftovers are allowed; the same command run again should clear them.
    const std::vector<std::string> hidden = hiddenEntries(run);
    tally.hiddenOrphans += static_cast<int>(hidden.size());
    if (!hidden.empty()) {
        static_cast<void>(
            runToEnd(cli, argsFor(f, run), run.string() + ".again.out", run.string() + ".again.err"));
        for (const std::string& left : hiddenEntries(run)) {
            ++tally.hiddenLeftAfterNext;
            if (tally.details[0]++ < kDetailsPerInvariant)
                std::fprintf(stderr, "crash_kill_cli %s: %s is still there after the command ran again\n",
                             f.name.c_str(), left.c_str());
        }
    }
}

// ---- Scenarios ---------------------------------------------------------------------

// Returns false when the harness could not run the scenario.
bool runScenario(const Options& options, const std::string& name, std::uint64_t seed, Tally& tally)
{
    TempDir dir;
    Fixture f;
    if (!buildFixture(name, dir.path(), options.cli, f))
        return false;

    // Unkilled runs: the duration, and the invariants after a complete run.
    std::vector<double> durations;
    for (int i = 0; i < kMeasuredRuns; ++i) {
        const fs::path run = freshRun(f, -1 - i);
        const Outcome o =
            runToEnd(options.cli, argsFor(f, run), (run.string() + ".out"), (run.string() + ".err"));
        if (o.code != 0) {
            std::fprintf(stderr, "crash_kill_cli %s: the unkilled run ended with status %d: %s\n",
                         name.c_str(), o.code, readText(run.string() + ".err").c_str());
            return false;
        }
        if (i > 0)
            durations.push_back(o.ms);  // the first warms the caches
        RunCheck check;
        checkRun(options.cli, f, run, check, tally);
        check.addTo(tally, name, "unkilled run");
        fs::remove_all(run);
    }
    std::sort(durations.begin(), durations.end());
    const double duration = options.durationMs > 0 ? options.durationMs : durations[durations.size() / 2];
    std::fprintf(stderr, "crash_kill_cli %s: unkilled run %.1f ms (median of %d), kills in [0, %.1f] ms\n",
                 name.c_str(), duration, kMeasuredRuns - 1, 1.2 * duration);

    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> fraction(0.0, 1.2);
    for (int i = 0; i < options.runs; ++i) {
        const double at = fraction(rng);
        const double delayMs = at * duration;
        const fs::path run = freshRun(f, i);
        const Outcome o =
            runKilled(options.cli, argsFor(f, run), delayMs, run.string() + ".out", run.string() + ".err");
        ++tally.runs;
        if (o.killed)
            ++tally.killed;
        else if (o.code != 0)
            ++tally.failedExit;
        RunCheck check;
        checkRun(options.cli, f, run, check, tally);
        char text[96];
        std::snprintf(text, sizeof text, "run %d (kill at %.3f x %.1f ms = %.1f ms, %s)", i, at, duration,
                      delayMs, o.killed ? "killed" : "had ended");
        check.addTo(tally, name, text);
        fs::remove_all(run);
        fs::remove(run.string() + ".out");
        fs::remove(run.string() + ".err");
    }
    return true;
}

// Checks the checks: damage planted in a fresh copy of a fixture, without any kill,
// must be found as exactly the invariants it breaks.
bool selfCheck(const Options& options)
{
    struct Case {
        std::string scenario;
        std::string what;
        std::function<void(const fs::path& run)> damage;
        std::set<int> expected;
    };
    auto cut = [](const fs::path& path, std::uintmax_t size) { fs::resize_file(path, size); };
    const std::vector<Case> cases = {
        {"a", "nothing", [](const fs::path&) {}, {}},
        {"b", "nothing", [](const fs::path&) {}, {}},
        {"c", "nothing", [](const fs::path&) {}, {}},
        {"a",
         "a song folder with an empty ADL file",
         [](const fs::path& run) {
             fs::create_directories(run / "REC" / "Bad01");
             writeFileBytes((run / "REC" / "Bad01" / "Bad01.adl").string(), Bytes());
         },
         {1}},
        {"a",
         "a hidden folder without an ADL file",
         [](const fs::path& run) { fs::create_directories(run / "REC" / ".Bad01"); },
         {}},
        {"b",
         "an event's file cut short",
         [cut](const fs::path& run) { cut(run / "REC" / "Song01" / "vek80001.wav", 40000); },
         {2, 5}},
        {"b",
         "an event's file gone",
         [](const fs::path& run) { fs::remove(run / "REC" / "Song01" / "vek80002.wav"); },
         {2, 5}},
        {"b",
         "two recorder files no event names",
         [](const fs::path& run) {
             fs::copy_file(run / "REC" / "Song01" / "vek80001.wav", run / "REC" / "Song01" / "vek80007.wav");
             fs::copy_file(run / "REC" / "Song01" / "vek80001.wav", run / "REC" / "Song01" / "vek80008.wav");
         },
         {3}},
        {"b",
         "a recorder file cut short that no event names",
         [](const fs::path& run) {
             const fs::path cut = run / "REC" / "Song01" / "vek80007.wav";
             fs::copy_file(run / "REC" / "Song01" / "vek80001.wav", cut);
             fs::resize_file(cut, fs::file_size(cut) / 2);
         },
         {3}},
        {"b",
         "a hidden temporary file",
         [](const fs::path& run) {
             fs::copy_file(run / "REC" / "Song01" / "vek80001.wav",
                           run / "REC" / "Song01" / ".vek80007.wav.tmp");
         },
         {}},
        {"c",
         "a previous track file cut short",
         [cut](const fs::path& run) { cut(run / "out" / "tr02.wav", 50000); },
         {4}},
        {"c",
         "a previous track file gone",
         [](const fs::path& run) { fs::remove(run / "out" / "tr03.wav"); },
         {5}},
        {"a",
         "a probe folder left",
         [](const fs::path& run) { fs::create_directories(run / "REC" / "chk"); },
         {6}},
    };
    std::map<std::string, std::unique_ptr<TempDir>> dirs;
    std::map<std::string, Fixture> fixtures;
    bool ok = true;
    int index = 0;
    for (const Case& c : cases) {
        if (fixtures.count(c.scenario) == 0) {
            dirs[c.scenario] = std::make_unique<TempDir>();
            if (!buildFixture(c.scenario, dirs[c.scenario]->path(), options.cli, fixtures[c.scenario]))
                return false;
        }
        const Fixture& f = fixtures[c.scenario];
        const fs::path run = freshRun(f, index++);
        c.damage(run);
        RunCheck check;
        Tally tally;
        checkRun(options.cli, f, run, check, tally);
        const bool pass = check.invariants() == c.expected;
        std::string found;
        for (int k : check.invariants())
            found += " " + std::to_string(k);
        std::printf("crash_kill_cli check %s, %s: found%s%s\n", c.scenario.c_str(), c.what.c_str(),
                    found.empty() ? " nothing" : found.c_str(), pass ? "" : "  <-- WRONG");
        if (!pass)
            check.addTo(tally, c.scenario, c.what);
        ok = ok && pass;
        fs::remove_all(run);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (const int status = parseOptions(argc, argv, options); status >= 0)
        return status;
    if (::access(options.cli.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "crash_kill_cli: cannot run %s\n", options.cli.c_str());
        return 2;
    }
    if (options.selfCheck)
        return selfCheck(options) ? 0 : 1;
    bool broken = false;
    bool harnessFailed = false;
    for (char c : options.scenarios) {
        const std::string name(1, c);
        if (name != "a" && name != "b" && name != "c")
            continue;
        // Each scenario has its own seed, derived from the one given, so that one can be
        // replayed alone with --scenario.
        const std::uint64_t seed = options.seed;
        Tally tally;
        if (!runScenario(options, name, seed + static_cast<std::uint64_t>(c), tally)) {
            harnessFailed = true;
            continue;
        }
        int total = 0;
        for (int k = 1; k <= 6; ++k)
            total += tally.violations[static_cast<std::size_t>(k)];
        broken = broken || total > 0;
        const auto& v = tally.violations;
        std::printf(
            "crash_kill_cli scenario %s: runs %d, killed before the end %d, failed exits %d, "
            "violations 1:%d 2:%d 3:%d 4:%d 5:%d 6:%d, orphans under final names %d (%d look complete), "
            "hidden leftovers %d (%d still there after the command ran again), "
            "seed %llu\n",
            name.c_str(), tally.runs, tally.killed, tally.failedExit, v[1], v[2], v[3], v[4], v[5], v[6],
            tally.orphans, tally.completeOrphans, tally.hiddenOrphans, tally.hiddenLeftAfterNext,
            static_cast<unsigned long long>(seed));
        std::fflush(stdout);
    }
    if (harnessFailed)
        return 2;
    return broken ? 1 : 0;
}
