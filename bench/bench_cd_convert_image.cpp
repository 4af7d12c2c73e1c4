// A 74-minute CUE/BIN image from 8 WAV files of 48 kHz 24-bit stereo, converted while
// written (libsoxr very high quality, TPDF dither; several tracks at once on the
// machine's cores), against sox converting the same files one after another as a user's
// script would (`sox -q IN.wav -b 16 OUT.wav rate -v 44100 dither`, one a file), the two
// in turns, three rounds; the medians are compared. Files live in a temporary folder under
// /tmp that is removed at the end.
#include "cd/CueBinDiscRecording.h"

#include "BenchReport.h"
#include "BenchTurns.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace sonnelo;

constexpr int kFiles = 8;
constexpr int kRate = 48000;
constexpr std::uint64_t kFramesEach = 74ull * 60 * kRate / kFiles + 77;  // not whole sectors
constexpr int kBlockSeconds = 10;

// Ten seconds of tones drifting in level and a little noise, different on each channel:
// content across the band so the resampler's filter does real work. Repeated to length.
std::vector<float> signalBlock()
{
    std::vector<float> block(2 * kRate * kBlockSeconds);
    std::uint32_t noise = 12345;
    for (int i = 0; i < kRate * kBlockSeconds; ++i) {
        const double t = i / double(kRate);
        noise = noise * 1664525u + 1013904223u;
        const double hiss = (double(noise >> 8) / 16777216.0 - 0.5) * 0.01;
        const double body = 0.3 * std::sin(2 * M_PI * 110 * t) * (0.6 + 0.4 * std::sin(0.5 * t)) +
                            0.2 * std::sin(2 * M_PI * 1234 * t) + 0.1 * std::sin(2 * M_PI * 9876 * t);
        block[2 * i] = float(body + hiss);
        block[2 * i + 1] = float(0.8 * body - hiss);
    }
    return block;
}

void writeWav(const std::string& path, const std::vector<float>& block, std::uint64_t frames)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        std::abort();
    const std::uint64_t blockFrames = block.size() / 2;
    for (std::uint64_t left = frames; left > 0;) {
        const std::uint64_t n = left < blockFrames ? left : blockFrames;
        if (sf_writef_float(file, block.data(), static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n))
            std::abort();
        left -= n;
    }
    sf_close(file);
}

// The source files, made once and removed when the program ends.
struct Sources {
    std::filesystem::path dir;
    std::vector<std::string> paths;
    std::vector<DiscTrack> tracks;

    Sources()
    {
        char pattern[] = "/tmp/sonnelo-bench-cdconv-XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        dir = pattern;
        const std::vector<float> block = signalBlock();
        CueBinDiscRecording image;
        for (int i = 0; i < kFiles; ++i) {
            const std::string path = (dir / ("track" + std::to_string(i + 1) + ".wav")).string();
            writeWav(path, block, kFramesEach);
            paths.push_back(path);
            const std::optional<AudioTrack> audio = image.audioTrackForFile(path);
            if (!audio || !audio->converts)
                std::abort();
            tracks.push_back(DiscTrack{*audio, 150, {}});  // 2 s pre-gaps
        }
    }
    ~Sources()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Sources& sources()
{
    static Sources s;
    return s;
}

double writeImage(const Sources& src)
{
    const std::string cue = (src.dir / "image.cue").string();
    const std::atomic<bool> cancel{false};
    ::sync();  // neither side pays for the other's write-back
    const auto start = std::chrono::steady_clock::now();
    CueBinDiscRecording image;
    const Result result = image.burn(0, BurnRequest{src.tracks, cue}, cancel);
    const double ms = bench::msSince(start);
    if (!result.ok()) {
        std::fprintf(stderr, "image failed: %s\n", result.reason().c_str());
        return -1;
    }
    std::filesystem::remove(cue);
    std::filesystem::remove(CueBinDiscRecording::binPathFor(cue));
    return ms;
}

double soxEachFile(const Sources& src)
{
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < src.paths.size(); ++i) {
        const std::string out = (src.dir / ("sox" + std::to_string(i + 1) + ".wav")).string();
        const std::string command = "sox -q '" + src.paths[i] + "' -b 16 '" + out + "' rate -v 44100 dither";
        if (std::system(command.c_str()) != 0)
            return -1;
    }
    const double ms = bench::msSince(start);
    for (std::size_t i = 0; i < src.paths.size(); ++i)
        std::filesystem::remove(src.dir / ("sox" + std::to_string(i + 1) + ".wav"));
    return ms;
}

bool g_haveSox = false;
sonnelo::bench::Turns g_turns({{"image", [] { return writeImage(sources()); }},
                               {"sox", [] { return soxEachFile(sources()); }}});
sonnelo::bench::RunTimes g_alone;

void BM_ConvertedImageAgainstSox(benchmark::State& state)
{
    if (g_haveSox) {
        g_turns.run(state);  // target: image_ratio at most 0.35
        return;
    }
    for (auto _ : state) {
        const double ms = writeImage(sources());
        if (ms < 0) {
            state.SkipWithError("image failed");
            break;
        }
        g_alone.add(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}

}  // namespace

BENCHMARK(BM_ConvertedImageAgainstSox)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    g_haveSox = std::system("command -v sox >/dev/null 2>&1") == 0;
    if (!g_haveSox)
        std::printf("sox not found: the image is measured alone (install the Debian package sox)\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_haveSox && g_turns.rounds() > 0 && g_turns.referenceMedian() > 0) {
        std::printf("74-minute image from 48 kHz 24-bit stereo (median of %zu): ours %.0f ms, sox %.0f ms, "
                    "ratio %.2f (target at most 0.35)\n",
                    g_turns.rounds(), g_turns.median(0), g_turns.referenceMedian(),
                    g_turns.median(0) / g_turns.referenceMedian());
        sonnelo::bench::reportRow("CD image, converted", "74 min, 8 files 48k/24", g_turns.median(0),
                                  g_turns.referenceMedian(), "sox rate -v dither, a file");
    } else if (g_alone.count() > 0) {
        sonnelo::bench::reportRow("CD image, converted", "74 min, 8 files 48k/24", g_alone.median(), 0, "-");
    }
    return 0;
}
