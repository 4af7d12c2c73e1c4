#pragma once

#include "audio/AudioFormat.h"

#include <string>

namespace sonnelo {

// The sample format as the user reads it: "16-bit", "24-bit", "32-bit float", or the
// library's name of the encoding ("A-law").
std::string sampleFormatText(const AudioFormat& format);

// "mono", "stereo", else "N channels".
std::string channelsText(std::uint16_t channels);

// What converting the file does, for the user, e.g.
//   "tr02.wav: 44100 Hz 24-bit → 48000 Hz 16-bit"
//   "tr03.wav: 44100 Hz 16-bit mono → 44100 Hz 16-bit stereo"
//   "tr04.wav: 44100 Hz 16-bit stereo, no conversion"
// Channels are named only when they change, or when nothing changes.
std::string conversionText(const std::string& fileName, const AudioFormat& source, const AudioTarget& target);

}  // namespace sonnelo
