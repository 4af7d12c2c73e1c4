// Exports 16 ten-minute, 48 kHz, 16-bit mono track files into a new recorder song
// through the command line front end, and copies the same bytes with a plain 1 MiB
// read/write loop (the copy floor): each source read whole, each output as long as a
// recorder file (32768-byte header and the samples), then fsynced and its folder
// fsynced, as the export makes every recorder file durable. The two run in turns, five rounds;
// prints the ratio of their medians. Files live in a fresh folder under /tmp and are
// removed at the end.
#include "BenchDurable.h"
#include "BenchReport.h"
#include "BenchTurns.h"
#include "cli/CliApp.h"
#include "linux/LocalFileSystem.h"
#include "support/FakeWorkspace.h"
#include "support/WavBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace sonnelo;

namespace {

constexpr std::uint32_t kRate = 48000;
constexpr std::uint32_t kTrackSamples = 10u * 60u * kRate;
constexpr int kTracks = 16;
constexpr std::uint64_t kHeader = 32768;

std::string g_dir;
std::uint64_t g_outputBytes = 0;

std::string sourceFolder()
{
    return g_dir + "/pc";
}
std::string volumeFolder()
{
    return g_dir + "/REC";
}
std::string sourcePath(int track)
{
    char name[16];
    std::snprintf(name, sizeof name, "/tr%02d.wav", track);
    return sourceFolder() + name;
}

void makeSources()
{
    char pattern[] = "/tmp/sonnelo-bench-XXXXXX";
    g_dir = ::mkdtemp(pattern);
    fs::create_directories(sourceFolder());
    fs::create_directories(volumeFolder());
    fs::create_directories(g_dir + "/floor");
    for (int t = 1; t <= kTracks; ++t) {
        test::Bytes data(std::size_t(kTrackSamples) * 2);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(i * 31 + t);
        test::WavBuilder().fmt(1, kRate, 16).data(std::move(data)).write(sourcePath(t));
    }
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string songPath()
{
    return volumeFolder() + "/Song01";
}

std::string floorPath(int track)
{
    return g_dir + "/floor/" + std::to_string(track) + ".raw";
}

// Milliseconds of one export into a fresh new song, or -1 when it failed.
double exportTurn()
{
    test::FakeWorkspace workspace;
    workspace.setFreeBytes(volumeFolder(), std::uint64_t{1} << 40);
    LocalFileSystem files;
    std::atomic<bool> cancel{false};
    fs::remove_all(songPath());
    ::sync();  // no writeback of earlier runs inside the timed part
    std::FILE* null = std::fopen("/dev/null", "w");
    cli::CliApp app(workspace, files, null, null, cancel, false);
    const auto start = std::chrono::steady_clock::now();
    const int code = app.run({"export", "--yes", sourceFolder(), songPath()});
    const double s = secondsSince(start);
    std::fclose(null);
    if (code != 0)
        return -1.0;
    g_outputBytes = 0;
    for (const auto& e : fs::directory_iterator(songPath())) {
        if (e.is_regular_file() && e.path().extension() == ".wav")
            g_outputBytes += e.file_size();
    }
    return s * 1000;
}

double floorTurn()
{
    std::vector<char> block(std::size_t(1) << 20);
    const std::vector<char> header(kHeader - 44, 0);
    for (int t = 1; t <= kTracks; ++t)
        fs::remove(floorPath(t));
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    for (int t = 1; t <= kTracks; ++t) {
        const int in = ::open(sourcePath(t).c_str(), O_RDONLY);
        const int out = ::open(floorPath(t).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool ok = in >= 0 && out >= 0 &&
                  ::write(out, header.data(), header.size()) == static_cast<ssize_t>(header.size());
        for (ssize_t n; ok && (n = ::read(in, block.data(), block.size())) > 0;)
            ok = ::write(out, block.data(), static_cast<std::size_t>(n)) == n;
        ok = ok && sonnelo::bench::syncFile(out);
        if (in >= 0)
            ::close(in);
        if (out >= 0)
            ::close(out);
        if (!ok || !sonnelo::bench::syncFolder(g_dir + "/floor"))
            return -1.0;
    }
    return secondsSince(start) * 1000;
}

sonnelo::bench::Turns g_turns({{"export", exportTurn}, {"floor", floorTurn}});

void BM_ExportAgainstFloor(benchmark::State& state)
{
    g_turns.run(state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_outputBytes));
}

BENCHMARK(BM_ExportAgainstFloor)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    makeSources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_turns.rounds() > 0 && g_turns.referenceMedian() > 0) {
        std::printf(
            "export of %d tracks, %.0f MB (median of %zu): %.0f ms; copy floor (with fsync) %.0f ms; ratio %.2fx "
            "(target at most 1.30x)\n",
            kTracks, g_outputBytes / 1e6, g_turns.rounds(), g_turns.median(0), g_turns.referenceMedian(),
            g_turns.median(0) / g_turns.referenceMedian());
        sonnelo::bench::reportRow("export (CLI)", "16 tracks x 10 min, 48 kHz", g_turns.median(0),
                                  g_turns.referenceMedian(), "1 MiB read/write + fsync");
    }
    fs::remove_all(g_dir);
    return 0;
}
