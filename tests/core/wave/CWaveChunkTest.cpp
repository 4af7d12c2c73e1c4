// The chunk walk: MoveChunk, GetChunkSize and SetChunkSize over good, odd and damaged files.
#include "wave/CWave.h"

#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using sonnelo::CWave;
using sonnelo::test::Bytes;
using sonnelo::test::le32At;
using sonnelo::test::readFileBytes;
using sonnelo::test::TempDir;
using sonnelo::test::WavBuilder;
namespace fs = std::filesystem;

namespace {

// An even length, so the data chunk needs no pad byte. The expected offsets and sizes in the table
// below count on exactly 100 bytes.
const Bytes kSamples = WavBuilder::pattern(100, 7);

}  // namespace

// One file image with the kind to look for and the result to expect.
struct WalkCase {
    // Also becomes the last part of the test name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    Bytes file;
    std::uint16_t kind;
    std::uint32_t expectedSize;  // MoveChunk's result
    long bodyOffset;             // where the position is left; -1: at the end (not found)
};

// GoogleTest finds this function through the type of its argument and prints the name on a
// failure; otherwise it would dump the raw bytes of the struct.
void PrintTo(const WalkCase& c, std::ostream* os)
{
    *os << c.name;
}

class CWaveWalk : public ::testing::TestWithParam<WalkCase> { };

// Checks both outcomes of a walk: the size returned and the place where the file position is left.
TEST_P(CWaveWalk, MoveChunkFindsTheChunkOrStopsAtTheEnd)
{
    const WalkCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("w.wav");
    sonnelo::test::writeFileBytes(path, c.file);
    CWave wave;
    // Read-only, so that closing cannot write a size into the image.
    ASSERT_TRUE(wave.OpenFile(path, true));
    EXPECT_EQ(wave.MoveChunk(c.kind), c.expectedSize);

    // The position shows in what the next read returns.
    std::uint8_t next[4] = {};
    // Four bytes are enough to recognise the place. With an invalid kind, bodyOffset is 0: the
    // position must still be at the start, so the read returns the first bytes of the file.
    const std::uint32_t got = wave.ReadFile(next, 4);
    if (c.bodyOffset < 0) {
        EXPECT_EQ(got, 0u) << "not found leaves the position at the end";
    } else {
        // Keeps the iterators below inside the image when the body is close to its end.
        ASSERT_GE(c.file.size(), static_cast<std::size_t>(c.bodyOffset) + got);
        EXPECT_EQ(Bytes(next, next + got),
                  Bytes(c.file.begin() + c.bodyOffset, c.file.begin() + c.bodyOffset + got));
    }
}

