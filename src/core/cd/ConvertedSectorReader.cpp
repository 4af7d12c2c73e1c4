/*
 * Delivers a track's bytes by converting its file while it is read. The first read opens the file
 * if open() has not been called, then makes the converter; refill turns one block of samples into
 * bytes, and read copies from it until the planned sound is out. Zeros make up the rest, and
 * m_position decides which of the two a call delivers.
 */
#include "cd/ConvertedSectorReader.h"

#include <algorithm>
#include <cstring>

namespace sonnelo {

namespace {

constexpr std::size_t kBlockFrames = 588 * 16;  // 16 sectors of sound a block

}  // namespace

ConvertedSectorReader::ConvertedSectorReader(std::string path, std::uint64_t frames,
                                             std::uint64_t silenceBytes)
    : m_strPath(std::move(path))
    , m_nFrames(frames)
    , m_silenceBytes(silenceBytes)
{ }

bool ConvertedSectorReader::open()
{
    if (m_openFlg)
        return true;
    if (const Result opened = m_source.open(m_strPath); !opened) {
        m_strError = opened.reason();
        return false;
    }
    const AudioFormat& format = m_source.format();
    // The length after resampling is compared with the planned one, so a file of another rate
    // still matches. On a mismatch m_openFlg stays false and the source is closed, so a later
    // open() checks afresh.
    if (convertedFrames(format.frames, format.rate, AudioTarget{}.rate) != m_nFrames) {
        m_strError = audioFileMessage(m_strPath, "The file has changed since it was added to the disc.");
        m_source.close();
        return false;
    }
    m_openFlg = true;
    return true;
}

bool ConvertedSectorReader::startConverter()
{
    m_pConverter = std::make_unique<AudioConverter>();
    if (const Result started = m_pConverter->start(m_source, AudioTarget{}); !started) {
        m_strError = started.reason();
        return false;
    }
    return true;
}

long ConvertedSectorReader::fail(const std::string& reason)
{
    m_strError = reason;
    return -1;
}

bool ConvertedSectorReader::refill()
{
    // Two samples a frame, left and right.
    m_samples.resize(kBlockFrames * 2);
    const std::size_t got = m_pConverter->read(m_samples.data(), kBlockFrames);
    m_bytes.resize(got * AudioTrack::kFrameBytes);
    putLittleEndian(m_samples.data(), got * 2, m_bytes.data());
    m_nBytesUsed = 0;
    return got > 0;
}

// Fills the whole request unless the track ends first; 0 means the end and -1 a failure, with the
// reason in error(). A failed call leaves m_position where it was.
long ConvertedSectorReader::read(unsigned char* buffer, std::size_t size)
{
    if (!m_openFlg && !open())
        return -1;
    const std::uint64_t total = paddedBytes();
    if (m_position >= total || size == 0)
        return 0;
    const std::uint64_t soundBytes = m_nFrames * AudioTrack::kFrameBytes;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, total - m_position));
    if (m_position < soundBytes && !m_pConverter && !startConverter())
        return -1;
    std::size_t done = 0;
    while (done < want && m_position + done < soundBytes) {
        if (m_nBytesUsed == m_bytes.size() && !refill()) {
            // The converter ends early only when it failed: never burn a silent hole.
            const std::string& why = m_pConverter->message();
            return fail(why.empty() ? audioFileMessage(m_strPath, "The file ends before its sound does.")
                                    : why);
        }
        // The third bound drops frames the converter gives beyond the planned count.
        const std::size_t n = std::min({want - done, m_bytes.size() - m_nBytesUsed,
                                        static_cast<std::size_t>(soundBytes - (m_position + done))});
        std::memcpy(buffer + done, m_bytes.data() + m_nBytesUsed, n);
        m_nBytesUsed += n;
        done += n;
    }
    // A track of 100 frames has 400 bytes of sound, so its single sector ends in 1952 zeros.
    if (done < want)
        std::memset(buffer + done, 0, want - done);
    m_position += want;
    // m_openFlg stays true, so later calls deliver the remaining zeros without opening the file
    // again.
    if (m_position >= soundBytes && m_pConverter) {
        // Every frame delivered: the resampler and the file are no longer needed.
        m_pConverter.reset();
        m_source.close();
    }
    return static_cast<long>(want);
}

}  // namespace sonnelo
