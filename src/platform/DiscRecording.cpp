#include "platform/DiscRecording.h"

namespace sonnelo {

// Measured with CWave once the WAV class is in the build.
std::optional<AudioTrack> DiscRecording::audioTrackForFile(const std::string&)
{
    return std::nullopt;
}

}  // namespace sonnelo
