#include "export/ExportJob.h"

#include "export/ExportContext.h"
#include "export/ExportCopies.h"
#include "export/ExportEditList.h"
#include "export/ExportLeftovers.h"
#include "export/ExportNewSong.h"
#include "export/ExportPlan.h"
#include "export/ExportQuestion.h"
#include "platform/Alerts.h"
#include "platform/ProgressSink.h"
#include "recorder/RecorderSong.h"
#include "transfer/AllocationUnits.h"
#include "transfer/PathMessages.h"
#include "transfer/SongLock.h"
#include "transfer/VolumeWatch.h"
#include "wave/CWave.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

namespace sonnelo {

namespace {

// A byte count for the user: GB with one decimal, MB, KB or bytes; rounded up or down
// at the precision shown.
std::string sizeText(std::uint64_t bytes, bool up)
{
    const auto scaled = [bytes, up](std::uint64_t unit) {
        return up ? (bytes + unit - 1) / unit : bytes / unit;
    };
    if (bytes >= 1000000000u) {
        const std::uint64_t tenths = scaled(100000000u);
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " GB";
    }
    if (bytes >= 1000000u)
        return std::to_string(scaled(1000000u)) + " MB";
    if (bytes >= 1000u)
        return std::to_string(scaled(1000u)) + " KB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

bool ExportReport::allCopied() const
{
    if (!checksPassed || cancelled || adlUnopened)
        return false;
    return std::all_of(tracks.begin(), tracks.end(), [](const ExportedTrack& t) {
        return t.result == TrackExport::Copied && t.eventAdded;
    });
}

ExportJob::ExportJob(FileSystem& fs, const Workspace& workspace, Alerts& alerts, ProgressSink& progress,
                     const std::atomic<bool>& cancel, ExportListener* listener)
    : m_fs(fs)
    , m_workspace(workspace)
    , m_alerts(alerts)
    , m_progress(progress)
    , m_cancelFlg(cancel)
    , m_pListener(listener)
{ }

std::uint64_t ExportJob::recorderFileBytes(std::uint64_t dataBytes)
{
    return std::uint64_t{CWave::kDataBodyOffset} + dataBytes;
}

std::uint64_t ExportJob::allocatedBytes(std::uint64_t bytes, std::uint64_t fragment)
{
    return sonnelo::allocatedBytes(bytes, fragment);
}

std::string ExportJob::fileTooLargeMessage(std::uint64_t freeBytes, std::uint64_t exportBytes)
{
    return "needs " + sizeText(exportBytes, true) + ", " + sizeText(freeBytes, false) + " free";
}

std::string ExportJob::volumeFullText(const std::string& volumeName, std::uint64_t freeBytes,
                                      std::uint64_t exportBytes)
{
    constexpr std::uint64_t kMB = 1000000;
    return volumeName + " has " + std::to_string(freeBytes / kMB) + " MB free; this export needs " +
           std::to_string((exportBytes + kMB - 1) / kMB) + " MB.";
}

std::string ExportJob::volumeFullTitle(const std::string& volumeName, std::uint64_t freeBytes,
                                       std::uint64_t exportBytes)
{
    return volumeFullText(volumeName, freeBytes, exportBytes) + "\r\n" +
           fileTooLargeTitle(freeBytes, exportBytes);
}

std::string ExportJob::fileTooLargeTitle(std::uint64_t freeBytes, std::uint64_t exportBytes)
{
    return "File too large !\r\n\r\nVEK-8:" + std::to_string(freeBytes) +
           "\r\n(available capacity inside VEK-8)\r\nWAVE:" + std::to_string(exportBytes) +
           "(Total file to transfer)";
}

namespace {

// A new song an exception (out of memory) cuts short goes whole, as a song that did not
// get every track does; a run that returns has decided that itself.
class NewSongUnwind {
public:
    NewSongUnwind(ExportContext& context, const RecorderSong& song, ExportReport& report)
        : m_ctx(context)
        , m_song(song)
        , m_report(report)
        , m_uncaught(std::uncaught_exceptions())
    { }
    ~NewSongUnwind()
    {
        if (!m_report.songCreated || m_report.songRemoved || std::uncaught_exceptions() <= m_uncaught)
            return;
        // A removal that runs out of memory again has one more try.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                ExportNewSong(m_ctx).remove(m_song, m_report);
                return;
            } catch (...) { }
        }
    }
    NewSongUnwind(const NewSongUnwind&) = delete;
    NewSongUnwind& operator=(const NewSongUnwind&) = delete;

private:
    ExportContext& m_ctx;
    const RecorderSong& m_song;
    ExportReport& m_report;
    const int m_uncaught;
};

}  // namespace

ExportReport ExportJob::run(const ExportRequest& request)
{
    ExportReport report;
    // An existing song is locked before anything reads it; a new one is locked in its
    // hidden folder before it comes into place.
    std::unique_ptr<FileLock> lock;
    if (m_fs.isDirectory(request.song.folder())) {
        ResultOf<std::unique_ptr<FileLock>> locked = songlock::lockSong(
            m_fs, request.song.folder(), request.song.name(), LockMode::Exclusive, m_cancelFlg, m_progress);
        if (!locked) {
            report.cancelled = true;
            return report;
        }
        lock = std::move(locked.value());
    }
    VolumeWatch volume(m_workspace, request.song.volumeFolder(), "export");
    ExportContext context{m_fs, m_workspace, m_alerts, m_progress, m_cancelFlg, volume};
    const NewSongUnwind newSong(context, request.song, report);
    // Read once: the names the copy opens are the ones the checks looked at.
    const TrackFileNames names = findTrackFiles(m_fs, request.sourceFolder);
    ExportPlan plan;
    if (ExportPlanner(context).make(request, names, plan, report) &&
        confirmAndMakeSong(context, request, plan, report, lock)) {
        report.checksPassed = true;
        copyTracks(context, request, plan, report);
    }
    if (volume.lost())
        report.volumeLost = volume.message();
    return report;
}

bool ExportJob::confirmAndMakeSong(ExportContext& context, const ExportRequest& request,
                                   const ExportPlan& plan, ExportReport& report,
                                   std::unique_ptr<FileLock>& lock)
{
    // Every check has passed: now the question, then the one thing a new song makes.
    const RecorderSong& song = request.song;
    const char* question = plan.newSong ? "Create new song. Are you ok?" : "Overwrite this song?";
    std::string message = songMessage(song.name());
    if (!plan.newSong) {
        // Nothing of the song is replaced: say what is added and where it plays.
        std::vector<int> tracks;
        for (const ExportSource& source : plan.sources)
            tracks.push_back(source.track);
        const std::uint32_t startSeconds =
            plan.songRate ? ExportEditList::kEventStartSample / plan.songRate : 0;
        message += "\n" + exportquestion::addedTracksText(song.name(), tracks, startSeconds, plan.tracksHeld);
    }
    if (!m_alerts.confirm(question, message)) {
        report.declined = true;
        return false;
    }
    if (plan.newSong) {
        if (!ExportNewSong(context).create(song, plan.songRate, lock))
            return false;
        report.songCreated = true;
        if (m_pListener)
            m_pListener->songListChanged(song.name());
    }
    m_progress.setProgressValue(0);
    if (m_pListener)
        m_pListener->songNameSet(song.name());
    return true;
}

void ExportJob::copyTracks(ExportContext& context, const ExportRequest& request, const ExportPlan& plan,
                           ExportReport& report)
{
    const RecorderSong& song = request.song;
    leftovers::removeFromSong(m_fs, song.folder());
    ExportEditList editList(context, song);
    if (!editList.open()) {
        report.adlUnopened = true;
        if (report.songCreated)
            ExportNewSong(context).remove(song, report);
        return;
    }

    std::uint64_t done = 0;
    m_progress.setProgressRange(0, static_cast<double>(plan.totalBytes()));
    m_progress.setProgressValue(0);

    ExportCopies copies(context, song);
    copies.setSongIsNew(report.songCreated);
    // The files to convert are converted several at once into their hidden copies; the
    // loop then puts each in place in track order, as it does a copy it makes itself.
    std::vector<std::optional<ExportCopies::HiddenCopy>> converted = copies.convertAhead(plan.sources);
    for (const std::optional<ExportCopies::HiddenCopy>& made : converted)
        if (made && made->copied && !made->writeFailed)
            done += made->dataBytes;

    std::size_t position = 0;
    for (const ExportSource& source : plan.sources) {
        std::optional<ExportCopies::HiddenCopy>& made = converted[position];
        // The whole job: "Track 2 of 3 (tr05.wav)".
        const std::string trackText = "Track " + std::to_string(++position) + " of " +
                                      std::to_string(plan.sources.size()) + " (" + lastPathName(source.path) +
                                      ")";
        m_progress.setProgressText("PC to VEK", &trackText);

        ExportedTrack result;
        result.track = source.track;
        if (!copies.takeFreeName(result.fileName)) {
            if (!context.volumeLostUnknown())
                m_alerts.inform("No free file name in this song.");
            result.result = TrackExport::NoFreeName;
            report.tracks.push_back(result);
            break;
        }
        result.result =
            made ? copies.placeHiddenCopy(*made, source, result) : copies.copy(source, done, result);
        if (result.result == TrackExport::SourceUnreadable) {
            report.tracks.push_back(result);
            // An existing song takes the other tracks; a new one goes as a whole.
            if (report.songCreated)
                break;
            continue;
        }
        if (result.result != TrackExport::Copied) {
            report.cancelled = result.result == TrackExport::Cancelled;
            report.tracks.push_back(result);
            break;
        }
        const bool added = editList.add(result);
        if (added)
            copies.settle(result.fileName);
        report.tracks.push_back(result);
        if (!added)
            break;

        if (!made)
            done += result.dataBytes;
        m_progress.setProgressValue(static_cast<double>(done));
    }
    m_progress.setProgressValue(static_cast<double>(done));
    // Converted copies the loop did not reach (it ended early) go too.
    copies.removeUnplaced(converted);
    editList.close();
    if (report.songCreated && !report.cancelled && !report.allCopied())
        ExportNewSong(context).remove(song, report);
}

}  // namespace sonnelo
