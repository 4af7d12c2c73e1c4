// Copies 500 MB of sample data with CWave::CopyData and CWave::CopyFile, and the same
// bytes with a plain 1 MiB read/write loop (the copy floor), the three in turns, then
// prints how far the median of each CWave copy is above the floor's. The files live in a
// fresh folder under /tmp and are removed at the end.
#include "wave/CWave.h"

#include "BenchReport.h"
#include "BenchTurns.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using sonnelo::CWave;

namespace fs = std::filesystem;

namespace {

// Together with the 36 header bytes counted beside it, this must fit a 32-bit WAV size field:
// 500,000,036 is well below 4,294,967,295.
constexpr std::uint32_t kDataBytes = 500u * 1000u * 1000u;
constexpr std::size_t kFloorBlock = std::size_t(1) << 20;

std::string g_dir;
std::string g_source;

// Stores v low byte first whatever the machine's own byte order: 44100 (0xAC44) becomes 44 AC 00
// 00.
void WriteLe32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// A standard 44-byte-header WAV (stereo, 16 bits, 44100 Hz) with 500 MB of data.
bool MakeSource()
{
    char pattern[] = "/tmp/sonnelo-bench-XXXXXX";
    // mkdtemp writes the folder's name over the X's, so pattern has to be a writable array. g_dir
    // is set only after success; an empty g_dir tells main that there is no folder to remove.
    if (::mkdtemp(pattern) == nullptr)
        return false;
    g_dir = pattern;
    g_source = g_dir + "/source.wav";
    std::FILE* f = std::fopen(g_source.c_str(), "wb");
    if (f == nullptr)
        return false;
    // The last four bytes, the data size, are not listed and so start as zero; the lines below
    // fill them and the other sizes and rates.
    unsigned char header[44] = {'R', 'I', 'F', 'F', 0, 0, 0,  0, 'W', 'A', 'V', 'E', 'f', 'm',
                                't', ' ', 16,  0,   0, 0, 1,  0, 2,   0,   0,   0,   0,   0,
                                0,   0,   0,   0,   4, 0, 16, 0, 'd', 'a', 't', 'a'};
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 header bytes plus the data.
    WriteLe32(header + 4, 36 + kDataBytes);
    WriteLe32(header + 24, 44100);
    // Bytes per second: 44100 frames of 4 bytes each.
    WriteLe32(header + 28, 176400);
    WriteLe32(header + 40, kDataBytes);
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    std::vector<unsigned char> block(kFloorBlock);
    std::uint32_t x = 12345;
    // The fixed start value gives the same pseudo-random block in every run; the file repeats that
    // block.
    for (auto& b : block) {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 16);
    }
    for (std::uint64_t left = kDataBytes; ok && left > 0;) {
        // 500,000,000 bytes are 476 full blocks and a last one of 877,824 bytes.
        const std::size_t n = left < block.size() ? static_cast<std::size_t>(left) : block.size();
        ok = std::fwrite(block.data(), 1, n, f) == n;
        left -= n;
    }
    // fclose comes first so that the file is closed even after a failed write; it also flushes, so
    // an error that shows up only then still counts.
    return std::fclose(f) == 0 && ok;
}

// The floor: the data body of the source into a new file, 1 MiB at a time.
double FloorTurn()
{
    const std::string out = g_dir + "/floor.wav";
    std::vector<unsigned char> block(kFloorBlock);
    ::sync();  // no writeback of the previous side inside the timed part
    const auto start = std::chrono::steady_clock::now();
    const int in = ::open(g_source.c_str(), O_RDONLY);
    const int dst = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Starts behind the 44-byte header, so that exactly kDataBytes remain to be read.
    bool ok = in >= 0 && dst >= 0 && ::lseek(in, 44, SEEK_SET) == 44;
    std::uint64_t copied = 0;
    while (ok) {
        const ssize_t r = ::read(in, block.data(), block.size());
        if (r <= 0)
            break;
        // A short write counts as a failure; it is not continued.
        ok = ::write(dst, block.data(), static_cast<std::size_t>(r)) == r;
        copied += static_cast<std::uint64_t>(r);
    }
    if (in >= 0)
        ::close(in);
    if (dst >= 0)
        ::close(dst);
    const double ms = sonnelo::bench::msSince(start);
    fs::remove(out);
    // End of file and a read error both leave the loop with ok still true; the byte count tells
    // them apart.
    return ok && copied == kDataBytes ? ms : -1.0;
}

double CopyDataTurn()
{
    const std::string out = g_dir + "/copydata.wav";
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    CWave wave;
    // The first step that fails skips the rest. CloseFile belongs to the timed part, as the closes
    // do in FloorTurn.
    const bool ok =
        wave.CreateFile(out, 2, 16, 44100) && wave.CopyData(g_source, kDataBytes, 0, 0) && wave.CloseFile();
    const double ms = sonnelo::bench::msSince(start);
    fs::remove(out);
    return ok ? ms : -1.0;
}

double CopyFileTurn()
{
    const std::string out = g_dir + "/copyfile.wav";
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    // The CWave lives inside the try block, so it is destroyed before the clock is read, whether
    // or not it threw.
    try {
        CWave wave;
        ok = wave.CreateFile(out, 2, 16, 44100) && wave.CopyFile(g_source) && wave.CloseFile();
    } catch (CWave::WAVE_ERROR) {
        ok = false;  // WAVE_ERR_WRITE
    }
    const double ms = sonnelo::bench::msSince(start);
    fs::remove(out);
    return ok ? ms : -1.0;
}

// The order matters to main: it reads CopyData as median 0 and CopyFile as median 1, and the
// floor, listed last, as the reference.
sonnelo::bench::Turns g_turns({{"CopyData", CopyDataTurn}, {"CopyFile", CopyFileTurn}, {"floor", FloorTurn}});

void BM_WaveCopiesAgainstFloor(benchmark::State& state)
{
    g_turns.run(state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kDataBytes);
}

BENCHMARK(BM_WaveCopiesAgainstFloor)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Checked before MakeSource, so that a mistyped option does not cost a 500 MB write.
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

    if (g_turns.rounds() == 0 || g_turns.referenceMedian() <= 0)
        return 0;  // filtered out or failed: nothing to compare with
    const double floorMs = g_turns.referenceMedian();
    std::printf("copy floor (1 MiB read/write, median of %zu): %.0f ms for %u bytes\n", g_turns.rounds(),
                floorMs, kDataBytes);
    const char* names[] = {"CopyData", "CopyFile"};
    // The index serves both names and the medians of g_turns, so the two lists must keep the same
    // order.
    for (std::size_t i = 0; i < 2; ++i) {
        const double ms = g_turns.median(i);
        std::printf("%s / floor = %.2fx (%.0f ms; target at most 1.30x)\n", names[i], ms / floorMs, ms);
        sonnelo::bench::reportRow(std::string("WAV ") + names[i], "500 MB", ms, floorMs, "1 MiB read/write");
    }
    return 0;
}
