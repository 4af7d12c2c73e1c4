// A real sonnelo-cli stopped by SIGINT, SIGTERM or SIGHUP in the middle of an export or
// an import: it cancels the job, removes what the job started, says so in one line and
// exits with 128 + the signal's number.

#include "support/AdlBuilder.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sonnelo;
using namespace sonnelo::test;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Tracks big enough that the job is still running when its first hidden file shows.
constexpr std::uint32_t kSamples = 16u * 1024u * 1024u;
constexpr int kTracks = 4;

// Every entry under root whose name starts with a dot. The running command may remove
// entries meanwhile: what went is not counted.
std::vector<std::string> hiddenEntries(const fs::path& root)
{
    std::vector<std::string> out;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().front() == '.')
            out.push_back(it->path().string());
    }
    return out;
}

// The recorder files (vek8NNNN.wav) and track files (trNN.wav) under root.
std::vector<std::string> audioFiles(const fs::path& root)
{
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("vek8", 0) == 0 || name.rfind("tr", 0) == 0)
            out.push_back(entry.path().lexically_relative(root).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

pid_t spawnCli(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath)
{
    return spawnProgram(SONNELO_CLI_PATH, args, outPath, errPath);
}

// A volume with Song01 of kTracks big recorder files, a computer folder "pc" of as many
// big track files, and an empty computer folder "out".
struct SignalFixture {
    SignalFixture()
    {
        const fs::path song = dir.path() / "REC" / "Song01";
        fs::create_directories(song / "2mix");
        fs::create_directories(dir.path() / "pc");
        fs::create_directories(dir.path() / "out");
        AdlBuilder adl;
        adl.title("Song01");
        for (int t = 1; t <= kTracks; ++t) {
            const Bytes samples =
                WavBuilder::pattern(std::size_t{kSamples} * 2, static_cast<std::uint8_t>(t));
            char name[32];
            std::snprintf(name, sizeof name, "vek8%04d.wav", t);
            WavBuilder()
                .fmt(1, 44100, 16, 18)
                .chunk("pad ", Bytes(32768 - 46 - 8, 0))
                .data(samples)
                .write((song / name).string());
            adl.cut(t, t, name, 0, 0, kSamples);
            std::snprintf(name, sizeof name, "tr%02d.wav", t);
            WavBuilder().fmt(1, 44100, 16).data(samples).write((dir.path() / "pc" / name).string());
        }
        adl.write((song / "Song01.adl").string());
    }
    TempDir dir;
};

struct Stopped {
    bool signalled = false;  // sent while the job ran
    int status = 0;          // waitpid's
    std::string err;
};

// Runs the command, sends sig once its first hidden file shows, and reaps it.
Stopped stopInTheMiddle(const SignalFixture& f, const std::vector<std::string>& args, int sig)
{
    const std::string errPath = f.dir.file("cli.err");
    const pid_t pid = spawnCli(args, f.dir.file("cli.out"), errPath);
    Stopped stopped;
    const Clock::time_point start = Clock::now();
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (!hiddenEntries(f.dir.path()).empty()) {
            ::kill(pid, sig);
            stopped.signalled = true;
            break;
        }
        if (Clock::now() - start > std::chrono::seconds(60)) {
            ::kill(pid, SIGKILL);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (stopped.signalled || Clock::now() - start > std::chrono::seconds(60)) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }
    stopped.status = status;
    stopped.err = readText(errPath);
    fs::remove(errPath);
    fs::remove(f.dir.file("cli.out"));
    return stopped;
}

}  // namespace

TEST(CliSignal, StopsTheJobCleansUpAndExitsWith128PlusTheSignal)
{
    struct Case {
        std::string command;
        int sig;
        std::string line;
    } cases[] = {
        {"export", SIGTERM, "sonnelo-cli: interrupted by SIGTERM; export cancelled\n"},
        {"import", SIGHUP, "sonnelo-cli: interrupted by SIGHUP; import cancelled\n"},
        {"import", SIGINT, "sonnelo-cli: interrupted by SIGINT; import cancelled\n"},
        {"export", SIGHUP, "sonnelo-cli: interrupted by SIGHUP; export cancelled\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SignalFixture f;
        const fs::path root = f.dir.path();
        const std::vector<std::string> args =
            c.command == "export"
                ? std::vector<std::string>{"export", "--yes", (root / "pc").string(),
                                           (root / "REC" / "Song02").string()}
                : std::vector<std::string>{"import", "--yes", (root / "REC" / "Song01").string(),
                                           (root / "out").string()};
        const Stopped stopped = stopInTheMiddle(f, args, c.sig);
        ASSERT_TRUE(stopped.signalled) << "the job ended before a hidden file showed: " << stopped.err;
        ASSERT_TRUE(WIFEXITED(stopped.status))
            << "ended by signal " << (WIFSIGNALED(stopped.status) ? WTERMSIG(stopped.status) : 0);
        EXPECT_EQ(WEXITSTATUS(stopped.status), 128 + c.sig) << stopped.err;
        EXPECT_NE(stopped.err.find(c.line), std::string::npos) << stopped.err;
        EXPECT_EQ(stopped.err.find("interrupted by"), stopped.err.rfind("interrupted by")) << stopped.err;
        EXPECT_EQ(hiddenEntries(root), std::vector<std::string>{});
        // The unfinished file is removed: only the fixture's own files are left.
        EXPECT_EQ(audioFiles(root),
                  (std::vector<std::string>{"REC/Song01/vek80001.wav", "REC/Song01/vek80002.wav",
                                            "REC/Song01/vek80003.wav", "REC/Song01/vek80004.wav",
                                            "pc/tr01.wav", "pc/tr02.wav", "pc/tr03.wav", "pc/tr04.wav"}));
    }
}
