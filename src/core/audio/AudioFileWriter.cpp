/*
 * Writes interleaved 16-bit frames as WAV or FLAC by giving libsndfile a File to work on through
 * SndfileIo. Both ways to start a file meet in openOn; after it succeeds, write can be called
 * repeatedly until close finishes the file or discard drops it. A non-null m_pFile marks the file
 * as unfinished, and write, close and discard test it first. Failures come back as a Result whose
 * message names the path.
 */
#include "audio/AudioFileWriter.h"

#include "audio/AudioSource.h"
#include "audio/SndfileIo.h"

#include <sndfile.h>

namespace sonnelo {

AudioFileWriter::AudioFileWriter(FileSystem* fs)
    : m_pFs(fs)
{ }

AudioFileWriter::~AudioFileWriter()
{
    // A writer dropped without close() did not finish its file. Nothing leaves the
    // destructor; a cleanup that ran out of memory has one more try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (m_pFile != nullptr)
                discard();
            release();
            return;
        } catch (...) { }
    }
}

Result AudioFileWriter::create(const std::string& path, AudioFileKind kind, std::uint32_t rate,
                               std::uint16_t channels)
{
    // A writer can be reused: starting another file drops the unfinished one first.
    if (m_pFile != nullptr)
        discard();
    if (rate == 0 || channels == 0)
        return Result::failure(audioFileMessage(path, "The file must have a sample rate and channels."));
    FileSystem& fs = m_pFs != nullptr ? *m_pFs : FileSystem::current();
    ResultOf<std::unique_ptr<File>> made = fs.createFile(path);
    if (!made)
        return Result::failure(audioFileMessage(path, "The file can not be created: " + made.reason()));
    m_owned = std::move(made.value());
    // Set before openOn, which reads it to decide whether a failed open removes the file just
    // created.
    m_ownsNameFlg = true;
    return openOn(*m_owned, path, kind, rate, channels);
}

Result AudioFileWriter::createOnFile(File& file, const std::string& path, AudioFileKind kind,
                                     std::uint32_t rate, std::uint16_t channels)
{
    if (m_pFile != nullptr)
        discard();
    release();
    if (rate == 0 || channels == 0)
        return Result::failure(audioFileMessage(path, "The file must have a sample rate and channels."));
    m_ownsNameFlg = false;
    return openOn(file, path, kind, rate, channels);
}

Result AudioFileWriter::openOn(File& file, const std::string& path, AudioFileKind kind, std::uint32_t rate,
                               std::uint16_t channels)
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = channels;
    info.format = (kind == AudioFileKind::Flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    m_pTarget = &file;
    m_strPath = path;
    m_io = std::make_unique<SndfileIo>(file);
    SNDFILE* opened = m_io->open(SFM_WRITE, info);
    if (opened == nullptr) {
        // The reason is copied before release() destroys m_io, where reasonOf looks first.
        const std::string why = reasonOf(sf_strerror(nullptr));
        release();
        if (m_ownsNameFlg)
            (void)(m_pFs != nullptr ? *m_pFs : FileSystem::current()).removeFile(path);
        return Result::failure(audioFileMessage(path, "The file can not be written: " + why));
    }
    m_pFile = opened;
    m_nFramesWritten = 0;
    return Result::success();
}

std::string AudioFileWriter::reasonOf(const char* library) const
{
    // A failure recorded by the file layer takes precedence over the library's text.
    if (m_io && !m_io->failure().ok())
        return m_io->failure().reason();
    return library != nullptr ? library : "failed";
}

Result AudioFileWriter::write(const std::int16_t* frames, std::size_t count)
{
    if (m_pFile == nullptr)
        return Result::failure(audioFileMessage(m_strPath, "The file is not open for writing."));
    // count is in frames, not samples: 100 stereo frames take 200 values from the buffer.
    const sf_count_t written = sf_writef_short(m_pFile, frames, static_cast<sf_count_t>(count));
    // A short write is a failure and leaves m_nFramesWritten as it was. The file stays open, so
    // the caller still ends it with close() or discard().
    if (written != static_cast<sf_count_t>(count))
        return Result::failure(
            audioFileMessage(m_strPath, "The file can not be written: " + reasonOf(sf_strerror(m_pFile))));
    m_nFramesWritten += count;
    return Result::success();
}

Result AudioFileWriter::close()
{
    if (m_pFile == nullptr)
        return Result::failure(audioFileMessage(m_strPath, "The file is not open for writing."));
    // sf_close writes the final header; the sync after it makes that header durable.
    const int closeError = sf_close(m_pFile);
    // sf_close has freed the handle whatever it returned; clearing the pointer keeps release()
    // from closing it twice.
    m_pFile = nullptr;
    std::string why;
    // The sync runs only when the library and the file layer both report success, and why keeps
    // the first failure.
    if (closeError != 0 || !m_io->failure().ok())
        why = reasonOf(sf_error_number(closeError));
    else if (Result synced = m_pTarget->sync(); !synced)
        why = synced.reason();
    // An owned file is closed even after an earlier failure. m_owned is null after createOnFile,
    // so the caller's file stays open.
    if (m_owned) {
        if (Result closed = m_owned->close(); !closed && why.empty())
            why = closed.reason();
    }
    release();
    if (!why.empty())
        return Result::failure(audioFileMessage(m_strPath, "The file can not be finished: " + why));
    return Result::success();
}

void AudioFileWriter::discard()
{
    if (m_pFile == nullptr)
        return;  // nothing unfinished: a closed file is complete and stays
    // The handles go first and the name second; release() leaves m_strPath intact for the removal.
    release();
    if (m_ownsNameFlg && !m_strPath.empty())
        (void)(m_pFs != nullptr ? *m_pFs : FileSystem::current()).removeFile(m_strPath);
}

// Can be called repeatedly. The order matters: sf_close may still write through m_io, which works
// on the file, so m_io and then m_owned are dropped after it.
void AudioFileWriter::release()
{
    if (m_pFile != nullptr)
        sf_close(m_pFile);
    m_pFile = nullptr;
    m_io.reset();
    m_owned.reset();
    m_pTarget = nullptr;
}

}  // namespace sonnelo
