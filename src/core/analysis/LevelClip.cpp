/*
 * Counts runs of full-scale samples per channel: both add overloads go through addSamples to step,
 * which keeps each channel's current run length between calls, so blocks must come in stream
 * order.
 */
#include "analysis/LevelClip.h"

namespace sonnelo {

bool isFullScale16(float sample)
{
    // The reader scales 16-bit samples by 1/32768: +32767 reads just below 1.
    return sample >= 32767.0f / 32768.0f || sample <= -1.0f;
}

ClipDetector::ClipDetector(std::uint16_t channels)
    : m_nChannels(channels)
    , m_runLengths(channels, 0)
{ }

void ClipDetector::add(const std::int16_t* frames, std::size_t count)
{
    addSamples(frames, count);
}

void ClipDetector::add(const float* frames, std::size_t count)
{
    addSamples(frames, count);
}

template <class Sample> void ClipDetector::addSamples(const Sample* frames, std::size_t count)
{
    for (std::size_t f = 0; f < count; ++f, ++m_nFrames)
        for (std::size_t c = 0; c < m_nChannels; ++c)
            step(c, isFullScale16(frames[f * m_nChannels + c]), m_nFrames);
}

void ClipDetector::step(std::size_t channel, bool fullScale, std::uint64_t frame)
{
    std::uint32_t& length = m_runLengths[channel];
    if (!fullScale) {
        length = 0;
        return;
    }
    if (++length != kClipRunSamples)
        return;  // a longer run was counted when it reached the minimum
    // Frames arrive in order, so the first run to reach the minimum also starts earliest:
    // full-scale samples at frames 10, 11 and 12 complete it at 12, giving 12 + 1 - 3 = 10.
    if (m_nRuns == 0)
        m_nFirstRunFrame = frame + 1 - kClipRunSamples;
    ++m_nRuns;
}

}  // namespace sonnelo
