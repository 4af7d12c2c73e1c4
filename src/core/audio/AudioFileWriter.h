#pragma once

#include "audio/AudioFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct sf_private_tag;  // libsndfile's SNDFILE, kept out of this header

namespace sonnelo {

enum class AudioFileKind { Wav, Flac };

// Writes 16-bit PCM as a WAV or FLAC file through libsndfile, every sample as given.
// The file is created new (never over an existing one, never through a link); a caller
// that replaces a file writes under a temporary name and renames once close() succeeded.
class AudioFileWriter {
public:
    AudioFileWriter() = default;
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    Result create(const std::string& path, AudioFileKind kind, std::uint32_t rate, std::uint16_t channels);
    // The same on a descriptor the caller created (a temporary file it commits itself);
    // the writer takes it over and closes it, and discard() leaves the name to the
    // caller. path names the file in messages.
    Result createOnDescriptor(int fd, const std::string& path, AudioFileKind kind, std::uint32_t rate,
                              std::uint16_t channels);
    // Writes interleaved frames; fails with the library's reason.
    Result write(const std::int16_t* frames, std::size_t count);
    // Finishes the header, syncs the file to the disk and closes it.
    Result close();
    // Closes and removes an unfinished file, so nothing incomplete stays behind.
    void discard();

    bool isOpen() const { return m_pFile != nullptr; }
    std::uint64_t framesWritten() const { return m_nFramesWritten; }

private:
    void release();
    Result openOn(int fd, const std::string& path, AudioFileKind kind, std::uint32_t rate,
                  std::uint16_t channels);

    sf_private_tag* m_pFile = nullptr;
    int m_nFd = -1;
    std::string m_strPath;
    bool m_ownsNameFlg = true;  // discard() removes the file by its name
    std::uint64_t m_nFramesWritten = 0;
};

}  // namespace sonnelo
