#include "export/ExportCopies.h"

#include "audio/ConversionPool.h"
#include "export/ExportContext.h"
#include "export/ExportConversion.h"
#include "export/ExportJob.h"
#include "export/ExportPlan.h"
#include "platform/Alerts.h"
#include "platform/FileSystem.h"
#include "platform/ProgressSink.h"
#include "platform/TempFile.h"
#include "recorder/RecorderLayout.h"
#include "transfer/PathMessages.h"
#include "transfer/VolumeWatch.h"
#include "wave/CWave.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>

namespace sonnelo {

namespace {

// A write the system gave no words for is still named as unfinished.
std::string writeReason(const Result& failure)
{
    return systemErrorText(failure, "the write did not complete");
}

}  // namespace

ExportCopies::ExportCopies(ExportContext& context, const RecorderSong& song)
    : m_ctx(context)
    , m_song(song)
    , m_uncaught(std::uncaught_exceptions())
{ }

ExportCopies::~ExportCopies()
{
    // Only while an exception unwinds: a run that returns has dealt with each file.
    if (std::uncaught_exceptions() <= m_uncaught)
        return;
    for (const std::string& path : m_setUnsettled) {
        // A removal that runs out of memory again has one more try.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                // The edit list's commit may have renamed it into place before it threw:
                // a file an event names stays, unless the new song goes whole.
                if (!m_newSongFlg && adlNames(lastPathName(path)))
                    break;
                static_cast<void>(m_ctx.fs.removeFile(path));
                break;
            } catch (...) { }
        }
    }
}

bool ExportCopies::adlNames(const std::string& fileName) const
{
    ResultOf<std::unique_ptr<File>> opened =
        m_ctx.fs.openFile(m_song.adlPath(), OpenMode::Read, Links::Refuse);
    if (!opened)
        return false;
    std::string text;
    char block[4096];
    for (std::uint64_t offset = 0;;) {
        const ResultOf<std::size_t> got = opened.value()->readAt(offset, block, sizeof block);
        if (!got || got.value() == 0)
            break;
        text.append(block, got.value());
        offset += got.value();
    }
    static_cast<void>(opened.value()->close());
    return text.find(fileName) != std::string::npos;
}

void ExportCopies::track(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_setUnsettled.insert(path);
}

void ExportCopies::untrack(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_setUnsettled.erase(path);
}

void ExportCopies::settle(const std::string& fileName)
{
    untrack(m_song.file(fileName));
}

void ExportCopies::removeMade(const std::string& path)
{
    m_ctx.removeMadeFile(path);
    untrack(path);
}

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
    HiddenCopy made = makeHiddenCopy(source, [this, doneBefore, expected](std::uint64_t copied) {
        m_ctx.progress.setProgressValue(static_cast<double>(doneBefore + std::min(copied, expected)));
    });
    return placeHiddenCopy(made, source, result);
}

ExportCopies::HiddenCopy ExportCopies::makeHiddenCopy(const ExportSource& source,
                                                      const std::function<void(std::uint64_t)>& onBytes)
{
    HiddenCopy made;
    const CWave::Progress progress = [&onBytes](std::uint64_t copied) { onBytes(copied); };
    // The copy lives under a hidden name, made exclusively without following links, until
    // its header is final.
    const bool converting = source.plan == ExportSource::Plan::Convert;
    CWave out(&m_ctx.fs);
    out.m_pCancel = &m_ctx.cancel;
    out.m_pProgress = &progress;
    for (int attempt = 0; attempt < 16 && !made.created; ++attempt) {
        made.temp = m_song.file(layout::recorderTempName(fileio::TempFile::UniquePart()));
        // Before the create: one that throws may have made the file.
        track(made.temp);
        // A copy gets the source's format from CopyFile; a conversion writes after this
        // header, which therefore says what it delivers.
        made.created = converting
                           ? out.CreateFile(made.temp, 1, 16, source.songRate, CWave::CreateMode::Exclusive)
                           : out.CreateFile(made.temp, 2, 16, 44100, CWave::CreateMode::Exclusive);
        made.error = made.created ? Result::success() : out.GetSystemError();
        if (!made.created)
            untrack(made.temp);  // not made, or someone else's
        // Another name is tried only while something has the one tried.
        if (!made.created && made.error.kind() != ErrorKind::Exists)
            break;
    }
    made.writeFailed = !made.created;
    std::string& readReason = made.readReason;
    if (made.created && converting) {
        out.m_pProgress = nullptr;  // the conversion reports its own amounts
        const ConvertedWrite written =
            convertTrackFile(m_ctx.fs, out, source, m_ctx.cancel, onBytes, readReason);
        made.writeFailed = written == ConvertedWrite::WriteFailed;
        made.copied = written == ConvertedWrite::Done || written == ConvertedWrite::Cancelled;
        if (made.writeFailed)
            made.error = out.GetSystemError();
    } else if (made.created) {
        try {
            made.copied = out.CopyFile(source.path);
            if (!made.copied)
                made.error = out.GetSystemError();  // the source's open, when that failed
        } catch (CWave::WAVE_ERROR) {
            made.error = out.GetSystemError();
            made.writeFailed = true;
        }
    }
    if (!made.writeFailed && made.copied) {
        made.dataBytes = out.GetChunkSize(CWave::kKindData);
        // Fewer bytes than the checks found: the file was cut or changed since.
        if (made.dataBytes != source.outBytes && !m_ctx.cancel.load() && readReason.empty()) {
            made.copied = false;
            readReason = fileMessage(source.path) + "\nthe file changed since it was checked";
        }
    }
    const bool closed = out.CloseFile(made.copied && !made.writeFailed && !m_ctx.cancel.load());
    if (made.created && made.copied && !made.writeFailed && !closed && !m_ctx.cancel.load()) {
        made.error = out.GetSystemError();
        made.writeFailed = true;
    }
    return made;
}

