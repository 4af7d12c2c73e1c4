#pragma once

#include <cstdint>

namespace sonnelo {

// The sample rates a recorder song can have, once for every user: the ADL sequence's
// rate code, the rate in Hz, the rate index of a CTimeCode (0 where the timecode has
// none) and the rate's text in an ADL file.
struct SampleRate {
    std::uint16_t code;
    std::uint32_t hz;
    std::uint8_t timeRateIndex;
    const char* adlText;
};

inline constexpr SampleRate kSampleRates[] = {
    {1, 48000, 3, "S48000"}, {2, 44100, 2, "S44100"}, {3, 22050, 1, "S22050"},
    {4, 96000, 0, "S96000"}, {5, 88200, 0, "S88200"},
};

// The table's row of an ADL rate code, null for an unknown code.
constexpr const SampleRate* sampleRateOfCode(std::uint16_t code)
{
    for (const SampleRate& rate : kSampleRates) {
        if (rate.code == code)
            return &rate;
    }
    return nullptr;
}

// The table's row of a rate in Hz, null for a rate no song can have.
constexpr const SampleRate* sampleRateOfHz(std::uint32_t hz)
{
    for (const SampleRate& rate : kSampleRates) {
        if (rate.hz == hz)
            return &rate;
    }
    return nullptr;
}

// Samples per second of an ADL rate code; 0 for an unknown code.
constexpr std::uint32_t sampleRateHz(std::uint16_t code)
{
    const SampleRate* rate = sampleRateOfCode(code);
    return rate ? rate->hz : 0;
}

}  // namespace sonnelo
