#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonnelo {

// A file clips where a channel holds a run of at least kClipRunSamples samples at 16-bit
// full scale in a row (+32767 or -32768, either sign, mixed too): one full-scale sample is
// a legitimate crest, three in a row are a flattened one. Wider and float samples count
// as the 16-bit sample they become (float x at or beyond 32767/32768 or at or below -1).
inline constexpr int kClipRunSamples = 3;

// True for a 16-bit sample at either end of the range.
inline bool isFullScale16(std::int16_t sample)
{
    return sample == 32767 || sample == -32768;
}
bool isFullScale16(float sample);

// Finds the clipped runs in interleaved frames given block by block: a run that spans two
// blocks counts once.
class ClipDetector {
public:
    explicit ClipDetector(std::uint16_t channels);

    void add(const std::int16_t* frames, std::size_t count);
    void add(const float* frames, std::size_t count);

    bool clips() const { return m_nRuns > 0; }
    // Runs of kClipRunSamples or more, over all channels.
    std::uint64_t runs() const { return m_nRuns; }
    // The frame where the first run starts; meaningful when clips().
    std::uint64_t firstRunFrame() const { return m_nFirstRunFrame; }

private:
    template <class Sample> void addSamples(const Sample* frames, std::size_t count);
    void step(std::size_t channel, bool fullScale, std::uint64_t frame);

    std::uint16_t m_nChannels;
    std::vector<std::uint32_t> m_runLengths;  // the current run of each channel
    std::uint64_t m_nFrames = 0;
    std::uint64_t m_nRuns = 0;
    std::uint64_t m_nFirstRunFrame = 0;
};

}  // namespace sonnelo
