// AudioSource reads back what libsndfile wrote, in every format listed, with the format
// fields exact; bad inputs are refused with a message that names the file and the reason.
#include "audio/AudioSource.h"

#include "SndFileFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace sonnelo;
using sonnelo::test::TempDir;

namespace {

// The fields from container to channels are what the reader must report. sfFormat is what the file
// is written with, and fileName just gives it a fitting extension.
struct RoundTripCase {
    const char* name;
    const char* fileName;
    int sfFormat;
    const char* container;
    SampleFormat sample;
    int bits;
    int rate;
    int channels;
};

// Lets GoogleTest show the case's name in messages in place of the struct's bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

// Plain and extensible WAV appear separately because the reader reports them under different
// container names. Rates and channel counts vary between rows so that a constant answer would
// fail.
const RoundTripCase kRoundTrips[] = {
    {"WavPcmU8", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, "WAV", SampleFormat::Pcm8, 8, 22050, 1},
    {"WavPcm16", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "WAV", SampleFormat::Pcm16, 16, 44100, 2},
    {"WavPcm24", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "WAV", SampleFormat::Pcm24, 24, 48000, 2},
    {"WavPcm32", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, "WAV", SampleFormat::Pcm32, 32, 96000, 1},
    {"WavFloat", "a.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "WAV", SampleFormat::Float, 32, 88200, 2},
    {"WavDouble", "a.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, "WAV", SampleFormat::Double, 64, 44100, 1},
    {"WavExtensible16", "a.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, "WAVEX", SampleFormat::Pcm16, 16, 48000,
     2},
    {"WavExtensible24", "a.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, "WAVEX", SampleFormat::Pcm24, 24, 96000,
     2},
    {"AiffPcm16", "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "AIFF", SampleFormat::Pcm16, 16, 44100, 2},
    {"AiffPcm24", "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, "AIFF", SampleFormat::Pcm24, 24, 48000, 1},
    {"FlacPcm8", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_S8, "FLAC", SampleFormat::Pcm8, 8, 32000, 1},
    {"FlacPcm16", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "FLAC", SampleFormat::Pcm16, 16, 44100, 2},
    {"FlacPcm24", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "FLAC", SampleFormat::Pcm24, 24, 96000, 2},
};

constexpr std::size_t kFrames = 3001;  // not a multiple of any block size

// Integers the format holds exactly, also as floats: at most 24 significant bits,
// left-justified in 32 bits the way libsndfile takes them.
std::vector<std::int32_t> exactSamples(int bits, std::size_t count)
{
    // A float keeps 24 significant bits, so a 32-bit or 64-bit case also gets values of 24 bits,
    // which come back unchanged.
    const int significant = std::min(bits, 24);
    // For 16 bits the span is 65536 and the values run from -32768 to 32767.
    const std::int64_t span = std::int64_t(1) << significant;
    std::vector<std::int32_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t v = std::int64_t((i * 2654435761u) % std::uint64_t(span)) - span / 2;
        // Moves the value to the top of the 32 bits: at 16 bits, 1 becomes 65536 and -32768
        // becomes -2147483648. The 64-bit product avoids shifting a negative number.
        samples[i] = static_cast<std::int32_t>(v * (std::int64_t(1) << (32 - significant)));
    }
    // Needs a count of at least 1.
    samples[0] = std::numeric_limits<std::int32_t>::min();  // negative full scale
    return samples;
}

}  // namespace

class AudioSourceRoundTrip : public ::testing::TestWithParam<RoundTripCase> { };

TEST_P(AudioSourceRoundTrip, ReadsTheFormatAndEverySampleExactly)
{
    const RoundTripCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file(c.fileName);
    const std::vector<std::int32_t> written = exactSamples(c.bits, kFrames * c.channels);
    const bool isFloat = c.sample == SampleFormat::Float || c.sample == SampleFormat::Double;
    std::vector<float> writtenFloats(written.size());
    // 2^31 is full scale, so -2147483648 becomes -1.0. The values have at most 24 significant
    // bits, so the cast to float loses nothing.
    for (std::size_t i = 0; i < written.size(); ++i)
        writtenFloats[i] = static_cast<float>(double(written[i]) / 2147483648.0);
    ASSERT_TRUE(isFloat ? test::writeFloatFrames(path, c.sfFormat, c.rate, c.channels, writtenFloats)
                        : test::writeIntFrames(path, c.sfFormat, c.rate, c.channels, written));

    AudioSource source;
    // The result is kept so that a failure prints the reader's own reason.
    const Result opened = source.open(path);
    ASSERT_TRUE(opened) << opened.reason();
    const AudioFormat& f = source.format();
    EXPECT_EQ(f.container, c.container);
    EXPECT_EQ(f.sample, c.sample);
    EXPECT_EQ(f.bits, c.bits);
    EXPECT_EQ(f.rate, std::uint32_t(c.rate));
    EXPECT_EQ(f.channels, c.channels);
    EXPECT_EQ(f.frames, kFrames);
    EXPECT_FALSE(f.encoding.empty());

    std::vector<float> read((kFrames + 1000) * c.channels);  // room for one more block than the file holds
    std::size_t got = 0;
    // Three blocks of 1000, then one of a single frame, then 0, which ends the loop.
    while (std::size_t n = source.read(read.data() + got * c.channels, 1000))
        got += n;
    ASSERT_EQ(got, kFrames);
    // A read returns 0 at the end of the file, so the empty error text confirms that the loop did
    // not stop on a failure.
    EXPECT_EQ(source.readError(), "");
    // Exact equality of floats is meant here: the values were chosen so that no step on the way
    // has to round.
    for (std::size_t i = 0; i < written.size(); ++i)
        ASSERT_EQ(read[i], writtenFloats[i]) << "sample " << i;

    if (c.bits <= 16 && !isFloat) {  // 8- and 16-bit come out exact as 16-bit integers too
        // The first source has been read to its end, so a fresh one starts again at frame 0.
        AudioSource again;
        ASSERT_TRUE(again.open(path));
        std::vector<std::int16_t> shorts(written.size());
        ASSERT_EQ(again.read(shorts.data(), kFrames), kFrames);
        // The top 16 bits are the expected sample. An 8-bit value of 3 is stored as 0x03000000 and
        // comes out as 0x0300, or 768.
        for (std::size_t i = 0; i < written.size(); ++i)
            ASSERT_EQ(shorts[i], std::int16_t(written[i] >> 16)) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioSourceRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// reasonPart need only occur somewhere in the message from open, while refusal must match the
// source's clause as a whole.
struct BadInputCase {
    const char* name;
    // Makes the bad input at the path.
    void (*make)(const std::string& path);
    const char* reasonPart;
    const char* refusal;  // the clause for "could not be read: "
};

void PrintTo(const BadInputCase& c, std::ostream* os)
{
    *os << c.name;
}

// Binary mode keeps line ends as given, and an empty text still creates the file, which the Empty
// case relies on.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Rewrites bytes of a file in place.
void patch(const std::string& path, std::size_t offset, std::initializer_list<unsigned char> bytes)
{
    // Opening for both input and output keeps the contents; output alone would empty the file
    // first. The file must already exist.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    for (unsigned char b : bytes)
        file.put(static_cast<char>(b));
}

// A 16-bit FLAC whose stream information then says another width: byte 20 holds its
// top bit, byte 21 the other four above the length's first bits.
void writeFlacOfWidth(const std::string& path, int bits)
{
    test::writeShortFrames(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, test::patternShorts(1000, 1));
    std::ifstream in(path, std::ios::binary);
    // 22 bytes reach just as far as byte 21, the last one that holds part of the width.
    char head[22];
    in.read(head, sizeof head);
    // Closed before patch opens the same file for writing.
    in.close();
    // The format stores the width less one in five bits. For 12 that is 11, binary 01011: the low
    // bit of byte 20 is 0 and the upper half of byte 21 is 0xB. For 20 it is 19, binary 10011: 1
    // and 0x3. The masks keep the neighbouring channel and length bits.
    const auto b20 = static_cast<unsigned char>((head[20] & 0xFE) | ((bits - 1) >> 4));
    const auto b21 = static_cast<unsigned char>((head[21] & 0x0F) | (((bits - 1) & 0xF) << 4));
    patch(path, 20, {b20, b21});
}

// The entries hold lambdas without captures, which convert to the plain function pointer in the
// struct. Missing creates nothing on purpose: the path itself is the bad input.
const BadInputCase kBadInputs[] = {
    {"Missing", [](const std::string&) {}, "No such file or directory",
     "it can not be opened: No such file or directory"},
    {"Empty", [](const std::string& path) { writeText(path, ""); }, "The file is empty.",
     "no audio, the file is empty"},
    {"TextNamedWav", [](const std::string& path) { writeText(path, "These are my lyrics, not audio.\n"); },
     "The file is not audio that can be read", "it is not audio that can be read (Format not recognised)"},
    {"TruncatedHeader",
     [](const std::string& path) {
         test::writeShortFrames(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                                test::patternShorts(100, 2));
         // 20 bytes are the 12 of the RIFF header and the 8 that open the format chunk, so the
         // name and size of the chunk are there but none of its fields.
         std::filesystem::resize_file(path, 20);
     },
     "The file is not audio that can be read", "the header is cut short"},
    {"TruncatedAiffHeader",
     [](const std::string& path) {
         test::writeShortFrames(path, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 2,
                                test::patternShorts(100, 2));
         // An AIFF needs 12 bytes for its form header and 26 for the common chunk, so 24 can not
         // hold both.
         std::filesystem::resize_file(path, 24);
     },
     "The file is not audio that can be read", "the header is cut short"},
    {"TruncatedFlacHeader",
     [](const std::string& path) {
         test::writeShortFrames(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
                                test::patternShorts(100, 2));
         // The marker, the block header and the stream information take 4 + 4 + 34 = 42 bytes, so
         // the cut falls inside the stream information.
         std::filesystem::resize_file(path, 30);
     },
     "The file is not audio that can be read", "the header is cut short"},
    {"ZeroChannels",
     [](const std::string& path) {
         test::writeShortFrames(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
                                test::patternShorts(100, 1));
         // Offset 22 is 12 bytes of RIFF header, 8 of chunk header and 2 of format tag.
         patch(path, 22, {0, 0});  // the format chunk's channel count
     },
     "The file is not audio that can be read", "no audio, the header declares 0 channels"},
    {"Flac12Bit", [](const std::string& path) { writeFlacOfWidth(path, 12); },
     "The file is not audio that can be read",
     "it is FLAC of 12 bits a sample, a width the audio reader does not decode"},
    {"Flac20Bit", [](const std::string& path) { writeFlacOfWidth(path, 20); },
     "The file is not audio that can be read",
     "it is FLAC of 20 bits a sample, a width the audio reader does not decode"},
    {"FlacWithoutLength",
     [](const std::string& path) {
         // A FLAC whose stream information says "total samples unknown" (0), as one
         // written on the fly may.
         test::writeShortFrames(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
                                test::patternShorts(1000, 2));
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         // The total's last byte is byte 25, so 26 bytes cover the whole field.
         char bytes[26];
         file.read(bytes, sizeof bytes);
         // The total takes the low half of byte 21 and the four bytes after it, 4 + 32 = 36 bits.
         // The upper half belongs to the sample width and has to stay, or the file would be
         // refused for another reason.
         bytes[21] = char(bytes[21] & 0xF0);  // "fLaC", block header, 13 bytes in: 36 bits of total
         for (int i = 22; i < 26; ++i)
             bytes[i] = 0;
         // Back to the start, which a file stream also needs between reading and writing.
         file.seekp(0);
         file.write(bytes, sizeof bytes);
     },
     "The file does not declare its length.", "it does not declare its length"},
    {"Fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
     "It is not a regular file.", "it is a FIFO, not a regular file"},
    {"Folder", [](const std::string& path) { std::filesystem::create_directory(path); },
     "It is a folder, not an audio file.", "it is a folder, not a regular file"},
};

}  // namespace

class AudioSourceBadInput : public ::testing::TestWithParam<BadInputCase> { };

TEST_P(AudioSourceBadInput, IsRefusedWithTheFileAndTheReason)
{
    TempDir dir;
    // The FLAC and AIFF cases get this .wav name too, so their reasons must come from the contents
    // and not from the extension.
    const std::string path = dir.file("tr01.wav");
    GetParam().make(path);
    AudioSource source;
    const Result opened = source.open(path);  // a FIFO without a writer must not block here
    ASSERT_FALSE(opened);
    // Checks that the message begins with the file's name, since rfind from position 0 can match
    // nowhere else.
    EXPECT_EQ(opened.reason().rfind("file : " + path + "\n", 0), 0u) << opened.reason();
    EXPECT_NE(opened.reason().find(GetParam().reasonPart), std::string::npos) << opened.reason();
    // The clause is compared whole, because it is made to follow other words in a sentence and any
    // stray text would show there.
    EXPECT_EQ(source.refusal(), GetParam().refusal);
    // A failed open must leave the source closed, whichever step turned the input down.
    EXPECT_FALSE(source.isOpen());
}

INSTANTIATE_TEST_SUITE_P(Inputs, AudioSourceBadInput, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// A successful open does not mean there is audio: refusal() can still hold a reason afterwards, so
// a caller has to look at both.
TEST(AudioSourceRefusal, AFileWithoutSamplesOpensAndSaysWhyItHoldsNoAudio)
{
    TempDir dir;
    const std::string none = dir.file("none.wav");
    // No samples, so the file is a complete header with an empty data chunk.
    ASSERT_TRUE(test::writeShortFrames(none, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, {}));
    // The data chunk's header cut by a byte: the library opens it as holding nothing.
    const std::string cut = dir.file("cut.wav");
    ASSERT_TRUE(
        test::writeShortFrames(cut, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, test::patternShorts(100, 1)));
    // RIFF header, format chunk and data chunk header take 12 + 24 + 8 = 44 bytes; 43 leaves the
    // data size one byte short.
    std::filesystem::resize_file(cut, 43);
    // The counterpart with a single sample: the least audio there can be must already give an
    // empty refusal.
    const std::string good = dir.file("good.wav");
    ASSERT_TRUE(
        test::writeShortFrames(good, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, test::patternShorts(1, 1)));
    const struct {
        std::string path;
        const char* refusal;
    } cases[] = {{none, "no audio, it holds no samples"}, {cut, "the header is cut short"}, {good, ""}};
    for (const auto& c : cases) {
        AudioSource source;
        ASSERT_TRUE(source.open(c.path)) << c.path;
        EXPECT_EQ(source.refusal(), c.refusal) << c.path;
    }
}
