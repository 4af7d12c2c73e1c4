#include "import/ImportJob.h"

#include "import/CTrackSearch.h"
#include "import/TrackWalk.h"
#include "platform/Alerts.h"
#include "platform/Cleanup.h"
#include "platform/FileSystem.h"
#include "platform/ProgressSink.h"
#include "recorder/RecorderLayout.h"
#include "recorder/SampleRate.h"
#include "recorder/WaveFormat.h"
#include "wave/CWave.h"

#include <algorithm>
#include <atomic>
#include <map>

namespace sonnelo {

namespace {

// Samples handed to one CWave call: large enough that opening the source and walking
// its chunks costs nothing, small enough for progress and cancel to follow closely.
constexpr std::uint32_t kChunkSamples = 1u << 22;

std::string fileMessage(const std::string& path)
{
    return "file : " + path;
}

std::string importFailedTitle(int track)
{
    return "Can not import track " + std::to_string(track) + " !";
}

// The stretch of the song a track file holds.
struct Window {
    std::uint32_t start = 0;  // song position of output sample 0
    std::uint32_t end = 0;    // song position just past the last output sample
};

// Lays the pieces of one track's walk into its output file, as far as the window
// reaches: sources copied, gaps silent, samples written reported as they land.
class TrackAssembly {
public:
    TrackAssembly(const RecorderSong& song, const CTrackSearch& search, CWave& out, Window window,
                  ProgressSink& progress, const std::atomic<bool>& cancel)
        : m_song(song)
        , m_search(search)
        , m_out(out)
        , m_window(window)
        , m_progress(progress)
        , m_cancelFlg(cancel)
    { }

    // The walk's sink: false ends the walk (window done, failure or cancel).
    bool writePiece(const TrackPiece& piece);

    const std::string& failure() const { return m_strFailure; }
    bool sourced() const { return m_sourcedFlg; }

private:
    // Why the event's source cannot play ("" = it can), once per source file.
    std::string sourceProblem(const TimelineEvent& e, std::string& path);
    // Song positions [from, to) of the piece, in chunks; false on failure or cancel.
    bool writeRange(const TrackPiece& piece, const std::string& srcPath, std::uint32_t from,
                    std::uint32_t to);

