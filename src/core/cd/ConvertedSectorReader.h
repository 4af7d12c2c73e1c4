#pragma once

#include "audio/AudioConverter.h"
#include "audio/AudioSource.h"
#include "cd/TrackSectorReader.h"

#include <vector>

namespace sonnelo {

// A track whose file is converted while it is written: the file's frames through
// AudioConverter to 16-bit stereo at 44100 Hz, a block at a time (bounded memory
// whatever the length), as little-endian bytes, then the silence a short track is
// padded with and zeros to the sector end. The
// frame count must be the one the track was measured with: a file changed since then
// fails rather than put a different length on the disc than was planned.
//
// A burn opens every track's reader before the first sector is written: open() only
// checks the file, and the resampler is made at the first read and freed after the
// last frame, so that one track at a time holds one.
class ConvertedSectorReader : public TrackSectorReader {
public:
    ConvertedSectorReader(std::string path, std::uint64_t frames, std::uint64_t silenceBytes = 0);

    bool open() override;
    long read(unsigned char* buffer, std::size_t size) override;
    std::uint64_t paddedBytes() const override
    {
        return paddedSize(m_nFrames * AudioTrack::kFrameBytes + m_silenceBytes);
    }
    const std::string& error() const override { return m_strError; }

private:
    bool startConverter();
    bool refill();
    long fail(const std::string& reason);

    std::string m_strPath;
    std::uint64_t m_nFrames;  // frames the track was measured with
    std::uint64_t m_silenceBytes;
    AudioSource m_source;
    std::unique_ptr<AudioConverter> m_pConverter;  // from the first read to the last frame
    bool m_openFlg = false;
    std::uint64_t m_position = 0;         // bytes delivered so far, padding included
    std::vector<std::int16_t> m_samples;  // one converted block
    std::vector<unsigned char> m_bytes;   // the block as little-endian bytes
    std::size_t m_nBytesUsed = 0;
    std::string m_strError;
};

}  // namespace sonnelo
