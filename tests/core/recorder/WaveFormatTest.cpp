/*
 * Checks readWaveFormat, which reads the header facts of a WAV file into a WaveFormat, and the
 * three questions asked of the result: recorder track, CD audio, or readable but something else.
 * WavBuilder writes small files into a temporary folder, each with one property under test.
 * Damaged and missing files matter as much as good ones: a failed read must leave zeros, which
 * answer no to all three questions.
 */
#include "recorder/WaveFormat.h"

#include "support/ScopedUnprivileged.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sonnelo;
using namespace sonnelo::test;
namespace fs = std::filesystem;

namespace {

struct FormatCase {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    std::uint16_t channels;
    std::uint32_t rate;
    std::uint16_t bits;
    // Expected for mono with 16 bits; in this table that holds at both 48000 and 44100 Hz.
    bool recorderTrack;
    // Expected for stereo with 16 bits at 44100 Hz alone: one different value, as in
    // Stereo16At48000, is enough to lose it.
    bool cdAudio;
};

class WaveFormatOf : public ::testing::TestWithParam<FormatCase> { };

}  // namespace

TEST_P(WaveFormatOf, ReadsTheHeaderAndJudgesIt)
{
    const FormatCase c = GetParam();
    TempDir dir;
    const std::string path = dir.file("take.wav");
    // 600 bytes are a whole number of sample frames in every row, for example 150 at 4 bytes
    // (stereo, 16 bits) and 100 at 6 bytes (stereo, 24 bits).
    WavBuilder().fmt(c.channels, c.rate, c.bits).data(WavBuilder::pattern(600)).write(path);

    const WaveFormat format = readWaveFormat(path);
    EXPECT_TRUE(format.opened);
    EXPECT_TRUE(format.read);
    EXPECT_EQ(format.channels, c.channels);
    EXPECT_EQ(format.rate, c.rate);
    EXPECT_EQ(format.bits, c.bits);
    EXPECT_EQ(format.dataBytes, 600u);
    EXPECT_EQ(format.fileBytes, fs::file_size(path));
    EXPECT_EQ(isRecorderTrack(format), c.recorderTrack);
    EXPECT_EQ(isCdAudio(format), c.cdAudio);
    // The plain opposite holds only because each of these headers was read; without a format both
    // answers are no.
    EXPECT_EQ(isOtherThanCdAudio(format), !c.cdAudio);
}

