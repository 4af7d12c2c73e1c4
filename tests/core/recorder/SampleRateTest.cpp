/*
 * Checks the table that ties a recorder rate code to its frequency in Hz, its timecode rate index
 * and its text. A row can be looked up by code or by frequency, and both ways must meet in the
 * same row; unknown input gives a null pointer, or 0 from sampleRateHz.
 */
#include "recorder/SampleRate.h"

#include "adl/CAdl.h"

#include <gtest/gtest.h>

using namespace sonnelo;

namespace {

struct RateCase {
    std::uint16_t code;
    std::uint32_t hz;
    std::uint8_t timeRateIndex;  // 0: the timecode has none
};

class SampleRateTable : public ::testing::TestWithParam<RateCase> { };

}  // namespace

TEST_P(SampleRateTable, CodeHzAndTimeRateIndexBelongTogether)
{
    const RateCase c = GetParam();
    const SampleRate* byCode = sampleRateOfCode(c.code);
    // Must stop the test here, because the pointer is followed in the next lines.
    ASSERT_NE(byCode, nullptr);
    EXPECT_EQ(byCode->hz, c.hz);
    EXPECT_EQ(byCode->timeRateIndex, c.timeRateIndex);
    // Compares addresses, so both lookups have to return the very same row and not merely equal
    // numbers.
    EXPECT_EQ(sampleRateOfHz(c.hz), byCode);
    EXPECT_EQ(sampleRateHz(c.code), c.hz);
}

INSTANTIATE_TEST_SUITE_P(Recorder, SampleRateTable,
                         ::testing::Values(RateCase{CAdl::kRate48000, 48000, 3},
                                           RateCase{CAdl::kRate44100, 44100, 2},
                                           RateCase{CAdl::kRate22050, 22050, 1},
                                           RateCase{CAdl::kRate96000, 96000, 0},
                                           RateCase{CAdl::kRate88200, 88200, 0}),
                         [](const auto& info) { return std::to_string(info.param.hz); });

TEST(SampleRateTable, UnknownCodesAndRatesHaveNoRow)
{
    for (std::uint16_t code : {0, 6, 0xFFFF}) {
        EXPECT_EQ(sampleRateOfCode(code), nullptr) << code;
        EXPECT_EQ(sampleRateHz(code), 0u) << code;
    }
    // There is no rounding to a near rate: 44099 finds nothing, although 44100 has a row.
    for (std::uint32_t hz : {0u, 32000u, 44099u, 192000u})
        EXPECT_EQ(sampleRateOfHz(hz), nullptr) << hz;
}

TEST(SampleRateTable, EveryCodeHasItsAdlText)
{
    for (const SampleRate& rate : kSampleRates) {
        // The text is built from the row's own frequency, for example \"S48000\" for 48000, so a
        // new row is checked without a change here.
        EXPECT_EQ(std::string(rate.adlText), "S" + std::to_string(rate.hz));
    }
}
