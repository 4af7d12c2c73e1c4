#pragma once

#include <cstdint>

namespace sonnelo {

// Reduces float samples (full scale +-1) to 16 bits with triangular (TPDF) dither of one
// least significant bit peak: the sum of two independent uniform values, so the
// quantisation error is independent of the signal. The generator is a fixed-seed
// xorshift, cheap enough per sample and the same on every run.
class TpdfDither {
public:
    explicit TpdfDither(std::uint32_t seed = 0x9E3779B9u)
        : m_nState(seed ? seed : 1u)
    { }

    std::int16_t quantise(float sample)
    {
        const float noise = (uniform() + uniform()) * (1.0f / 4294967296.0f) - 1.0f;
        const float scaled = sample * 32768.0f + noise;
        // Round half up by floor(x + 0.5); clip where floats went beyond full scale.
        float rounded = scaled + 0.5f;
        if (rounded >= 32767.0f)
            return 32767;
        if (rounded <= -32768.0f)
            return -32768;
        const auto truncated = static_cast<std::int32_t>(rounded);
        return static_cast<std::int16_t>(truncated - (rounded < static_cast<float>(truncated) ? 1 : 0));
    }

private:
    float uniform()
    {
        m_nState ^= m_nState << 13;
        m_nState ^= m_nState >> 17;
        m_nState ^= m_nState << 5;
        return static_cast<float>(m_nState);
    }

    std::uint32_t m_nState;
};

}  // namespace sonnelo