TrackExport ExportCopies::placeHiddenCopy(HiddenCopy& made, const ExportSource& source, ExportedTrack& result)
{
    // The messages name the file the copy is to become.
    const std::string dest = m_song.file(result.fileName);
    made.placed = true;  // whatever happens next, the hidden copy is dealt with here
    result.dataBytes = made.dataBytes;
    if (made.writeFailed) {
        // Disk full or volume gone: what is done stays, this file goes, the run ends. A
        // failure without a kind has the machine asked whether the volume went.
        const bool lost = m_ctx.volume.wentAway(made.error.ok() ? ErrorKind::Other : made.error.kind());
        if (made.created)
            removeMade(made.temp);
        tellWriteFailed(dest, writeReason(made.error), lost);
        return TrackExport::WriteFailed;
    }
    if (m_ctx.cancel.load()) {
        removeMade(made.temp);
        return TrackExport::Cancelled;
    }
    if (!made.copied) {
        // The track file went away (or changed) since the checks read it.
        removeMade(made.temp);
        m_ctx.alerts.inform("Can not open wave file !",
                            !made.readReason.empty()
                                ? made.readReason
                                : fileMessage(source.path) + "\n" +
                                      systemErrorText(made.error, "not a WAV file with format and data"));
        return TrackExport::SourceUnreadable;
    }
    return place(made.temp, result);
}

std::vector<std::optional<ExportCopies::HiddenCopy>>
ExportCopies::convertAhead(const std::vector<ExportSource>& sources)
{
    std::vector<std::optional<HiddenCopy>> made(sources.size());
    std::vector<std::size_t> converts;
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (sources[i].plan == ExportSource::Plan::Convert)
            converts.push_back(i);
    if (converts.size() < 2 || ConversionPool::machineThreads() < 2)
        return made;  // nothing runs beside it: converted in turn as it is copied
    // The workers count their bytes; this thread reports the sum.
    const std::unique_ptr<std::atomic<std::uint64_t>[]> bytes(
        new std::atomic<std::uint64_t>[converts.size()]);
    for (std::size_t k = 0; k < converts.size(); ++k)
        bytes[k] = 0;
    convertFilesInParallel(
        converts.size(),
        [&](std::size_t k) {
            const ExportSource& source = sources[converts[k]];
            made[converts[k]] = makeHiddenCopy(
                source, [&bytes, k, &source](std::uint64_t n) { bytes[k] = std::min(n, source.outBytes); });
        },
        [&] {
            std::uint64_t sum = 0;
            for (std::size_t k = 0; k < converts.size(); ++k)
                sum += bytes[k].load();
            m_ctx.progress.setProgressValue(static_cast<double>(sum));
        });
    return made;
}

void ExportCopies::removeUnplaced(const std::vector<std::optional<HiddenCopy>>& copies)
{
    for (const std::optional<HiddenCopy>& made : copies)
        if (made && made->created && !made->placed)
            removeMade(made->temp);
}

TrackExport ExportCopies::place(const std::string& temp, ExportedTrack& result)
{
    // A rename that never replaces: a file that took the name meanwhile stays, and the
    // copy takes the next free name.
    for (;;) {
        const std::string dest = m_song.file(result.fileName);
        const Result renamed = m_ctx.fs.renameNoReplace(temp, dest);
        if (renamed) {
            // In place, and still ours to remove until its event is written.
            track(dest);
            untrack(temp);
            break;
        }
        if (renamed.kind() == ErrorKind::Exists && takeFreeName(result.fileName))
            continue;
        const bool lost = m_ctx.volume.wentAway(renamed);
        removeMade(temp);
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
        removeMade(dest);
        tellWriteFailed(dest, synced.reason(), lost);
        return TrackExport::WriteFailed;
    }
    return TrackExport::Copied;
}

}  // namespace sonnelo
