/*
 * Plays a file as CD audio by handing every read to a sector reader that open() creates. forFile()
 * returns a stream that is measured but not yet opened, and until open() succeeds read() gives 0
 * bytes with no failure text.
 */
#include "audition/CdTrackStream.h"

#include "cd/CdTrackMeasure.h"
#include "platform/CdAudioFormat.h"
#include "transfer/PathMessages.h"

namespace sonnelo {

CdTrackStream::CdTrackStream(AudioTrack track)
    : m_track(std::move(track))
{ }

std::unique_ptr<CdTrackStream> CdTrackStream::forFile(const std::string& path, std::string& failure)
{
    const AudioTrackCheck check = checkAudioTrack(path);
    if (!check.track) {
        failure =
            fileMessage(path) + "\n" +
            (check.missing ? std::string("The file is not there.") : "could not be read: " + check.reason);
        return nullptr;
    }
    return std::make_unique<CdTrackStream>(*check.track);
}

PcmFormat CdTrackStream::format() const
{
    return PcmFormat{cdaudio::kSampleRate, cdaudio::kChannels};
}

bool CdTrackStream::open()
{
    m_pReader = TrackSectorReader::forTrack(m_track);
    if (!m_pReader->open()) {
        m_strFailure = m_pReader->error();
        m_endFlg = true;
        return false;
    }
    return true;
}

std::size_t CdTrackStream::read(std::uint8_t* buffer, std::size_t size)
{
    // A request smaller than one frame becomes 0 here and returns 0 without ending the stream.
    size -= size % AudioTrack::kFrameBytes;
    if (m_endFlg || !m_pReader || size == 0)
        return 0;
    // The readers fill all that is asked but at the end.
    const long got = m_pReader->read(buffer, size);
    if (got < 0) {
        m_strFailure = m_pReader->error();
        m_endFlg = true;
        return 0;
    }
    // Remembering the short read means later calls return 0 without asking the reader again.
    if (static_cast<std::size_t>(got) < size)
        m_endFlg = true;
    return static_cast<std::size_t>(got);
}

}  // namespace sonnelo
