#pragma once

// Fixture files written with libsndfile itself, so a reader test starts from a file the
// library vouches for.
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sonnelo::test {

// Writes interleaved 32-bit left-justified integers in the given libsndfile format.
inline bool writeIntFrames(const std::string& path, int sfFormat, int rate, int channels,
                           const std::vector<std::int32_t>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = sfFormat;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
    const bool ok = sf_writef_int(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && ok;
}

inline bool writeFloatFrames(const std::string& path, int sfFormat, int rate, int channels,
                             const std::vector<float>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = sfFormat;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && ok;
}

inline bool writeShortFrames(const std::string& path, int sfFormat, int rate, int channels,
                             const std::vector<std::int16_t>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = sfFormat;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
    const bool ok = sf_writef_short(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && ok;
}

// A 16-bit pattern that visits the whole range, full scale included, channel by channel.
inline std::vector<std::int16_t> patternShorts(std::size_t frames, int channels)
{
    std::vector<std::int16_t> samples(frames * channels);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<std::int16_t>(static_cast<std::uint16_t>(i * 7919u + (i % channels) * 40503u));
    if (!samples.empty()) {
        samples[0] = -32768;
        samples[samples.size() - 1] = 32767;
    }
    return samples;
}

// A sine at full-scale amplitude `level`, the same on every channel.
inline std::vector<float> sineFloats(std::size_t frames, int channels, double hz, int rate, double level)
{
    std::vector<float> samples(frames * channels);
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[f * channels + c] =
                static_cast<float>(level * std::sin(2.0 * M_PI * hz * double(f) / rate));
    return samples;
}

}  // namespace sonnelo::test