    const RecorderSong& m_song;
    const CTrackSearch& m_search;
    CWave& m_out;
    Window m_window;
    ProgressSink& m_progress;
    const std::atomic<bool>& m_cancelFlg;
    std::map<std::string, std::string> m_sourceProblems;  // source path -> why it cannot play
    std::string m_strFailure;
    bool m_sourcedFlg = false;  // a sample inside the window comes from a source
    std::uint64_t m_written = 0;
};

std::string TrackAssembly::sourceProblem(const TimelineEvent& e, std::string& path)
{
    path = m_song.file(e.srcFileName);
    if (!layout::isPlainFileName(e.srcFileName))
        return fileMessage(path) + "\nThe source is not a file of the song folder.";
    auto found = m_sourceProblems.find(path);
    if (found != m_sourceProblems.end())
        return found->second;
    std::string problem;
    const WaveFormat format = readWaveFormat(path);
    if (!format.opened) {
        problem = fileMessage(path) + "\nThe source file can not be opened.";
    } else if (!isRecorderTrack(format)) {
        problem = fileMessage(path) + "\nThe source is " + std::to_string(format.bits) + " bit, " +
                  std::to_string(format.channels) + " channel(s); only 16 bit mono can be imported.";
    }
    m_sourceProblems.emplace(path, problem);
    return problem;
}

bool TrackAssembly::writeRange(const TrackPiece& piece, const std::string& srcPath, std::uint32_t from,
                               std::uint32_t to)
{
    for (std::uint32_t at = from; at < to;) {
        const std::uint32_t n = std::min(kChunkSamples, to - at);
        const std::uint32_t outByte = (at - m_window.start) * 2u;  // length <= kMaxTrackSamples
        bool ok;
        const std::uint64_t srcSample = std::uint64_t{piece.srcPos} + (at - piece.songPos);
        if (piece.kind == TrackPiece::Kind::Silence || srcSample * 2 + std::uint64_t{n} * 2 > 0xFFFFFFFFull) {
            // Past what any source file can hold: the source has ended, so silence.
            ok = m_out.WriteZeroData(n * 2u, outByte);
        } else {
            ok = m_out.CopyData(srcPath, n * 2u, static_cast<std::uint32_t>(srcSample * 2), outByte);
        }
        if (!ok) {
            m_strFailure = m_out.GetError() == CWave::WAVE_ERR_OPEN
                               ? fileMessage(srcPath) + "\nThe source file can not be read."
                               : fileMessage(m_out.GetPathName()) + "\nThe file can not be written.";
            return false;
        }
        if (m_cancelFlg.load())
            return false;
        at += n;
        m_written += n;
        m_progress.setProgressValue(static_cast<double>(m_written));
    }
    return true;
}

bool TrackAssembly::writePiece(const TrackPiece& piece)
{
    const std::uint64_t pieceEnd = std::uint64_t{piece.songPos} + piece.length;
    if (piece.songPos >= m_window.end)
        return false;  // past the window: the walk need not go on
    const std::uint32_t from = std::max(piece.songPos, m_window.start);
    const std::uint32_t to = static_cast<std::uint32_t>(std::min<std::uint64_t>(pieceEnd, m_window.end));
    if (from < to) {
        std::string srcPath;
        if (piece.kind == TrackPiece::Kind::Copy) {
            m_sourcedFlg = true;
            std::string problem = sourceProblem(m_search.events()[piece.eventIndex], srcPath);
            if (!problem.empty()) {
                m_strFailure = problem;
                return false;
            }
        }
        if (!writeRange(piece, srcPath, from, to))
            return false;
    }
    if (pieceEnd >= m_window.end)
        return false;
    return !m_cancelFlg.load();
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
    const std::string adlPath = request.song.adlPath();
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

bool ImportJob::mayReplaceTrackFile(const std::string& outPath)
{
    if (!m_fs.exists(outPath))
        return true;
    if (!m_alerts.confirm("Overwrite wave file.\nAre you oke?\n", fileMessage(outPath)))
        return false;
    // Not examined here: a file that stays in the way is reported by the create below.
    static_cast<void>(m_fs.removeFile(outPath));
    return true;
}

TrackResult ImportJob::importTrack(const ImportRequest& request, const SongTimeline& song,
                                   CTrackSearch& search, int track, bool& stopImport)
{
    const std::string trackText = "Track" + std::to_string(track);
    m_progress.setProgressText("VEK to PC", &trackText);

    const std::string outPath = layout::trackFilePath(request.destFolder, track);
    if (!mayReplaceTrackFile(outPath))
        return TrackResult::Declined;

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
    const std::uint32_t rate = sampleRateHz(song.sampleRateCode);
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
    m_progress.setProgressValue(0);
    TrackAssembly assembly(request.song, search, out, window, m_progress, m_cancelFlg);
    const TrackWalkEnd end = walkTrack(search, static_cast<std::uint16_t>(track), fileEnd,
                                       [&](const TrackPiece& piece) { return assembly.writePiece(piece); });

    TrackOutcome outcome;
    outcome.closed = out.CloseFile();
    outcome.nothingToPlay = end == TrackWalkEnd::NothingToPlay;
    outcome.sourced = assembly.sourced();
    outcome.failure = assembly.failure();
    const bool beyondA = request.abMode && fileEnd > window.start;
    return finishTrack(outPath, outcome, beyondA && !outcome.sourced, track, stopImport);
}

TrackResult ImportJob::finishTrack(const std::string& outPath, const TrackOutcome& outcome,
                                   bool emptyBetweenAB, int track, bool& stopImport)
{
    if (m_cancelFlg.load()) {
        removeUnfinishedFile(m_fs, m_alerts, outPath);
        stopImport = true;
        return TrackResult::Cancelled;
    }
    if (!outcome.failure.empty() || !outcome.closed) {
        removeUnfinishedFile(m_fs, m_alerts, outPath);
        failTrack(track, outcome.failure.empty() ? fileMessage(outPath) + "\nThe file can not be written."
                                                 : outcome.failure);
        return TrackResult::Failed;
    }
    if (outcome.nothingToPlay) {
        removeUnfinishedFile(m_fs, m_alerts, outPath);
        return TrackResult::Nothing;
    }
    if (emptyBetweenAB) {
        // The track goes on past A, yet not one sample between A and B comes from a source.
        removeUnfinishedFile(m_fs, m_alerts, outPath);
        return TrackResult::Nothing;
    }
    return TrackResult::Written;
}

}  // namespace sonnelo
