#pragma once

#include "audio/AudioConverter.h"
#include "audio/AudioSource.h"
#include "audition/PcmStream.h"
#include "export/ExportPlan.h"
#include "wave/CBufferedFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sonnelo {

class FileSystem;

// A computer track file (tr01.wav...) as the export writes it into a song of that rate:
// its data chunk as CWave::CopyFile copies it, or converted to 16-bit mono at the song's
// rate exactly as the export converts it.
class ExportFileStream : public PcmStream {
public:
    ExportFileStream(FileSystem& fs, std::string path, std::uint32_t songRate);

    // Plans the file as the export's checks do; false with failure() when the export
    // would refuse it.
    bool open();

    PcmFormat format() const override { return PcmFormat{m_source.songRate, 1}; }
    std::size_t read(std::uint8_t* buffer, std::size_t size) override;
    const std::string& failure() const override { return m_strFailure; }

    bool converts() const { return m_source.plan == ExportSource::Plan::Convert; }

private:
    std::size_t readCopy(std::uint8_t* buffer, std::size_t size);
    std::size_t readConverted(std::uint8_t* buffer, std::size_t size);

    FileSystem& m_fs;
    std::string m_strPath;
    ExportSource m_source;
    // Copy: the source at its data body and the bytes of it still to come.
    CBufferedFile m_file;
    std::uint64_t m_nCopyLeft = 0;
    // Convert: the converter and its samples not yet handed on.
    AudioSource m_audio;
    std::unique_ptr<AudioConverter> m_pConverter;
    std::vector<std::int16_t> m_samples;
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_nBytesUsed = 0;
    bool m_endFlg = false;
    std::string m_strFailure;
};

// The rate an export to the song would write at: the song's own when it exists (its
// edit list says it), else that of the new song's first track file, or 48000 Hz when the
// recorder does not take that one (the export converts then). 0 when unknown.
std::uint32_t exportSongRate(FileSystem& fs, const std::string& songAdlPath, bool newSong,
                             const std::string& firstTrackFile);

}  // namespace sonnelo
