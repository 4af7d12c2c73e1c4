/*
 * Plays one checked recorder track of the import request and reports its playhead. The source runs
 * on the UI thread and fixes the track and start; the maker it returns opens the stream on the
 * feeder. The two share m_pStartSeen, to which the frames played are added for the playhead.
 */
#include "gui/audition/CImportAuditionControls.h"

#include "audition/RecorderTrackStream.h"
#include "recorder/RecorderLayout.h"

namespace sonnelo {

CImportAuditionControls::CImportAuditionControls(FileSystem& fs, std::function<ImportRequest()> request,
                                                 QWidget* parent)
    : CAuditionControls(parent)
    , m_fs(fs)
    , m_request(std::move(request))
    , m_pStartSeen(std::make_shared<std::atomic<std::uint32_t>>(0))
{
    setSource([this](QString& why) -> CAuditionFeed::StreamMaker {
        const ImportRequest request = m_request();
        const int track = trackToPlay();
        if (request.song.empty() || track == 0) {
            why = tr("Check a track to play.");
            return {};
        }
        // Remembered apart from m_track, so a setTrack during the sound does not move the playhead
        // to another track.
        m_playingTrack = track;
        RecorderTrackStream::Request stream{request.song, track, request.abMode, m_startPos.value_or(0)};
        m_pStartSeen->store(stream.startPos);
        FileSystem* fs = &m_fs;
        std::shared_ptr<std::atomic<std::uint32_t>> seen = m_pStartSeen;
        // Captures copies and no this, because it runs on another thread; the shared pointer keeps
        // the position alive for it.
        return [fs, stream, seen](std::string& failure) -> std::unique_ptr<PcmStream> {
            auto opened = std::make_unique<RecorderTrackStream>(*fs, stream);
            if (!opened->open()) {
                failure = opened->failure();
                return nullptr;
            }
            // The stream may start elsewhere than asked. If it opens at 88200, then 44100 frames
            // played put the playhead at 132300.
            seen->store(opened->position());
            return opened;
        };
    });
    connect(this, &CAuditionControls::played, this, [this](qint64 frames) {
        emit playheadMoved(m_playingTrack, static_cast<std::uint32_t>(m_pStartSeen->load() + frames));
    });
}

int CImportAuditionControls::trackToPlay() const
{
    const ImportRequest request = m_request();
    const auto checked = [&request](int t) {
        return t >= 1 && t <= layout::kTrackCount && request.tracks[static_cast<std::size_t>(t - 1)];
    };
    // The pick is kept while unchecked. With tracks 3 and 5 checked and 5 picked, 5 plays; uncheck
    // 5 and 3 plays; check it again and 5 is back. A pick of 0 fails the range test before the
    // array is indexed.
    if (checked(m_track))
        return m_track;
    for (int t = 1; t <= layout::kTrackCount; ++t)
        if (checked(t))
            return t;
    return 0;
}

void CImportAuditionControls::setTrack(int track)
{
    m_track = track;
}

void CImportAuditionControls::setStartPosition(std::uint32_t songPos)
{
    m_startPos = songPos;
}

void CImportAuditionControls::forgetPicks()
{
    m_track = 0;
    m_startPos.reset();
}

void CImportAuditionControls::soundStopped()
{
    emit playheadMoved(m_playingTrack, std::nullopt);
}

}  // namespace sonnelo