INSTANTIATE_TEST_SUITE_P(Recorder, WaveFormatOf,
                         ::testing::Values(FormatCase{"Mono16At48000", 1, 48000, 16, true, false},
                                           FormatCase{"Mono16At44100", 1, 44100, 16, true, false},
                                           FormatCase{"Mono24", 1, 48000, 24, false, false},
                                           FormatCase{"Stereo16At44100", 2, 44100, 16, false, true},
                                           FormatCase{"Stereo16At48000", 2, 48000, 16, false, false},
                                           FormatCase{"Stereo24At44100", 2, 44100, 24, false, false},
                                           FormatCase{"Mono8", 1, 44100, 8, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaveFormat, AMissingFileOrOneThatIsNoWavFileReadsAsNothing)
{
    TempDir dir;
    fs::create_directory(dir.file("folder.wav"));
    // The content is a sound WAV file, so it can only be the extension that keeps it from being
    // opened.
    WavBuilder().fmt(1, 48000, 16).data(WavBuilder::pattern(10)).write(dir.file("take.aif"));
    for (const char* name : {"missing.wav", "folder.wav", "take.aif"}) {
        const WaveFormat format = readWaveFormat(dir.file(name));
        EXPECT_FALSE(format.opened) << name;
        EXPECT_FALSE(format.read) << name;
        EXPECT_EQ(format.channels, 0) << name;
        EXPECT_EQ(format.fileBytes, 0u) << name;
        EXPECT_FALSE(isRecorderTrack(format)) << name;
        EXPECT_FALSE(isCdAudio(format)) << name;
        // A file that could not be read is not called other than CD audio either: nothing is known
        // about it.
        EXPECT_FALSE(isOtherThanCdAudio(format)) << name;
    }
}

TEST(WaveFormat, AFileWithoutFormatChunkHasZeros)
{
    TempDir dir;
    const std::string path = dir.file("nofmt.wav");
    WavBuilder().data(WavBuilder::pattern(100)).write(path);
    const WaveFormat format = readWaveFormat(path);
    // Opening succeeds and the data chunk is still measured; only the fields of the format chunk
    // stay 0. Callers therefore cannot take opened as a sign that the format is known.
    EXPECT_TRUE(format.opened);
    EXPECT_EQ(format.channels, 0);
    EXPECT_EQ(format.bits, 0);
    EXPECT_EQ(format.rate, 0u);
    EXPECT_EQ(format.dataBytes, 100u);
    EXPECT_FALSE(isRecorderTrack(format));
    EXPECT_FALSE(isCdAudio(format));
    EXPECT_FALSE(isOtherThanCdAudio(format));
}

TEST(WaveFormat, AnUnreadableFileReadsAsNothing)
{
    TempDir dir;
    const std::string path = dir.file("locked.wav");
    WavBuilder().fmt(2, 44100, 16).data(WavBuilder::pattern(100)).write(path);
    // Others may list and enter the folder, so an unprivileged user still reaches the path and the
    // refusal comes from the file itself.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(path, fs::perms::none);
    // Declared outside the block so that the result outlives the unprivileged part.
    WaveFormat format;
    {
        // Root reads a file whatever its permission bits say, so the read has to run as another
        // user. The block limits that to the read: changing the permissions again afterwards is
        // left to the original user.
        ScopedUnprivileged user;
        if (!user.active())
            GTEST_SKIP() << "cannot drop root to make the file unreadable for the test";
        format = readWaveFormat(path);
    }
    fs::permissions(path, fs::perms::owner_all);
    EXPECT_FALSE(format.opened);
    EXPECT_FALSE(isCdAudio(format));
}

TEST(WaveFormat, DataBytesStopAtTheEndOfTheFile)
{
    TempDir dir;
    const std::string path = dir.file("cut.wav");
    // A recording cut short: the data chunk claims more than the file holds.
    WavBuilder().fmt(1, 48000, 16).data(WavBuilder::pattern(100)).size(1000000).write(path);
    const WaveFormat format = readWaveFormat(path);
    EXPECT_TRUE(isRecorderTrack(format));
    EXPECT_EQ(format.fileBytes, fs::file_size(path));
    // The claimed 1000000 is cut to the size of the whole file, headers included. It is an upper
    // bound that is more than the 100 bytes of sound really there.
    EXPECT_EQ(format.dataBytes, format.fileBytes);
}

TEST(WaveFormat, OddChunksBeforeFormatAndDataWithOrWithoutTheirPadByte)
{
    TempDir dir;
    const std::string path = dir.file("odd.wav");
    // RIFF puts a pad byte after a chunk of odd length, but some writers leave it out. The 603 and
    // 21 bytes are both odd, so the reader has to find the next chunk at either position, once
    // before the format and once before the data.
    for (bool pad : {true, false}) {
        WavBuilder()
            .padOdd(pad)
            .chunk("bext", Bytes(603, 'b'))
            .fmt(1, 48000, 16)
            .chunk("LIST", Bytes(21, 'L'))
            .data(WavBuilder::pattern(600))
            .write(path);
        const WaveFormat format = readWaveFormat(path);
        EXPECT_TRUE(format.read) << (pad ? "padded" : "unpadded");
        EXPECT_TRUE(isRecorderTrack(format)) << (pad ? "padded" : "unpadded");
        EXPECT_EQ(format.rate, 48000u);
        // Tag 1 is plain PCM in the WAV format.
        EXPECT_EQ(format.formatTag, 1);
        EXPECT_EQ(format.dataBytes, 600u) << (pad ? "padded" : "unpadded");
    }
}
