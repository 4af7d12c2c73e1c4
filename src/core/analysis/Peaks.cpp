#include "analysis/Peaks.h"

#include "platform/FileSystem.h"
#include "wave/CWave.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace sonnelo {

namespace {

// One read of the data: large enough that the system reads ahead at full speed.
constexpr std::size_t kReadBytes = std::size_t(1) << 20;

constexpr PeakPair kEmptyBucket{std::numeric_limits<std::int16_t>::max(),
                                std::numeric_limits<std::int16_t>::min()};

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

void PeakAccumulator::add(const std::int16_t* samples, std::size_t count)
{
    const std::uint32_t size = m_peaks.bucketFrames;
    std::size_t i = 0;
    while (i < count) {
        const std::size_t take = std::min<std::size_t>(count - i, size - m_inBucket);
        std::int16_t lo = m_current.min;
        std::int16_t hi = m_current.max;
        for (std::size_t k = i; k < i + take; ++k) {
            lo = std::min(lo, samples[k]);
            hi = std::max(hi, samples[k]);
        }
        m_current = PeakPair{lo, hi};
        m_inBucket += static_cast<std::uint32_t>(take);
        i += take;
        if (m_inBucket == size) {
            m_peaks.buckets.push_back(m_current);
            m_current = kEmptyBucket;
            m_inBucket = 0;
        }
    }
    m_peaks.frames += count;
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
    PeakRead read;
    const CWave::CopySource source = CWave::ReadCopySource(path, &fs);
    switch (source.fault) {
    case CWave::CopySource::Fault::Open:
        read.problem = "The source file can not be opened." +
                       (source.systemError.ok() ? std::string() : "\n" + source.systemError.reason());
        return read;
    case CWave::CopySource::Fault::NoFormat:
        read.problem = "The source file has no format chunk.";
        return read;
    case CWave::CopySource::Fault::NoData:
        read.problem = "The source file has no data chunk.";
        return read;
    case CWave::CopySource::Fault::None:
        break;
    }
    const std::uint16_t channels = le16(source.format + 2);
    const std::uint16_t bits = le16(source.format + 14);
    if (channels != 1 || bits != 16) {
        read.problem = "The source is " + std::to_string(bits) + " bit, " + std::to_string(channels) +
                       " channel(s); only 16 bit mono is drawn.";
        return read;
    }
    auto opened = fs.openFile(path, OpenMode::Read, Links::Refuse);
    if (!opened) {
        read.problem = "The source file can not be opened.\n" + opened.reason();
        return read;
    }
    File& file = *opened.value();
    const std::uint64_t end = std::min(source.dataOffset + source.dataSize, source.fileSize);
    PeakAccumulator peaks(bucketFrames);
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kReadBytes]);
    std::vector<std::int16_t> samples(kReadBytes / 2);
    std::uint64_t at = source.dataOffset;
    bool oddByte = false;  // a byte of a sample split across two reads, held in block[0]
    while (at < end) {
        if (cancel && cancel->load()) {
            read.outcome = PeakRead::Outcome::Cancelled;
            return read;
        }
        const std::size_t carried = oddByte ? 1 : 0;
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadBytes - carried, end - at));
        auto got = file.readAt(at, block.get() + carried, want);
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
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = static_cast<std::int16_t>(le16(block.get() + 2 * i));
        peaks.add(samples.data(), count);
        oddByte = have % 2 != 0;
        if (oddByte)
            block[0] = block[have - 1];
        if (progress)
            (*progress)(read.bytesRead);
    }
    read.peaks = peaks.finish();
    read.outcome = PeakRead::Outcome::Read;
    return read;
}

}  // namespace sonnelo
