// A real sonnelo-cli given too little address space (as under `ulimit -v`): at every
// limit it ends in one line and an exit status, never an abort, and whatever it started
// is gone.

#include "support/AdlBuilder.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sonnelo;
using namespace sonnelo::test;
namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kSamples = 400000;
constexpr int kTracks = 2;
constexpr rlim_t kMiB = 1024 * 1024;

std::vector<std::string> hiddenEntries(const fs::path& root)
{
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename().string().front() == '.')
            out.push_back(entry.path().string());
    return out;
}

struct Ran {
    int status = 0;  // waitpid's
    std::string err;
};

// Runs sonnelo-cli with args under an address space of limit bytes.
Ran runLimited(const std::vector<std::string>& args, rlim_t limit, const std::string& errPath)
{
    std::vector<std::string> all{SONNELO_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open("/dev/null", O_WRONLY);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0)
            ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        const struct rlimit as {
            limit, limit
        };
        if (::setrlimit(RLIMIT_AS, &as) != 0)
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Ran ran;
    while (::waitpid(pid, &ran.status, 0) < 0) { }
    ran.err = readText(errPath);
    return ran;
}

// A volume with Song01 of kTracks recorder files and a computer folder "pc" of as many
// track files; "out" empty.
void makeFiles(const fs::path& root)
{
    const fs::path song = root / "REC" / "Song01";
    fs::create_directories(song / "2mix");
    fs::create_directories(root / "pc");
    fs::create_directories(root / "out");
    AdlBuilder adl;
    adl.title("Song01");
    for (int t = 1; t <= kTracks; ++t) {
        const Bytes samples = WavBuilder::pattern(std::size_t{kSamples} * 2, static_cast<std::uint8_t>(t));
        char name[32];
        std::snprintf(name, sizeof name, "vek8%04d.wav", t);
        WavBuilder()
            .fmt(1, 44100, 16, 18)
            .chunk("pad ", Bytes(32768 - 46 - 8, 0))
            .data(samples)
            .write((song / name).string());
        adl.cut(t, t, name, 0, 0, kSamples);
        std::snprintf(name, sizeof name, "tr%02d.wav", t);
        WavBuilder().fmt(1, 44100, 16).data(samples).write((root / "pc" / name).string());
    }
    adl.write((song / "Song01.adl").string());
}

}  // namespace

// Limits from the least the program starts with up by 128 KiB at a time, for an
// import and an export into a new song: each run exits 0 or 1 (out of memory: that one
// line), and leaves no hidden file; a failed export leaves no new song.
TEST(CliMemory, TooLittleMemoryIsAFailureNeverAnAbort)
{
    TempDir dir;
    const std::string errPath = dir.file("cli.err");
    rlim_t least = 0;
    for (rlim_t limit = 2 * kMiB; limit <= 256 * kMiB; limit += kMiB) {
        if (runLimited({"--version"}, limit, errPath).status == 0) {
            least = limit;
            break;
        }
    }
    if (least == 0)
        GTEST_SKIP() << "sonnelo-cli --version does not start under any address-space limit up to 256 MiB";

    int outOfMemory = 0;
    for (const bool exporting : {false, true}) {
        for (rlim_t limit = least; limit <= least + 48 * kMiB; limit += kMiB / 8) {
            const fs::path root = dir.path() / "run";
            fs::remove_all(root);
            makeFiles(root);
            const std::vector<std::string> args =
                exporting ? std::vector<std::string>{"export", "--yes", (root / "pc").string(),
                                                     (root / "REC" / "Song02").string()}
                          : std::vector<std::string>{"import", (root / "REC" / "Song01").string(),
                                                     (root / "out").string()};
            const Ran ran = runLimited(args, limit, errPath);
            SCOPED_TRACE(testing::Message() << (exporting ? "export" : "import") << " under " << limit / kMiB
                                            << " MiB: " << ran.err);
            ASSERT_TRUE(WIFEXITED(ran.status)) << "ended by signal " << WTERMSIG(ran.status);
            const int code = WEXITSTATUS(ran.status);
            EXPECT_TRUE(code == 0 || code == 1) << code;
            EXPECT_TRUE(hiddenEntries(root).empty()) << ::testing::PrintToString(hiddenEntries(root));
            if (code == 1) {
                // Said at the job's edge ("Out of memory."), at the command's ("out of
                // memory"), or in the system's words for a call refused for memory.
                const bool said = ran.err.find("ut of memory") != std::string::npos ||
                                  ran.err.find("Cannot allocate memory") != std::string::npos;
                EXPECT_TRUE(said);
                outOfMemory += said ? 1 : 0;
            }
            if (exporting && code != 0) {
                EXPECT_FALSE(fs::exists(root / "REC" / "Song02"));
            }
            if (code == 0)
                break;  // enough memory from here on
        }
    }
    if (outOfMemory == 0)
        GTEST_SKIP() << "no limit made a command run out of memory in its job; nothing was seen";
}
