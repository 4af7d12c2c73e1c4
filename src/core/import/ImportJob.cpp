#include "import/ImportJob.h"

#include "import/CTrackSearch.h"
#include "import/TrackWalk.h"
#include "platform/Alerts.h"
#include "platform/FileSystem.h"
#include "platform/ProgressSink.h"
#include "recorder/RecorderLayout.h"
#include "wave/CWave.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace sonnelo {

namespace {

// Samples handed to one CWave call: large enough that opening the source and walking
// its chunks costs nothing, small enough for progress and cancel to follow closely.
constexpr std::uint32_t kChunkSamples = 1u << 22;
constexpr std::int64_t kProgressIntervalMs = 200;

std::string fileMessage(const std::string& path)
{
    return "file : " + path;
}

std::string importFailedTitle(int track)
{
    return "Can not import track " + std::to_string(track) + " !";
}

std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool ImportReport::allWritten() const
{
    return std::all_of(tracks.begin(), tracks.end(), [](const auto& t) {
        return t.second == TrackResult::Written || t.second == TrackResult::Nothing;
    });
}

ImportJob::ImportJob(FileSystem& fs, Alerts& alerts, ProgressSink& progress, const std::atomic<bool>& cancel)
    : m_fs(fs)
    , m_alerts(alerts)
    , m_progress(progress)
    , m_cancelFlg(cancel)
{ }

ImportReport ImportJob::run(const ImportRequest& request)
{
    ImportReport report;
    const std::string adlPath = layout::songAdlPath(request.volumeFolder, request.songName);
    if (!m_fs.exists(adlPath))
        return report;

    SongTimeline song;
    std::string adlRefusal;
    if (!loadSongTimeline(adlPath, song, &adlRefusal)) {
        m_alerts.inform("Can not open ADL file !", adlRefusal);
        return report;
    }
    if (request.abMode && song.locateA >= song.locateB) {
        m_alerts.inform("Invalid locate point !\nLocateA >= LocateB");
        return report;
    }

    CTrackSearch search(song.events);
    report.started = true;
    for (int track = 1; track <= layout::kTrackCount; ++track) {
        if (!request.tracks[static_cast<std::size_t>(track - 1)])
            continue;
        bool stopImport = false;
        const TrackResult result = importTrack(request, song, search, track, stopImport);
        report.tracks.emplace_back(track, result);
        if (result == TrackResult::Cancelled)
            report.cancelled = true;
        if (stopImport)
            break;
    }
    return report;
}

void ImportJob::failTrack(int track, const std::string& message)
{
    m_alerts.inform(importFailedTitle(track), message);
}

void ImportJob::reportProgress(std::uint64_t written, bool force)
{
    const std::int64_t now = nowMs();
    if (!force && now - m_lastProgressMs < kProgressIntervalMs)
        return;
    m_lastProgressMs = now;
    m_progress.setProgressValue(static_cast<double>(written));
}

TrackResult ImportJob::importTrack(const ImportRequest& request, const SongTimeline& song,
                                   CTrackSearch& search, int track, bool& stopImport)
{
    const std::string trackText = "Track" + std::to_string(track);
    m_progress.setProgressText("VEK to PC", &trackText);

    const std::string outPath = layout::trackFilePath(request.destFolder, track);
    if (m_fs.exists(outPath)) {
        if (!m_alerts.confirm("Overwrite wave file.\nAre you oke?\n", fileMessage(outPath)))
            return TrackResult::Declined;
        m_fs.removeFile(outPath);
    }

    EVENTPOS fileEndPos;
    CTimeCode fileEndTc;
    search.searchFileEndPos(static_cast<std::uint16_t>(track), fileEndPos, fileEndTc);
    const std::uint32_t fileEnd = fileEndTc.m_word;
    if (fileEnd == 0)
        return TrackResult::Nothing;

    // The A-B import is the whole track cut to song positions A..B.
    Window window{0, fileEnd};
    if (request.abMode) {
        window.start = song.locateA;
        window.end = std::max(song.locateA, std::min(song.locateB, fileEnd));
    }
    const std::uint32_t length = window.end - window.start;
    if (length > kMaxTrackSamples) {
        failTrack(track, fileMessage(outPath) + "\nThe track is longer than a WAV file can hold.");
        return TrackResult::Failed;
    }
    const std::uint32_t rate = sampleRateOfCode(song.sampleRateCode);
    if (rate == 0) {
        failTrack(track,
                  "The song's sample rate code " + std::to_string(song.sampleRateCode) + " is not known.");
        return TrackResult::Failed;
    }

    CWave out;
    out.m_pCancel = &m_cancelFlg;
    if (!out.CreateFile(outPath, 1, 16, rate)) {
        m_alerts.inform("Can not create wave file !", fileMessage(outPath));
        stopImport = true;
        return TrackResult::Failed;
    }

    m_progress.setProgressRange(0, static_cast<double>(length));
    reportProgress(0, true);

    std::map<std::string, std::string> sourceProblems;  // source path -> why it cannot play ("" = fine)
    auto sourceProblem = [&](const TimelineEvent& e, std::string& path) -> std::string {
        path = layout::songFilePath(request.volumeFolder, request.songName, e.srcFileName);
        if (!layout::isPlainFileName(e.srcFileName))
            return fileMessage(path) + "\nThe source is not a file of the song folder.";
        auto found = sourceProblems.find(path);
        if (found != sourceProblems.end())
            return found->second;
        std::string problem;
        CWave src;
        std::uint16_t channels = 0, bits = 0;
        std::uint32_t srcRate = 0;
        if (!src.OpenFile(path, true)) {
            problem = fileMessage(path) + "\nThe source file can not be opened.";
        } else if (!src.GetFormat(channels, bits, srcRate) || channels != 1 || bits != 16) {
            problem = fileMessage(path) + "\nThe source is " + std::to_string(bits) + " bit, " +
                      std::to_string(channels) + " channel(s); only 16 bit mono can be imported.";
        }
        src.CloseFile();
        sourceProblems.emplace(path, problem);
        return problem;
    };

    std::string failure;
    bool sourced = false;  // a sample inside the window comes from a source
    std::uint64_t written = 0;

    auto writePiece = [&](const TrackPiece& piece) -> bool {
        const std::uint64_t pieceEnd = std::uint64_t{piece.songPos} + piece.length;
        if (piece.songPos >= window.end)
            return false;  // past the window: the walk need not go on
        const std::uint32_t from = std::max(piece.songPos, window.start);
        const std::uint32_t to = static_cast<std::uint32_t>(std::min<std::uint64_t>(pieceEnd, window.end));
        if (from < to) {
            std::string srcPath;
            if (piece.kind == TrackPiece::Kind::Copy) {
                sourced = true;
                std::string problem = sourceProblem(search.events()[piece.eventIndex], srcPath);
                if (!problem.empty()) {
                    failure = problem;
                    return false;
                }
            }
            for (std::uint32_t at = from; at < to;) {
                const std::uint32_t n = std::min(kChunkSamples, to - at);
                const std::uint32_t outByte = (at - window.start) * 2u;  // length <= kMaxTrackSamples
                bool ok;
                const std::uint64_t srcSample = std::uint64_t{piece.srcPos} + (at - piece.songPos);
                if (piece.kind == TrackPiece::Kind::Silence ||
                    srcSample * 2 + std::uint64_t{n} * 2 > 0xFFFFFFFFull) {
                    // Past what any source file can hold: the source has ended, so silence.
                    ok = out.WriteZeroData(n * 2u, outByte);
                } else {
                    ok = out.CopyData(srcPath, n * 2u, static_cast<std::uint32_t>(srcSample * 2), outByte);
                }
                if (!ok) {
                    failure = out.GetError() == CWave::WAVE_ERR_OPEN
                                  ? fileMessage(srcPath) + "\nThe source file can not be read."
                                  : fileMessage(outPath) + "\nThe file can not be written.";
                    return false;
                }
                if (m_cancelFlg.load())
                    return false;
                at += n;
                written += n;
                reportProgress(written, false);
            }
        }
        if (pieceEnd >= window.end)
            return false;
        return !m_cancelFlg.load();
    };

    const TrackWalkEnd end = walkTrack(search, static_cast<std::uint16_t>(track), fileEnd, writePiece);
    reportProgress(written, true);
    const bool closed = out.CloseFile();

    if (m_cancelFlg.load()) {
        m_fs.removeFile(outPath);
        stopImport = true;
        return TrackResult::Cancelled;
    }
    if (!failure.empty() || !closed) {
        m_fs.removeFile(outPath);
        failTrack(track, failure.empty() ? fileMessage(outPath) + "\nThe file can not be written." : failure);
        return TrackResult::Failed;
    }
    if (end == TrackWalkEnd::NothingToPlay) {
        m_fs.removeFile(outPath);
        return TrackResult::Nothing;
    }
    if (request.abMode && fileEnd > window.start && !sourced) {
        // The track goes on past A, yet not one sample between A and B comes from a source.
        m_fs.removeFile(outPath);
        return TrackResult::Nothing;
    }
    return TrackResult::Written;
}

}  // namespace sonnelo
