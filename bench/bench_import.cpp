// Imports a 16-track, 10-minute, 48 kHz song of 320 events through the command line
// front end, with the machine's own workspace (free space through statvfs) as
// sonnelo-cli has, into an empty folder. Against it, the same number of bytes copied
// from the same sources with a plain 1 MiB read/write loop, each copy fsynced and its
// folder fsynced as the import makes every track file durable (the copy floor); the two
// in turns, then the ratio of their medians. Files live in a fresh folder under /tmp and
// are removed at the end.
#include "BenchDurable.h"
#include "BenchReport.h"
#include "BenchTurns.h"
#include "cli/CliApp.h"
#include "linux/LinuxWorkspace.h"
#include "linux/LocalFileSystem.h"
#include "support/AdlBuilder.h"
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
constexpr std::uint32_t kSongSamples = 10u * 60u * kRate;
constexpr int kTracks = 16;
constexpr int kEventsPerTrack = 20;

std::string g_dir;
std::uint64_t g_outputBytes = 0;

std::string songFolder()
{
    return g_dir + "/REC/Song01";
}
std::string sourcePath(int track)
{
    return songFolder() + "/take" + std::to_string(track) + ".wav";
}

// One 10-minute source per track; its 20 events lie end to end with a short gap or a
// short overlap between neighbours, so the import both fills silence and cuts takes.
void makeSong()
{
    char pattern[] = "/tmp/sonnelo-bench-XXXXXX";
    g_dir = ::mkdtemp(pattern);
    fs::create_directories(songFolder());
    fs::create_directories(g_dir + "/out");
    test::AdlBuilder song;
    song.rate(kRate);
    int entry = 1;
    for (int t = 1; t <= kTracks; ++t) {
        test::Bytes data(std::size_t(kSongSamples) * 2);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(i * 31 + t);
        test::WavBuilder().fmt(1, kRate, 16).data(std::move(data)).write(sourcePath(t));
        const std::uint32_t step = kSongSamples / kEventsPerTrack;
        for (int e = 0; e < kEventsPerTrack; ++e) {
            const std::uint32_t st = e * step + (e % 2 ? 4800 : 0);
            const std::uint32_t end = std::min(kSongSamples, (e + 1) * step + (e % 3 ? 2400 : 0));
            song.cut(entry++, t, "take" + std::to_string(t) + ".wav", st, st, end);
        }
    }
    song.write(songFolder() + "/Song01.adl");
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string trackPath(int t)
{
    return g_dir + "/out/tr" + std::string(t < 10 ? "0" : "") + std::to_string(t) + ".wav";
}

// One import of the whole song through the command line into an empty folder, so no
// overwrite question is asked; seconds, or -1 on failure (the reasons go to stderr).
double importOnce()
{
    // The free-space check of every track asks the real file system, as in sonnelo-cli.
    LinuxWorkspace workspace;
    LocalFileSystem files;
    std::atomic<bool> cancel{false};
    for (int t = 1; t <= kTracks; ++t)
        fs::remove(trackPath(t));
    std::FILE* null = std::fopen("/dev/null", "w");
    cli::CliApp app(workspace, files, null, stderr, cancel, false);
    // Writeback of earlier runs must not land in this one's time.
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    const int code = app.run({"import", songFolder(), g_dir + "/out"});
    const double s = secondsSince(start);
    std::fclose(null);
    return code == 0 ? s : -1.0;
}

// Leaves no dirty or freshly freed pages of one side for the other side's run.
void settle(const std::vector<std::string>& outputs)
{
    ::sync();
    for (const auto& path : outputs)
        fs::remove(path);
    ::sync();
}

// The same bytes through a plain read/write loop: each track's source into a fresh file,
// as the import writes fresh track files, then the file fsynced and the folder fsynced,
// as the import does for every track file. Seconds, or -1 when a call failed.
double floorOnce()
{
    std::vector<char> block(std::size_t(1) << 20);
    for (int t = 1; t <= kTracks; ++t)
        fs::remove(g_dir + "/out/floor" + std::to_string(t) + ".raw");
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    for (int t = 1; t <= kTracks; ++t) {
        const int in = ::open(sourcePath(t).c_str(), O_RDONLY);
        const std::string outPath = g_dir + "/out/floor" + std::to_string(t) + ".raw";
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool ok = in >= 0 && out >= 0;
        std::uint64_t left = std::uint64_t(kSongSamples) * 2 + 32768;
        while (ok && left > 0) {
            const ssize_t n = ::read(in, block.data(), std::min<std::uint64_t>(left, block.size()));
            if (n <= 0 || ::write(out, block.data(), static_cast<std::size_t>(n)) != n)
                break;
            left -= static_cast<std::uint64_t>(n);
        }
        ok = ok && sonnelo::bench::syncFile(out);
        if (in >= 0)
            ::close(in);
        if (out >= 0)
            ::close(out);
        if (!ok || !sonnelo::bench::syncFolder(g_dir + "/out"))
            return -1.0;
    }
    return secondsSince(start);
}

std::vector<std::string> importedFiles()
{
    std::vector<std::string> paths;
    for (int t = 1; t <= kTracks; ++t)
        paths.push_back(trackPath(t));
    return paths;
}

std::vector<std::string> floorFiles()
{
    std::vector<std::string> paths;
    for (int t = 1; t <= kTracks; ++t)
        paths.push_back(g_dir + "/out/floor" + std::to_string(t) + ".raw");
    return paths;
}

// Milliseconds of one import, its output measured and removed afterwards.
double importTurn()
{
    const double s = importOnce();
    if (s < 0)
        return -1.0;
    g_outputBytes = 0;
    for (const auto& path : importedFiles())
        g_outputBytes += fs::file_size(path);
    settle(importedFiles());
    return s * 1000;
}

double floorTurn()
{
    const double s = floorOnce();
    settle(floorFiles());
    return s < 0 ? -1.0 : s * 1000;
}

// The median run speaks for each side: writeback of earlier runs makes single runs noisy.
sonnelo::bench::Turns g_turns({{"import", importTurn}, {"floor", floorTurn}});

void BM_ImportAgainstFloor(benchmark::State& state)
{
    g_turns.run(state);
}

BENCHMARK(BM_ImportAgainstFloor)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    makeSong();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_turns.rounds() > 0 && g_turns.referenceMedian() > 0) {
        std::printf(
            "import of %d tracks, %.0f MB (median of %zu): %.0f ms; copy floor (with fsync) %.0f ms; ratio %.2fx "
            "(target at most 1.30x)\n",
            kTracks, g_outputBytes / 1e6, g_turns.rounds(), g_turns.median(0), g_turns.referenceMedian(),
            g_turns.median(0) / g_turns.referenceMedian());
        sonnelo::bench::reportRow("import (CLI)", "16 tracks x 10 min, 48 kHz", g_turns.median(0),
                                  g_turns.referenceMedian(), "1 MiB read/write + fsync");
    }
    fs::remove_all(g_dir);
    return 0;
}
