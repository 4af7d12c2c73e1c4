#pragma once

#include "platform/Result.h"
#include "platform/TempFile.h"
#include "wave/CWave.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace sonnelo {

// The format of the imported track files.
enum class ImportFormat {
    Wav16,  // 16-bit PCM WAV, trNN.wav
    Flac,   // FLAC of the same samples, trNN.flac
};

// One track's output, written under a hidden temporary name beside its final name and
// renamed over it only when complete, so the final name holds the old file or the new
// one, never a part. The WAV is assembled in the temporary file; for FLAC it is then
// encoded into a second temporary file, which is the one put in place.
class TrackOutputFile {
public:
    // fs is the file layer the files are written through; null: the installed one.
    TrackOutputFile(const std::string& folder, int track, ImportFormat format, FileSystem* fs = nullptr);

    // Creates the temporary WAV (exclusively, never through a link) with its header.
    // A failure carries the system's reason.
    Result create(std::uint32_t rate);
    CWave& wave() { return m_wave; }
    // Closes the assembled WAV; false when a write did not land.
    bool closeWave();
    // Puts the assembled track in place: FLAC encoded first (progress gets the samples
    // encoded so far; cancel stops it), then fsync, rename over the final name, folder
    // fsync. A failure carries "file : PATH" and the reason; the old file stays.
    Result commit(const std::function<void(std::uint64_t)>& progress, const std::atomic<bool>& cancel);
    // The rename happened but the folder did not sync: the file is there, not yet durable.
    bool folderSyncFailed() const { return m_folderSyncFailedFlg; }
    void discard();

    const std::string& finalPath() const { return m_strFinalPath; }

    // "FOLDER/tr%02d.wav" or "FOLDER/tr%02d.flac".
    static std::string pathOf(const std::string& folder, int track, ImportFormat format);
    // Removes the temporary files a crash left for the track files of the folder; a whole
    // WAV or FLAC whose track file is missing stays (restoreMissing puts it in place).
    static void removeLeftovers(const std::string& folder, FileSystem* fs = nullptr);
    // Puts back each missing trNN.wav or trNN.flac of the folder whose whole file a power
    // cut on FAT left under our temporary name (the rename over the old file removes that
    // first), the newest whole one when there are several
    // (fileio::TempFile::RestoreOrphan).
    static void restoreMissing(const std::string& folder, FileSystem* fs = nullptr);
    // The file is a whole WAV as our writer closes it: RIFF and data sizes set, the
    // data chunk reaching the end of the file.
    static bool isWholeWave(const FileSystem& fs, const std::string& path);
    // The file is a FLAC that decodes to the length its header gives, as the encoder
    // closes it (read whole: only asked while its track file is missing).
    static bool isWholeFlac(const FileSystem& fs, const std::string& path);

private:
    Result encodeFlac(const std::function<void(std::uint64_t)>& progress, const std::atomic<bool>& cancel);

    FileSystem* m_pFs;
    std::string m_strFinalPath;
    ImportFormat m_format;
    fileio::TempFile m_wavTemp;
    fileio::TempFile m_flacTemp;
    CWave m_wave;
    std::uint32_t m_rate = 0;
    bool m_folderSyncFailedFlg = false;
};

}  // namespace sonnelo
