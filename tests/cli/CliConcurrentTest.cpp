// Two real sonnelo-cli exports into one song, the second started while the first runs:
// the second waits for the song's lock, and the song ends up with both exports whole.

#include "support/AdlBuilder.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sonnelo;
using namespace sonnelo::test;
namespace fs = std::filesystem;

namespace {

// Frames per track file and length of Song01's event. In 16-bit mono this is 262144 * 2 = 524288
// bytes of sound, the number that the file-size check builds on.
constexpr std::uint32_t kSamples = 256u * 1024u;
// The second export of pair n starts 2500 * n microseconds after the first, so ten pairs cover
// gaps from 0 to 22.5 ms. Changing the count changes that spread too.
constexpr int kPairs = 10;
const char* const kWaitLine = "sonnelo-cli: Song01 is being changed by another program\n";

pid_t spawnCli(const std::vector<std::string>& args, const std::string& errPath)
{
    return spawnProgram(SONNELO_CLI_PATH, args, "/dev/null", errPath);
}

int reap(pid_t pid)
{
    int status = 0;
    // A signal can break off the wait while the child still runs. Without the retry the status
    // would stay 0, which reads as a normal exit with code 0.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return status;
}

void writeTrack(const fs::path& folder, int track)
{
    char name[32];
    std::snprintf(name, sizeof name, "tr%02d.wav", track);
    WavBuilder()
        .fmt(1, 44100, 16)
        .data(WavBuilder::pattern(std::size_t{kSamples} * 2, static_cast<std::uint8_t>(track)))
        .write((folder / name).string());
}

// Song01 with one event, and two computer folders: "a" with two track files, "b" with one.
struct TwoExports {
    TwoExports()
    {
        fs::create_directories(song / "2mix");
        fs::create_directories(dir.path() / "a");
        fs::create_directories(dir.path() / "b");
        // The pad chunk puts the sound at byte 32768: 12 bytes of RIFF header, 8 + 18 of fmt
        // chunk, 8 + 32714 of pad chunk and 8 of data header. The 46 in the sum is all of these
        // but the pad chunk.
        WavBuilder()
            .fmt(1, 44100, 16, 18)
            .chunk("pad ", Bytes(32768 - 46 - 8, 0))
            .data(WavBuilder::pattern(std::size_t{kSamples} * 2, 9))
            .write((song / "vek80001.wav").string());
        AdlBuilder adl;
        adl.title("Song01");
        adl.cut(1, 1, "vek80001.wav", 0, 0, kSamples);
        adl.write((song / "Song01.adl").string());
        writeTrack(dir.path() / "a", 1);
        writeTrack(dir.path() / "a", 2);
        writeTrack(dir.path() / "b", 3);
    }
    // Must stay declared before song: members are initialised in this order, and song's
    // initialiser calls dir.path().
    TempDir dir;
    fs::path song = dir.path() / "REC" / "Song01";
};

// The recorder file names the song's events play, in the order of the edit list.
std::vector<std::string> eventFiles(const fs::path& adl)
{
    std::vector<std::string> files;
    std::istringstream lines(readText(adl.string()));
    const std::regex name("vek8[0-9]{4}\\.wav");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        // Only (Entry) lines count. A file that two events play is listed twice, which lets the
        // caller find shared files by comparing with a set.
        if (line.find("(Entry)") != std::string::npos && std::regex_search(line, m, name))
            files.push_back(m.str());
    }
    return files;
}

std::vector<std::string> hiddenEntries(const fs::path& root)
{
    std::vector<std::string> out;
    // Only the last part of a path is tested, so a dot at the start of a parent folder of root
    // does not count.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename().string().front() == '.')
            out.push_back(entry.path().string());
    return out;
}

}  // namespace

