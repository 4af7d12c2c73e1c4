#include "import/TrackOutputFile.h"

#include "audio/AudioFileWriter.h"
#include "audio/AudioSource.h"
#include "fileio/FileIo.h"
#include "recorder/RecorderLayout.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace sonnelo {

namespace {

constexpr std::size_t kEncodeFrames = 1u << 16;

std::string fileMessage(const std::string& path, const std::string& reason)
{
    return "file : " + path + "\n" + reason;
}

// A descriptor of its own for the writer, which closes it; the temporary file keeps
// its own for the sync and the rename.
int duplicate(int fd)
{
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

}  // namespace

TrackOutputFile::TrackOutputFile(const std::string& folder, int track, ImportFormat format)
    : m_strFinalPath(pathOf(folder, track, format))
    , m_strWavFinalPath(pathOf(folder, track, ImportFormat::Wav16))
    , m_format(format)
{ }

std::string TrackOutputFile::pathOf(const std::string& folder, int track, ImportFormat format)
{
    if (format == ImportFormat::Wav16)
        return layout::trackFilePath(folder, track);
    char name[32];
    std::snprintf(name, sizeof name, "/tr%02d.flac", track);
    return folder + name;
}

void TrackOutputFile::removeLeftovers(const std::string& folder)
{
    for (int track = 1; track <= layout::kTrackCount; ++track) {
        fileio::TempFile::RemoveLeftovers(pathOf(folder, track, ImportFormat::Wav16));
        fileio::TempFile::RemoveLeftovers(pathOf(folder, track, ImportFormat::Flac));
    }
}

Result TrackOutputFile::create(std::uint32_t rate)
{
    m_rate = rate;
    // The WAV's temporary name belongs to trNN.wav also for FLAC: a leftover is found
    // by the same pattern.
    if (!m_wavTemp.Create(m_strWavFinalPath))
        return Result::failure(fileio::ErrorText(errno));
    const int fd = duplicate(m_wavTemp.Fd());
    if (fd < 0) {
        const int error = errno;
        m_wavTemp.Discard();
        return Result::failure(fileio::ErrorText(error));
    }
    if (!m_wave.CreateOnDescriptor(fd, m_strFinalPath, 1, 16, rate)) {
        const int error = m_wave.GetSystemError();
        m_wavTemp.Discard();
        return Result::failure(fileio::ErrorText(error));
    }
    return Result::success();
}

bool TrackOutputFile::closeWave()
{
    return m_wave.CloseFile();
}

Result TrackOutputFile::commit(const std::function<void(std::uint64_t)>& progress,
                               const std::atomic<bool>& cancel)
{
    fileio::TempFile* done = &m_wavTemp;
    if (m_format == ImportFormat::Flac) {
        if (Result encoded = encodeFlac(progress, cancel); !encoded)
            return encoded;
        done = &m_flacTemp;
    }
    if (!done->Commit()) {
        const int error = errno;
        if (!done->Committed())
            return Result::failure(fileMessage(m_strFinalPath, "The new file can not be put in place.\n" +
                                                                   fileio::ErrorText(error)));
        m_folderSyncFailedFlg = true;
    }
    // The assembled WAV of a FLAC import has served its purpose.
    m_wavTemp.Discard();
    return Result::success();
}

Result TrackOutputFile::encodeFlac(const std::function<void(std::uint64_t)>& progress,
                                   const std::atomic<bool>& cancel)
{
    AudioSource source;
    if (Result opened = source.open(m_wavTemp.Path()); !opened)
        return opened;
    if (!m_flacTemp.Create(m_strFinalPath))
        return Result::failure(fileMessage(m_strFinalPath, fileio::ErrorText(errno)));
    const int fd = duplicate(m_flacTemp.Fd());
    if (fd < 0)
        return Result::failure(fileMessage(m_strFinalPath, fileio::ErrorText(errno)));
    AudioFileWriter writer;
    if (Result made = writer.createOnDescriptor(fd, m_strFinalPath, AudioFileKind::Flac, m_rate, 1); !made)
        return made;
    std::vector<std::int16_t> frames(kEncodeFrames);
    std::uint64_t encoded = 0;
    for (;;) {
        if (cancel.load())
            return Result::cancelled();
        const std::size_t got = source.read(frames.data(), frames.size());
        if (got == 0)
            break;
        if (Result written = writer.write(frames.data(), got); !written)
            return written;
        encoded += got;
        if (progress)
            progress(encoded);
    }
    if (const std::string why = source.readError(); !why.empty())
        return Result::failure(fileMessage(m_wavTemp.Path(), "The assembled track can not be read.\n" + why));
    return writer.close();
}

void TrackOutputFile::discard()
{
    if (m_wave.IsOpen())
        m_wave.CloseFile();
    m_flacTemp.Discard();
    m_wavTemp.Discard();
}

}  // namespace sonnelo
