// The import panel's song view: laying out the lanes of an edit list of 5000 events
// (target under 50 ms); opening a song whose peaks are all in the cache, as the panel
// does when a song is chosen again (its ADL file, the track offer, the lanes and every
// source's peaks; target under 100 ms); and the scan of a whole song with an empty cache
// against `cat` of its source files into /dev/null, the two in turns (target within
// 1.2x). The song is 16 tracks of 4 minutes at 48 kHz, one source each, in a fresh
// folder under /tmp that is removed at the end.
#include "BenchReport.h"
#include "BenchTurns.h"
#include "analysis/LaneLayout.h"
#include "analysis/PeakCache.h"
#include "analysis/SongScanJob.h"
#include "import/SongInfo.h"
#include "import/SongTimeline.h"
#include "linux/LocalFileSystem.h"
#include "support/AdlBuilder.h"
#include "support/RecordingAlerts.h"
#include "support/WavBuilder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace sonnelo;

namespace {

constexpr std::uint32_t kRate = 48000;
constexpr std::uint32_t kSongSamples = 4u * 60u * kRate;
constexpr int kTracks = 16;
constexpr int kEvents = 5000;

std::string g_dir;
bench::RunTimes g_layoutMs;
bench::RunTimes g_openMs;

std::string songFolder()
{
    return g_dir + "/REC/Song01";
}
std::string sourceName(int track)
{
    return "take" + std::to_string(track) + ".wav";
}
std::string cacheFolder()
{
    return g_dir + "/cache/sonnelo";
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// 5000 events over the 16 tracks, end to end with short overlaps and gaps, every
// seventh a later entry over its neighbours, every eleventh a Silence.
void makeSong()
{
    char pattern[] = "/tmp/sonnelo-bench-XXXXXX";
    g_dir = ::mkdtemp(pattern);
    fs::create_directories(songFolder());
    for (int t = 1; t <= kTracks; ++t) {
        test::Bytes data(std::size_t(kSongSamples) * 2);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(i * 37 + t);
        test::WavBuilder().fmt(1, kRate, 16).data(std::move(data)).write(songFolder() + "/" + sourceName(t));
    }
    test::AdlBuilder song;
    song.rate(kRate).locate(kRate * 30, kRate * 200);
    const int perTrack = kEvents / kTracks + 1;
    const std::uint32_t step = kSongSamples / perTrack;
    for (int i = 0; i < kEvents; ++i) {
        const int track = 1 + i % kTracks;
        const int k = i / kTracks;
        const std::uint32_t st = k * step + (k % 2 ? 2400 : 0);
        std::uint32_t end = std::min(kSongSamples, (k + 1) * step + (k % 3 ? 1200 : 0));
        if (k % 7 == 6)
            end = std::min(kSongSamples, st + 3 * step);
        if (end <= st)
            end = st + 1;
        if (k % 11 == 10)
            song.silence(i + 1, track, st, end);
        else
            song.cut(i + 1, track, sourceName(track), st, st, end);
    }
    song.write(songFolder() + "/Song01.adl");
}

SongScanReport scanSong()
{
    PeakCache cache(LocalFileSystem::instance(), cacheFolder());
    SongScanRequest request;
    request.song = RecorderSong(g_dir + "/REC", "Song01");
    for (int t = 1; t <= kTracks; ++t)
        request.sourceFiles.push_back(sourceName(t));
    NoProgress progress;
    test::RecordingAlerts alerts;
    std::atomic<bool> cancel{false};
    JobContext context{cancel, progress, alerts};
    int ready = 0;
    return songScanJob(LocalFileSystem::instance(), cache,
                       [&](const ScannedSource& s) { ready += s.peaks != nullptr; })(request, context);
}

void BM_LaneLayout5000Events(benchmark::State& state)
{
    SongTimeline timeline;
    if (!loadSongTimeline(songFolder() + "/Song01.adl", timeline) || timeline.events.size() != kEvents) {
        state.SkipWithError("the song's edit list did not load");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const SongLayout layout = layoutSong(timeline);
        benchmark::DoNotOptimize(layout.songEnd);
        const double ms = msSince(start);
        g_layoutMs.add(ms);
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_LaneLayout5000Events)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// What the panel does when a song it has shown before is chosen: read the song, offer its
// tracks, lay out its lanes, and take every source's peaks from the cache.
void BM_OpenCachedSong(benchmark::State& state)
{
    if (!scanSong().complete()) {
        state.SkipWithError("the first scan failed");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SongTimeline timeline;
        const SongInfo info =
            readSongInfo(LocalFileSystem::instance(), RecorderSong(g_dir + "/REC", "Song01"), &timeline);
        const SongLayout layout = layoutSong(timeline);
        const SongScanReport report = scanSong();
        const double ms = msSince(start);
        if (!info.adlRead || report.fromCache != kTracks || layout.sourceFiles().size() != kTracks) {
            state.SkipWithError("the song did not come from the cache");
            return;
        }
        g_openMs.add(ms);
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_OpenCachedSong)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The scan with an empty cache: each source read once and its entry written.
double scanTurn()
{
    fs::remove_all(cacheFolder());
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    const SongScanReport report = scanSong();
    const double ms = msSince(start);
    return report.complete() && report.read == kTracks ? ms : -1.0;
}

// The floor: the same files read through by cat (which does read them: coreutils 9
// reads in 128 KiB blocks even into /dev/null).
double catTurn()
{
    std::string command = "cat";
    for (int t = 1; t <= kTracks; ++t)
        command += " '" + songFolder() + "/" + sourceName(t) + "'";
    command += " > /dev/null";
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double ms = msSince(start);
    return status == 0 ? ms : -1.0;
}

bench::Turns g_turns({{"scan", scanTurn}, {"cat", catTurn}});

void BM_ScanAgainstCat(benchmark::State& state)
{
    g_turns.run(state);
}
BENCHMARK(BM_ScanAgainstCat)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    makeSong();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("lane layout of %d events: %.1f ms (target under 50 ms)\n", kEvents, g_layoutMs.median());
    std::printf("open of a cached song (%d events, %d sources): %.1f ms (target under 100 ms)\n", kEvents,
                kTracks, g_openMs.median());
    bench::reportRow("song view lane layout", "5000 events, 16 tracks", g_layoutMs.median(), 0, "");
    bench::reportRow("song view open (cached)", "5000 events, 16 sources", g_openMs.median(), 0, "");
    if (g_turns.rounds() > 0 && g_turns.referenceMedian() > 0) {
        std::printf(
            "scan of %d sources of 4 min (median of %zu): %.0f ms; cat %.0f ms; ratio %.2fx (target at most "
            "1.20x)\n",
            kTracks, g_turns.rounds(), g_turns.median(0), g_turns.referenceMedian(),
            g_turns.median(0) / g_turns.referenceMedian());
        bench::reportRow("song view scan", "16 tracks x 4 min, 48 kHz", g_turns.median(0),
                         g_turns.referenceMedian(), "cat > /dev/null");
    }
    fs::remove_all(g_dir);
    return 0;
}
