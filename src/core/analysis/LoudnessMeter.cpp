/*
 * Measures a stream's levels block by block and reports them in dB. Each add folds the largest
 * magnitude into m_samplePeak, hands the block to the clip detector and, when a library state
 * exists, to libebur128. figures() combines the three; without a library state the loudness fields
 * keep the values for silence.
 */
#include "analysis/LoudnessMeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sonnelo {

struct LoudnessMeter::LibraryMeter {
    ebur128_state* state;
    ~LibraryMeter() { ebur128_destroy(&state); }
};

double decibels(double linear)
{
    return linear > 0.0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

LoudnessMeter::LoudnessMeter(std::uint16_t channels, std::uint32_t rate, LevelScope scope)
    : m_nChannels(channels)
    , m_scope(scope)
    , m_clips(channels)
{
    // The sample peak is ours (the Peak scope needs no meter); the library's channel map
    // is its default: L, R, C, LFE left out, Ls, Rs.
    if (scope == LevelScope::Loudness && channels > 0 && rate > 0)
        if (ebur128_state* state =
                ebur128_init(channels, rate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK))
            m_pState.reset(new LibraryMeter{state});
}

// Defaulted here, not in the header, because unique_ptr needs the complete LibraryMeter to delete
// it.
LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add(const std::int16_t* frames, std::size_t count)
{
    // Widened to int before abs: the magnitude of -32768 is 32768, which 16 bits cannot hold. Over
    // 32768 it gives exactly 1.0, or 0 dBFS.
    int peak = 0;
    for (std::size_t i = 0; i < count * m_nChannels; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(frames[i])));
    m_samplePeak = std::max(m_samplePeak, peak / 32768.0);
    m_clips.add(frames, count);
    if (m_pState)
        ebur128_add_frames_short(m_pState->state, frames, count);
}

void LoudnessMeter::add(const float* frames, std::size_t count)
{
    // std::max keeps its first argument when the comparison is false, so a NaN sample leaves the
    // peak as it was.
    float peak = 0.0f;
    for (std::size_t i = 0; i < count * m_nChannels; ++i)
        peak = std::max(peak, std::fabs(frames[i]));
    m_samplePeak = std::max(m_samplePeak, static_cast<double>(peak));
    m_clips.add(frames, count);
    if (m_pState)
        ebur128_add_frames_float(m_pState->state, frames, count);
}

LevelFigures LoudnessMeter::figures() const
{
    const double minusInfinity = -std::numeric_limits<double>::infinity();
    LevelFigures figures{decibels(m_samplePeak), minusInfinity,  minusInfinity,          0.0,
                         m_clips.clips(),        m_clips.runs(), m_clips.firstRunFrame()};
    if (!m_pState)
        return figures;
    // The library reports true peaks per channel and linear; the highest channel stands for the
    // stream.
    double truePeak = 0.0;
    for (unsigned c = 0; c < m_nChannels; ++c) {
        double channelPeak = 0.0;
        if (ebur128_true_peak(m_pState->state, c, &channelPeak) == EBUR128_SUCCESS)
            truePeak = std::max(truePeak, channelPeak);
    }
    figures.truePeakDb = decibels(truePeak);
    // The library can succeed and still give negative infinity, as for silence, so only a finite
    // value replaces the default.
    double loudness = minusInfinity;
    if (ebur128_loudness_global(m_pState->state, &loudness) == EBUR128_SUCCESS && std::isfinite(loudness))
        figures.integratedLufs = loudness;
    double range = 0.0;
    if (ebur128_loudness_range(m_pState->state, &range) == EBUR128_SUCCESS && std::isfinite(range))
        figures.loudnessRangeLu = range;
    return figures;
}

}  // namespace sonnelo
