#pragma once

#include "platform/DiscRecording.h"

#include <optional>
#include <string>

namespace sonnelo {

// What measuring a file as a track found: the track, or why there is none.
struct AudioTrackCheck {
    std::optional<AudioTrack> track;
    bool missing = false;  // nothing by that name
    // Why the file makes no track, as a clause after "could not be read: " ("it is a
    // FIFO, not a regular file", "6 channels; a CD track takes mono or stereo"); empty
    // with a track or when missing.
    std::string reason;
};

// The audio track a file makes, read-only, with the reason of a refusal: a WAV file of
// CD audio is an exact copy of its data chunk, anything else the audio reader opens
// (mono or stereo) converts. DiscRecording::audioTrackForFile answers with this
// measure unless a backend knows better.
AudioTrackCheck checkAudioTrack(const std::string& path);

}  // namespace sonnelo
