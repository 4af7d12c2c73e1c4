// Converts a 10-minute 48 kHz 24-bit stereo WAV to 44.1 kHz 16-bit stereo raw samples
// with our reader and converter (libsoxr very high quality, TPDF dither), and the same
// file with sox (`rate -v 44100 dither`: its own resampler at very high quality), the
// two in turns, then prints the ratio of their medians. Files live in a fresh folder
// under /tmp and are removed at the end.
#include "BenchReport.h"
#include "audio/AudioConverter.h"
#include "audio/AudioSource.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace sonnelo;

namespace {

constexpr int kRate = 48000;
constexpr int kSeconds = 600;

std::string g_dir;
bench::RunTimes g_oursMs;
bench::RunTimes g_soxMs;
bool g_haveSox = false;

std::string inputPath()
{
    return g_dir + "/in.wav";
}

// A signal with content across the band, so the resampler's filter does real work: a
// few tones drifting in level and a little noise, different on each channel.
bool makeInput()
{
    char pattern[] = "/tmp/sonnelo-bench-XXXXXX";
    g_dir = ::mkdtemp(pattern);
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(inputPath().c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    std::vector<float> block(2 * 48000);
    std::uint32_t noise = 12345;
    for (int second = 0; second < kSeconds; ++second) {
        for (int i = 0; i < 48000; ++i) {
            const double t = second + i / double(kRate);
            noise = noise * 1664525u + 1013904223u;
            const double hiss = (double(noise >> 8) / 16777216.0 - 0.5) * 0.01;
            const double body = 0.3 * std::sin(2 * M_PI * 110 * t) * (0.6 + 0.4 * std::sin(0.5 * t)) +
                                0.2 * std::sin(2 * M_PI * 1234 * t) + 0.1 * std::sin(2 * M_PI * 9876 * t);
            block[2 * i] = float(body + hiss);
            block[2 * i + 1] = float(0.8 * body - hiss);
        }
        if (sf_writef_float(file, block.data(), 48000) != 48000) {
            sf_close(file);
            return false;
        }
    }
    return sf_close(file) == 0;
}

// Ours: the file through AudioSource and AudioConverter into a raw file, as a CD image
// writer would pull it. Milliseconds, or -1 on failure.
double oursOnce(const std::string& outPath)
{
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    AudioSource source;
    AudioConverter converter;
    if (!source.open(inputPath()) || !converter.start(source, {44100, 2}))
        return -1;
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return -1;
    constexpr std::size_t kFrames = 16384;
    std::vector<std::int16_t> block(kFrames * 2);
    bool ok = true;
    while (std::size_t n = converter.read(block.data(), kFrames)) {
        const auto bytes = static_cast<ssize_t>(n * 2 * sizeof(std::int16_t));
        if (::write(out, block.data(), static_cast<std::size_t>(bytes)) != bytes) {
            ok = false;
            break;
        }
    }
    ok = ::close(out) == 0 && ok && converter.state() == ConversionState::Finished;
    const double ms = bench::msSince(start);
    return ok ? ms : -1;
}

double soxOnce(const std::string& outPath)
{
    ::sync();
    const std::string command =
        "sox -q '" + inputPath() + "' -b 16 -t raw '" + outPath + "' rate -v 44100 dither";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double ms = bench::msSince(start);
    return status == 0 ? ms : -1;
}

void BM_ConvertAgainstSox(benchmark::State& state)
{
    const std::string oursOut = g_dir + "/ours.raw";
    const std::string soxOut = g_dir + "/sox.raw";
    for (auto _ : state) {
        if (g_haveSox) {
            const double sox = soxOnce(soxOut);
            if (sox < 0) {
                state.SkipWithError("sox failed");
                break;
            }
            g_soxMs.add(sox);
            fs::remove(soxOut);
        }
        const double ours = oursOnce(oursOut);
        if (ours < 0) {
            state.SkipWithError("conversion failed");
            break;
        }
        g_oursMs.add(ours);
        if (fs::file_size(oursOut) != std::uint64_t(kSeconds) * 44100 * 4) {
            state.SkipWithError("wrong output length");
            break;
        }
        fs::remove(oursOut);
        state.SetIterationTime(ours / 1000);
    }
    state.counters["sox_ms"] = g_soxMs.median();
    state.counters["ratio"] = g_soxMs.median() > 0 ? g_oursMs.median() / g_soxMs.median() : 0.0;
}

BENCHMARK(BM_ConvertAgainstSox)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    g_haveSox = std::system("command -v sox >/dev/null 2>&1") == 0;
    if (!g_haveSox)
        std::printf("sox not found: our conversion is measured alone (install the Debian package sox)\n");
    if (!makeInput()) {
        std::printf("could not write the input file\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "48 kHz 24-bit stereo, %d min, to 44.1 kHz 16-bit (median of 5): ours %.0f ms, sox %.0f ms (target at most 1.00x)\n",
        kSeconds / 60, g_oursMs.median(), g_soxMs.median());
    bench::reportRow("convert 48k/24 to 44.1k/16", "10 min stereo", g_oursMs.median(), g_soxMs.median(),
                     "sox rate -v + dither");
    fs::remove_all(g_dir);
    return 0;
}