TEST(CliConcurrent, TwoExportsIntoOneSongBothGoInWhole)
{
    for (int pair = 0; pair < kPairs; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        // Built anew for each pair, so the expected event count does not grow from one pair to the
        // next.
        TwoExports f;
        const std::string errA = f.dir.file("a.err");
        const std::string errB = f.dir.file("b.err");
        const pid_t first =
            spawnCli({"export", "--yes", (f.dir.path() / "a").string(), f.song.string()}, errA);
        // The second from at once to 25 ms later.
        std::this_thread::sleep_for(std::chrono::microseconds(2500 * pair));
        const pid_t second =
            spawnCli({"export", "--yes", (f.dir.path() / "b").string(), f.song.string()}, errB);
        // Both children are reaped before the first ASSERT, which would return from the test, and
        // before their error files are read, so the texts are complete.
        const int statusA = reap(first);
        const int statusB = reap(second);
        const std::string textA = readText(errA);
        const std::string textB = readText(errB);
        fs::remove(errA);
        fs::remove(errB);

        ASSERT_TRUE(WIFEXITED(statusA) && WIFEXITED(statusB));
        EXPECT_EQ(WEXITSTATUS(statusA), 0) << textA;
        EXPECT_EQ(WEXITSTATUS(statusB), 0) << textB;
        // Either export may be the one that waits, or neither if the first is done before the
        // second wants the lock. So the line is not required here, only barred from appearing
        // twice.
        for (const std::string& text : {textA, textB}) {
            const std::size_t said = text.find(kWaitLine);
            if (said != std::string::npos) {
                EXPECT_EQ(text.find(kWaitLine, said + 1), std::string::npos) << "said once: " << text;
            }
        }

        // Both exports' events, each on a file of its own that is whole.
        const std::vector<std::string> files = eventFiles(f.song / "Song01.adl");
        // Song01's own event, two from folder "a" and one from "b". An export that wrote back an
        // edit list it had read before the other's change would lose events and give fewer.
        EXPECT_EQ(files.size(), 4u) << readText((f.song / "Song01.adl").string());
        // A set drops duplicates, so a smaller set means that two events play the same file, as
        // when both exports pick the same free name.
        EXPECT_EQ(std::set<std::string>(files.begin(), files.end()).size(), files.size());
        for (const std::string& file : files) {
            std::error_code error;
            // Song01's own file has the same layout, so one size fits all four: 32768 + 524288 =
            // 557056 bytes. With the error argument a missing file gives a huge size and fails the
            // check instead of throwing.
            EXPECT_EQ(fs::file_size(f.song / file, error), 32768u + std::uint64_t{kSamples} * 2) << file;
        }
        EXPECT_EQ(hiddenEntries(f.dir.path()), std::vector<std::string>{});
    }
}

TEST(CliConcurrent, AnExportWaitingForTheSongSaysSoOnceAndStopsOnASignal)
{
    TwoExports f;
    // This program holds the song's lock as another one would.
    const int held = ::open(f.song.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    // LOCK_NB makes the test fail at once, rather than hang, if the lock cannot be had.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const std::string adlBefore = readText((f.song / "Song01.adl").string());
    const std::string err = f.dir.file("b.err");
    const pid_t pid = spawnCli({"export", "--yes", (f.dir.path() / "b").string(), f.song.string()}, err);
    std::string said;
    // Polls for up to about 10 seconds (1000 * 10 ms) and goes on as soon as the line is there, so
    // a slow start does not fail the test.
    for (int i = 0; i < 1000 && said.find(kWaitLine) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        said = readText(err);
    }
    // Still waiting a while later, and said it only once.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the child is still running and the child's pid once it
    // has ended.
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "it waits";
    ::kill(pid, SIGTERM);
    // The lock is let go only after the program has ended, so the signal has to stop it while it
    // waits; it cannot have moved on to the export.
    status = reap(pid);
    ::close(held);
    said = readText(err);
    fs::remove(err);

    // First and last position agree when the line appears once, but also when it is absent (both
    // npos), which the next check rules out.
    EXPECT_EQ(said.find(kWaitLine), said.rfind(kWaitLine)) << said;
    EXPECT_NE(said.find(kWaitLine), std::string::npos) << said;
    ASSERT_TRUE(WIFEXITED(status));
    // 128 + 15 = 143 as an ordinary exit code: the program handles the signal and exits by itself.
    // Death by the signal would already fail WIFEXITED.
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << said;
    EXPECT_EQ(readText((f.song / "Song01.adl").string()), adlBefore);
    EXPECT_EQ(hiddenEntries(f.dir.path()), std::vector<std::string>{});
}
