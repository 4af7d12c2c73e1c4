/*
 * Answers questions about a planned conversion from formats and counts alone, with no state and no
 * file access.
 */
#include "audio/AudioFormat.h"

namespace sonnelo {

int bitsOf(SampleFormat sample)
{
    switch (sample) {
    case SampleFormat::Pcm8:
        return 8;
    case SampleFormat::Pcm16:
        return 16;
    case SampleFormat::Pcm24:
        return 24;
    case SampleFormat::Pcm32:
    case SampleFormat::Float:
        return 32;
    case SampleFormat::Double:
        return 64;
    case SampleFormat::Other:
        break;
    }
    // Reached by Other, which has no fixed width.
    return 0;
}

bool needsConversion(const AudioFormat& source, const AudioTarget& target)
{
    return source.sample != SampleFormat::Pcm16 || source.rate != target.rate ||
           source.channels != target.channels;
}

// Independent of needsConversion: 8-bit mono to stereo at the same rate makes both true, while
// stereo to mono is never exact.
bool convertsExactly(const AudioFormat& source, const AudioTarget& target)
{
    const bool narrowPcm = source.sample == SampleFormat::Pcm8 || source.sample == SampleFormat::Pcm16;
    const bool sameOrSpread =
        source.channels == target.channels || (source.channels == 1 && target.channels == 2);
    return narrowPcm && source.rate == target.rate && sameOrSpread;
}

std::uint64_t convertedFrames(std::uint64_t frames, std::uint32_t sourceRate, std::uint32_t targetRate)
{
    // Equal rates need no arithmetic, and a zero source rate would divide by zero below.
    if (sourceRate == targetRate || sourceRate == 0)
        return frames;
    // 128 bits: frames * rate must not wrap for any length a file can declare.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(frames) * targetRate;
    // Adding half the divisor before dividing rounds to nearest: 1000 frames from 48000 to 44100
    // give 88248000 / 96000, so 919 for 918.75.
    return static_cast<std::uint64_t>((scaled * 2 + sourceRate) /
                                      (2 * static_cast<unsigned __int128>(sourceRate)));
}

}  // namespace sonnelo
