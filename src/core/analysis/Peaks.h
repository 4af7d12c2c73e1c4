#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sonnelo {

class File;
class FileSystem;

// The lowest and highest sample of one bucket of frames.
struct PeakPair {
    std::int16_t min = 0;
    std::int16_t max = 0;
    bool operator==(const PeakPair& o) const { return min == o.min && max == o.max; }
};

// A source file's waveform outline: bucket i covers frames [i * bucketFrames, (i + 1) *
// bucketFrames), the last bucket whatever is left.
struct Peaks {
    std::uint32_t bucketFrames = 0;
    std::uint64_t frames = 0;
    std::vector<PeakPair> buckets;
};

// Frames a bucket holds by default: about 5 ms at 48 kHz, finer than any zoom draws.
inline constexpr std::uint32_t kPeakBucketFrames = 256;

// Folds 16-bit samples, in as many pieces as they come, into min/max per bucket.
class PeakAccumulator {
public:
    explicit PeakAccumulator(std::uint32_t bucketFrames);

    // Room for the buckets of a source of that many frames, made once.
    void expect(std::uint64_t frames);
    void add(const std::int16_t* samples, std::size_t count);
    // The peaks of everything added; a last partial bucket is kept.
    Peaks finish();

private:
    Peaks m_peaks;
    std::uint32_t m_inBucket = 0;  // frames of the bucket being filled
    PeakPair m_current;
};

// The sample data of a 16-bit mono WAV file (a recorder track), open for reading: bytes
// [begin, end) of file, end cut to what the file holds. No file, and problem says why in
// words for the user, when it is not such a file or cannot be opened (links are not
// followed: a source is the song folder's own file).
struct SourceData {
    std::unique_ptr<File> file;
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::string problem;
};
SourceData openSourceData(FileSystem& fs, const std::string& path);

// Samples read as the file's little-endian bytes, made this machine's own.
void samplesFromLittleEndian(std::int16_t* samples, std::size_t count);

// How reading a source's peaks ended.
struct PeakRead {
    enum class Outcome { Read, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    Peaks peaks;
    std::string problem;  // Failed: why, in words for the user
    std::uint64_t bytesRead = 0;
};

// Reads the sample data of a 16-bit mono WAV file (a recorder track) through the file
// layer, once from start to end, in large blocks, and folds it into peaks. A data chunk
// that claims more than the file holds gives the samples that are there. Links are not
// followed: a source is the song folder's own file. progress, when given, hears the
// bytes read so far after every block; cancel is polled between blocks.
PeakRead readPeaks(FileSystem& fs, const std::string& path, std::uint32_t bucketFrames,
                   const std::atomic<bool>* cancel = nullptr,
                   const std::function<void(std::uint64_t)>* progress = nullptr);
// The same, reading through the caller's buffer, which a scan of many sources keeps.
PeakRead readPeaks(FileSystem& fs, const std::string& path, std::uint32_t bucketFrames,
                   std::vector<std::int16_t>& buffer, const std::atomic<bool>* cancel = nullptr,
                   const std::function<void(std::uint64_t)>* progress = nullptr);

}  // namespace sonnelo
