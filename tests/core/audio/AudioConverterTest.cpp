// AudioConverter: exact where nothing needs to change, the exact length everywhere,
// resampling and dither that keep a sine clean, refusals, cancellation.
#include "audio/AudioConverter.h"

#include "audio/AudioSource.h"

#include "SndFileFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sonnelo;
using sonnelo::test::TempDir;

namespace {

// Pulls the whole conversion in blocks of an awkward size.
std::vector<std::int16_t> pullAll(AudioConverter& converter, std::uint16_t channels, std::size_t block = 1000)
{
    // read counts frames while the vectors hold interleaved samples, hence the factor of channels.
    // A return of 0 ends the loop for a finished, cancelled or refused conversion alike, so a
    // caller that cares must ask state() as well.
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> buffer(block * channels);
    while (std::size_t n = converter.read(buffer.data(), block))
        out.insert(out.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(n * channels));
    return out;
}

// The test writes the file at the target's own rate, so a case can differ from its target in
// container, sample width and channel count but not in rate.
struct ExactCase {
    const char* name;
    const char* fileName;
    int sfFormat;
    int sourceChannels;
    AudioTarget target;
    int shift;  // the file holds 16-bit samples >> shift; they come out << shift
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const ExactCase& c, std::ostream* os)
{
    *os << c.name;
}

// Mono into stereo belongs here because copying a sample to both sides changes no value. Stereo
// into mono has no row: it is refused unless asked for, and averaging is not bit exact.
const ExactCase kExactCases[] = {
    {"WavStereo16", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, {44100, 2}, 0},
    {"WavMono16", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, {48000, 1}, 0},
    {"WavMono16ToStereo", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, {44100, 2}, 0},
    {"FlacStereo16", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, {44100, 2}, 0},
    {"AiffMono16ToStereo", "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, {48000, 2}, 0},
    {"WavMono8ToStereo", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, {44100, 2}, 8},
};

}  // namespace

class AudioConverterExact : public ::testing::TestWithParam<ExactCase> { };

TEST_P(AudioConverterExact, DeliversTheFileSamplesBitForBit)
{
    const ExactCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file(c.fileName);
    // One frame more than forty blocks of 1000, so the last read is a short one.
    const std::size_t frames = 40001;
    std::vector<std::int16_t> samples = test::patternShorts(frames, c.sourceChannels);
    // Clears the bits the file can not hold. With shift 8, 0x1234 becomes 0x1200 and -300 becomes
    // -2 * 256 = -512. Multiplying avoids a left shift of a negative number. With shift 0 nothing
    // changes.
    for (auto& s : samples)
        s = static_cast<std::int16_t>((s >> c.shift) * (1 << c.shift));
    ASSERT_TRUE(test::writeShortFrames(path, c.sfFormat, int(c.target.rate), c.sourceChannels, samples));

    AudioSource source;
    ASSERT_TRUE(source.open(path));
    AudioConverter converter;
    ASSERT_TRUE(converter.start(source, c.target));
    // Either step would alter sample values, so both must be off before a bit for bit comparison
    // makes sense.
    EXPECT_FALSE(converter.dithers());
    EXPECT_FALSE(converter.resamples());
    const std::vector<std::int16_t> out = pullAll(converter, c.target.channels);
    EXPECT_EQ(converter.state(), ConversionState::Finished);
    ASSERT_EQ(out.size(), frames * c.target.channels);
    // ch % sourceChannels picks the source side: for a mono file both outputs compare with channel
    // 0, for a stereo file each with its own.
    for (std::size_t f = 0; f < frames; ++f)
        for (int ch = 0; ch < c.target.channels; ++ch)
            ASSERT_EQ(out[f * c.target.channels + ch], samples[f * c.sourceChannels + ch % c.sourceChannels])
                << "frame " << f << " channel " << ch;
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Sources, AudioConverterExact, ::testing::ValuesIn(kExactCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// expected is frames * targetRate / sourceRate, rounded to the nearest whole frame with halves
// going up.
struct LengthCase {
    std::uint64_t frames;
    std::uint32_t sourceRate;
    std::uint32_t targetRate;
    std::uint64_t expected;
};

const LengthCase kLengths[] = {
    {0, 44100, 48000, 0},
    {1, 44100, 48000, 1},
    {1, 48000, 44100, 1},
    {1, 96000, 44100, 0},
    {1, 22050, 48000, 2},
    {1, 88200, 44100, 1},  // exactly half a frame rounds up
    {3, 88200, 44100, 2},
    {44100, 44100, 48000, 48000},
    {48000, 48000, 44100, 44100},
    {22050, 22050, 48000, 48000},
    {96000, 96000, 44100, 44100},
    {100003, 48000, 44100, 91878},  // 91877.75625
    {12345, 44100, 44100, 12345},
    {std::uint64_t(1) << 40, 44100, 48000, 1196747349960},  // no overflow on long lengths
};

}  // namespace

// Checks the arithmetic alone, without files, so the very long length can be tested too. EXPECT
// lets the other rows run after a failure.
TEST(ConvertedFrames, IsTheRatioRoundedHalfUp)
{
    for (const LengthCase& c : kLengths)
        EXPECT_EQ(convertedFrames(c.frames, c.sourceRate, c.targetRate), c.expected)
            << c.frames << " frames " << c.sourceRate << " -> " << c.targetRate;
}

TEST(AudioConverterLength, DeliversExactlyTheConvertedFrames)
{
    for (const LengthCase& c : kLengths) {
        // The row of 2^40 frames is far too long to write to disk; the arithmetic test above
        // covers it.
        if (c.frames > 1000000)
            continue;
        // Adds the row to any failure message below, since the loop runs inside a single test.
        SCOPED_TRACE(std::to_string(c.frames) + " frames " + std::to_string(c.sourceRate) + " -> " +
                     std::to_string(c.targetRate));
        TempDir dir;
        const std::string path = dir.file("a.wav");
        ASSERT_TRUE(test::writeShortFrames(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, int(c.sourceRate), 1,
                                           test::patternShorts(c.frames, 1)));
        AudioSource source;
        ASSERT_TRUE(source.open(path));
        AudioConverter converter;
        // The mono file goes out as stereo, so the vector must hold two samples for each expected
        // frame.
        ASSERT_TRUE(converter.start(source, {c.targetRate, 2}));
        // The total is known straight after start, before anything has been read. Here it must
        // match the formula, and after the last read the delivered count must match it too.
        EXPECT_EQ(converter.totalFrames(), c.expected);
        // 48000 frames make 61 blocks of 777 and a last one of 603, so the end of the file falls
        // inside a block. For the row of no frames the first read returns 0 and the state must
        // still become Finished.
        const std::vector<std::int16_t> out = pullAll(converter, 2, 777);
        EXPECT_EQ(out.size(), c.expected * 2);
        EXPECT_EQ(converter.deliveredFrames(), c.expected);
        EXPECT_EQ(converter.state(), ConversionState::Finished);
    }
}

namespace {

// Signal to noise and distortion of one channel: the best fit of a sine at hz (with any
// phase and offset) is the signal, everything else is noise and distortion. The edges,
// where the resampler's filter meets the ends of the file, are skipped.
double sinadDb(const std::vector<std::int16_t>& out, int channels, int channel, double hz, int rate,
               std::size_t skip)
{
    // The vector is interleaved, so frame f of a channel sits at f * channels + channel.
    const std::size_t frames = out.size() / channels;
    // Sums of products over the measured frames: s and c stand for the sine and cosine, y for the
    // sample and 1 for the constant offset. Together they fill the matrix and the right side of
    // the fit.
    double ss = 0, sc = 0, cc = 0, s1 = 0, c1 = 0, ys = 0, yc = 0, y1 = 0, n = 0;
    // Adding skip to f, and not taking it from frames, keeps the unsigned arithmetic from wrapping
    // when the file is short. With 132300 frames and a skip of 4410, frames 4410 to 127889 are
    // measured.
    for (std::size_t f = skip; f + skip < frames; ++f) {
        const double w = 2.0 * M_PI * hz * double(f) / rate;
        const double s = std::sin(w), c = std::cos(w), y = out[f * channels + channel];
        ss += s * s, sc += s * c, cc += c * c, s1 += s, c1 += c;
        ys += y * s, yc += y * c, y1 += y, n += 1;
    }
    // Least squares for y = a sin + b cos + d: the 3x3 normal equations by Cramer's rule.
    const double m[3][3] = {{ss, sc, s1}, {sc, cc, c1}, {s1, c1, n}};
    const double r[3] = {ys, yc, y1};
    // Determinant of a 3x3 matrix, expanded along its first row.
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    double coef[3];
    // Cramer's rule: coefficient k is the determinant with column k replaced by the right side,
    // divided by that of the matrix itself. More than 2 * skip frames are needed; with none
    // measured the matrix is all zero and the result is not a number, which fails the caller's
    // EXPECT_GE.
    for (int k = 0; k < 3; ++k) {
        double mk[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                mk[i][j] = j == k ? r[i] : m[i][j];
        coef[k] = det(mk) / det(m);
    }
    double signal = 0, noise = 0;
    // A second pass over the same frames, because the error can be measured only once the
    // coefficients are known.
    for (std::size_t f = skip; f + skip < frames; ++f) {
        const double w = 2.0 * M_PI * hz * double(f) / rate;
        // The constant coef[2] is left out of the signal and taken from the error, so an offset
        // counts as neither signal nor noise.
        const double fit = coef[0] * std::sin(w) + coef[1] * std::cos(w);
        const double e = out[f * channels + channel] - fit - coef[2];
        signal += fit * fit, noise += e * e;
    }
    // These are sums of squares, so the factor is 10 and not 20: noise energy a billionth of the
    // signal's is 90 dB.
    return 10.0 * std::log10(signal / noise);
}

}  // namespace

// 997 shares no factor with 44100, so the sine meets its samples at new phases for a full second
// and rounding errors do not settle into a short repeating pattern.
TEST(AudioConverterQuality, A997HzSineResampledTo44100At16BitKeeps90DbSinad)
{
    TempDir dir;
    const std::string path = dir.file("sine.wav");
    const int rate = 48000;
    // About 0.891 of full scale, which leaves room for the dither and filter ripple before the
    // 16-bit limit.
    const double level = std::pow(10.0, -1.0 / 20.0);  // -1 dBFS
    ASSERT_TRUE(test::writeFloatFrames(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, rate, 2,
                                       test::sineFloats(3 * rate, 2, 997.0, rate, level)));
    AudioSource source;
    ASSERT_TRUE(source.open(path));
    AudioConverter converter;
    ASSERT_TRUE(converter.start(source, {44100, 2}));
    EXPECT_TRUE(converter.resamples());
    EXPECT_TRUE(converter.dithers());
    const std::vector<std::int16_t> out = pullAll(converter, 2);
    // Three seconds in must be three seconds out. A wrong length would also move the stretch that
    // the fit leaves out at the end.
    ASSERT_EQ(out.size(), std::size_t(3 * 44100 * 2));
    for (int channel = 0; channel < 2; ++channel) {
        // The skip of 4410 frames leaves out a tenth of a second at either end.
        const double sinad = sinadDb(out, 2, channel, 997.0, 44100, 4410);
        // Ideal 16-bit rounding gives about 98.1 dB for a full scale sine. Triangular dither
        // triples the noise power, which costs 4.8 dB, and the level costs 1 dB more. That leaves
        // about 92.3 dB, so the limit allows the resampler roughly 2 dB.
        EXPECT_GE(sinad, 90.0) << "channel " << channel;
        RecordProperty("sinad_db_channel" + std::to_string(channel), std::to_string(sinad));
    }
}

TEST(AudioConverterQuality, ResamplingKeepsEventsInTime)
{
    // A click one second in at 48 kHz is one second in at 44.1 kHz: no filter delay.
    TempDir dir;
    const std::string path = dir.file("click.wav");
    std::vector<std::int16_t> samples(96000, 0);
    // A single frame above silence. It is positive, so the greatest output sample marks the
    // click's centre and not the ringing around it.
    samples[48000] = 30000;
    ASSERT_TRUE(test::writeShortFrames(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, samples));
    AudioSource source;
    ASSERT_TRUE(source.open(path));
    AudioConverter converter;
    // With one channel the index of a sample is also its frame number.
    ASSERT_TRUE(converter.start(source, {44100, 1}));
    const std::vector<std::int16_t> out = pullAll(converter, 1);
    const auto peak = std::max_element(out.begin(), out.end()) - out.begin();
    // 48000 * 44100 / 48000 = 44100. One frame of tolerance is about 23 microseconds, so a filter
    // delay of even a few frames would fail.
    EXPECT_NEAR(double(peak), 44100.0, 1.0);
}

TEST(AudioConverterQuality, WideSamplesAtTheTargetRateAreDitheredToTheNearestStep)
{
    TempDir dir;
    const std::string path = dir.file("a.wav");
    std::vector<std::int32_t> samples(20000);
    // The multiplier scatters neighbouring indices over the 32-bit range, and the mask clears the
    // low 8 bits so that a 24-bit file holds the value exactly.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::int32_t((i * 2654435761u) & 0xFFFFFF00u);  // every 24-bit value alike
    ASSERT_TRUE(test::writeIntFrames(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2, samples));
    AudioSource source;
    ASSERT_TRUE(source.open(path));
    AudioConverter converter;
    ASSERT_TRUE(converter.start(source, {44100, 2}));
    EXPECT_FALSE(converter.resamples());
    EXPECT_TRUE(converter.dithers());
    const std::vector<std::int16_t> out = pullAll(converter, 2);
    ASSERT_EQ(out.size(), samples.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The value in 16-bit steps, with its fraction kept: 0x00018000 is 98304, and 98304 /
        // 65536 = 1.5.
        const double exact = double(samples[i]) / 65536.0;
        // The limit is one step of dither plus half a step of rounding. A value clipped at the
        // top, such as 32767.9 to 32767, stays within it.
        ASSERT_LE(std::abs(out[i] - exact), 1.5) << "sample " << i;  // TPDF: at most a step either side
    }
}

TEST(AudioConverterChannels, StereoIntoMonoIsRefusedUnlessAsked)
{
    TempDir dir;
    const std::string path = dir.file("st.wav");
    std::vector<std::int16_t> samples(2000);
    // The sides differ so that taking one of them can not pass for the average. Frame 999 holds
    // 9990 and 29970, both within 16 bits, with 19980 between them.
    for (std::size_t f = 0; f < 1000; ++f) {
        samples[2 * f] = std::int16_t(f * 10);
        samples[2 * f + 1] = std::int16_t(f * 30);
    }
    ASSERT_TRUE(test::writeShortFrames(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, samples));
    AudioSource source;
    ASSERT_TRUE(source.open(path));

    AudioConverter refused;
    // The same source goes to a second converter below, which must still get its 1000 frames, so a
    // refusal must not use any of them up.
    const Result result = refused.start(source, {44100, 1});
    ASSERT_FALSE(result);
    // rfind with position 0 looks at the start of the text alone, so this asks whether the message
    // begins with the file's name.
    EXPECT_EQ(result.reason().rfind("file : " + path + "\n", 0), 0u) << result.reason();
    EXPECT_NE(result.reason().find("stereo"), std::string::npos) << result.reason();
    // After a refused start a read must deliver nothing, so a caller that overlooks the result
    // gets an empty conversion and no stray samples.
    EXPECT_EQ(refused.read(samples.data(), 10), 0u);

    ConversionOptions fold;
    fold.foldStereoToMono = true;
    AudioConverter folded;
    ASSERT_TRUE(folded.start(source, {44100, 1}, fold));
    const std::vector<std::int16_t> out = pullAll(folded, 1);
    ASSERT_EQ(out.size(), 1000u);
    // The average is a whole number here: frame 3 holds 30 and 90, which gives 60. Dither of less
    // than a step can then move the rounded result by one at most, with no half step to add.
    for (std::size_t f = 0; f < 1000; ++f)
        ASSERT_LE(std::abs(out[f] - double(f) * 20.0), 1.0) << "frame " << f;  // the average, dithered
}

// The source itself opens a file of six channels; it is the converter that turns it down, with the
// channel count in its message.
TEST(AudioConverterChannels, MoreThanTwoChannelsAreRefused)
{
    TempDir dir;
    const std::string path = dir.file("surround.wav");
    ASSERT_TRUE(test::writeShortFrames(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 6,
                                       test::patternShorts(100, 6)));
    AudioSource source;
    ASSERT_TRUE(source.open(path));
    AudioConverter converter;
    const Result result = converter.start(source, {44100, 2});
    ASSERT_FALSE(result);
    EXPECT_NE(result.reason().find("6 channels"), std::string::npos) << result.reason();
}

TEST(AudioConverterCancel, StopsAtTheNextBlockAndSaysCancelled)
{
    TempDir dir;
    const std::string path = dir.file("long.wav");
    ASSERT_TRUE(test::writeFloatFrames(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2,
                                       test::sineFloats(10 * 48000, 2, 440.0, 48000, 0.5)));
    AudioSource source;
    ASSERT_TRUE(source.open(path));
    std::atomic<bool> cancel{false};
    ConversionOptions options;
    // The options hold a pointer, so the flag must outlive the converter's reads.
    options.cancel = &cancel;
    AudioConverter converter;
    ASSERT_TRUE(converter.start(source, {44100, 2}, options));
    std::vector<std::int16_t> buffer(2 * 4096);
    // A full block before the flag is set shows that the conversion was running and not stopped
    // from the start.
    ASSERT_EQ(converter.read(buffer.data(), 4096), 4096u);
    cancel = true;
    // Counts the frames that still come after the flag is set. Some are allowed, but fewer than
    // two seconds of the ten.
    std::size_t after = 0;
    while (std::size_t n = converter.read(buffer.data(), 4096))
        after += n;
    EXPECT_EQ(converter.state(), ConversionState::Cancelled);
    EXPECT_LT(converter.deliveredFrames(), converter.totalFrames());
    EXPECT_LT(after, 2u * 44100u) << "a cancel is seen within a block or so";
    // The cancelled state lasts: another read must not pick the conversion up again.
    EXPECT_EQ(converter.read(buffer.data(), 4096), 0u);
}

TEST(AudioConverterQuality, AgreesWithSoxWithinTheDither)
{
    // An independent resampler at the same quality: the same gain, the same timing, and
    // no difference beyond the dither's step either side.
    if (std::system("command -v sox >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "sox not found: install the Debian package sox to run this check";
    TempDir dir;
    const std::string path = dir.file("music.wav");
    std::vector<float> samples = test::sineFloats(2 * 48000, 2, 997.0, 48000, 0.4);
    // Odd indices are the right channel, where the high tone is subtracted, so the two sides
    // differ and a swap would show. The peaks add up to 0.7 at most, below clipping.
    const std::vector<float> high = test::sineFloats(2 * 48000, 2, 15000.0, 48000, 0.3);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] += (i % 2 ? -1.0f : 1.0f) * high[i];
    ASSERT_TRUE(test::writeFloatFrames(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, samples));
    const std::string raw = dir.file("sox.f32");
    // Output in 32-bit floats keeps the reference free of 16-bit rounding, so the comparison sees
    // our dither alone.
    const std::string command = "sox '" + path + "' -t raw -e floating-point -b 32 '" + raw +
                                "' rate -v 44100 2>" + dir.file("sox.err");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Two seconds of stereo are 176400 samples; the 16 extra leave room for a few frames more from
    // sox.
    std::vector<float> reference(2 * 88200 + 16);
    std::FILE* in = std::fopen(raw.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    const std::size_t got = std::fread(reference.data(), sizeof(float), reference.size(), in);
    std::fclose(in);

    AudioSource source;
    ASSERT_TRUE(source.open(path));
    AudioConverter converter;
    ASSERT_TRUE(converter.start(source, {44100, 2}));
    const std::vector<std::int16_t> out = pullAll(converter, 2);
    ASSERT_EQ(out.size(), 2u * 88200u);
    // sox may fall short by up to 64 frames. The loop below stops at the shorter of the two.
    ASSERT_GE(got, out.size() - 2 * 64) << "sox delivered a length far from ours";
    double worst = 0;
    // Leaves out 441 frames, 10 ms, at either end, where two filters may treat the edge of the
    // file differently.
    for (std::size_t i = 2 * 441; i + 2 * 441 < std::min(got, out.size()); ++i)
        worst = std::max(worst, std::abs(out[i] - double(reference[i]) * 32768.0));
    // A step of dither and half a step of rounding make 1.5; the remaining 0.1 is for the
    // difference between the two filters.
    EXPECT_LE(worst, 1.6);
    RecordProperty("worst_difference_lsb", std::to_string(worst));
}

TEST(AudioConverterChannels, AResampledMonoSourceIsTheSameOnBothSides)
{
    TempDir dir;
    const std::string path = dir.file("mono.flac");
    ASSERT_TRUE(test::writeFloatFrames(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 1,
                                       test::sineFloats(48000, 1, 440.0, 48000, 0.7)));
    AudioSource source;
    ASSERT_TRUE(source.open(path));
    AudioConverter converter;
    ASSERT_TRUE(converter.start(source, {44100, 2}));
    const std::vector<std::int16_t> out = pullAll(converter, 2);
    ASSERT_EQ(out.size(), 2u * 44100u);
    // Dither drawn separately for the two sides would make them differ by a step here and there.
    // Equality needs both to carry the same dithered value.
    for (std::size_t f = 0; f < 44100; ++f)
        ASSERT_EQ(out[2 * f], out[2 * f + 1]) << "frame " << f;
}

namespace {

// The shell's command -v exits with 0 when it finds the program, so a missing sox reads as false
// and the caller can skip.
bool haveSox()
{
    return std::system("command -v sox >/dev/null 2>&1") == 0;
}

// sox's very high quality resampling of a file, as floats; empty when sox failed.
std::vector<float> soxResampled(const std::string& path, std::uint32_t rate, const TempDir& dir)
{
    // The name is the same for each call in a folder, so a later call replaces the file; the
    // samples are read into memory before returning.
    const std::string raw = dir.file("sox.f32");
    const std::string command = "sox '" + path + "' -t raw -e floating-point -b 32 '" + raw + "' rate -v " +
                                std::to_string(rate) + " 2>'" + dir.file("sox.err") + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    std::vector<float> samples;
    std::FILE* in = std::fopen(raw.c_str(), "rb");
    if (in == nullptr)
        return {};
    float buffer[4096];
    // fread returns whole floats, so the last, shorter piece is added with its true count.
    while (std::size_t n = std::fread(buffer, sizeof(float), 4096, in))
        samples.insert(samples.end(), buffer, buffer + n);
    std::fclose(in);
    return samples;
}

// The energy, in 16-bit steps squared, of ours minus the reference moved by lag frames
// (nothing where either has no frame).
double differenceEnergy(const std::vector<std::int16_t>& ours, const std::vector<float>& reference, int lag)
{
    // Runs over the longer of the two, so a missing tail costs its full energy and is not passed
    // over.
    const long n = long(std::max(ours.size(), reference.size()));
    double energy = 0;
    for (long i = 0; i < n; ++i) {
        // With lag 1, our frame 0 meets reference frame 1. With lag -2 it meets frame -2, which
        // counts as silence; signed indices make that test possible.
        const long j = i + lag;
        const double a = i < long(ours.size()) ? ours[std::size_t(i)] : 0.0;
        const double b = j >= 0 && j < long(reference.size()) ? reference[std::size_t(j)] * 32768.0 : 0.0;
        energy += (a - b) * (a - b);
    }
    return energy;
}

// Two tones well inside every passband, starting off zero, so that one frame is audio
// too and a frame out of place changes the result.
std::vector<float> twoTones(std::size_t frames, std::uint32_t rateA, std::uint32_t rateB)
{
    // The tones follow the lower of the two rates. From 8000 to 44100 the limit is 4000 Hz and the
    // tones are 440 and 1480 Hz, which both files can carry.
    const double nyquist = std::min(rateA, rateB) / 2.0;
    std::vector<float> samples(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        const double t = double(f) / rateA;
        // The phases make the first frame about 0.34 + 0.14 = 0.48, and the levels keep the sum
        // within 0.7.
        samples[f] = static_cast<float>(0.4 * std::sin(2 * M_PI * 0.11 * nyquist * t + 1.0) +
                                        0.3 * std::sin(2 * M_PI * 0.37 * nyquist * t + 0.5));
    }
    return samples;
}

}  // namespace

// Every length down to one frame, at every rate pair the program converts: a song's
// rate (export) or CD audio from the rates files come in. A resampler that is not
// drained at the end of the input delivers silence for the short ones.
TEST(AudioConverterQuality, ShortAndLongFilesMatchSoxAtEveryRatePair)
{
    if (!haveSox())
        GTEST_SKIP() << "sox not found: install the Debian package sox to run this check";
    const std::uint32_t sourceRates[] = {8000,  11025, 16000, 22050,  32000, 44100,
                                         48000, 88200, 96000, 176400, 192000};
    const std::uint32_t targetRates[] = {22050, 44100, 48000, 88200, 96000};
    const std::size_t lengths[] = {1, 10, 100, 1000, 10000};
    TempDir dir;
    const std::string path = dir.file("in.wav");
    for (std::uint32_t from : sourceRates)
        for (std::uint32_t to : targetRates) {
            // Equal rates need no resampling; the exact cases above cover them. That leaves 50
            // pairs at five lengths.
            if (from == to)
                continue;
            for (std::size_t frames : lengths) {
                SCOPED_TRACE(std::to_string(frames) + " frames " + std::to_string(from) + " -> " +
                             std::to_string(to));
                const std::vector<float> samples = twoTones(frames, from, to);
                ASSERT_TRUE(
                    test::writeFloatFrames(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, int(from), 1, samples));
                const std::vector<float> reference = soxResampled(path, to, dir);

                // Source and converter live inside the loop, so both are gone before the next
                // round writes over in.wav.
                AudioSource source;
                ASSERT_TRUE(source.open(path));
                AudioConverter converter;
                ASSERT_TRUE(converter.start(source, {to, 1}));
                const std::vector<std::int16_t> out = pullAll(converter, 1, 333);
                EXPECT_EQ(converter.state(), ConversionState::Finished);
                // One frame from 192000 to 22050 is 0.11 of a frame and gives none; ten are 1.15
                // and give one.
                const std::uint64_t expected = convertedFrames(frames, from, to);
                ASSERT_EQ(out.size(), expected);
                // sox rounds a length that ends on exactly half a frame either way.
                ASSERT_LE(std::max(reference.size(), out.size()) - std::min(reference.size(), out.size()), 1u)
                    << "sox made " << reference.size() << " frames";
                if (expected == 0)
                    continue;  // less than half a frame at the target rate
                // Against silence of the same length the difference is the reference itself, so
                // this is its energy.
                const double signal =
                    differenceEnergy(std::vector<std::int16_t>(reference.size()), reference, 0);
                // The allowance of 2 steps squared a sample lies well above the average of
                // triangular dither and rounding, 1/6 + 1/12 = 0.25. It matters most for files of
                // a few frames, where the average has little chance to settle.
                const double difference = differenceEnergy(out, reference, 0);
                // The two filters part only near the band edge (a few percent of a lone
                // frame's energy, far less for longer files) and the dither adds a step a
                // sample; silence would miss by the whole signal.
                EXPECT_LE(difference, 0.03 * signal + 2.0 * double(out.size()))
                    << "signal " << signal << " difference " << difference;
                // In place: no shift by a frame or two fits sox better.
                for (int lag : {-2, -1, 1, 2})
                    EXPECT_LT(difference, differenceEnergy(out, reference, lag)) << "shifted by " << lag;
                // Keeps the share of energy that differs for each pair and length in the test
                // report, with 0 for a silent reference so that nothing is divided by zero.
                RecordProperty("ratio_" + std::to_string(from) + "_" + std::to_string(to) + "_" +
                                   std::to_string(frames),
                               std::to_string(signal > 0 ? difference / signal : 0));
            }
        }
}
