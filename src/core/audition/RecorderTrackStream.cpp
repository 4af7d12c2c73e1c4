/*
 * Plays a recorder track in two stages. open() loads the song, works out the window, stores the
 * walk's pieces and tries every source once; read() then has fillBlock() assemble one block of
 * samples at a time from those stored pieces. Blocks follow each other in song positions, and the
 * end of the current block is where the next one starts. format() gives rate 0 until open() has
 * read the song.
 */
#include "audition/RecorderTrackStream.h"

#include "adl/EditListRecovery.h"
#include "adl/SampleRates.h"
#include "import/ImportJob.h"
#include "import/SongTimeline.h"
#include "import/TrackSampleSink.h"
#include "platform/ProgressSink.h"

#include <algorithm>
#include <cstring>

namespace sonnelo {

namespace {

// Listening reports no progress: the player follows what it has played.
class SilentProgress : public ProgressSink {
public:
    void setProgressText(const std::string&, const std::string*) override { }
    void setProgressRange(double, double) override { }
    void setProgressValue(double) override { }
};

}  // namespace

RecorderTrackStream::RecorderTrackStream(FileSystem& fs, Request request)
    : m_fs(fs)
    , m_request(std::move(request))
{ }

// Empties the window as well as the block, so a later read() finds nothing to assemble. It returns
// false so that open() can report and leave in one statement.
bool RecorderTrackStream::fail(const std::string& why)
{
    m_strFailure = why;
    m_window = TrackWindow{};
    m_pieces.clear();
    m_block.clear();
    m_nBlockUsed = 0;
    m_blockStart = 0;
    return false;
}

bool RecorderTrackStream::open()
{
    const auto track = static_cast<std::uint16_t>(m_request.track);
    SongTimeline song;
    std::string refusal;
    // As the import reads it: a song whose edit list lost its name in a power cut plays too.
    if (!loadSongTimeline(editlist::pathToRead(m_fs, m_request.song.adlPath()), song, &refusal))
        return fail("The song's edit list can not be read: " + refusal);
    // Equal points are refused too, since A = B = 1000 would enclose no samples.
    if (m_request.abMode && song.locateA >= song.locateB)
        return fail(ImportJob::kInvalidLocateText);
    m_rate = sampleRateHz(song.sampleRateCode);
    if (m_rate == 0)
        return fail(ImportJob::unknownRateText(song.sampleRateCode));

    m_pSearch = std::make_unique<CTrackSearch>(song.events);
    const std::uint32_t fileEnd = trackFileEnd(*m_pSearch, track);
    m_window = importWindow(*m_pSearch, track, fileEnd, m_request.abMode, song.locateA, song.locateB);
    const std::string nothing =
        "Track " + std::to_string(m_request.track) +
        (m_request.abMode ? " plays nothing between locate points A and B." : " plays nothing in this song.");
    // The window runs from start up to but not including end. Testing this first also keeps the
    // unsigned subtraction below from wrapping.
    if (m_window.end <= m_window.start)
        return fail(nothing);
    if (m_window.end - m_window.start > ImportJob::kMaxTrackSamples)
        return fail(ImportJob::kTrackTooLongText);

    // Song position just past the last stored piece. The walk stops as soon as this reaches the
    // window's end, and a piece starting at or after the end is not stored.
    std::uint32_t covered = 0;
    const TrackWalkEnd end = walkTrack(*m_pSearch, track, fileEnd, [&](const TrackPiece& piece) {
        if (piece.songPos >= m_window.end)
            return false;
        m_pieces.push_back(piece);
        covered = piece.songPos + piece.length;
        return covered < m_window.end;
    });
    if (end == TrackWalkEnd::NothingToPlay)
        return fail(nothing);
    // The walk stopped early. With a window end of 100000 and a last piece at 60000 of length
    // 30000, covered is 90000 and the track is refused rather than cut short.
    if (covered < m_window.end)
        return fail("The events of track " + std::to_string(m_request.track) +
                    " could not be followed past song position " + std::to_string(covered) + ".");

    // The import refuses the whole track for one source it cannot play: so does listening,
    // before the first sample. An empty buffer takes no bytes, only the source checks.
    std::vector<std::uint8_t> none;
    MemoryTrackSink check(m_fs, none, 0);
    SilentProgress progress;
    TrackAssembly assembly(m_fs, m_request.song, *m_pSearch, check, m_window, progress, 0, m_neverCancelled);
    for (const TrackPiece& piece : m_pieces)
        if (!assembly.writePiece(piece))
            break;
    if (!assembly.failure().empty())
        return fail(assembly.failure());

    // A start before the window moves to its first sample; one past the end moves to the end, so
    // open() succeeds and the first read() returns 0.
    m_blockStart = std::clamp(m_request.startPos, m_window.start, m_window.end);
    m_block.clear();
    m_nBlockUsed = 0;
    return true;
}

bool RecorderTrackStream::fillBlock()
{
    // The position after the current block, at two bytes a sample. A window of 0 to 40000 gives
    // blocks 0 to 32768 and 32768 to 40000, then stops. At the end nothing is changed, so
    // position() stays at the window's end.
    const std::uint32_t from = m_blockStart + static_cast<std::uint32_t>(m_block.size() / 2);
    if (from >= m_window.end || !m_strFailure.empty())
        return false;
    const std::uint32_t to = from + std::min(kBlockSamples, m_window.end - from);
    m_blockStart = from;
    // Filled with zeros first, so samples that no piece writes play as silence.
    m_block.assign(std::size_t{to - from} * 2u, 0);
    m_nBlockUsed = 0;

    MemoryTrackSink sink(m_fs, m_block, 0);
    SilentProgress progress;
    // Each block gets its own assembly, limited to this block's window, because a piece may span
    // several blocks and is passed whole each time.
    TrackAssembly assembly(m_fs, m_request.song, *m_pSearch, sink, TrackWindow{from, to}, progress, 0,
                           m_neverCancelled);
    // The first piece that reaches into the block: the last one starting at or before it.
    auto piece = std::upper_bound(m_pieces.begin(), m_pieces.end(), from,
                                  [](std::uint32_t pos, const TrackPiece& p) { return pos < p.songPos; });
    // With pieces at 0, 1000 and 50000 and from = 32768, the search lands on 50000; the step back
    // reaches the piece at 1000, which may still be sounding here.
    if (piece != m_pieces.begin())
        --piece;
    for (; piece != m_pieces.end(); ++piece)
        if (!assembly.writePiece(*piece))
            break;
    if (!assembly.failure().empty()) {
        m_strFailure = assembly.failure();
        // Drops the partly assembled block so none of it is played; the failure text makes later
        // calls stop at the check above.
        m_block.clear();
        return false;
    }
    return true;
}

std::size_t RecorderTrackStream::read(std::uint8_t* buffer, std::size_t size)
{
    size &= ~std::size_t{1};
    std::size_t done = 0;
    while (done < size) {
        // A successful fillBlock() leaves at least one sample, so each pass copies something and
        // the loop can't stall.
        if (m_nBlockUsed == m_block.size() && !fillBlock())
            break;
        const std::size_t n = std::min(size - done, m_block.size() - m_nBlockUsed);
        std::memcpy(buffer + done, m_block.data() + m_nBlockUsed, n);
        m_nBlockUsed += n;
        done += n;
    }
    return done;
}

}  // namespace sonnelo
