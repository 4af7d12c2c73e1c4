#include "import/TrackOutputFile.h"

#include "audio/AudioFileWriter.h"
#include "audio/AudioSource.h"
#include "recorder/RecorderLayout.h"

#include <cstdio>
#include <vector>

namespace sonnelo {

namespace {

constexpr std::size_t kEncodeFrames = 1u << 16;

std::string fileMessage(const std::string& path, const std::string& reason)
{
    return "file : " + path + "\n" + reason;
}

fileio::TempFile tempOn(FileSystem* fs)
{
    return fs != nullptr ? fileio::TempFile(*fs) : fileio::TempFile();
}

}  // namespace

TrackOutputFile::TrackOutputFile(const std::string& folder, int track, ImportFormat format, FileSystem* fs)
    : m_pFs(fs)
    , m_strFinalPath(pathOf(folder, track, format))
    , m_strWavFinalPath(pathOf(folder, track, ImportFormat::Wav16))
    , m_format(format)
    , m_wavTemp(tempOn(fs))
    , m_flacTemp(tempOn(fs))
    , m_wave(fs)
{ }

std::string TrackOutputFile::pathOf(const std::string& folder, int track, ImportFormat format)
{
    return layout::trackFilePath(folder, track, format == ImportFormat::Wav16 ? "wav" : "flac");
}

void TrackOutputFile::removeLeftovers(const std::string& folder, FileSystem* fs)
{
    FileSystem& files = fs != nullptr ? *fs : FileSystem::current();
    for (int track = 1; track <= layout::kTrackCount; ++track) {
        fileio::TempFile::RemoveLeftovers(files, pathOf(folder, track, ImportFormat::Wav16));
        fileio::TempFile::RemoveLeftovers(files, pathOf(folder, track, ImportFormat::Flac));
    }
}

void TrackOutputFile::restoreMissing(const std::string&, FileSystem*) { }

Result TrackOutputFile::create(std::uint32_t rate)
{
    m_rate = rate;
    // The WAV's temporary name belongs to trNN.wav also for FLAC: a leftover is found
    // by the same pattern.
    if (Result made = m_wavTemp.Create(m_strWavFinalPath); !made)
        return made;
    // The wave writes into the temporary file, which stays open for the sync and rename.
    if (!m_wave.CreateOnFile(*m_wavTemp.Get(), m_strFinalPath, 1, 16, rate)) {
        const Result why = m_wave.GetSystemError();
        m_wavTemp.Discard();
        return why.ok() ? Result::failure("the header could not be written") : why;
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
    if (Result committed = done->Commit(); !committed) {
        if (!done->Committed())
            return Result::failure(
                fileMessage(m_strFinalPath, "The new file can not be put in place.\n" + committed.reason()));
        m_folderSyncFailedFlg = true;
    }
    // The assembled WAV of a FLAC import has served its purpose.
    m_wavTemp.Discard();
    return Result::success();
}

Result TrackOutputFile::encodeFlac(const std::function<void(std::uint64_t)>& progress,
                                   const std::atomic<bool>& cancel)
{
    AudioSource source(m_pFs);
    if (Result opened = source.open(m_wavTemp.Path()); !opened)
        return opened;
    if (Result made = m_flacTemp.Create(m_strFinalPath); !made)
        return Result::failure(fileMessage(m_strFinalPath, made.reason()));
    AudioFileWriter writer(m_pFs);
    if (Result made = writer.createOnFile(*m_flacTemp.Get(), m_strFinalPath, AudioFileKind::Flac, m_rate, 1);
        !made)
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
