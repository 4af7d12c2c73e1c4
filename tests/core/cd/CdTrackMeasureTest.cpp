// The CD engine's measure of an audio file, which every backend answers with.
#include "cd/CdTrackMeasure.h"
#include "support/ScopedUnprivileged.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace sonnelo;
using sonnelo::test::Bytes;
using sonnelo::test::WavBuilder;

namespace {

// Keeps just the track; tests that care why a file was refused call checkAudioTrack themselves.
std::optional<AudioTrack> measure(const std::string& path)
{
    return checkAudioTrack(path).track;
}

}  // namespace

TEST(CdTrackMeasure, SpecialFilesAreRefusedAtOnceWithWhatTheyAre)
{
    test::TempDir dir;
    test::SpecialFiles special(dir, ".wav");
    // The keys are the kinds that SpecialFiles reports. They must cover its whole list, since at()
    // throws for a kind with no row. A link is judged by its target, hence the same reason for a
    // FIFO and a link to one.
    const std::map<std::string, std::string> reasons = {
        {"FIFO", "it is a FIFO, not a regular file"},
        {"character device", "it is a device, not a regular file"},
        {"socket", "it is a socket, not a regular file"},
        {"folder", "it is a folder, not a regular file"},
        {"link to a FIFO", "it is a FIFO, not a regular file"},
    };
    for (const auto& entry : special.entries()) {
        EXPECT_FALSE(measure(entry.path)) << entry.kind;
        const AudioTrackCheck check = checkAudioTrack(entry.path);
        // The path exists, so the refusal must come with a reason and must not be reported as a
        // missing file.
        EXPECT_FALSE(check.missing) << entry.kind;
        EXPECT_EQ(check.reason, reasons.at(entry.kind)) << entry.kind;
    }
}

TEST(CdTrackMeasure, ACdFormatFileGivesItsDataOffsetAndSize)
{
    test::TempDir dir;
    const std::string path = dir.file("a.wav");
    WavBuilder().fmt(2, 44100, 16).data(WavBuilder::pattern(4000)).write(path);
    const std::optional<AudioTrack> track = measure(path);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->filePath, path);
    // 12 bytes of RIFF header, 8 + 16 for the format chunk and 8 for the data chunk's header make
    // 44.
    EXPECT_EQ(track->dataOffset, 44u);
    EXPECT_EQ(track->dataBytes, 4000u);
    // A block holds 2352 bytes, so 4000 bytes fill one and part of a second; the started block
    // counts whole.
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
    // RIFF header, format chunk, LIST chunk and the data header add up to 72. The upper-case
    // extension in "b.WAV" is still measured directly, not through the reader.
    EXPECT_EQ(moved->dataOffset, 12u + 8 + 18 + 8 + 18 + 8);
    EXPECT_EQ(moved->dataBytes, 2352u);
    const Bytes bytes = test::readFileBytes(other);
    // The chunk's id sits 8 bytes before its contents, so finding "data" there proves that the
    // offset points at the first sample byte.
    EXPECT_EQ(test::idAt(bytes, static_cast<std::size_t>(moved->dataOffset) - 8), "data");
}

TEST(CdTrackMeasure, OtherAudioFilesConvertToTheirConvertedLength)
{
    test::TempDir dir;
    // Source frames are bytes / (channels * bytes per sample), then scaled by 44100 / rate. For
    // 48k.wav that is 4 * 48000 / 4 = 48000 frames, one second, so 44100 after conversion. For
    // hi.wav it is 1001 * 44100 / 96000 = 459.8. The odd.Wav row has CD format already, yet its
    // mixed-case extension sends it through the reader.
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
        // A block holds 2352 / 4 = 588 stereo frames, and adding 587 rounds up: 460 frames give 1
        // block, 44100 give exactly 75.
        EXPECT_EQ(track->lengthBlocks(), (c.frames + 587) / 588) << c.name;
    }
}

