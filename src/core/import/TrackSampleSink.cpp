/*
 * Track bytes go to one of two places: a CWave, which gets each request unchanged, or a caller's
 * buffer holding one window of the track. The buffer sink first clips each write with place, and a
 * write wholly outside the window succeeds without opening the source.
 */
#include "import/TrackSampleSink.h"

#include "wave/CWave.h"

#include <algorithm>

namespace sonnelo {

bool WaveTrackSink::writeSilence(std::uint32_t bytes, std::uint32_t outByte)
{
    return m_wave.WriteZeroData(bytes, outByte);
}

bool WaveTrackSink::copySource(const std::string& srcPath, std::uint32_t bytes, std::uint32_t srcByte,
                               std::uint32_t outByte)
{
    return m_wave.CopyData(srcPath, bytes, srcByte, outByte, Links::Refuse);
}

bool WaveTrackSink::sourceFailed() const
{
    // Any error but a failed open is blamed on the output.
    return m_wave.GetError() == CWave::WAVE_ERR_OPEN;
}

const Result& WaveTrackSink::systemError() const
{
    return m_wave.GetSystemError();
}

std::string WaveTrackSink::outputName() const
{
    return m_wave.GetPathName();
}

bool MemoryTrackSink::place(std::uint32_t outByte, std::uint32_t bytes, std::size_t& at, std::uint32_t& skip,
                            std::uint32_t& count) const
{
    const std::uint64_t from = std::max<std::uint64_t>(outByte, m_firstByte);
    // 64-bit sums keep an end past the 32-bit range from wrapping. With 100 buffer bytes from
    // 1000, 300 bytes at 900 give at 0, skip 100, count 100.
    const std::uint64_t to =
        std::min<std::uint64_t>(std::uint64_t{outByte} + bytes, std::uint64_t{m_firstByte} + m_buffer.size());
    // Also taken for zero bytes or an empty buffer.
    if (from >= to)
        return false;
    at = static_cast<std::size_t>(from - m_firstByte);
    skip = static_cast<std::uint32_t>(from - outByte);
    count = static_cast<std::uint32_t>(to - from);
    return true;
}

bool MemoryTrackSink::writeSilence(std::uint32_t bytes, std::uint32_t outByte)
{
    std::size_t at = 0;
    std::uint32_t skip = 0;
    std::uint32_t count = 0;
    if (place(outByte, bytes, at, skip, count))
        std::fill_n(m_buffer.begin() + static_cast<std::ptrdiff_t>(at), count, std::uint8_t{0});
    return true;
}

bool MemoryTrackSink::copySource(const std::string& srcPath, std::uint32_t bytes, std::uint32_t srcByte,
                                 std::uint32_t outByte)
{
    std::size_t at = 0;
    std::uint32_t skip = 0;
    std::uint32_t count = 0;
    if (!place(outByte, bytes, at, skip, count))
        return true;
    // Advancing the source by skip keeps samples aligned when the window opens mid-piece.
    return CWave::ReadData(srcPath, count, srcByte + skip, m_buffer.data() + at, Links::Refuse, &m_fs,
                           m_systemError);
}

}  // namespace sonnelo
