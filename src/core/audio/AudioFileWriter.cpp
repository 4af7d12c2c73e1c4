#include "audio/AudioFileWriter.h"

#include "audio/AudioSource.h"

#include <sndfile.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace sonnelo {

AudioFileWriter::~AudioFileWriter()
{
    // A writer dropped without close() did not finish its file.
    if (m_pFile != nullptr)
        discard();
}

Result AudioFileWriter::create(const std::string& path, AudioFileKind kind, std::uint32_t rate,
                               std::uint16_t channels)
{
    if (m_pFile != nullptr)
        discard();
    if (rate == 0 || channels == 0)
        return Result::failure(audioFileMessage(path, "The file must have a sample rate and channels."));
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return Result::failure(
            audioFileMessage(path, std::string("The file can not be created: ") + std::strerror(errno)));
    m_ownsNameFlg = true;
    return openOn(fd, path, kind, rate, channels);
}

Result AudioFileWriter::createOnDescriptor(int fd, const std::string& path, AudioFileKind kind,
                                           std::uint32_t rate, std::uint16_t channels)
{
    if (m_pFile != nullptr)
        discard();
    if (rate == 0 || channels == 0) {
        ::close(fd);
        return Result::failure(audioFileMessage(path, "The file must have a sample rate and channels."));
    }
    m_ownsNameFlg = false;
    return openOn(fd, path, kind, rate, channels);
}

Result AudioFileWriter::openOn(int fd, const std::string& path, AudioFileKind kind, std::uint32_t rate,
                               std::uint16_t channels)
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = channels;
    info.format = (kind == AudioFileKind::Flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (file == nullptr) {
        const std::string why = sf_strerror(nullptr);
        ::close(fd);
        if (m_ownsNameFlg)
            ::unlink(path.c_str());
        return Result::failure(audioFileMessage(path, "The file can not be written: " + why));
    }
    m_pFile = file;
    m_nFd = fd;
    m_strPath = path;
    m_nFramesWritten = 0;
    return Result::success();
}

Result AudioFileWriter::write(const std::int16_t* frames, std::size_t count)
{
    if (m_pFile == nullptr)
        return Result::failure(audioFileMessage(m_strPath, "The file is not open for writing."));
    const sf_count_t written = sf_writef_short(m_pFile, frames, static_cast<sf_count_t>(count));
    if (written != static_cast<sf_count_t>(count))
        return Result::failure(
            audioFileMessage(m_strPath, std::string("The file can not be written: ") + sf_strerror(m_pFile)));
    m_nFramesWritten += count;
    return Result::success();
}

Result AudioFileWriter::close()
{
    if (m_pFile == nullptr)
        return Result::failure(audioFileMessage(m_strPath, "The file is not open for writing."));
    // sf_close writes the final header; the fsync after it makes that header durable.
    const int closeError = sf_close(m_pFile);
    m_pFile = nullptr;
    std::string why;
    if (closeError != 0)
        why = sf_error_number(closeError);
    else if (::fsync(m_nFd) != 0)
        why = std::strerror(errno);
    if (::close(m_nFd) != 0 && why.empty())
        why = std::strerror(errno);
    m_nFd = -1;
    if (!why.empty())
        return Result::failure(audioFileMessage(m_strPath, "The file can not be finished: " + why));
    return Result::success();
}

void AudioFileWriter::discard()
{
    if (m_pFile == nullptr)
        return;  // nothing unfinished: a closed file is complete and stays
    release();
    if (m_ownsNameFlg && !m_strPath.empty())
        ::unlink(m_strPath.c_str());
}

void AudioFileWriter::release()
{
    if (m_pFile != nullptr)
        sf_close(m_pFile);
    if (m_nFd >= 0)
        ::close(m_nFd);
    m_pFile = nullptr;
    m_nFd = -1;
}

}  // namespace sonnelo
