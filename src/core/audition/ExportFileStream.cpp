/*
 * Streams a track file as mono 16-bit bytes along one of two paths that open() picks from the
 * export's plan: the stored data bytes copied straight through, or blocks pulled from a converter.
 * read() sends each call down the chosen path, and both paths keep their remainder between calls,
 * so callers may ask for any size. exportSongRate() stands apart and finds the song rate a caller
 * can pass to the constructor.
 */
#include "audition/ExportFileStream.h"

#include "adl/EditListRecovery.h"
#include "adl/SampleRates.h"
#include "cd/TrackSectorReader.h"
#include "import/SongTimeline.h"
#include "platform/FileSystem.h"
#include "recorder/WaveFormat.h"
#include "wave/CWave.h"

#include <algorithm>
#include <cstring>

namespace sonnelo {

namespace {

// The export's block of converted frames.
constexpr std::size_t kConvertBlockFrames = 16384;

}  // namespace

ExportFileStream::ExportFileStream(FileSystem& fs, std::string path, std::uint32_t songRate)
    : m_fs(fs)
    , m_strPath(std::move(path))
    , m_file(&fs)
    , m_audio(&fs)
{
    // Kept in the plan itself, so format() already answers with this rate before open().
    m_source.songRate = songRate;
}

bool ExportFileStream::open()
{
    // Copied out first, because the assignment below replaces all of m_source, and the converter's
    // target needs the rate again further down.
    const std::uint32_t songRate = m_source.songRate;
    m_source = readExportSource(m_fs, 1, m_strPath, songRate);
    // The stream counts as ended until one of the two success paths clears this, so after any
    // failed return read() gives 0.
    m_endFlg = true;
    if (m_source.plan == ExportSource::Plan::Refuse) {
        m_strFailure = m_source.refusal.title + "\n" + m_source.refusal.message;
        return false;
    }
    if (m_source.plan == ExportSource::Plan::Copy) {
        const CWave::CopySource found = CWave::ReadCopySource(m_strPath, &m_fs);
        if (found.fault != CWave::CopySource::Fault::None ||
            !m_file.Open(m_strPath, CBufferedFile::Mode::Read) || !m_file.Seek(found.dataOffset)) {
            m_strFailure = "The file can not be read: " + m_strPath;
            return false;
        }
        m_nCopyLeft = found.dataSize;
        m_endFlg = false;
        return true;
    }
    if (const Result opened = m_audio.open(m_strPath); !opened) {
        m_strFailure = opened.reason();
        return false;
    }
    m_pConverter = std::make_unique<AudioConverter>();
    if (const Result started = m_pConverter->start(m_audio, AudioTarget{songRate, 1}); !started) {
        m_strFailure = started.reason();
        return false;
    }
    m_endFlg = false;
    return true;
}

std::size_t ExportFileStream::readCopy(std::uint8_t* buffer, std::size_t size)
{
    // As CopyFile copies: the stored data size, or less where the file ends.
    std::size_t done = 0;
    // The smaller value is picked in 64 bits before narrowing, so a large data size is not
    // truncated. With size 4096 and 1000 bytes left, want is 1000.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, m_nCopyLeft));
    while (done < want) {
        const std::size_t got = m_file.ReadDirect(buffer + done, want - done);
        if (got == 0) {
            // The file ended before its declared data size, so the rest is written off and the
            // stream ends below.
            m_nCopyLeft = 0;
            break;
        }
        done += got;
    }
    // The min keeps the unsigned count from wrapping when it was just set to 0: with 600 bytes
    // done and 0 left, it subtracts 0.
    m_nCopyLeft -= std::min<std::uint64_t>(m_nCopyLeft, done);
    if (m_nCopyLeft == 0)
        m_endFlg = true;
    return done;
}

std::size_t ExportFileStream::readConverted(std::uint8_t* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        // A new block is converted only once the last one is handed out completely; a request may
        // take the tail of one block and the head of the next.
        if (m_nBytesUsed == m_bytes.size()) {
            if (m_endFlg)
                break;
            m_samples.resize(kConvertBlockFrames);
            const std::size_t n = m_pConverter->read(m_samples.data(), m_samples.size());
            m_bytes.resize(n * 2);
            TrackSectorReader::putLittleEndian(m_samples.data(), n, m_bytes.data());
            m_nBytesUsed = 0;
            // A short block is the last one, whether the converter finished or failed. Its n
            // samples are still delivered, so failure() can be set while bytes remain to be read.
            if (n < m_samples.size()) {
                m_endFlg = true;
                if (m_pConverter->state() == ConversionState::Failed)
                    m_strFailure = m_pConverter->message();
            }
            if (n == 0)
                break;
        }
        const std::size_t n = std::min(size - done, m_bytes.size() - m_nBytesUsed);
        std::memcpy(buffer + done, m_bytes.data() + m_nBytesUsed, n);
        m_nBytesUsed += n;
        done += n;
    }
    return done;
}

std::size_t ExportFileStream::read(std::uint8_t* buffer, std::size_t size)
{
    size &= ~std::size_t{1};
    // The end flag is tested here for the copy only. In the converted path it can be set while
    // m_bytes still holds samples, and testing it here would drop them.
    if (m_source.plan == ExportSource::Plan::Copy)
        return m_endFlg ? 0 : readCopy(buffer, size);
    if (m_pConverter)
        return readConverted(buffer, size);
    return 0;
}

std::uint32_t exportSongRate(FileSystem& fs, const std::string& songAdlPath, bool newSong,
                             const std::string& firstTrackFile)
{
    // An existing song decides alone: the track file is not looked at, and an edit list that can't
    // be loaded gives 0.
    if (!newSong) {
        SongTimeline song;
        return loadSongTimeline(editlist::pathToRead(fs, songAdlPath), song)
                   ? sampleRateHz(song.sampleRateCode)
                   : 0;
    }
    // A WAV file's rate is what its header says, as the export reads it; others the
    // audio reader's.
    std::uint32_t rate = 0;
    const WaveFormat format = readWaveFormat(firstTrackFile, Links::Follow, &fs);
    if (format.read) {
        rate = format.rate;
    } else {
        AudioSource audio(&fs);
        if (audio.open(firstTrackFile))
            rate = audio.format().rate;
    }
    return newSongRate(rate) != nullptr ? rate : 48000;
}

}  // namespace sonnelo
