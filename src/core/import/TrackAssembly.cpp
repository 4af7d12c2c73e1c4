/*
 * Turns the pieces of one track's walk into output samples, cut to a window of the song. Each
 * piece goes through writePiece, which clips it, checks its source, records silence caused by a
 * source that is too short, and passes the rest to writeRange for copying in chunks. Source checks
 * and lengths are cached by path, and the silence counts rely on that cache being filled first. A
 * false return ends the walk for a finished window, a cancel or an error, and only an error sets
 * the failure text. importWindow works out the window beforehand.
 */
#include "import/TrackAssembly.h"

#include "platform/FileSystem.h"
#include "platform/ProgressSink.h"
#include "recorder/RecorderLayout.h"
#include "recorder/WaveFormat.h"
#include "transfer/PathMessages.h"

#include <algorithm>

namespace sonnelo {

namespace {

// Samples handed to one CWave call: large enough that opening the source and walking
// its chunks costs nothing, small enough for progress and cancel to follow closely.
constexpr std::uint32_t kChunkSamples = 1u << 22;

}  // namespace

std::string TrackAssembly::sourceProblem(const TimelineEvent& e, std::string& path)
{
    // The path is set before any return, since the caller needs it for the copy and for the length
    // lookup.
    path = m_song.file(e.srcFileName);
    if (!layout::isPlainFileName(e.srcFileName))
        return fileMessage(path) + "\nThe source is not a file of the song folder.";
    // A source that passed is cached too, as an empty text, so a file used by many events is
    // examined once.
    auto found = m_sourceProblems.find(path);
    if (found != m_sourceProblems.end())
        return found->second;
    std::string problem;
    // A link in the song folder could lead anywhere: sources are opened only as the
    // files themselves.
    const WaveFormat format = readWaveFormat(path, Links::Refuse, &m_fs);
    if (!format.opened) {
        // Opened once more for the system's reason (readWaveFormat keeps none).
        std::string why = "The source file can not be opened.";
        const auto opened = m_fs.openFile(path, OpenMode::Read, Links::Refuse);
        if (opened) {
            why += "\nnot a WAV file";
        } else if (opened.kind() == ErrorKind::Link) {
            why = m_song.name() + "/" + e.srcFileName +
                  " is a symbolic link; sources are not followed out of the song folder.";
        } else {
            why += "\n" + opened.reason();
        }
        problem = fileMessage(path) + "\n" + why;
    } else if (!isRecorderTrack(format)) {
        problem = fileMessage(path) + "\nThe source is " + std::to_string(format.bits) + " bit, " +
                  std::to_string(format.channels) + " channel(s); only 16 bit mono can be imported.";
    }
    m_sourceProblems.emplace(path, problem);
    // 16-bit mono takes two bytes a sample, so 96000 data bytes are 48000 samples. noteFarPast and
    // notePastEndStart look this entry up by path; without it they would see a length of 0.
    m_sourceSamples.emplace(path, format.dataBytes / 2u);
    return problem;
}

bool TrackAssembly::writeRange(const TrackPiece& piece, const std::string& srcPath, std::uint32_t from,
                               std::uint32_t to)
{
    for (std::uint32_t at = from; at < to;) {
        const std::uint32_t n = std::min(kChunkSamples, to - at);
        const std::uint32_t outByte = (at - m_window.start) * 2u;  // length <= kMaxTrackSamples
        bool ok;
        // Kept in 64 bits so that a far source position cannot wrap: sample 3000000000 is byte
        // 6000000000, which cut to 32 bits would be 1705032704, a wrong place in the file.
        const std::uint64_t srcSample = std::uint64_t{piece.srcPos} + (at - piece.songPos);
        if (piece.kind == TrackPiece::Kind::Silence || srcSample * 2 + std::uint64_t{n} * 2 > 0xFFFFFFFFull) {
            // Past what any source file can hold: the source has ended, so silence.
            ok = m_out.writeSilence(n * 2u, outByte);
        } else {
            ok = m_out.copySource(srcPath, n * 2u, static_cast<std::uint32_t>(srcSample * 2), outByte);
        }
        if (!ok) {
            // The system's reason is added when there is one. A source that failed without one is
            // reported as having no data chunk.
            const Result& error = m_out.systemError();
            std::string why = !error.ok() ? "\n" + error.reason() : std::string();
            if (error.ok() && m_out.sourceFailed())
                why = "\nThe file has no data chunk.";
            m_strFailure = m_out.sourceFailed()
                               ? fileMessage(srcPath) + "\nThe source file can not be read." + why
                               : fileMessage(m_out.outputName()) + "\nThe file can not be written." + why;
            return false;
        }
        // A cancel leaves the failure text empty, and the chunk just laid down is not added to the
        // written count.
        if (m_cancelFlg.load())
            return false;
        at += n;
        m_written += n;
        m_progress.setProgressValue(static_cast<double>(m_progressBase + m_written));
    }
    return true;
}

void TrackAssembly::noteFarPast(const TrackPiece& piece, const std::string& srcPath, std::uint32_t from,
                                std::uint32_t to)
{
    const TimelineEvent& e = m_search.events()[piece.eventIndex];
    const std::uint64_t held = m_sourceSamples[srcPath];
    const std::uint64_t remaining = held > e.srcSt ? held - e.srcSt : 0;
    const std::uint64_t length = e.destEnd - e.destSt;
    // The test takes the event's whole length, not the clipped piece. With 1000 samples held and
    // an in-point of 400, 600 remain, so an event of up to 1600 samples is not noted and one of
    // 1601 is.
    if (length <= remaining + held)
        return;
    // Source samples [first, first + n) play at [from, to); those at or past its end are silence.
    const std::uint64_t first = std::uint64_t{piece.srcPos} + (from - piece.songPos);
    const std::uint64_t n = to - from;
    // With 1000 samples held, a stretch of 300 starting at source sample 900 has 100 audible and
    // adds 200 of silence.
    const std::uint64_t audible = first >= held ? 0 : std::min(n, held - first);
    if (n > audible)
        m_farPastSilence[e.srcFileName] += n - audible;
}

bool TrackAssembly::notePastEndStart(const TrackPiece& piece, const std::string& srcPath, std::uint32_t from,
                                     std::uint32_t to)
{
    const TimelineEvent& e = m_search.events()[piece.eventIndex];
    const std::uint64_t held = m_sourceSamples[srcPath];
    if (e.srcSt < held)
        return false;
    // One event can reach here in several pieces; they share one record, and their silence adds up
    // in it.
    auto found = std::find_if(m_pastEndStarts.begin(), m_pastEndStarts.end(), [&](const PastEndStart& p) {
        return p.entryNo == e.entryNo && p.source == e.srcFileName && p.inPoint == e.srcSt;
    });
    if (found == m_pastEndStarts.end())
        found = m_pastEndStarts.insert(m_pastEndStarts.end(),
                                       PastEndStart{e.entryNo, e.srcFileName, e.srcSt, held, 0});
    found->silence += to - from;
    return true;
}

bool TrackAssembly::writePiece(const TrackPiece& piece)
{
    // Summed in 64 bits, as position plus length may pass the 32-bit range.
    const std::uint64_t pieceEnd = std::uint64_t{piece.songPos} + piece.length;
    if (piece.songPos >= m_window.end)
        return false;  // past the window: the walk need not go on
    // The piece is clipped to the window: for a window of 1000 to 5000, a piece at 800 with length
    // 500 is written from 1000 to 1300.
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
            // An event that starts past its source's end is recorded there alone, so the same
            // silence is not counted in both reports.
            if (!notePastEndStart(piece, srcPath, from, to))
                noteFarPast(piece, srcPath, from, to);
        }
        if (!writeRange(piece, srcPath, from, to))
            return false;
    }
    // A piece that reaches the window's end completes it, so the walk stops without a failure
    // text.
    if (pieceEnd >= m_window.end)
        return false;
    return !m_cancelFlg.load();
}

TrackWindow importWindow(const CTrackSearch& search, std::uint16_t track, std::uint32_t fileEnd, bool abMode,
                         std::uint32_t locateA, std::uint32_t locateB)
{
    // The A-B import is the whole track cut to song positions A..B.
    TrackWindow window{0, fileEnd};
    // The end is held between A and the file end. With A 1000, B 9000 and a file end of 5000 the
    // window is 1000 to 5000; with B 500 it is 1000 to 1000, which is empty.
    if (abMode)
        window = TrackWindow{locateA, std::max(locateA, std::min(locateB, fileEnd))};
    // A window of silence alone makes no file.
    if (!takesSourceSample(search, track, window.start, window.end))
        window = TrackWindow{};
    return window;
}

}  // namespace sonnelo
