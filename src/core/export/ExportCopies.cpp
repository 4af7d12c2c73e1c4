#include "export/ExportCopies.h"

#include "export/ExportContext.h"
#include "export/ExportConversion.h"
#include "export/ExportJob.h"
#include "export/ExportPlan.h"
#include "fileio/TempFile.h"
#include "platform/Alerts.h"
#include "platform/FileSystem.h"
#include "platform/ProgressSink.h"
#include "recorder/RecorderLayout.h"
#include "transfer/PathMessages.h"
#include "transfer/VolumeWatch.h"
#include "wave/CWave.h"

#include <algorithm>
#include <cerrno>

namespace sonnelo {

namespace {

// CWave tells a failed write by the system's error number; 0 is one it did not explain.
std::string writeReason(int err)
{
    return systemErrorText(err, "the write did not complete");
}

}  // namespace

ExportCopies::ExportCopies(ExportContext& context, const RecorderSong& song)
    : m_ctx(context)
    , m_song(song)
{ }

bool ExportCopies::takeFreeName(std::string& name)
{
    for (; m_nextNumber <= layout::kMaxRecorderFiles; ++m_nextNumber) {
        const std::string candidate = layout::recorderFileName(m_nextNumber);
        // A name that can not be looked at counts as taken.
        const ResultOf<FileInfo> entry = m_ctx.fs.stat(m_song.file(candidate), Links::Refuse);
        if (!entry && entry.kind() == ErrorKind::Missing) {
            name = candidate;
            ++m_nextNumber;
            return true;
        }
        if (!entry && m_ctx.volume.wentAway(entry.result()))
            return false;  // no name is free on a volume that is gone
    }
    return false;
}

void ExportCopies::tellWriteFailed(const std::string& dest, const std::string& reason, bool lost)
{
    if (lost)
        m_ctx.volume.tell(m_ctx.alerts);
    else
        m_ctx.alerts.inform("Can not write wave file !", fileMessage(dest) + "\n" + reason);
}

TrackExport ExportCopies::copy(const ExportSource& source, std::uint64_t doneBefore, ExportedTrack& result)
{
    // Bytes copied so far of all bytes to copy, after every block.
    const std::uint64_t expected = source.outBytes;
    const CWave::Progress progress = [this, doneBefore, expected](std::uint64_t copied) {
        m_ctx.progress.setProgressValue(static_cast<double>(doneBefore + std::min(copied, expected)));
    };
    // The copy lives under a hidden name, made exclusively without following links, until
    // its header is final; the messages name the file it is to become.
    const std::string dest = m_song.file(result.fileName);
    const bool converting = source.plan == ExportSource::Plan::Convert;
    CWave out;
    out.m_pCancel = &m_ctx.cancel;
    out.m_pProgress = &progress;
    std::string temp;
    bool created = false;
    int err = 0;
    for (int attempt = 0; attempt < 16 && !created; ++attempt) {
        temp = m_song.file(layout::recorderTempName(fileio::TempFile::UniquePart()));
        errno = 0;
        // A copy gets the source's format from CopyFile; a conversion writes after this
        // header, which therefore says what it delivers.
        created = converting ? out.CreateFile(temp, 1, 16, source.songRate, CWave::CreateMode::Exclusive)
                             : out.CreateFile(temp, 2, 16, 44100, CWave::CreateMode::Exclusive);
        err = errno;
        // Another name is tried only while something has the one tried.
        if (!created && err != EEXIST)
            break;
    }
    bool writeFailed = !created;
    bool copied = false;
    std::string readReason;
    if (created && converting) {
        out.m_pProgress = nullptr;  // the conversion reports its own amounts
        err = 0;
        const ConvertedWrite written = convertTrackFile(
            out, source, m_ctx.cancel,
            [this, doneBefore](std::uint64_t bytes) {
                m_ctx.progress.setProgressValue(static_cast<double>(doneBefore + bytes));
            },
            readReason, err);
        writeFailed = written == ConvertedWrite::WriteFailed;
        copied = written == ConvertedWrite::Done || written == ConvertedWrite::Cancelled;
    } else if (created) {
        try {
            errno = 0;
            copied = out.CopyFile(source.path);
            err = errno;
        } catch (CWave::WAVE_ERROR) {
            err = errno;
            writeFailed = true;
        }
    }
    if (!writeFailed && copied) {
        result.dataBytes = out.GetChunkSize(CWave::kKindData);
        // Fewer bytes than the checks found: the file was cut or changed since.
        if (result.dataBytes != source.outBytes && !m_ctx.cancel.load() && readReason.empty()) {
            copied = false;
            readReason = fileMessage(source.path) + "\nthe file changed since it was checked";
        }
    }
    errno = 0;
    const bool closed = out.CloseFile(copied && !writeFailed && !m_ctx.cancel.load());
    if (created && copied && !writeFailed && !closed && !m_ctx.cancel.load()) {
        err = errno;
        writeFailed = true;
    }

    if (writeFailed) {
        // Disk full or volume gone: what is done stays, this file goes, the run ends.
        // The writer gives no kind, so whether the volume went is asked of the machine.
        const bool lost = m_ctx.volume.wentAway(ErrorKind::Other);
        if (created)
            m_ctx.removeMadeFile(temp);
        tellWriteFailed(dest, writeReason(err), lost);
        return TrackExport::WriteFailed;
    }
    if (m_ctx.cancel.load()) {
        m_ctx.removeMadeFile(temp);
        return TrackExport::Cancelled;
    }
    if (!copied) {
        // The track file went away (or changed) since the checks read it.
        m_ctx.removeMadeFile(temp);
        m_ctx.alerts.inform("Can not open wave file !",
                            !readReason.empty()
                                ? readReason
                                : fileMessage(source.path) + "\n" +
                                      systemErrorText(err, "not a WAV file with format and data"));
        return TrackExport::SourceUnreadable;
    }
    return place(temp, result);
}

TrackExport ExportCopies::place(const std::string& temp, ExportedTrack& result)
{
    // A rename that never replaces: a file that took the name meanwhile stays, and the
    // copy takes the next free name.
    for (;;) {
        const std::string dest = m_song.file(result.fileName);
        const Result renamed = m_ctx.fs.renameNoReplace(temp, dest);
        if (renamed)
            break;
        if (renamed.kind() == ErrorKind::Exists && takeFreeName(result.fileName))
            continue;
        const bool lost = m_ctx.volume.wentAway(renamed);
        m_ctx.removeMadeFile(temp);
        if (renamed.kind() == ErrorKind::Exists && !lost) {
            m_ctx.alerts.inform("No free file name in this song.");
            return TrackExport::NoFreeName;
        }
        tellWriteFailed(dest, renamed.reason(), lost);
        return TrackExport::WriteFailed;
    }
    // The event that names it is written only once the name itself is on the disk.
    const std::string dest = m_song.file(result.fileName);
    if (const Result synced = m_ctx.fs.syncFolder(m_song.folder()); !synced) {
        const bool lost = m_ctx.volume.wentAway(synced);
        m_ctx.removeMadeFile(dest);
        tellWriteFailed(dest, synced.reason(), lost);
        return TrackExport::WriteFailed;
    }
    return TrackExport::Copied;
}

}  // namespace sonnelo
