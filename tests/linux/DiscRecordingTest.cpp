// The service's measure of an audio file, shared by every backend.
#include "linux/CueBinDiscRecording.h"
#include "support/ScopedUnprivileged.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sonnelo;
using sonnelo::test::Bytes;
using sonnelo::test::WavBuilder;

namespace {

std::optional<AudioTrack> measure(const std::string& path)
{
    // The object lives for this call only; the track returned is used after it is gone.
    CueBinDiscRecording disc;  // any backend: they share the measure
    return disc.audioTrackForFile(path);
}

}  // namespace

TEST(DiscRecordingMeasure, SpecialFilesAreRefusedAtOnce)
{
    test::TempDir dir;
    test::SpecialFiles special(dir, ".wav");
    // The entries carry the .wav ending, so the refusal has to come from the kind of the entry and
    // not from its name. A measure that blocked on one of them would hang the test.
    for (const auto& entry : special.entries())
        EXPECT_FALSE(measure(entry.path)) << entry.kind;
}

TEST(DiscRecordingMeasure, ACdFormatFileGivesItsDataOffsetAndSize)
{
    test::TempDir dir;
    const std::string path = dir.file("a.wav");
    WavBuilder().fmt(2, 44100, 16).data(WavBuilder::pattern(4000)).write(path);
    const std::optional<AudioTrack> track = measure(path);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->filePath, path);
    // 12 bytes of RIFF header, 8 + 16 for the format chunk and 8 for the header of the data chunk
    // make 44.
    EXPECT_EQ(track->dataOffset, 44u);
    EXPECT_EQ(track->dataBytes, 4000u);
    // 4000 bytes are 1.7 sectors of 2352; a partial sector counts as a whole one.
    EXPECT_EQ(track->lengthBlocks(), 2u);

    // Other chunks before the data move its offset; an 18-byte format chunk too.
    const std::string other = dir.file("b.WAV");
    WavBuilder()
        .fmt(2, 44100, 16, 18)
        .chunk("LIST", Bytes(18, 'x'))
        .data(WavBuilder::pattern(2352))
        .write(other);
    const std::optional<AudioTrack> moved = measure(other);
    ASSERT_TRUE(moved);
    // In order: RIFF header, format chunk with its header, LIST chunk with its header, and the
    // data chunk's header, 72 in total.
    EXPECT_EQ(moved->dataOffset, 12u + 8 + 18 + 8 + 18 + 8);
    EXPECT_EQ(moved->dataBytes, 2352u);
    const Bytes bytes = test::readFileBytes(other);
    // A chunk header is a 4-byte id and a 4-byte size, so the id stands 8 bytes before the data,
    // here at offset 64. This checks the offset against the file itself.
    EXPECT_EQ(test::idAt(bytes, static_cast<std::size_t>(moved->dataOffset) - 8), "data");
}

TEST(DiscRecordingMeasure, OtherAudioFilesConvertToTheirConvertedLength)
{
    test::TempDir dir;
    // Frames follow from the bytes per frame: 400 / 2 = 200 for mono, 600 / 6 = 100 for 24-bit
    // stereo. odd.Wav has the CD format, yet its mixed-case ending sends it through conversion,
    // with its length unchanged.
    const struct {
        const char* name;
        WavBuilder wav;
        std::uint64_t frames;  // after conversion to 44100 Hz
    } cases[] = {
        {"mono.wav", WavBuilder().fmt(1, 44100, 16).data(WavBuilder::pattern(400)), 200},
        {"48k.wav", WavBuilder().fmt(2, 48000, 16).data(WavBuilder::pattern(4 * 48000)), 44100},
        {"24bit.wav", WavBuilder().fmt(2, 44100, 24).data(WavBuilder::pattern(600)), 100},
        {"odd.Wav", WavBuilder().fmt(2, 44100, 16).data(WavBuilder::pattern(400)), 100},  // by the reader
        {"hi.wav", WavBuilder().fmt(2, 96000, 24).data(WavBuilder::pattern(6 * 1001)),
         460},  // 459.8 rounds up
    };
    for (const auto& c : cases) {
        c.wav.write(dir.file(c.name));
        const std::optional<AudioTrack> track = measure(dir.file(c.name));
        ASSERT_TRUE(track) << c.name;
        EXPECT_TRUE(track->converts) << c.name;
        EXPECT_EQ(track->frames(), c.frames) << c.name;
        // 44100 frames are exactly 75 blocks, while 460 frames still take one whole block.
        EXPECT_EQ(track->lengthBlocks(), (c.frames + 587) / 588) << c.name;
    }
}

TEST(DiscRecordingMeasure, FilesThatCannotBeTracksGiveNone)
{
    test::TempDir dir;
    // In cut.wav the format chunk's content spans bytes 20 to 35, so a file of 30 bytes ends in
    // the middle of it.
    const struct {
        const char* name;
        WavBuilder wav;
    } cases[] = {
        {"nodata.wav", WavBuilder().fmt(2, 44100, 16)},
        {"empty.wav", WavBuilder().fmt(2, 44100, 16).data({})},
        {"noformat.wav", WavBuilder().data(WavBuilder::pattern(400))},
        {"six.wav", WavBuilder().fmt(6, 44100, 16).data(WavBuilder::pattern(1200))},
        {"cut.wav", WavBuilder().fmt(2, 44100, 16).data(WavBuilder::pattern(400)).truncate(30)},
    };
    for (const auto& c : cases) {
        c.wav.write(dir.file(c.name));
        EXPECT_FALSE(measure(dir.file(c.name))) << c.name;
    }
    EXPECT_FALSE(measure(dir.file("missing.wav")));
    // A folder with an audio ending: the name alone must not make it a track.
    std::filesystem::create_directory(dir.file("folder.wav"));
    EXPECT_FALSE(measure(dir.file("folder.wav")));
}

TEST(DiscRecordingMeasure, ADataSizePastTheFileEndBurnsWhatIsThere)
{
    test::TempDir dir;
    const std::string path = dir.file("short.wav");
    // The header claims almost 4 GiB while 1000 bytes follow. The measure has to be limited by the
    // real end of the file.
    WavBuilder().fmt(2, 44100, 16).data(WavBuilder::pattern(1000)).size(0xFFFFFFF0u).write(path);
    const std::optional<AudioTrack> track = measure(path);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->dataBytes, 1000u);
}

TEST(DiscRecordingMeasure, FilesAreOpenedReadOnlyAndLeftAsTheyWere)
{
    test::TempDir dir;
    const std::string path = dir.file("protected.wav");
    // A RIFF size that a writable open and close would "fix".
    WavBuilder().fmt(2, 44100, 16).data(WavBuilder::pattern(2000)).riffSize(5).write(path);
    const Bytes before = test::readFileBytes(path);
    const auto stamp = std::filesystem::last_write_time(path);
    // The user that the test switches to must be able to pass through the folder; otherwise the
    // measure would fail for the wrong reason.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    {
        // Root ignores permission bits, so the write protection counts only for an ordinary user.
        // The block limits the switch to the measure itself.
        test::ScopedUnprivileged user;
        if (!user.active())
            GTEST_SKIP() << "cannot leave root to test a write-protected file";
        const std::optional<AudioTrack> track = measure(path);
        ASSERT_TRUE(track);
        EXPECT_EQ(track->dataBytes, 2000u);
    }
    EXPECT_EQ(test::readFileBytes(path), before);
    // Equal bytes alone would not reveal a rewrite with the same content; the time of the last
    // write does.
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
}
