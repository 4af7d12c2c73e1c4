#pragma once

#include "analysis/LevelClip.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sonnelo {

// What a measurement covers: the cheap figures a file list shows (length, sample peak,
// clipping), or those and the loudness of EBU R128 (true peak, integrated loudness,
// loudness range), which cost a filter and a 4x oversampler per channel.
enum class LevelScope { Peak, Loudness };

// The figures of one stream. Levels in dB: -infinity for digital silence.
struct LevelFigures {
    double samplePeakDb;     // dBFS, the largest sample magnitude
    double truePeakDb;       // dBTP (ITU-R BS.1770 oversampled peak); Loudness only
    double integratedLufs;   // LUFS, gated (EBU R128); Loudness only
    double loudnessRangeLu;  // LU (EBU Tech 3342); 0 when too short to tell; Loudness only
    bool clips;
    std::uint64_t clipRuns;
    std::uint64_t firstClipFrame;  // where the first clipped run starts
};

// Measures interleaved frames given block by block. Integer and float blocks may not be
// mixed within one stream (the scales agree: 16-bit samples over 32768).
class LoudnessMeter {
public:
    // False from ok() when the library refuses the channel count or rate.
    LoudnessMeter(std::uint16_t channels, std::uint32_t rate, LevelScope scope);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    bool ok() const { return m_scope == LevelScope::Peak || m_pState != nullptr; }

    void add(const std::int16_t* frames, std::size_t count);
    void add(const float* frames, std::size_t count);

    LevelFigures figures() const;

private:
    std::uint16_t m_nChannels;
    LevelScope m_scope;
    struct LibraryMeter;  // libebur128's state, kept out of this header
    std::unique_ptr<LibraryMeter> m_pState;
    ClipDetector m_clips;
    double m_samplePeak = 0.0;  // linear, 1.0 = full scale
};

// 20 log10 of a linear level; -infinity for 0.
double decibels(double linear);

}  // namespace sonnelo
