// Copies 500 MB of sample data with CWave::CopyData and CWave::CopyFile, and the same
// bytes with a plain 1 MiB read/write loop (the copy floor), then prints how far each
// CWave copy is above the floor. The files live in a fresh folder under /tmp and are
// removed at the end.
#include "wave/CWave.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using sonnelo::CWave;

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kDataBytes = 500u * 1000u * 1000u;
constexpr std::size_t kFloorBlock = std::size_t(1) << 20;

std::string g_dir;
std::string g_source;
std::map<std::string, double> g_secondsPerCopy;  // best run of each benchmark

void WriteLe32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// A standard 44-byte-header WAV (stereo, 16 bits, 44100 Hz) with 500 MB of data.
bool MakeSource()
{
    char pattern[] = "/tmp/sonnelo-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        return false;
    g_dir = pattern;
    g_source = g_dir + "/source.wav";
    std::FILE* f = std::fopen(g_source.c_str(), "wb");
    if (f == nullptr)
        return false;
    unsigned char header[44] = {'R', 'I', 'F', 'F', 0, 0, 0,  0, 'W', 'A', 'V', 'E', 'f', 'm',
                                't', ' ', 16,  0,   0, 0, 1,  0, 2,   0,   0,   0,   0,   0,
                                0,   0,   0,   0,   4, 0, 16, 0, 'd', 'a', 't', 'a'};
    WriteLe32(header + 4, 36 + kDataBytes);
    WriteLe32(header + 24, 44100);
    WriteLe32(header + 28, 176400);
    WriteLe32(header + 40, kDataBytes);
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    std::vector<unsigned char> block(kFloorBlock);
    std::uint32_t x = 12345;
    for (auto& b : block) {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 16);
    }
    for (std::uint64_t left = kDataBytes; ok && left > 0;) {
        const std::size_t n = left < block.size() ? static_cast<std::size_t>(left) : block.size();
        ok = std::fwrite(block.data(), 1, n, f) == n;
        left -= n;
    }
    return std::fclose(f) == 0 && ok;
}

void Record(const std::string& name, double seconds)
{
    auto it = g_secondsPerCopy.find(name);
    if (it == g_secondsPerCopy.end() || seconds < it->second)
        g_secondsPerCopy[name] = seconds;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The floor: the data body of the source into a new file, 1 MiB at a time.
void BM_CopyFloor(benchmark::State& state)
{
    const std::string out = g_dir + "/floor.wav";
    std::vector<unsigned char> block(kFloorBlock);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int in = ::open(g_source.c_str(), O_RDONLY);
        const int dst = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || dst < 0 || ::lseek(in, 44, SEEK_SET) != 44) {
            state.SkipWithError("cannot open the floor files");
            break;
        }
        std::uint64_t copied = 0;
        for (;;) {
            const ssize_t r = ::read(in, block.data(), block.size());
            if (r <= 0)
                break;
            if (::write(dst, block.data(), static_cast<std::size_t>(r)) != r) {
                state.SkipWithError("floor write failed");
                break;
            }
            copied += static_cast<std::uint64_t>(r);
        }
        ::close(in);
        ::close(dst);
        Record("floor", Seconds(start));
        benchmark::DoNotOptimize(copied);
        fs::remove(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kDataBytes);
}

void BM_CopyData(benchmark::State& state)
{
    const std::string out = g_dir + "/copydata.wav";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CWave wave;
        if (!wave.CreateFile(out, 2, 16, 44100) || !wave.CopyData(g_source, kDataBytes, 0, 0) ||
            !wave.CloseFile()) {
            state.SkipWithError("CopyData failed");
            break;
        }
        Record("CopyData", Seconds(start));
        fs::remove(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kDataBytes);
}

void BM_CopyFile(benchmark::State& state)
{
    const std::string out = g_dir + "/copyfile.wav";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        try {
            CWave wave;
            if (!wave.CreateFile(out, 2, 16, 44100) || !wave.CopyFile(g_source) || !wave.CloseFile()) {
                state.SkipWithError("CopyFile failed");
                break;
            }
        } catch (CWave::WAVE_ERROR) {
            state.SkipWithError("CopyFile threw WAVE_ERR_WRITE");
            break;
        }
        Record("CopyFile", Seconds(start));
        fs::remove(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kDataBytes);
}

// Floor first and last, so that a drift of the machine during the run shows.
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CopyData)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CopyFloor)
    ->Name("BM_CopyFloorAgain")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!MakeSource()) {
        std::fprintf(stderr, "bench_wave_copy: cannot write the 500 MB source under /tmp\n");
        if (!g_dir.empty())
            fs::remove_all(g_dir);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(g_dir, ec);

    const auto floor = g_secondsPerCopy.find("floor");
    if (floor == g_secondsPerCopy.end() || floor->second <= 0)
        return 0;  // filtered out: nothing to compare with
    std::printf("copy floor (1 MiB read/write): %.0f ms for %u bytes\n", floor->second * 1000, kDataBytes);
    for (const char* name : {"CopyData", "CopyFile"}) {
        const auto it = g_secondsPerCopy.find(name);
        if (it != g_secondsPerCopy.end()) {
            std::printf("%s / floor = %.2fx (%.0f ms; target at most 1.30x)\n", name,
                        it->second / floor->second, it->second * 1000);
            sonnelo::bench::reportRow(std::string("WAV ") + name, "500 MB", it->second * 1000,
                                      floor->second * 1000, "1 MiB read/write");
        }
    }
    return 0;
}
