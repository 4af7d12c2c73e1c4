#pragma once

#include "audition/PcmStream.h"
#include "cd/TrackSectorReader.h"
#include "platform/DiscRecording.h"

#include <memory>
#include <string>

namespace sonnelo {

// One CD track as a disc gets it (16-bit stereo at 44100 Hz): the sector reader the
// image drive and the burn pull from, an exact copy or converted, with the zeros to the
// end of the last sector.
class CdTrackStream : public PcmStream {
public:
    explicit CdTrackStream(AudioTrack track);

    // Measures the file as the CD writer does; false with failure() when it makes no track.
    static std::unique_ptr<CdTrackStream> forFile(const std::string& path, std::string& failure);

    bool open();

    PcmFormat format() const override;
    std::size_t read(std::uint8_t* buffer, std::size_t size) override;
    const std::string& failure() const override { return m_strFailure; }

    const AudioTrack& track() const { return m_track; }

private:
    AudioTrack m_track;
    std::unique_ptr<TrackSectorReader> m_pReader;
    bool m_endFlg = false;
    std::string m_strFailure;
};

}  // namespace sonnelo