// Offsets: RIFF header 12, a chunk header 8. fmt16 = 24 bytes in all.
INSTANTIATE_TEST_SUITE_P(
    Files, CWaveWalk,
    ::testing::Values(
        WalkCase{"DataInStandardFile", WavBuilder().fmt(1, 48000, 16).data(kSamples).bytes(), 5, 100, 44},
        WalkCase{"FmtInStandardFile", WavBuilder().fmt(1, 48000, 16).data(kSamples).bytes(), 2, 16, 20},
        WalkCase{"RiffIsTheFirstHeader", WavBuilder().fmt(1, 48000, 16).data(kSamples).bytes(), 1, 136, 8},
        WalkCase{"StepsOverFmtAndList",
                 WavBuilder().fmt(1, 48000, 16).chunk("LIST", Bytes(26, 'L')).data(kSamples).bytes(), 5, 100,
                 12 + 24 + 34 + 8},
        WalkCase{"FmtAfterData", WavBuilder().data(kSamples).fmt(2, 44100, 16).bytes(), 2, 16, 12 + 108 + 8},
        WalkCase{"ElmoIsSearchedFor",
                 WavBuilder().fmt(1, 48000, 16).chunk("elmo", Bytes(6, 'e')).data(kSamples).bytes(), 3, 6,
                 44},
        // An odd body is followed by the RIFF pad byte.
        WalkCase{"OddListIsFollowedByItsPadByte",
                 WavBuilder().fmt(1, 48000, 16).chunk("LIST", Bytes(17, 'L')).data(kSamples).bytes(), 5, 100,
                 12 + 24 + 26 + 8},
        WalkCase{"FmtBehindAnOddBext",
                 WavBuilder().chunk("bext", Bytes(13, 'b')).fmt(1, 48000, 16).data(kSamples).bytes(), 2, 16,
                 12 + 22 + 8},
        // Without the pad the next id stands right after the body. The pad's place then
        // reads "ata" and the size's first byte, 100 = 'd': an id too, but one whose size
        // runs past the end.
        WalkCase{
            "OddListWithoutPadByte",
            WavBuilder().padOdd(false).fmt(1, 48000, 16).chunk("LIST", Bytes(17, 'L')).data(kSamples).bytes(),
            5, 100, 12 + 24 + 25 + 8},
        WalkCase{
            "OddBextWithoutPadByteBeforeFmt",
            WavBuilder().padOdd(false).chunk("bext", Bytes(13, 'b')).fmt(1, 48000, 16).data(kSamples).bytes(),
            2, 16, 12 + 21 + 8},
        // Where neither place holds a printable id the pad rule holds.
        WalkCase{"OddListBeforeAnUnprintableId",
                 WavBuilder()
                     .fmt(1, 48000, 16)
                     .chunk("LIST", Bytes(17, 'L'))
                     .chunk(std::string("\x01\x02\x03\x04", 4), {})
                     .data(kSamples)
                     .bytes(),
                 5, 100, 12 + 24 + 26 + 8 + 8},
        WalkCase{"MissingChunk", WavBuilder().fmt(1, 48000, 16).bytes(), 5, 0, -1},
        WalkCase{"TruncatedInsideDataHeader",
                 WavBuilder().fmt(1, 48000, 16).data(kSamples).truncate(40).bytes(), 5, 0, -1},
        WalkCase{"TruncatedInsideFmtBody", WavBuilder().fmt(1, 48000, 16).data(kSamples).truncate(30).bytes(),
                 5, 0, -1},
        // A size that would wrap a 32-bit offset back to the same header.
        WalkCase{"SizeFFFFFFF8", WavBuilder().fmt(1, 48000, 16).size(0xFFFFFFF8u).data(kSamples).bytes(), 5,
                 0, -1},
        WalkCase{"SizePastTheEnd",
                 WavBuilder().chunk("JUNK", Bytes(8, 0)).size(0x7FFFFFFFu).data(kSamples).bytes(), 5, 0, -1},
        WalkCase{"ZeroSizesStillMoveOn",
                 WavBuilder().chunk("JUNK", {}).chunk("JUNK", {}).data(kSamples).bytes(), 5, 100,
                 12 + 16 + 8},
        WalkCase{"DataSizeLargerThanFileIsReported",
                 WavBuilder().fmt(1, 48000, 16).data(kSamples).size(0xFFFFFFFFu).bytes(), 5, 0xFFFFFFFFu, 44},
        WalkCase{"Garbage", WavBuilder::pattern(500), 5, 0, -1},
        WalkCase{"ShorterThanAHeader", Bytes{'R', 'I', 'F', 'F', 0}, 5, 0, -1},
        WalkCase{"EmptyFile", Bytes{}, 1, 0, -1},
        WalkCase{"KindZero", WavBuilder().fmt(1, 48000, 16).data(kSamples).bytes(), 0, 0, 0},
        WalkCase{"KindSix", WavBuilder().fmt(1, 48000, 16).data(kSamples).bytes(), 6, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the layout of CreateFile: fmt has 18 bytes, and pad has 32714, so that its body runs from
// 46 to 32760, where the data header starts.
TEST(CWaveChunkSize, OnlyFmtPadAndDataAreAccepted)
{
    TempDir dir;
    const std::string path = dir.file("c.wav");
    CWave wave;
    ASSERT_TRUE(wave.CreateFile(path, 2, 16, 44100));
    ASSERT_TRUE(wave.WriteZeroData(4000, 0));
    EXPECT_EQ(wave.GetChunkSize(CWave::kKindFmt), 18u);
    EXPECT_EQ(wave.GetChunkSize(CWave::kKindPad), 32714u);
    EXPECT_EQ(wave.GetChunkSize(CWave::kKindData), 4000u);
    // Kinds 1 and 3 are RIFF and elmo, which MoveChunk does look for, but GetChunkSize answers 0
    // for them just as it does for numbers that are no kind at all.
    for (std::uint16_t kind : {0, 1, 3, 6, 0xFFFF})
        EXPECT_EQ(wave.GetChunkSize(kind), 0u) << "kind " << kind;
    EXPECT_EQ(wave.MoveChunk(CWave::kKindRiff), 0u) << "the RIFF size is written on close";
    ASSERT_TRUE(wave.CloseFile());
    ASSERT_TRUE(wave.OpenFile(path, true));
    // The file is 32768 + 4000 = 36768 bytes long, and the RIFF size leaves out the first 8.
    EXPECT_EQ(wave.MoveChunk(CWave::kKindRiff), 32760u + 4000u);
}

// A damaged file has to end the walk with size 0; it must neither loop nor report a half-read
// header.
TEST(CWaveChunkSize, StopsOnDamagedFiles)
{
    TempDir dir;
    const std::string path = dir.file("d.wav");
    // In 32 bits the first image would send the walk from 12 to 12 + 8 + 0xFFFFFFF8, which is 12
    // again. The second ends one byte short of the data header's end at 44. The third is shorter
    // than the 12-byte RIFF header.
    for (const Bytes& file :
         {WavBuilder().fmt(1, 48000, 16).size(0xFFFFFFF8u).data(kSamples).bytes(),
          WavBuilder().fmt(1, 48000, 16).data(kSamples).truncate(43).bytes(), Bytes(11, 'R')}) {
        sonnelo::test::writeFileBytes(path, file);
        CWave wave;
        ASSERT_TRUE(wave.OpenFile(path, true));
        EXPECT_EQ(wave.GetChunkSize(CWave::kKindData), 0u);
    }
}

TEST(CWaveChunkSize, OddChunksWithAndWithoutTheirPadByte)
{
    TempDir dir;
    const std::string path = dir.file("o.wav");
    // Data sizes whose first byte reads as a printable character (101 = 'e') and as none (2).
    for (std::size_t samples : {101u, 2u}) {
        // Two odd chunks follow each other, so a wrong guess after LIST also misplaces bext. LIST
        // ends at 61. With pads bext starts at 62 and data at 74; without them bext starts at 61
        // and data at 72.
        for (bool pad : {true, false}) {
            sonnelo::test::writeFileBytes(path, WavBuilder()
                                                    .padOdd(pad)
                                                    .fmt(1, 48000, 16)
                                                    .chunk("LIST", Bytes(17, 'L'))
                                                    .chunk("bext", Bytes(3, 'b'))
                                                    .data(WavBuilder::pattern(samples))
                                                    .bytes());
            CWave wave;
            ASSERT_TRUE(wave.OpenFile(path, true));
            // For the unpadded file the pad's place after bext is 73, which reads "ata" and the
            // first size byte. With 101 that looks like an id, with 2 it does not; both must lead
            // to the data chunk at 72.
            EXPECT_EQ(wave.GetChunkSize(CWave::kKindData), samples)
                << samples << (pad ? " padded" : " unpadded");
        }
    }
}

TEST(CWaveSetChunkSize, DataRunsToTheEndOfTheFileEvenPastLaterChunks)
{
    TempDir dir;
    const std::string path = dir.file("s.wav");
    // LIST takes 8 + 10 = 18 bytes after the samples, which makes the file 162 bytes long.
    const Bytes file = WavBuilder().fmt(1, 48000, 16).data(kSamples).chunk("LIST", Bytes(10, 'L')).bytes();
    sonnelo::test::writeFileBytes(path, file);
    CWave wave;
    ASSERT_TRUE(wave.OpenFile(path, false));
    wave.SetChunkSize(CWave::kKindData);
    wave.SetChunkSize(7);  // not a kind: nothing
    // The file is closed before it is read back, so that buffered changes and the RIFF size are on
    // the disk.
    ASSERT_TRUE(wave.CloseFile());
    const Bytes b = readFileBytes(path);
    // The data body starts at 44, and 162 - 44 = 118: the chunk behind the samples is counted as
    // data.
    EXPECT_EQ(le32At(b, 40), 100u + 18u);
    EXPECT_EQ(le32At(b, 4), file.size() - 8);
}

TEST(CWaveSetChunkSize, MissingChunkAndReadOnlyFileAreLeftUnchanged)
{
    TempDir dir;
    const std::string path = dir.file("s.wav");
    // The RIFF size of 4 is wrong on purpose. It must not stop the search for data, and it is the
    // one field that should differ afterwards.
    const Bytes hidden =
        WavBuilder().fmt(1, 48000, 16).chunk("LIST", Bytes(17, 'L')).data(kSamples).riffSize(4).bytes();
    sonnelo::test::writeFileBytes(path, hidden);
    {
        CWave wave;
        ASSERT_TRUE(wave.OpenFile(path, false));
        // The data size already matches the 100 bytes up to the end of the file, so this call must
        // leave the bytes as they are.
        wave.SetChunkSize(CWave::kKindData);
        // There is no elmo chunk here. SetChunkSize returns nothing, so the unchanged length and
        // bytes are what show that none was added and no other field was hit.
        wave.SetChunkSize(CWave::kKindElmo);
        // RIFF itself is found; only its size changes.
        wave.SetChunkSize(CWave::kKindRiff);
        EXPECT_EQ(wave.GetFileSize(), hidden.size());
    }
    Bytes expected = hidden;
    const auto riff = static_cast<std::uint32_t>(hidden.size() - 8);
    // Stores the size lowest byte first at offsets 4 to 7. The file has 170 bytes, so the size is
    // 162, stored as A2 00 00 00.
    for (int i = 0; i < 4; ++i)
        expected[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    EXPECT_EQ(readFileBytes(path), expected);

    // Both sizes are wrong: on a writable file the calls below would set data to 100 and RIFF to
    // 136. Any write through the read-only object would therefore show.
    const Bytes wrong = WavBuilder().fmt(1, 48000, 16).data(kSamples).size(3).riffSize(4).bytes();
    sonnelo::test::writeFileBytes(path, wrong);
    {
        CWave wave;
        ASSERT_TRUE(wave.OpenFile(path, true));
        wave.SetChunkSize(CWave::kKindData);
        wave.SetChunkSize(CWave::kKindRiff);
    }
    EXPECT_EQ(readFileBytes(path), wrong);
}

// A sparse file longer than 4 GiB: sizes and positions are 64-bit, and a size field
// whose true value does not fit in 32 bits keeps what it had.
TEST(CWaveSetChunkSize, SizesBeyond32BitsAreNotWrapped)
{
    TempDir dir;
    const std::string path = dir.file("big.wav");
    {
        // Provides the header block of 32768 bytes, with the data size at 32764 and the RIFF size
        // set to 32760 by the close.
        CWave wave;
        ASSERT_TRUE(wave.CreateFile(path, 2, 16, 44100));
        ASSERT_TRUE(wave.CloseFile());
    }
    // The cases run in order on the same file, and a size that does not fit keeps the value from
    // the case before. At 2^33 both fields stay as they were. At 2^32 + 7 the RIFF size is 2^32 -
    // 1, the largest that fits.
    struct Case {
        std::uint64_t length;
        std::uint32_t riff;
        std::uint32_t data;
    };
    // 2^32 + 100: the data size (length - 32768) fits, the RIFF size (length - 8) does not.
    for (const Case& c :
         {Case{(1ull << 32) + 100, 32760u, static_cast<std::uint32_t>((1ull << 32) + 100 - 32768)},
          Case{(1ull << 33), 32760u, static_cast<std::uint32_t>((1ull << 32) + 100 - 32768)},
          Case{(1ull << 32) + 7, static_cast<std::uint32_t>((1ull << 32) - 1),
               static_cast<std::uint32_t>((1ull << 32) + 7 - 32768)}}) {
        std::error_code ec;
        // Growing the file this way needs no data to be written; the third case shrinks it again
        // from 2^33.
        fs::resize_file(path, c.length, ec);
        // A file system without room for such lengths says nothing about CWave, so the test is
        // skipped and not failed.
        if (ec)
            GTEST_SKIP() << "this file system cannot hold a sparse file of " << c.length
                         << " bytes: " << ec.message();
        CWave wave;
        ASSERT_TRUE(wave.OpenFile(path, false));
        EXPECT_EQ(wave.GetFileSize(), c.length);
        wave.SetChunkSize(CWave::kKindData);
        // The close succeeds even when the RIFF size does not fit and is left alone.
        EXPECT_TRUE(wave.CloseFile());
        // Reads just the header block, because loading the whole file would take more than 4 GiB
        // of memory.
        const Bytes head = [&] {
            Bytes all(32768);
            std::FILE* f = std::fopen(path.c_str(), "rb");
            // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda has to
            // return the bytes.
            EXPECT_NE(f, nullptr);
            EXPECT_EQ(std::fread(all.data(), 1, all.size(), f), all.size());
            std::fclose(f);
            return all;
        }();
        EXPECT_EQ(le32At(head, 4), c.riff) << "length " << c.length;
        EXPECT_EQ(le32At(head, 32764), c.data) << "length " << c.length;
    }
}
