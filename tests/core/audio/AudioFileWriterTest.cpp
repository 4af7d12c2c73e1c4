// AudioFileWriter: 16-bit WAV and FLAC with every sample as given, read back by our
// reader and by an independent decoder (sox, skipped with a message when missing).
#include "audio/AudioFileWriter.h"

#include "audio/AudioSource.h"

#include "SndFileFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace sonnelo;
using sonnelo::test::TempDir;

namespace {

// kind and fileName are set separately because the writer is told the kind outright. container is
// the name our reader must report for the result.
struct WriterCase {
    const char* name;
    const char* fileName;
    AudioFileKind kind;
    const char* container;
    std::uint32_t rate;
    std::uint16_t channels;
};

void PrintTo(const WriterCase& c, std::ostream* os)
{
    *os << c.name;
}

// Both kinds appear in mono and stereo, at rates that differ between the rows of a kind, so a
// fixed rate or channel count in the header would show.
const WriterCase kWriterCases[] = {
    {"WavStereo", "out.wav", AudioFileKind::Wav, "WAV", 44100, 2},
    {"WavMono", "out.wav", AudioFileKind::Wav, "WAV", 48000, 1},
    {"FlacStereo", "out.flac", AudioFileKind::Flac, "FLAC", 44100, 2},
    {"FlacMono", "out.flac", AudioFileKind::Flac, "FLAC", 96000, 1},
};

constexpr std::size_t kFrames = 50001;

// Uses EXPECT throughout because GoogleTest's ASSERT macros return without a value and can not
// stand in a function that returns a string. The folder belongs to the caller, so the file
// outlives this call.
std::string writeCase(const TempDir& dir, const WriterCase& c, const std::vector<std::int16_t>& samples)
{
    const std::string path = dir.file(c.fileName);
    AudioFileWriter writer;
    Result result = writer.create(path, c.kind, c.rate, c.channels);
    EXPECT_TRUE(result) << result.reason();
    // In uneven pieces, as a converter hands them over.
    for (std::size_t at = 0; at < kFrames;) {
        // 50001 frames make twelve pieces of 4097 and a last one of 837.
        const std::size_t n = std::min<std::size_t>(4097, kFrames - at);
        // The pointer moves by samples, at * channels, while the length is given in frames.
        result = writer.write(samples.data() + at * c.channels, n);
        EXPECT_TRUE(result) << result.reason();
        at += n;
    }
    EXPECT_EQ(writer.framesWritten(), kFrames);
    // Closed before the path is handed back, so the readers below open a finished file. A failure
    // at this last step shows up here and not as a puzzling read error.
    result = writer.close();
    EXPECT_TRUE(result) << result.reason();
    return path;
}

// False when the shell can not find sox; the test then skips and does not fail.
bool haveSox()
{
    return std::system("command -v sox >/dev/null 2>&1") == 0;
}

}  // namespace

class AudioFileWriterRoundTrip : public ::testing::TestWithParam<WriterCase> { };

TEST_P(AudioFileWriterRoundTrip, OurReaderGetsEverySampleBack)
{
    const WriterCase& c = GetParam();
    TempDir dir;
    const std::vector<std::int16_t> samples = test::patternShorts(kFrames, c.channels);
    const std::string path = writeCase(dir, c, samples);

    AudioSource source;
    ASSERT_TRUE(source.open(path));
    EXPECT_EQ(source.format().container, c.container);
    EXPECT_EQ(source.format().sample, SampleFormat::Pcm16);
    EXPECT_EQ(source.format().rate, c.rate);
    EXPECT_EQ(source.format().channels, c.channels);
    EXPECT_EQ(source.format().frames, kFrames);
    std::vector<std::int16_t> back(samples.size());
    // The file is asked for in a single read, which must fill the whole request.
    ASSERT_EQ(source.read(back.data(), kFrames), kFrames);
    EXPECT_EQ(back, samples);
}

// A mistake that our writer and reader share would cancel out in the round trip above; a decoder
// of other origin shows it.
TEST_P(AudioFileWriterRoundTrip, SoxDecodesTheSameSamples)
{
    if (!haveSox())
        GTEST_SKIP() << "sox not found: install the Debian package sox to run this check";
    const WriterCase& c = GetParam();
    TempDir dir;
    const std::vector<std::int16_t> samples = test::patternShorts(kFrames, c.channels);
    const std::string path = writeCase(dir, c, samples);
    const std::string raw = dir.file("decoded.raw");
    // Raw output has no header, and 16 bits in low byte first order match what the loop below puts
    // together. The file must therefore be exactly two bytes a sample.
    const std::string command =
        "sox '" + path + "' -t raw -e signed-integer -b 16 -L '" + raw + "' 2>" + dir.file("sox.err");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The bytes 0x34 0x12 give 0x1234. Going through uint8_t matters: a plain char of 0x80 may
        // be negative, and its sign bits would spoil the upper byte.
        const auto decoded =
            static_cast<std::int16_t>(std::uint8_t(bytes[2 * i]) | (std::uint8_t(bytes[2 * i + 1]) << 8));
        ASSERT_EQ(decoded, samples[i]) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, AudioFileWriterRoundTrip, ::testing::ValuesIn(kWriterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioFileWriter, NeverWritesOverAnExistingFile)
{
    TempDir dir;
    const std::string path = dir.file("mine.wav");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // writer tries the same path.
    std::ofstream(path) << "the user's file";
    AudioFileWriter writer;
    const Result result = writer.create(path, AudioFileKind::Wav, 44100, 2);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.reason(), "file : " + path + "\nThe file can not be created: File exists");
    // An error alone is not enough: opening with truncation and then failing would also report
    // one. Reading the text back shows that the file was left as it was.
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "the user's file");
}

TEST(AudioFileWriter, DiscardRemovesAnUnfinishedFileAndKeepsAFinishedOne)
{
    TempDir dir;
    const std::vector<std::int16_t> samples = test::patternShorts(100, 2);
    AudioFileWriter unfinished;
    ASSERT_TRUE(unfinished.create(dir.file("half.flac"), AudioFileKind::Flac, 44100, 2));
    ASSERT_TRUE(unfinished.write(samples.data(), 100));
    // Without a close the file counts as unfinished, even though its 100 frames were written
    // without error.
    unfinished.discard();
    EXPECT_FALSE(std::filesystem::exists(dir.file("half.flac")));

    AudioFileWriter finished;
    ASSERT_TRUE(finished.create(dir.file("whole.wav"), AudioFileKind::Wav, 44100, 2));
    ASSERT_TRUE(finished.write(samples.data(), 100));
    ASSERT_TRUE(finished.close());
    // close ends the writer's claim on the file, so a late discard, as in common clean-up code,
    // must leave it in place.
    finished.discard();
    EXPECT_TRUE(std::filesystem::exists(dir.file("whole.wav")));
}
