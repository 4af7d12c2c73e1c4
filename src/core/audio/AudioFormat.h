#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <string>

namespace sonnelo {

// How the samples of a file are stored. Pcm8 covers signed and unsigned 8-bit; Other is
// anything that is not plain PCM or IEEE float (A-law, ADPCM, Vorbis...).
enum class SampleFormat { Pcm8, Pcm16, Pcm24, Pcm32, Float, Double, Other };

// What a computer-side audio file holds, as its reader found it.
struct AudioFormat {
    std::string container;  // "WAV", "WAVEX", "AIFF", "FLAC"..., else the library's name
    std::string encoding;   // the library's name of the sample encoding, "Signed 24 bit PCM"
    SampleFormat sample = SampleFormat::Other;
    int bits = 0;  // bits per sample; 0 when the encoding has no fixed width
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    std::uint64_t frames = 0;
};

// What a conversion delivers: always 16-bit PCM, at this rate and channel count.
struct AudioTarget {
    std::uint32_t rate = 44100;
    std::uint16_t channels = 2;
};

// Audio operations report through Result; a failure's reason is the message for the user,
// in the product's style ("file : PATH", a new line, then the reason).

// Bits per sample of a sample format; 0 for Other.
int bitsOf(SampleFormat sample);

// True when the 16-bit frames a conversion delivers are not the file's own samples: the
// rate, the channel count or the sample format (anything but 16-bit PCM) differs.
bool needsConversion(const AudioFormat& source, const AudioTarget& target);

// True when the conversion keeps every sample exact, with no dither: an 8- or 16-bit PCM
// source at the target rate (8-bit widens exactly), mono spread to stereo or the same
// channel count.
bool convertsExactly(const AudioFormat& source, const AudioTarget& target);

// The frame count of a conversion from sourceRate to targetRate: frames * targetRate /
// sourceRate rounded half up (to the nearest frame, halves upward). The converter
// delivers exactly this many frames; the length shown or planned in advance uses it too.
std::uint64_t convertedFrames(std::uint64_t frames, std::uint32_t sourceRate, std::uint32_t targetRate);

}  // namespace sonnelo
