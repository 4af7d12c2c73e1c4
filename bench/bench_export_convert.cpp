// Exports 16 ten-minute, 44.1 kHz, 24-bit mono track files into an existing 48 kHz
// recorder song through the command line front end with --convert (libsoxr very high
// quality, TPDF dither, into recorder files), and converts the same 16 files with
// `sox -q in.wav -b 16 out.wav rate -v 48000 dither` one after another. The two run in
// turns, three rounds; prints the ratio of their medians. Files live in a fresh folder
// under /tmp and are removed at the end. Without sox our side is measured alone.
#include "BenchReport.h"
#include "BenchTurns.h"
#include "cli/CliApp.h"
#include "linux/LocalFileSystem.h"
#include "recorder/RecorderSong.h"
#include "support/AdlBuilder.h"
#include "support/FakeWorkspace.h"
#include "support/WavBuilder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace sonnelo;

namespace {

constexpr std::uint32_t kSourceRate = 44100;
constexpr std::uint32_t kSongRate = 48000;
constexpr std::uint32_t kTrackFrames = 10u * 60u * kSourceRate;
constexpr int kTracks = 16;

std::string g_dir;
bool g_haveSox = false;

std::string sourceFolder()
{
    return g_dir + "/pc";
}
std::string volumeFolder()
{
    return g_dir + "/REC";
}
std::string songPath()
{
    return volumeFolder() + "/Song01";
}
std::string trackName(int track)
{
    char name[16];
    std::snprintf(name, sizeof name, "tr%02d.wav", track);
    return name;
}

void makeSources()
{
    char pattern[] = "/tmp/sonnelo-bench-XXXXXX";
    g_dir = ::mkdtemp(pattern);
    fs::create_directories(sourceFolder());
    fs::create_directories(volumeFolder());
    fs::create_directories(g_dir + "/sox");
    // A 997 Hz tone at half scale with a slow sweep of level: real work for the
    // resampler and the dither, the same samples in every file.
    test::Bytes data(std::size_t(kTrackFrames) * 3);
    for (std::size_t i = 0; i < kTrackFrames; ++i) {
        const double t = double(i) / kSourceRate;
        const double v = (0.3 + 0.2 * std::sin(t * 0.5)) * std::sin(2 * M_PI * 997.0 * t);
        const auto s = static_cast<std::int32_t>(std::lround(v * 8388607.0));
        data[3 * i] = static_cast<std::uint8_t>(s);
        data[3 * i + 1] = static_cast<std::uint8_t>(s >> 8);
        data[3 * i + 2] = static_cast<std::uint8_t>(s >> 16);
    }
    for (int t = 1; t <= kTracks; ++t)
        test::WavBuilder().fmt(1, kSourceRate, 24).data(data).write(sourceFolder() + "/" + trackName(t));
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Milliseconds of one export into a fresh 48 kHz song, or -1 when it failed.
double exportTurn()
{
    test::FakeWorkspace workspace;
    workspace.setFreeBytes(volumeFolder(), std::uint64_t{1} << 40);
    LocalFileSystem files;
    std::atomic<bool> cancel{false};
    fs::remove_all(songPath());
    fs::create_directories(songPath());
    test::AdlBuilder().rate(kSongRate).title("Song01").write(
        RecorderSong(volumeFolder(), "Song01").adlPath());
    ::sync();  // no writeback of earlier runs inside the timed part
    std::FILE* null = std::fopen("/dev/null", "w");
    cli::CliApp app(workspace, files, null, null, cancel, false);
    const auto start = std::chrono::steady_clock::now();
    const int code = app.run({"export", "--convert", "--yes", sourceFolder(), songPath()});
    const double s = secondsSince(start);
    std::fclose(null);
    return code == 0 ? s * 1000 : -1.0;
}

double soxTurn()
{
    fs::remove_all(g_dir + "/sox");
    fs::create_directories(g_dir + "/sox");
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    for (int t = 1; t <= kTracks; ++t) {
        const std::string command = "sox -q '" + sourceFolder() + "/" + trackName(t) + "' -b 16 '" + g_dir +
                                    "/sox/" + trackName(t) + "' rate -v 48000 dither";
        if (std::system(command.c_str()) != 0)
            return -1.0;
    }
    return secondsSince(start) * 1000;
}

sonnelo::bench::Turns g_turns({{"export", exportTurn}, {"sox", soxTurn}});
sonnelo::bench::Turns g_alone({{"export", exportTurn}});

void BM_ExportConvertAgainstSox(benchmark::State& state)
{
    (g_haveSox ? g_turns : g_alone).run(state);
}

BENCHMARK(BM_ExportConvertAgainstSox)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    g_haveSox = std::system("command -v sox >/dev/null 2>&1") == 0;
    if (!g_haveSox)
        std::printf("sox not found: our export is measured alone (install the Debian package sox)\n");
    makeSources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const char* const size = "16 tracks x 10 min, 44.1 kHz 24-bit mono to 48 kHz";
    if (g_haveSox && g_turns.rounds() > 0 && g_turns.referenceMedian() > 0) {
        std::printf("converting export of %d tracks (median of %zu): %.0f ms; sox %.0f ms; ratio %.2fx "
                    "(target at most 0.35x)\n",
                    kTracks, g_turns.rounds(), g_turns.median(0), g_turns.referenceMedian(),
                    g_turns.median(0) / g_turns.referenceMedian());
        sonnelo::bench::reportRow("export --convert (CLI)", size, g_turns.median(0),
                                  g_turns.referenceMedian(), "sox rate -v dither, a file");
    } else if (g_alone.rounds() > 0) {
        sonnelo::bench::reportRow("export --convert (CLI)", size, g_alone.median(0), 0, "-");
    }
    fs::remove_all(g_dir);
    return 0;
}
