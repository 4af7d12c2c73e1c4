// What a conversion will do, as the user reads it, and when one is needed at all.
#include "audio/ConversionText.h"

#include <gtest/gtest.h>

using namespace sonnelo;

namespace {

// Bits are derived from the sample type, so a case cannot give a depth that contradicts it. The
// encoding is passed only for SampleFormat::Other, where the text shows it in place of a bit
// depth.
AudioFormat format(SampleFormat sample, std::uint32_t rate, std::uint16_t channels, std::string encoding = "")
{
    AudioFormat f;
    f.sample = sample;
    f.bits = bitsOf(sample);
    f.rate = rate;
    f.channels = channels;
    f.encoding = std::move(encoding);
    return f;
}

// needed and exact are separate answers: mono to stereo at the same rate and depth is needed yet
// exact, while 64-bit float to 16-bit is needed and not exact even with rate and channels
// unchanged.
struct TextCase {
    AudioFormat source;
    AudioTarget target;
    bool needed;
    bool exact;
    // Channel words appear on both sides when the count changes, and once when nothing is
    // converted. Otherwise they are left out, as in 22050 Hz mono to mono.
    const char* text;
};

}  // namespace

TEST(ConversionText, SaysWhatTheConversionDoes)
{
    const TextCase cases[] = {
        {format(SampleFormat::Pcm24, 44100, 2),
         {48000, 2},
         true,
         false,
         "tr02.wav: 44100 Hz 24-bit → 48000 Hz 16-bit"},
        {format(SampleFormat::Pcm16, 44100, 2),
         {44100, 2},
         false,
         true,
         "tr02.wav: 44100 Hz 16-bit stereo, no conversion"},
        {format(SampleFormat::Pcm16, 44100, 1),
         {44100, 2},
         true,
         true,
         "tr02.wav: 44100 Hz 16-bit mono → 44100 Hz 16-bit stereo"},
        {format(SampleFormat::Pcm8, 22050, 1),
         {22050, 1},
         true,
         true,
         "tr02.wav: 22050 Hz 8-bit → 22050 Hz 16-bit"},
        {format(SampleFormat::Pcm16, 48000, 2),
         {44100, 2},
         true,
         false,
         "tr02.wav: 48000 Hz 16-bit → 44100 Hz 16-bit"},
        {format(SampleFormat::Float, 96000, 2),
         {44100, 2},
         true,
         false,
         "tr02.wav: 96000 Hz 32-bit float → 44100 Hz 16-bit"},
        {format(SampleFormat::Double, 44100, 2),
         {44100, 2},
         true,
         false,
         "tr02.wav: 44100 Hz 64-bit float → 44100 Hz 16-bit"},
        {format(SampleFormat::Pcm32, 44100, 2),
         {44100, 1},
         true,
         false,
         "tr02.wav: 44100 Hz 32-bit stereo → 44100 Hz 16-bit mono"},
        {format(SampleFormat::Other, 8000, 1, "U-Law"),
         {44100, 2},
         true,
         false,
         "tr02.wav: 8000 Hz U-Law mono → 44100 Hz 16-bit stereo"},
    };
    // The three functions are checked on the same pair of formats, so the text shown to the user
    // cannot drift from the two decisions unnoticed.
    for (const TextCase& c : cases) {
        EXPECT_EQ(conversionText("tr02.wav", c.source, c.target), c.text);
        EXPECT_EQ(needsConversion(c.source, c.target), c.needed) << c.text;
        EXPECT_EQ(convertsExactly(c.source, c.target), c.exact) << c.text;
    }
}
