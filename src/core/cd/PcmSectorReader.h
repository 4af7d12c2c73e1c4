#pragma once

#include "cd/TrackSectorReader.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace sonnelo {

// Reads one stretch of a file's bytes (a WAV file's sample data), then the silence a
// short track is padded with, then zeros up to the end of the last 2352-byte CD
// sector, so that a track is always whole sectors.
// Every call but the last delivers the full amount asked for.
class PcmSectorReader : public TrackSectorReader {
public:
    PcmSectorReader(std::string path, std::uint64_t offset, std::uint64_t dataBytes,
                    std::uint64_t silenceBytes = 0, FileSystem* fs = nullptr);
    PcmSectorReader(const PcmSectorReader&) = delete;
    PcmSectorReader& operator=(const PcmSectorReader&) = delete;

    // Opens the file read-only; false with error() set when it cannot be.
    bool open() override;

    // Fills buffer with up to size bytes: file data, then the padding. Returns the bytes
    // delivered, 0 at the end, or -1 when the file cannot be read or ends early.
    long read(unsigned char* buffer, std::size_t size) override;

    std::uint64_t dataBytes() const { return m_dataBytes; }
    // The data and the silence rounded up to whole sectors: everything read() delivers.
    std::uint64_t paddedBytes() const override { return paddedSize(m_dataBytes + m_silenceBytes); }
    std::uint64_t position() const { return m_position; }
    const std::string& error() const override { return m_strError; }

private:
    std::string m_strPath;
    std::uint64_t m_offset;
    std::uint64_t m_dataBytes;
    std::uint64_t m_silenceBytes;
    std::uint64_t m_position = 0;  // bytes delivered so far, padding included
    FileSystem& m_fs;
    std::unique_ptr<File> m_pFile;
    std::string m_strError;
};

}  // namespace sonnelo