TEST(CdTrackMeasure, FilesThatCannotBeTracksGiveNoneAndSayWhy)
{
    test::TempDir dir;
    // Two sources for the cut files below, one in CD format and one that needs conversion, so that
    // a short header gives the same reason for both. Each has a 44-byte header before its 400 data
    // bytes.
    const Bytes cdWav = WavBuilder().fmt(2, 44100, 16).data(WavBuilder::pattern(400)).bytes();
    const Bytes otherWav = WavBuilder().fmt(1, 48000, 16).data(WavBuilder::pattern(400)).bytes();
    // The cuts follow the header's layout: 20 ends just after the format chunk's own header, 30
    // inside its fields, 36 right before the data header and 42 inside it. The tooshort row holds
    // one frame at 192000 Hz, which is 44100 / 192000 = 0.23 of a frame at the CD rate.
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"nodata.wav", WavBuilder().fmt(2, 44100, 16).bytes(), "no audio, it has no data chunk"},
        {"empty.wav", WavBuilder().fmt(2, 44100, 16).data({}).bytes(), "no audio, it holds no samples"},
        {"empty48.wav", WavBuilder().fmt(1, 48000, 16).data({}).bytes(), "no audio, it holds no samples"},
        {"zero.wav", {}, "no audio, the file is empty"},
        {"nochannels.wav", WavBuilder().fmt(0, 44100, 16).data(WavBuilder::pattern(400)).bytes(),
         "no audio, the header declares 0 channels"},
        {"six.wav", WavBuilder().fmt(6, 44100, 16).data(WavBuilder::pattern(1200)).bytes(),
         "6 channels; a CD track takes mono or stereo"},
        // Cut inside the RIFF header, the format chunk, before and inside the data header.
        {"cut2.wav", Bytes(cdWav.begin(), cdWav.begin() + 2), "the header is cut short"},
        {"cut20.wav", Bytes(cdWav.begin(), cdWav.begin() + 20), "the header is cut short"},
        {"cut36.wav", Bytes(cdWav.begin(), cdWav.begin() + 36), "the header is cut short"},
        {"cut30.wav", Bytes(otherWav.begin(), otherWav.begin() + 30), "the header is cut short"},
        {"cut42.wav", Bytes(otherWav.begin(), otherWav.begin() + 42), "the header is cut short"},
        {"tooshort.wav", WavBuilder().fmt(1, 192000, 16).data(WavBuilder::pattern(2)).bytes(),
         "no audio, less than one frame at 44100 Hz"},
        {"notes.wav", Bytes{'l', 'y', 'r', 'i', 'c', 's', '\n'},
         "it is not audio that can be read (Format not recognised)"},
    };
    for (const auto& c : cases) {
        test::writeFileBytes(dir.file(c.name), c.bytes);
        EXPECT_FALSE(measure(dir.file(c.name))) << c.name;
        const AudioTrackCheck check = checkAudioTrack(dir.file(c.name));
        EXPECT_FALSE(check.track) << c.name;
        EXPECT_FALSE(check.missing) << c.name;
        EXPECT_EQ(check.reason, c.reason) << c.name;
    }
    // A missing file is its own outcome: no track, the flag set and no reason, so a caller must
    // look at the flag and not expect a text.
    const AudioTrackCheck missing = checkAudioTrack(dir.file("missing.wav"));
    EXPECT_FALSE(missing.track);
    EXPECT_TRUE(missing.missing);
    EXPECT_EQ(missing.reason, "");
    // A missing parent folder counts as a missing file as well.
    EXPECT_TRUE(checkAudioTrack(dir.file("missing/a.wav")).missing);
}

TEST(CdTrackMeasure, FlacOfAWidthTheReaderDoesNotDecodeSaysItsWidth)
{
    // The stream information alone, as the encoder writes it for 12 and 20 bits a sample
    // (44100 Hz, mono, 4410 samples): the reader refuses the width before any frame.
    test::TempDir dir;
    for (int bits : {12, 20}) {
        // The high bit of 0x80 marks the last metadata block and the low bits, 0, its type, stream
        // information.
        Bytes flac = {'f', 'L', 'a', 'C', 0x80, 0, 0, 34};  // the last metadata block, 34 bytes
        Bytes info(34, 0);
        info[0] = 0x10, info[2] = 0x10;  // block sizes 4096
        const std::uint32_t rate = 44100;
        info[10] = std::uint8_t(rate >> 12), info[11] = std::uint8_t(rate >> 4);
        // The sample rate, channel count and width are packed across byte borders. This byte takes
        // the low 4 bits of the rate, 3 bits of channels minus one, and the top bit of the 5-bit
        // value width minus one; the next byte takes the other four. For 20 bits, 19 is 10011 in
        // binary: 1 goes here and 0011 there. For 12 bits, 11 is 01011: 0 here and 1011 there.
        info[12] = std::uint8_t((rate & 0xF) << 4 | (0 << 1) | ((bits - 1) >> 4));
        info[13] = std::uint8_t(((bits - 1) & 0xF) << 4);
        info[16] = 0x11, info[17] = 0x3A;  // 4410 samples
        flac.insert(flac.end(), info.begin(), info.end());
        const std::string path = dir.file("w" + std::to_string(bits) + ".flac");
        test::writeFileBytes(path, flac);
        EXPECT_EQ(checkAudioTrack(path).reason,
                  "it is FLAC of " + std::to_string(bits) +
                      " bits a sample, a width the audio reader does not decode");
    }
}

TEST(CdTrackMeasure, ADataSizePastTheFileEndBurnsWhatIsThere)
{
    test::TempDir dir;
    const std::string path = dir.file("short.wav");
    // The header claims almost 4 GB while 1000 bytes follow it. The size in the header must not be
    // believed past the end of the file, or the track's length would be far too great.
    WavBuilder().fmt(2, 44100, 16).data(WavBuilder::pattern(1000)).size(0xFFFFFFF0u).write(path);
    const std::optional<AudioTrack> track = measure(path);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->dataBytes, 1000u);
}

TEST(CdTrackMeasure, FilesAreOpenedReadOnlyAndLeftAsTheyWere)
{
    test::TempDir dir;
    const std::string path = dir.file("protected.wav");
    // A RIFF size that a writable open and close would "fix".
    WavBuilder().fmt(2, 44100, 16).data(WavBuilder::pattern(2000)).riffSize(5).write(path);
    // Contents and time stamp are taken before the measure and compared after it, since a rewrite
    // with equal bytes would show in the time stamp alone.
    const Bytes before = test::readFileBytes(path);
    const auto stamp = std::filesystem::last_write_time(path);
    // The folder is opened to everyone so that an ordinary user can reach the file; write
    // permission is taken from the file alone.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    {
        // Root could write to the file in spite of its permissions. The inner block ends this
        // object's life before the file is read back for the comparison.
        test::ScopedUnprivileged user;
        if (!user.active())
            GTEST_SKIP() << "cannot leave root to test a write-protected file";
        const std::optional<AudioTrack> track = measure(path);
        ASSERT_TRUE(track);
        EXPECT_EQ(track->dataBytes, 2000u);
    }
    EXPECT_EQ(test::readFileBytes(path), before);
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
}
