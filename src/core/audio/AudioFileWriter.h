#pragma once

#include "audio/AudioFormat.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct sf_private_tag;  // libsndfile's SNDFILE, kept out of this header

namespace sonnelo {

class SndfileIo;

enum class AudioFileKind { Wav, Flac };

// Writes 16-bit PCM as a WAV or FLAC file through libsndfile, every sample as given.
// The file is created new (never over an existing one, never through a link); a caller
// that replaces a file writes under a temporary name and renames once close() succeeded.
class AudioFileWriter {
public:
    // fs is the file layer the file is created through; null: the installed one.
    explicit AudioFileWriter(FileSystem* fs = nullptr);
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    Result create(const std::string& path, AudioFileKind kind, std::uint32_t rate, std::uint16_t channels);
    // The same into a file the caller created and keeps (a temporary file it commits
    // itself): close() syncs it but leaves it open, and discard() leaves the name to
    // the caller. path names the file in messages.
    Result createOnFile(File& file, const std::string& path, AudioFileKind kind, std::uint32_t rate,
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
    Result openOn(File& file, const std::string& path, AudioFileKind kind, std::uint32_t rate,
                  std::uint16_t channels);
    // The library's reason, or the file layer's when a write of the file failed.
    std::string reasonOf(const char* library) const;

    FileSystem* m_pFs;
    std::unique_ptr<File> m_owned;  // the file create() made; null for createOnFile
    File* m_pTarget = nullptr;
    std::unique_ptr<SndfileIo> m_io;
    sf_private_tag* m_pFile = nullptr;
    std::string m_strPath;
    bool m_ownsNameFlg = true;  // discard() removes the file by its name
    std::uint64_t m_nFramesWritten = 0;
};

}  // namespace sonnelo
