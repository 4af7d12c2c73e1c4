#pragma once

// The signals of the loudness standards' test cases, written as files with libsndfile.
#include "core/audio/SndFileFixture.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace sonnelo::test {

// A stretch of sine at a peak level in dBFS (-inf: silence).
struct ToneSegment {
    double seconds;
    double dbfs;
};

// Consecutive segments of one sine at hz, the same on the channels flagged in `on` (the
// others silent), continuous in phase across the segments.
inline std::vector<float> toneSegments(const std::vector<ToneSegment>& segments, int rate,
                                       const std::vector<bool>& on, double hz = 1000.0, double phase = 0.0)
{
    const int channels = static_cast<int>(on.size());
    std::vector<float> samples;
    std::size_t frame = 0;
    for (const ToneSegment& segment : segments) {
        const double amplitude = std::isinf(segment.dbfs) ? 0.0 : std::pow(10.0, segment.dbfs / 20.0);
        const auto frames = static_cast<std::size_t>(std::llround(segment.seconds * rate));
        for (std::size_t f = 0; f < frames; ++f, ++frame) {
            const float v =
                static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * double(frame) / rate + phase));
            for (int c = 0; c < channels; ++c)
                samples.push_back(on[static_cast<std::size_t>(c)] ? v : 0.0f);
        }
    }
    return samples;
}

inline std::vector<bool> stereo()
{
    return {true, true};
}

// 32-bit float WAV: every level exact, nothing dithered.
inline bool writeFloatWav(const std::string& path, int rate, int channels, const std::vector<float>& samples)
{
    return writeFloatFrames(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, channels, samples);
}

}  // namespace sonnelo::test
