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

// Reads one computer-side audio file through libsndfile: WAV of every PCM and float
// variant (extensible too), AIFF, FLAC and whatever else the library reads. Only a
// regular file is opened, and the open never blocks (a FIFO is refused, not waited on).
// Frames come interleaved, in blocks, as 16-bit integers or as floats in [-1, 1).
class AudioSource {
public:
    // fs is the file layer the file is read through; null: the installed one.
    explicit AudioSource(FileSystem* fs = nullptr);
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Opens the file and reads its format. On failure the message names the file and
    // the reason (the system's or the library's).
    Result open(const std::string& path);
    void close();

    bool isOpen() const { return m_pFile != nullptr; }
    const std::string& path() const { return m_strPath; }
    const AudioFormat& format() const { return m_format; }

    // Reads up to frames interleaved frames; returns the number read, fewer only at the
    // end of the file or on a read error (see readError). 8- and 16-bit PCM come out
    // exact as 16-bit integers (8-bit widened by 256); wider samples are cut to 16 bits,
    // which is why the converter reads those as floats.
    std::size_t read(std::int16_t* out, std::size_t frames);
    // Floats scaled so that 16- and 24-bit PCM stay exact (sample / 2^(bits-1)).
    std::size_t read(float* out, std::size_t frames);

    // The library's reason when the last read stopped on an error; "" when it did not.
    std::string readError() const;

    // Why the last open failed, or why the opened file holds no audio, as a clause that
    // follows "could not be read: " ("it is a FIFO, not a regular file", "the header is
    // cut short", "no audio, the file is empty"); "" when the file opened with samples.
    const std::string& refusal() const { return m_strRefusal; }

private:
    FileSystem* m_pFs;
    std::unique_ptr<File> m_file;
    std::unique_ptr<SndfileIo> m_io;  // the library's position in m_file
    sf_private_tag* m_pFile = nullptr;
    std::string m_strPath;
    AudioFormat m_format;
    std::string m_strRefusal;
};

// "file : PATH" then the reason on its own line: the product's message for a file.
std::string audioFileMessage(const std::string& path, const std::string& reason);

}  // namespace sonnelo
