// A 74-minute CUE/BIN image from 20 WAV files, against a plain concatenation of the
// same sample data into one file that is then fsynced, and its folder fsynced, as the
// image's .bin is made durable; the two in turns, five rounds; the medians are compared.
// Files live in a temporary folder under /tmp that is removed at the end.
#include "cd/CueBinDiscRecording.h"

#include "BenchDurable.h"
#include "BenchReport.h"
#include "BenchTurns.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace sonnelo;

constexpr int kFiles = 20;
constexpr std::uint64_t kDiscBytes = 74ull * 60 * 176400;  // 74 minutes of CD audio
constexpr std::uint32_t kHeader = 44;

void writeWav(const std::string& path, std::uint64_t dataBytes, unsigned seed)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    auto put32 = [f](std::uint32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    std::fwrite("RIFF", 1, 4, f);
    put32(static_cast<std::uint32_t>(36 + dataBytes));
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(16);
    put32(0x00020001);  // PCM, 2 channels
    put32(44100);
    put32(176400);
    put32(0x00100004);  // block align 4, 16 bits
    std::fwrite("data", 1, 4, f);
    put32(static_cast<std::uint32_t>(dataBytes));
    std::vector<unsigned char> chunk(1 << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<unsigned char>((i * 31 + seed) & 0xFF);
    for (std::uint64_t left = dataBytes; left > 0;) {
        const std::size_t n = left < chunk.size() ? static_cast<std::size_t>(left) : chunk.size();
        std::fwrite(chunk.data(), 1, n, f);
        left -= n;
    }
    std::fclose(f);
}

// The 20 source files, made once and removed when the program ends.
struct Sources {
    std::filesystem::path dir;
    std::vector<DiscTrack> tracks;

    Sources()
    {
        char pattern[] = "/tmp/sonnelo-bench-cd-XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        dir = pattern;
        // Track lengths that are not whole sectors, as real files are.
        const std::uint64_t each = kDiscBytes / kFiles / 4 * 4 - 4 * 77;
        for (int i = 0; i < kFiles; ++i) {
            const std::string path = (dir / ("track" + std::to_string(i + 1) + ".wav")).string();
            writeWav(path, each, static_cast<unsigned>(i));
            tracks.push_back(DiscTrack{AudioTrack{path, kHeader, each}, 150});  // 2 s pre-gaps
        }
    }
    ~Sources()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::uint64_t dataBytes() const
    {
        std::uint64_t total = 0;
        for (const DiscTrack& t : tracks)
            total += t.audio.dataBytes;
        return total;
    }
};

Sources& sources()
{
    static Sources s;
    return s;
}

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double writeImage(const Sources& src)
{
    const std::string cue = (src.dir / "image.cue").string();
    const std::atomic<bool> cancel{false};
    ::sync();  // neither side pays for the other's write-back
    const Clock::time_point start = Clock::now();
    CueBinDiscRecording image;
    const Result result = image.burn(0, BurnRequest{src.tracks, cue}, cancel);
    const double ms = millisecondsSince(start);
    if (!result.ok()) {
        std::fprintf(stderr, "image failed: %s\n", result.reason().c_str());
        std::abort();
    }
    std::filesystem::remove(cue);
    std::filesystem::remove(CueBinDiscRecording::binPathFor(cue));
    return ms;
}

// The floor: the same sample data read and appended to one file in 1 MiB pieces, the file
// fsynced at the end and the folder fsynced.
double concatenate(const Sources& src)
{
    const std::string out = (src.dir / "plain.pcm").string();
    std::vector<unsigned char> buffer(1 << 20);
    ::sync();
    const Clock::time_point start = Clock::now();
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (const DiscTrack& t : src.tracks) {
        const int in = ::open(t.audio.filePath.c_str(), O_RDONLY);
        std::uint64_t pos = t.audio.dataOffset;
        for (std::uint64_t left = t.audio.dataBytes; left > 0;) {
            const std::size_t want = left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
            const ssize_t n = ::pread(in, buffer.data(), want, static_cast<off_t>(pos));
            if (n <= 0 || ::write(fd, buffer.data(), static_cast<std::size_t>(n)) != n)
                std::abort();
            pos += static_cast<std::uint64_t>(n);
            left -= static_cast<std::uint64_t>(n);
        }
        ::close(in);
    }
    if (!sonnelo::bench::syncFile(fd))
        std::abort();
    ::close(fd);
    if (!sonnelo::bench::syncFolder(src.dir.string()))
        std::abort();
    const double ms = millisecondsSince(start);
    std::filesystem::remove(out);
    return ms;
}

sonnelo::bench::Turns g_turns({{"image", [] { return writeImage(sources()); }},
                               {"plain", [] { return concatenate(sources()); }}});

void BM_CueBinImageAgainstConcatenation(benchmark::State& state)
{
    g_turns.run(state);  // target: image_ratio at most 1.3
    state.counters["MB"] = static_cast<double>(sources().dataBytes()) / 1e6;
}

}  // namespace

BENCHMARK(BM_CueBinImageAgainstConcatenation)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_turns.rounds() > 0 && g_turns.referenceMedian() > 0)
        sonnelo::bench::reportRow("CD image (CUE/BIN)", "74 min, 20 files", g_turns.median(0),
                                  g_turns.referenceMedian(), "concatenation + fsync");
    return 0;
}
