#include "analysis/Peaks.h"

#include "platform/FileSystem.h"
#include "wave/CWave.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace sonnelo {

namespace {

// One read of the data: large enough that the system reads ahead at full speed, small
// enough that the samples are still in the cache when they are folded.
constexpr std::size_t kReadBytes = std::size_t(256) << 10;

constexpr PeakPair kEmptyBucket{std::numeric_limits<std::int16_t>::max(),
                                std::numeric_limits<std::int16_t>::min()};

const bool kLittleEndian = [] {
    const std::uint16_t one = 1;
    std::uint8_t first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}();

std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

PeakAccumulator::PeakAccumulator(std::uint32_t bucketFrames)
    : m_current(kEmptyBucket)
{
    m_peaks.bucketFrames = std::max<std::uint32_t>(bucketFrames, 1);
}

namespace {

// The lowest and highest of n samples, folded into p. One plain loop the compiler turns
// into vector min/max: the scan's time is this loop's. On x86-64 it is built twice, and
// the machine's own AVX2 taken when it has it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void fold(const std::int16_t* samples, std::size_t n, PeakPair& p)
{
    std::int16_t lo = p.min;
    std::int16_t hi = p.max;
    for (std::size_t k = 0; k < n; ++k) {
        lo = samples[k] < lo ? samples[k] : lo;
        hi = samples[k] > hi ? samples[k] : hi;
    }
    p = PeakPair{lo, hi};
}

}  // namespace

void PeakAccumulator::add(const std::int16_t* samples, std::size_t count)
{
    const std::uint32_t size = m_peaks.bucketFrames;
    std::size_t i = 0;
    // The bucket left open by the last call first, then whole buckets, then the start of
    // the next.
    if (m_inBucket > 0) {
        const std::size_t take = std::min<std::size_t>(count, size - m_inBucket);
        fold(samples, take, m_current);
        m_inBucket += static_cast<std::uint32_t>(take);
        i = take;
        if (m_inBucket == size) {
            m_peaks.buckets.push_back(m_current);
            m_current = kEmptyBucket;
            m_inBucket = 0;
        }
    }
    for (; count - i >= size; i += size) {
        PeakPair p = kEmptyBucket;
        fold(samples + i, size, p);
        m_peaks.buckets.push_back(p);
    }
    if (i < count) {
        fold(samples + i, count - i, m_current);
        m_inBucket += static_cast<std::uint32_t>(count - i);
    }
    m_peaks.frames += count;
}

void PeakAccumulator::expect(std::uint64_t frames)
{
    m_peaks.buckets.reserve(
        static_cast<std::size_t>((frames + m_peaks.bucketFrames - 1) / m_peaks.bucketFrames));
}

Peaks PeakAccumulator::finish()
{
    if (m_inBucket > 0) {
        m_peaks.buckets.push_back(m_current);
        m_current = kEmptyBucket;
        m_inBucket = 0;
    }
    return std::move(m_peaks);
}

PeakRead readPeaks(FileSystem& fs, const std::string& path, std::uint32_t bucketFrames,
                   const std::atomic<bool>* cancel, const std::function<void(std::uint64_t)>* progress)
{
    std::vector<std::int16_t> buffer;
    return readPeaks(fs, path, bucketFrames, buffer, cancel, progress);
}

SourceData openSourceData(FileSystem& fs, const std::string& path)
{
    SourceData data;
    const CWave::CopySource source = CWave::ReadCopySource(path, &fs);
    switch (source.fault) {
    case CWave::CopySource::Fault::Open:
        data.problem = "The source file can not be opened." +
                       (source.systemError.ok() ? std::string() : "\n" + source.systemError.reason());
        return data;
    case CWave::CopySource::Fault::NoFormat:
        data.problem = "The source file has no format chunk.";
        return data;
    case CWave::CopySource::Fault::NoData:
        data.problem = "The source file has no data chunk.";
        return data;
    case CWave::CopySource::Fault::None:
        break;
    }
    const std::uint16_t channels = le16(source.format + 2);
    const std::uint16_t bits = le16(source.format + 14);
    if (channels != 1 || bits != 16) {
        data.problem = "The source is " + std::to_string(bits) + " bit, " + std::to_string(channels) +
                       " channel(s); only 16 bit mono is drawn.";
        return data;
    }
    auto opened = fs.openFile(path, OpenMode::Read, Links::Refuse);
    if (!opened) {
        data.problem = "The source file can not be opened.\n" + opened.reason();
        return data;
    }
    data.file = std::move(opened.value());
    data.begin = source.dataOffset;
    data.end = std::max(source.dataOffset, std::min(source.dataOffset + source.dataSize, source.fileSize));
    return data;
}

void samplesFromLittleEndian(std::int16_t* samples, std::size_t count)
{
    if (kLittleEndian)
        return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(le16(bytes + 2 * i));
}

PeakRead readPeaks(FileSystem& fs, const std::string& path, std::uint32_t bucketFrames,
                   std::vector<std::int16_t>& buffer, const std::atomic<bool>* cancel,
                   const std::function<void(std::uint64_t)>* progress)
{
    PeakRead read;
    SourceData source = openSourceData(fs, path);
    if (!source.file) {
        read.problem = source.problem;
        return read;
    }
    File& file = *source.file;
    const std::uint64_t end = source.end;
    PeakAccumulator peaks(bucketFrames);
    peaks.expect((end - source.begin) / 2);
    // Read straight into the samples: the data is little-endian, as this machine is
    // (others swap each sample after the read).
    std::vector<std::int16_t>& samples = buffer;
    samples.resize(kReadBytes / 2 + 1);
    auto* bytes = reinterpret_cast<std::uint8_t*>(samples.data());
    std::uint64_t at = source.begin;
    std::size_t carried = 0;  // a byte of a sample split across two reads, kept in bytes[0]
    while (at < end) {
        if (cancel && cancel->load()) {
            read.outcome = PeakRead::Outcome::Cancelled;
            return read;
        }
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kReadBytes, end - at));
        auto got = file.readAt(at, bytes + carried, want);
        if (!got) {
            read.problem = "The source file can not be read.\n" + got.reason();
            return read;
        }
        if (got.value() == 0)
            break;  // the file is shorter than it was a moment ago
        at += got.value();
        read.bytesRead += got.value();
        const std::size_t have = carried + got.value();
        const std::size_t count = have / 2;
        samplesFromLittleEndian(samples.data(), count);
        peaks.add(samples.data(), count);
        carried = have % 2;
        if (carried)
            bytes[0] = bytes[have - 1];
        if (progress)
            (*progress)(read.bytesRead);
    }
    read.peaks = peaks.finish();
    read.outcome = PeakRead::Outcome::Read;
    return read;
}

}  // namespace sonnelo
