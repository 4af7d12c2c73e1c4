// Sample data transfer: CopyData, WriteZeroData, WriteData, CopyFile, cancel.
#include "wave/CWave.h"

#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

using sonnelo::CWave;
using sonnelo::test::Bytes;
using sonnelo::test::idAt;
using sonnelo::test::le16At;
using sonnelo::test::le32At;
using sonnelo::test::readFileBytes;
using sonnelo::test::TempDir;
using sonnelo::test::WavBuilder;
using sonnelo::test::writeFileBytes;
namespace fs = std::filesystem;

namespace {

// Where the samples start in a file CWave creates: the data chunk's header begins at 32760 and
// takes 8 bytes.
constexpr std::size_t kBody = 32768;

// Needs a file of at least kBody bytes; one that ends right there gives an empty result.
Bytes dataBody(const Bytes& file)
{
    return Bytes(file.begin() + kBody, file.end());
}

// A source of n known sample bytes in a standard 44-byte-header file.
std::string writeSource(const TempDir& dir, const std::string& name, const Bytes& samples)
{
    const std::string path = dir.file(name);
    WavBuilder().fmt(1, 48000, 16).data(samples).write(path);
    return path;
}

}  // namespace

// --- CopyData -----------------------------------------------------------------------

struct CopyCase {
    // Lengths and offsets are in bytes. Both offsets count from the first sample byte of their own
    // file, not from the start of the file.
    std::uint32_t length;
    std::uint32_t sourceOffset;
    std::uint32_t destOffset;
};

// googletest calls this to describe a failing parameter; without it the struct would be shown as
// raw bytes.
void PrintTo(const CopyCase& c, std::ostream* os)
{
    *os << "length " << c.length << " from " << c.sourceOffset << " to " << c.destOffset;
}

class CWaveCopyData : public ::testing::TestWithParam<CopyCase> { };

TEST_P(CWaveCopyData, CopiesTheRangeToItsPlace)
{
    const CopyCase& c = GetParam();
    TempDir dir;
    // 10000 bytes cover the furthest range among the cases, 5000 bytes from offset 5000.
    const Bytes samples = WavBuilder::pattern(10000);
    const std::string source = writeSource(dir, "src.wav", samples);
    const std::string path = dir.file("out.wav");
    CWave wave;
    ASSERT_TRUE(wave.CreateFile(path, 1, 16, 48000));
    ASSERT_TRUE(wave.CopyData(source, c.length, c.sourceOffset, c.destOffset));
    EXPECT_EQ(wave.GetWriteCount(), c.length);
    // The size reaches to the end of what was written: 1000 bytes at 6000 make 7000. Copying
    // nothing leaves an empty chunk.
    const std::uint32_t expectedSize = c.length == 0 ? 0 : c.destOffset + c.length;
    EXPECT_EQ(wave.GetChunkSize(CWave::kKindData), expectedSize);
    ASSERT_TRUE(wave.CloseFile());

    const Bytes file = readFileBytes(path);
    ASSERT_EQ(file.size(), kBody + expectedSize);
    EXPECT_EQ(le32At(file, 32764), expectedSize);
    // The RIFF size leaves out its own 8-byte header.
    EXPECT_EQ(le32At(file, 4), file.size() - 8);
    Bytes expected(expectedSize, 0);
    // The vector starts as zeros, so a gap in front of the destination offset must read as
    // silence. For length 0 it is empty, and the offset must then be 0 too.
    std::copy_n(samples.begin() + c.sourceOffset, c.length, expected.begin() + (c.length ? c.destOffset : 0));
    EXPECT_EQ(dataBody(file), expected);
}

// The lengths lie around the 2048-byte block: one less, exact, one more, two blocks, and two
// blocks with a part. The last case leaves a gap of 6000 bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, CWaveCopyData,
                         ::testing::Values(CopyCase{0, 0, 0}, CopyCase{1, 0, 0}, CopyCase{1000, 0, 0},
                                           CopyCase{2047, 3, 0}, CopyCase{2048, 0, 0}, CopyCase{2049, 0, 0},
                                           CopyCase{2049, 1, 1}, CopyCase{4096, 100, 0},
                                           CopyCase{5000, 5000, 0}, CopyCase{1000, 0, 6000}));

TEST(CWaveReadData, GivesWhatCopyDataCopies)
{
    TempDir dir;
    // A chunk after the data: CopyData reads on to the end of the file, and so must
    // ReadData, or listening and importing would differ.
    const std::string source = dir.file("src.wav");
    WavBuilder()
        .fmt(1, 48000, 16)
        .data(WavBuilder::pattern(3000))
        .chunk("LIST", Bytes(30, 'L'))
        .write(source);
    // The data ends at 3000 and the LIST chunk adds 8 + 30 bytes. So 500 from 2800 gives 200
    // samples, 38 chunk bytes and 262 zeros; 100 from 5000 is silence alone.
    const struct {
        std::uint32_t length, sourceOffset;
    } cases[] = {{1000, 0}, {3000, 0}, {500, 2800}, {4000, 100}, {100, 5000}};
    for (const auto& c : cases) {
        const std::string path = dir.file("out.wav");
        CWave wave;
        ASSERT_TRUE(wave.CreateFile(path, 1, 16, 48000));
        ASSERT_TRUE(wave.CopyData(source, c.length, c.sourceOffset, 0));
        ASSERT_TRUE(wave.CloseFile());
        // Filled with 0xAA and not zero, so a byte ReadData leaves untouched is not taken for
        // silence.
        Bytes read(c.length, 0xAA);
        sonnelo::Result why = sonnelo::Result::success();
        ASSERT_TRUE(CWave::ReadData(source, c.length, c.sourceOffset, read.data(), sonnelo::Links::Refuse,
                                    nullptr, why));
        EXPECT_EQ(read, dataBody(readFileBytes(path))) << c.length << " from " << c.sourceOffset;
    }

    // Where CopyData cannot open its source, ReadData fails too, with the system's reason.
    Bytes none(10);
    sonnelo::Result why = sonnelo::Result::success();
    EXPECT_FALSE(
        CWave::ReadData(dir.file("missing.wav"), 10, 0, none.data(), sonnelo::Links::Refuse, nullptr, why));
    EXPECT_EQ(why.kind(), sonnelo::ErrorKind::Missing);
    const std::string noData = dir.file("nodata.wav");
    WavBuilder().fmt(1, 48000, 16).write(noData);
    EXPECT_FALSE(CWave::ReadData(noData, 10, 0, none.data(), sonnelo::Links::Refuse, nullptr, why));
    // A readable file without a data chunk is no system error: the call fails but the reason stays
    // at success.
    EXPECT_TRUE(why.ok());
}

// Builds a track the way an import does, each piece starting where the last one ended: 1000
// copied, 500 silent, 700 copied, 2200 in all.
TEST(CWaveCopyData, ImportSequenceOfCopiesAndSilence)
{
    TempDir dir;
    const Bytes samples = WavBuilder::pattern(3000);
    const std::string source = writeSource(dir, "src.wav", samples);
    const std::string path = dir.file("tr01.wav");
    CWave wave;
    ASSERT_TRUE(wave.CreateFile(path, 1, 16, 48000));
    ASSERT_TRUE(wave.CopyData(source, 1000, 0, 0));
    EXPECT_EQ(wave.GetChunkSize(CWave::kKindData), 1000u);
    ASSERT_TRUE(wave.WriteZeroData(500, 1000));
    EXPECT_EQ(wave.GetChunkSize(CWave::kKindData), 1500u);
    // Takes source bytes 2000 to 2699 and places them at 1500, so the two offsets must not be
    // mixed up.
    ASSERT_TRUE(wave.CopyData(source, 700, 2000, 1500));
    EXPECT_EQ(wave.GetWriteCount(), 2200u);
    ASSERT_TRUE(wave.CloseFile());

    Bytes expected(samples.begin(), samples.begin() + 1000);
    expected.insert(expected.end(), 500, 0);
    expected.insert(expected.end(), samples.begin() + 2000, samples.begin() + 2700);
    const Bytes file = readFileBytes(path);
    EXPECT_EQ(dataBody(file), expected);
    EXPECT_EQ(le32At(file, 32764), 2200u);
}

TEST(CWaveCopyData, LengthZeroStillSetsTheDataSizeToTheEndOfTheFile)
{
    TempDir dir;
    const std::string source = writeSource(dir, "src.wav", WavBuilder::pattern(10));
    const std::string path = dir.file("out.wav");
    CWave wave;
    ASSERT_TRUE(wave.CreateFile(path, 1, 16, 48000));
    // Bytes past the data header that the size does not count yet.
    ASSERT_EQ(wave.GetFileSize(), 32768u);
    // WriteFile writes the raw bytes and leaves the chunk size alone; the file is now 32868 bytes
    // long with a data size of 0.
    ASSERT_EQ(wave.WriteFile(Bytes(100, 9).data(), 100), 100u);
    ASSERT_EQ(wave.GetChunkSize(CWave::kKindData), 0u);
    ASSERT_TRUE(wave.CopyData(source, 0, 0, 0));
    // The size comes from the file's end, 32868 - 32768 = 100, and not from the length that was
    // copied.
    EXPECT_EQ(wave.GetChunkSize(CWave::kKindData), 100u);
    EXPECT_EQ(wave.GetWriteCount(), 0u);
}

TEST(CWaveCopyData, OverwritingInsideKeepsTheDataSizeAtTheEnd)
{
    TempDir dir;
    const Bytes samples = WavBuilder::pattern(5000);
    const std::string source = writeSource(dir, "src.wav", samples);
    const std::string path = dir.file("out.wav");
    CWave wave;
    ASSERT_TRUE(wave.CreateFile(path, 1, 16, 48000));
    ASSERT_TRUE(wave.CopyData(source, 5000, 0, 0));
    const Bytes patch = {1, 2, 3, 4, 5};
    // Five bytes at 2046 reach over the 2048 mark, where the first copied block ended.
    ASSERT_TRUE(wave.WriteData(patch.data(), 5, 2046));
    // The arguments are length, then offset: bytes 10 to 12 become zero.
    ASSERT_TRUE(wave.WriteZeroData(3, 10));
    // Neither write reached the end, so the size stays at 5000 and does not shrink to the end of
    // the last write.
    EXPECT_EQ(wave.GetChunkSize(CWave::kKindData), 5000u);
    ASSERT_TRUE(wave.CloseFile());
    Bytes expected = samples;
    std::copy(patch.begin(), patch.end(), expected.begin() + 2046);
    std::fill_n(expected.begin() + 10, 3, 0);
    EXPECT_EQ(dataBody(readFileBytes(path)), expected);
}

// A source that ends before the range does: what it has is copied, the rest of the
// range is silence, and nothing after it moves.
struct ShortCase {
    const char* name;
    // The source as raw file bytes, so a case can carry a wrong size or a cut-off end.
    Bytes sourceFile;
    std::uint32_t length;
    std::uint32_t sourceOffset;
    Bytes expectedStart;  // then zeros up to length
};

void PrintTo(const ShortCase& c, std::ostream* os)
{
    *os << c.name;
}

class CWaveCopyDataShortSource : public ::testing::TestWithParam<ShortCase> { };

TEST_P(CWaveCopyDataShortSource, FillsTheRestWithSilence)
{
    const ShortCase& c = GetParam();
    TempDir dir;
    const std::string source = dir.file("src.wav");
    writeFileBytes(source, c.sourceFile);
    const std::string path = dir.file("out.wav");
    CWave wave;
    ASSERT_TRUE(wave.CreateFile(path, 1, 16, 48000));
    ASSERT_TRUE(wave.CopyData(source, c.length, c.sourceOffset, 0));
    // Writes nothing but sets the data size from the file's end again, which shows that the
    // silence is really in the file and not just counted.
    ASSERT_TRUE(wave.WriteZeroData(0, c.length));
    EXPECT_EQ(wave.GetChunkSize(CWave::kKindData), c.length);
    // The silent part counts as written too, so the count is the asked length and not what the
    // source held.
    EXPECT_EQ(wave.GetWriteCount(), c.length);
    ASSERT_TRUE(wave.CloseFile());
    Bytes expected = c.expectedStart;
    expected.resize(c.length, 0);
    EXPECT_EQ(dataBody(readFileBytes(path)), expected);
}

// Defined ahead of the cases that use it: objects in one source file are initialised in the order
// of their definitions.
const Bytes kShortSamples = WavBuilder::pattern(1000, 3);

// In the first case 500 of 1000 bytes lie beyond the offset, so 2500 of the 3000 are silence. The
// offset of 5000 finds nothing, and the truncated source has 300 bytes behind its 44-byte header.
INSTANTIATE_TEST_SUITE_P(
    Sources, CWaveCopyDataShortSource,
    ::testing::Values(
        ShortCase{"RangePastTheEnd", WavBuilder().fmt(1, 48000, 16).data(kShortSamples).bytes(), 3000, 500,
                  Bytes(kShortSamples.begin() + 500, kShortSamples.end())},
        ShortCase{
            "OffsetPastTheEnd", WavBuilder().fmt(1, 48000, 16).data(kShortSamples).bytes(), 2500, 5000, {}},
        ShortCase{"DataSizeClaimsMore",
                  WavBuilder().fmt(1, 48000, 16).data(kShortSamples).size(1000000).bytes(), 4096, 0,
                  kShortSamples},
        ShortCase{"TruncatedSource",
                  WavBuilder().fmt(1, 48000, 16).data(kShortSamples).truncate(44 + 300).bytes(), 2049, 0,
                  Bytes(kShortSamples.begin(), kShortSamples.begin() + 300)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CWaveCopyData, TheSourceDataSizeIsNotConsulted)
{
    // Offsets count from the data body; a range running past the data chunk reads on
    // into whatever follows it in the file.
    TempDir dir;
    const Bytes samples = WavBuilder::pattern(100);
    const Bytes file = WavBuilder().fmt(1, 48000, 16).data(samples).chunk("LIST", Bytes(4, 'L')).bytes();
    const std::string source = dir.file("src.wav");
    writeFileBytes(source, file);
    const std::string path = dir.file("out.wav");
    CWave wave;
    ASSERT_TRUE(wave.CreateFile(path, 1, 16, 48000));
    // 112 is the 100 samples plus the whole LIST chunk, 8 bytes of header and 4 of body.
    ASSERT_TRUE(wave.CopyData(source, 112, 0, 0));
    ASSERT_TRUE(wave.CloseFile());
    EXPECT_EQ(dataBody(readFileBytes(path)), Bytes(file.begin() + 44, file.end()));
}

TEST(CWaveCopyData, SourceProblemsAreWaveErrOpenAndChangeNothing)
{
    TempDir dir;
    const std::string path = dir.file("out.wav");
    writeFileBytes(dir.file("nodata.wav"), WavBuilder().fmt(1, 48000, 16).bytes());
    // A size running past the end hides the data chunk behind it.
    writeFileBytes(dir.file("hidden.wav"), WavBuilder()
                                               .fmt(1, 48000, 16)
                                               .chunk("LIST", Bytes(16, 'L'))
                                               .size(0x7FFFFFFFu)
                                               .data(Bytes(50, 1))
                                               .bytes());
    // A folder bearing a sound file's name exists but cannot be read as a file.
    fs::create_directory(dir.file("folder.wav"));
    for (const char* name : {"missing.wav", "nodata.wav", "hidden.wav", "folder.wav"}) {
        CWave wave;
        // Each source gets a newly created file, so an error left by one cannot pass for the next
        // one's.
        ASSERT_TRUE(wave.CreateFile(path, 1, 16, 48000));
        EXPECT_FALSE(wave.CopyData(dir.file(name), 100, 0, 0)) << name;
        EXPECT_EQ(wave.GetError(), CWave::WAVE_ERR_OPEN) << name;
        EXPECT_EQ(wave.GetWriteCount(), 0u);
        // 32768 is the size right after CreateFile: the source is found unusable before a sample
        // byte is written.
        EXPECT_EQ(wave.GetFileSize(), 32768u);
    }
}

TEST(CWaveCopyData, ASourceLinkIsFollowedOnlyWhenAllowed)
{
    TempDir dir;
    const std::string source = writeSource(dir, "src.wav", Bytes{1, 2, 3, 4});
    fs::create_symlink(source, dir.file("link.wav"));
    CWave wave;
    ASSERT_TRUE(wave.CreateFile(dir.file("out.wav"), 1, 16, 48000));
    // The refusal shows as a failed open, and the system error names the link as the reason.
    EXPECT_FALSE(wave.CopyData(dir.file("link.wav"), 4, 0, 0, sonnelo::Links::Refuse));
    EXPECT_EQ(wave.GetError(), CWave::WAVE_ERR_OPEN);
    EXPECT_EQ(wave.GetSystemError().kind(), sonnelo::ErrorKind::Link);
    EXPECT_EQ(wave.GetWriteCount(), 0u);
    EXPECT_TRUE(wave.CopyData(source, 4, 0, 0, sonnelo::Links::Refuse)) << "the file itself opens";
    // Without the last argument the link is followed. The four bytes go to offset 4, behind the
    // first copy.
    EXPECT_TRUE(wave.CopyData(dir.file("link.wav"), 4, 0, 4));
    ASSERT_TRUE(wave.CloseFile());
    EXPECT_EQ(dataBody(readFileBytes(dir.file("out.wav"))), (Bytes{1, 2, 3, 4, 1, 2, 3, 4}));

    // OpenFile keeps the same rule: refused when told so, followed by default.
    CWave reader;
    EXPECT_FALSE(reader.OpenFile(dir.file("link.wav"), true, sonnelo::Links::Refuse));
    EXPECT_TRUE(reader.OpenFile(dir.file("link.wav"), true));
}

TEST(CWaveCopyData, DestinationWithoutDataChunkIsAWriteFailureAndUntouched)
{
    TempDir dir;
    const std::string source = writeSource(dir, "src.wav", WavBuilder::pattern(100));
    const std::string path = dir.file("nodata.wav");
    // An odd LIST body of 17 bytes and no data chunk: there is no place to put samples.
    const Bytes original = WavBuilder().fmt(1, 48000, 16).chunk("LIST", Bytes(17, 'L')).bytes();
    writeFileBytes(path, original);
    {
        CWave wave;
        ASSERT_TRUE(wave.OpenFile(path, false));
        EXPECT_FALSE(wave.CopyData(source, 100, 0, 0));
        // The source is fine here, so the error is a write error and not the open error a bad
        // source gives.
        EXPECT_EQ(wave.GetError(), CWave::WAVE_ERR_WRITE);
        EXPECT_FALSE(wave.WriteZeroData(100, 0));
        const Bytes some(10, 1);
        EXPECT_FALSE(wave.WriteData(some.data(), 10, 0));
        EXPECT_EQ(wave.GetWriteCount(), 0u);
    }
    // Compared after the inner scope, when the object is gone, so anything written on closing
    // would show as well.
    EXPECT_EQ(readFileBytes(path), original);
}

// --- Read-only and closed objects ----------------------------------------------

TEST(CWaveReadOnly, DataOperationsAreRefusedAndWriteNothing)
{
    TempDir dir;
    const std::string source = writeSource(dir, "src.wav", WavBuilder::pattern(5000));
    const std::string path = dir.file("ro.wav");
    // The RIFF size of 1 is wrong on purpose: if closing a read-only file corrected the header,
    // the byte comparison at the end would notice.
    const Bytes original = WavBuilder().fmt(1, 48000, 16).data(Bytes(64, 2)).riffSize(1).bytes();
    writeFileBytes(path, original);
    {
        CWave wave;
        ASSERT_TRUE(wave.OpenFile(path, true));
        EXPECT_FALSE(wave.CopyData(source, 1000, 0, 0));
        EXPECT_EQ(wave.GetError(), 0) << "the read-only refusal records no error";
        // Even a missing source gives no open error, so the read-only check comes before the
        // source is looked at.
        EXPECT_FALSE(wave.CopyData(dir.file("missing.wav"), 1000, 0, 0));
        EXPECT_EQ(wave.GetError(), 0);
        EXPECT_FALSE(wave.WriteZeroData(1000, 0));
        const Bytes some(10, 1);
        EXPECT_FALSE(wave.WriteData(some.data(), 10, 0));
        EXPECT_EQ(wave.GetError(), 0);
        // WriteFile returns a byte count, so its failure value is the largest 32-bit number.
        EXPECT_EQ(wave.WriteFile(some.data(), 10), 0xFFFFFFFFu);
        EXPECT_THROW(wave.CopyFile(source), CWave::WAVE_ERROR);
        // EXPECT_THROW checks the type alone; the second call looks at which error was thrown.
        try {
            wave.CopyFile(source);
        } catch (CWave::WAVE_ERROR e) {
            EXPECT_EQ(e, CWave::WAVE_ERR_WRITE);
        }
        EXPECT_EQ(wave.GetWriteCount(), 0u);
        EXPECT_TRUE(wave.CloseFile());
    }
    EXPECT_EQ(readFileBytes(path), original);
}

TEST(CWaveClosed, DataOperationsFailWithoutAFile)
{
    TempDir dir;
    const std::string source = writeSource(dir, "src.wav", WavBuilder::pattern(100));
    CWave wave;
    EXPECT_FALSE(wave.CopyData(source, 10, 0, 0));
    EXPECT_EQ(wave.GetError(), CWave::WAVE_ERR_WRITE);
    EXPECT_FALSE(wave.WriteZeroData(10, 0));
    const Bytes some(10, 1);
    EXPECT_FALSE(wave.WriteData(some.data(), 10, 0));
    // A missing source is reported by the return value, a good one by an exception: CopyFile
    // examines the source first and throws when it then fails to write.
    EXPECT_FALSE(wave.CopyFile(dir.file("missing.wav")));
    EXPECT_THROW(wave.CopyFile(source), CWave::WAVE_ERROR);
}

TEST(CWaveWriteData, NullBufferIsRefused)
{
    TempDir dir;
    CWave wave;
    ASSERT_TRUE(wave.CreateFile(dir.file("n.wav"), 1, 16, 48000));
    EXPECT_FALSE(wave.WriteData(nullptr, 10, 0));
    // A null buffer is accepted when there is nothing to read from it.
    EXPECT_TRUE(wave.WriteData(nullptr, 0, 0));
    EXPECT_EQ(wave.GetFileSize(), 32768u);
}

TEST(CWaveWriteData, WritesTheCallersBytesInOrderAcrossBlocks)
{
    TempDir dir;
    const std::string path = dir.file("w.wav");
    // 6149 bytes: three whole blocks of 2048 and a last one of 5.
    const Bytes bytes = WavBuilder::pattern(2048 * 3 + 5);
    CWave wave;
    ASSERT_TRUE(wave.CreateFile(path, 1, 16, 48000));
    ASSERT_TRUE(wave.WriteData(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0));
    EXPECT_EQ(wave.GetWriteCount(), bytes.size());
    ASSERT_TRUE(wave.CloseFile());
    EXPECT_EQ(dataBody(readFileBytes(path)), bytes);
}

// --- CopyFile -------------------------------------------------------------------------

struct CopyFileCase {
    const char* name;
    Bytes source;
    Bytes expectedFormat;   // the 18 format body bytes written
    Bytes expectedSamples;  // the data written at 32768
};

void PrintTo(const CopyFileCase& c, std::ostream* os)
{
    *os << c.name;
}

// Even: an odd data chunk gets a pad byte that a chunk walk does not step over.
const Bytes kFileSamples = WavBuilder::pattern(5002, 9);

// Copies n bytes of a format chunk's body. bodyOffset is counted in the file: 20 when the chunk
// comes first, behind 12 bytes of RIFF header and 8 of chunk header.
Bytes formatBytesOf(const Bytes& file, std::size_t bodyOffset, std::size_t n = 18)
{
    return Bytes(file.begin() + bodyOffset, file.begin() + bodyOffset + n);
}

// Takes its vector by value, so appending leaves the caller's bytes as they are.
Bytes withTail(Bytes b, std::initializer_list<std::uint8_t> tail)
{
    b.insert(b.end(), tail);
    return b;
}

class CWaveCopyFile : public ::testing::TestWithParam<CopyFileCase> { };

TEST_P(CWaveCopyFile, WritesTheFixedLayoutWithTheSourceFormatAndData)
{
    const CopyFileCase& c = GetParam();
    TempDir dir;
    const std::string source = dir.file("tr01.wav");
    writeFileBytes(source, c.source);
    const std::string path = dir.file("vek80001.wav");
    CWave wave;
    // Created as stereo at 44100, which differs from each source in channels or rate, or both,
    // unless the source has the same format; the bytes found at 20 must be the source's.
    ASSERT_TRUE(wave.CreateFile(path, 2, 16, 44100));
    ASSERT_TRUE(wave.CopyFile(source));
    const auto n = static_cast<std::uint32_t>(c.expectedSamples.size());
    EXPECT_EQ(wave.GetChunkSize(CWave::kKindData), n);
    EXPECT_EQ(wave.GetWriteCount(), n);
    ASSERT_TRUE(wave.CloseFile());

    const Bytes file = readFileBytes(path);
    ASSERT_EQ(file.size(), kBody + n);
    EXPECT_EQ(idAt(file, 0), "RIFF");
    // The header up to the samples is 32768 bytes, less the 8 the RIFF size leaves out.
    EXPECT_EQ(le32At(file, 4), 32760u + n);
    EXPECT_EQ(idAt(file, 8), "WAVE");
    EXPECT_EQ(idAt(file, 12), "fmt ");
    EXPECT_EQ(le32At(file, 16), 18u);
    EXPECT_EQ(formatBytesOf(file, 20), c.expectedFormat);
    EXPECT_EQ(idAt(file, 38), "pad ");
    // The filler body starts at 46, and 46 + 32714 = 32760, exactly where the data header must
    // begin.
    EXPECT_EQ(le32At(file, 42), 32714u);
    EXPECT_TRUE(std::all_of(file.begin() + 46, file.begin() + 32760, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(idAt(file, 32760), "data");
    EXPECT_EQ(le32At(file, 32764), n);
    EXPECT_EQ(dataBody(file), c.expectedSamples);
}

// Rewrites the expected bytes: 0 and 1 hold the format tag, low byte first, and 16 and 17 the
// extension size.
Bytes asPcmTag(Bytes format)
{
    format[0] = 1;
    format[1] = 0;
    format[16] = 0;
    format[17] = 0;
    return format;
}

const Bytes kFmt16 = WavBuilder().fmt(1, 44100, 16).data(kFileSamples).bytes();
const Bytes kFmt18 = WavBuilder().fmt(2, 48000, 24, 18).data(kFileSamples).bytes();
const Bytes kFmt40 = WavBuilder().fmt(2, 48000, 24, 40, 0xFFFE).data(kFileSamples).bytes();
// Here the data comes before the format, so a search that gave up on the format at the data chunk
// would fail.
const Bytes kDataFirst = WavBuilder().data(kFileSamples).fmt(1, 22050, 16).bytes();

// With the data first, the format body starts at 12 + 8 + 5002 + 8 = 5030 and ends the file after
// 16 bytes. The truncated case keeps 2049 sample bytes, one block and a single byte.
INSTANTIATE_TEST_SUITE_P(
    Sources, CWaveCopyFile,
    ::testing::Values(
        // After a 16-byte body the last two format bytes are the "da" of the next chunk.
        CopyFileCase{"Standard44ByteHeader", kFmt16, withTail(formatBytesOf(kFmt16, 20, 16), {'d', 'a'}),
                     kFileSamples},
        CopyFileCase{"Fmt18", kFmt18, formatBytesOf(kFmt18, 20), kFileSamples},
        // An extensible format is written as plain PCM: tag 1, no extension size.
        CopyFileCase{"Fmt40TakesTheFirst18AsTag1", kFmt40, asPcmTag(formatBytesOf(kFmt40, 20)), kFileSamples},
        CopyFileCase{"OtherChunksAreLeftOut",
                     WavBuilder()
                         .fmt(1, 44100, 16, 18)
                         .chunk("LIST", Bytes(30, 'L'))
                         .data(kFileSamples)
                         .chunk("LIST", Bytes(40, 'M'))
                         .bytes(),
                     formatBytesOf(WavBuilder().fmt(1, 44100, 16, 18).bytes(), 20), kFileSamples},
        // An odd chunk before the data, followed by its pad byte or (some writers) not.
        CopyFileCase{
            "OddBextPadded",
            WavBuilder().fmt(1, 44100, 16, 18).chunk("bext", Bytes(601, 'b')).data(kFileSamples).bytes(),
            formatBytesOf(WavBuilder().fmt(1, 44100, 16, 18).bytes(), 20), kFileSamples},
        CopyFileCase{"OddListUnpadded",
                     WavBuilder()
                         .padOdd(false)
                         .fmt(1, 44100, 16, 18)
                         .chunk("LIST", Bytes(27, 'L'))
                         .data(kFileSamples)
                         .bytes(),
                     formatBytesOf(WavBuilder().fmt(1, 44100, 16, 18).bytes(), 20), kFileSamples},
        // Format last and cut off after 16 bytes: the two missing bytes are zero.
        CopyFileCase{"FormatBodyEndsTheFile", kDataFirst,
                     withTail(formatBytesOf(kDataFirst, 12 + 8 + 5002 + 8, 16), {0, 0}), kFileSamples},
        // The data size says more than the file holds: the copy ends with the file and
        // the data size says what was copied.
        CopyFileCase{"DataSizeClaimsMore",
                     WavBuilder().fmt(1, 44100, 16).data(kFileSamples).size(0xFFFFFFFFu).bytes(),
                     withTail(formatBytesOf(kFmt16, 20, 16), {'d', 'a'}), kFileSamples},
        CopyFileCase{"TruncatedData",
                     WavBuilder().fmt(1, 44100, 16).data(kFileSamples).truncate(44 + 2049).bytes(),
                     withTail(formatBytesOf(kFmt16, 20, 16), {'d', 'a'}),
                     Bytes(kFileSamples.begin(), kFileSamples.begin() + 2049)},
        CopyFileCase{"EmptyData", WavBuilder().fmt(1, 44100, 16).data({}).bytes(),
                     withTail(formatBytesOf(kFmt16, 20, 16), {'d', 'a'}), Bytes{}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CWaveCopyFile, AStandardSourceGivesTheDocumentedSizes)
{
    TempDir dir;
    // 882000 bytes are ten seconds of 16-bit mono at 44100 samples a second.
    const Bytes samples = WavBuilder::pattern(882000);
    const std::string source = dir.file("tr01.wav");
    WavBuilder().fmt(1, 44100, 16).data(samples).write(source);
    const std::string path = dir.file("vek80001.wav");
    CWave wave;
    ASSERT_TRUE(wave.CreateFile(path, 2, 16, 44100));
    ASSERT_TRUE(wave.CopyFile(source));
    EXPECT_EQ(wave.GetChunkSize(CWave::kKindData), 882000u);
    ASSERT_TRUE(wave.CloseFile());
    const Bytes file = readFileBytes(path);
    EXPECT_EQ(file.size(), 32768u + 882000u);
    EXPECT_EQ(le32At(file, 4), 32760u + 882000u);
    // The channel count is the source's 1, not the 2 the file was created with.
    EXPECT_EQ(le16At(file, 22), 1u);
    EXPECT_EQ(dataBody(file), samples);
}

TEST(CWaveCopyFile, UnusableSourcesReturnFalseAndLeaveTheFileAsCreated)
{
    TempDir dir;
    struct Source {
        const char* name;
        Bytes bytes;
    };
    // Each entry fails in its own way: a format body of 14 bytes is too short, one that says 16
    // but is cut after 10 is incomplete, and a huge chunk size hides the data behind it.
    const std::vector<Source> sources = {
        {"nofmt.wav", WavBuilder().data(kFileSamples).bytes()},
        {"shortfmt.wav", WavBuilder().fmt(1, 44100, 16, 14).data(kFileSamples).bytes()},
        {"cutfmt.wav", WavBuilder().fmt(1, 44100, 16).data(kFileSamples).truncate(12 + 8 + 10).bytes()},
        {"nodata.wav", WavBuilder().fmt(1, 44100, 16).bytes()},
        {"hiddendata.wav", WavBuilder()
                               .fmt(1, 44100, 16)
                               .chunk("LIST", Bytes(16, 'L'))
                               .size(0x7FFFFFFFu)
                               .data(kFileSamples)
                               .bytes()},
        {"garbage.wav", WavBuilder::pattern(1000)},
    };
    for (const auto& s : sources)
        writeFileBytes(dir.file(s.name), s.bytes);
    fs::create_directory(dir.file("folder.wav"));

    const std::string path = dir.file("out.wav");
    for (const char* name : {"missing.wav", "folder.wav", "nofmt.wav", "shortfmt.wav", "cutfmt.wav",
                             "nodata.wav", "hiddendata.wav", "garbage.wav"}) {
        CWave wave;
        ASSERT_TRUE(wave.CreateFile(path, 2, 16, 44100));
        // Read back while the file is still open, to compare the whole header before and after the
        // failed copy.
        const Bytes created = readFileBytes(path);
        EXPECT_FALSE(wave.CopyFile(dir.file(name))) << name;
        EXPECT_EQ(readFileBytes(path), created) << name << ": the created header claims nothing new";
        std::uint16_t ch, bits;
        std::uint32_t rate;
        // The object must not have taken over the source's format either; it still reports the
        // values given to CreateFile.
        ASSERT_TRUE(wave.GetFormat(ch, bits, rate));
        EXPECT_EQ(ch, 2);
        EXPECT_EQ(rate, 44100u);
    }
}

TEST(CWaveCopyFile, ALongerOldFileIsCutToTheNewLength)
{
    TempDir dir;
    const Bytes samples = WavBuilder::pattern(1000);
    const std::string source = dir.file("src.wav");
    WavBuilder().fmt(1, 44100, 16).data(samples).write(source);
    const std::string path = dir.file("old.wav");
    // The old file has 100044 bytes and the new one 33768. Without the cut, old samples would
    // trail behind the new data.
    writeFileBytes(path, WavBuilder().fmt(2, 44100, 16).data(Bytes(100000, 5)).bytes());
    CWave wave;
    ASSERT_TRUE(wave.OpenFile(path, false));
    ASSERT_TRUE(wave.CopyFile(source));
    ASSERT_TRUE(wave.CloseFile());
    const Bytes file = readFileBytes(path);
    EXPECT_EQ(file.size(), 32768u + 1000u);
    EXPECT_EQ(dataBody(file), samples);
}

TEST(CWaveCopyFile, ReportsTheBytesCopiedAfterEveryBlock)
{
    TempDir dir;
    // Two whole blocks and a part: the last report is the whole data size.
    const Bytes samples = WavBuilder::pattern(2 * 2048 + 100);
    const std::string source = writeSource(dir, "tr01.wav", samples);
    std::vector<std::uint64_t> reports;
    // The object keeps a pointer to this function, so it is declared before the CWave and outlives
    // it.
    const CWave::Progress progress = [&](std::uint64_t bytes) { reports.push_back(bytes); };
    CWave wave;
    wave.m_pProgress = &progress;
    ASSERT_TRUE(wave.CreateFile(dir.file("vek80001.wav"), 2, 16, 44100));
    ASSERT_TRUE(wave.CopyFile(source));
    ASSERT_TRUE(wave.CloseFile());
    // The reports are running totals, not block sizes: 2048, 4096, then 4096 + 100.
    EXPECT_EQ(reports, (std::vector<std::uint64_t>{2048, 4096, 4196}));
}

TEST(CWaveCopyFile, AnUnusableSourceReportsNothing)
{
    TempDir dir;
    writeFileBytes(dir.file("nodata.wav"), WavBuilder().fmt(1, 44100, 16).bytes());
    int reports = 0;
    const CWave::Progress progress = [&](std::uint64_t) { ++reports; };
    CWave wave;
    wave.m_pProgress = &progress;
    ASSERT_TRUE(wave.CreateFile(dir.file("out.wav"), 2, 16, 44100));
    EXPECT_FALSE(wave.CopyFile(dir.file("nodata.wav")));
    // Progress starts with the first copied block, and a source without data never gets that far.
    EXPECT_EQ(reports, 0);
}

// --- Cancel -----------------------------------------------------------------------------

TEST(CWaveCancel, AFlagSetBeforeTheCallWritesNoSampleData)
{
    TempDir dir;
    const std::string source = writeSource(dir, "src.wav", WavBuilder::pattern(10000));
    std::atomic<bool> cancel{true};
    const std::string path = dir.file("out.wav");
    CWave wave;
    wave.m_pCancel = &cancel;
    ASSERT_TRUE(wave.CreateFile(path, 1, 16, 48000));
    // A cancel is no failure, so the call returns true; a caller has to look at the write count or
    // its own flag to see that samples are missing.
    EXPECT_TRUE(wave.CopyData(source, 5000, 0, 0));
    EXPECT_TRUE(wave.WriteZeroData(5000, 0));
    const Bytes some(3000, 1);
    EXPECT_TRUE(wave.WriteData(some.data(), 3000, 0));
    EXPECT_EQ(wave.GetWriteCount(), 0u);
    EXPECT_EQ(wave.GetFileSize(), 32768u);

    // CopyFile still writes the header; the data size says no data was copied.
    EXPECT_TRUE(wave.CopyFile(source));
    // The size has to be 0, as the header would otherwise promise samples that were never written.
    EXPECT_EQ(wave.GetChunkSize(CWave::kKindData), 0u);
    ASSERT_TRUE(wave.CloseFile());
    const Bytes file = readFileBytes(path);
    EXPECT_EQ(file.size(), 32768u);
    EXPECT_EQ(le32At(file, 4), 32760u);
    // One channel: the header was rewritten with the source's format although no samples followed.
    EXPECT_EQ(le16At(file, 22), 1u);
}

// Cancelling from another thread while a copy runs. The lengths are 2 GiB and more,
// which the loops must count as unsigned: a cancel is what ends them here. The test
// watches the file grow on the disk and then sets the flag.
struct LongCase {
    const char* name;
    // Unsigned on purpose: from 0x80000000 on, the value would be negative as a signed 32-bit
    // number and a loop would end at once.
    std::uint32_t length;
    bool copy;  // CopyData from a short source (the rest is silence), else WriteZeroData
};

void PrintTo(const LongCase& c, std::ostream* os)
{
    *os << c.name;
}

class CWaveCancelWithin : public ::testing::TestWithParam<LongCase> { };

TEST_P(CWaveCancelWithin, StopsAtABlockBoundaryAndKeepsWhatWasWritten)
{
    const LongCase& c = GetParam();
    TempDir dir;
    const Bytes samples = WavBuilder::pattern(10000);
    const std::string source = writeSource(dir, "src.wav", samples);
    const std::string path = dir.file("out.wav");
    std::atomic<bool> cancel{false};
    // Lets the waiting loop end when the call returns early, so a failing copy does not keep the
    // test waiting for the deadline.
    std::atomic<bool> done{false};
    CWave wave;
    wave.m_pCancel = &cancel;
    ASSERT_TRUE(wave.CreateFile(path, 1, 16, 48000));

    bool result = false;
    std::thread worker([&] {
        // result is a plain bool: the worker writes it and the test reads it only after join, so
        // the two threads never touch it at once.
        result = c.copy ? wave.CopyData(source, c.length, 0, 0) : wave.WriteZeroData(c.length, 0);
        done = true;
    });
    // An upper limit, so that a worker that writes too slowly or not at all cannot keep this loop
    // going for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    std::error_code ec;
    // Waits until 8 MiB of samples are on the disk. The form with an error code does not throw
    // while the other thread is busy with the file.
    while (!done && fs::file_size(path, ec) < 32768u + (8u << 20) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    cancel = true;
    // Join comes before the object is looked at, since its count and sizes belong to the worker
    // until then.
    worker.join();

    EXPECT_TRUE(result) << "a cancelled copy returns true";
    const std::uint32_t written = wave.GetWriteCount();
    EXPECT_GE(written, 8u << 20) << "a length of 2 GiB or more is copied, not skipped";
    EXPECT_LT(written, c.length) << "the cancel stopped the loop";
    // The source's 10000 bytes end inside the fifth block, 1808 bytes in; the rest of that block
    // must be silence, or the count would be no multiple of 2048.
    EXPECT_EQ(written % 2048, 0u) << "whole blocks only, also where the source ended";
    EXPECT_EQ(wave.GetChunkSize(CWave::kKindData), written);
    ASSERT_TRUE(wave.CloseFile());
    EXPECT_EQ(fs::file_size(path), 32768u + written);
    // Only a copy has samples to compare: the whole source first, then zeros up to the point of
    // the cancel.
    if (c.copy) {
        const Bytes file = readFileBytes(path);
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), file.begin() + kBody));
        EXPECT_TRUE(std::all_of(file.begin() + kBody + samples.size(), file.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

// The smallest length whose top bit is set, the largest a 32-bit length can hold, and 2 GiB plus
// one block for the copy.
INSTANTIATE_TEST_SUITE_P(Lengths, CWaveCancelWithin,
                         ::testing::Values(LongCase{"ZeroFill2GiB", 0x80000000u, false},
                                           LongCase{"ZeroFillMax", 0xFFFFFFFFu, false},
                                           LongCase{"CopyData2GiB", 0x80000800u, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CWaveCancel, CopyFileCancelledWithinKeepsAValidFile)
{
    TempDir dir;
    // A source whose data size claims 4 GiB - 1 while the (sparse) file holds 512 MiB:
    // the copy would end with the file; the cancel ends it first.
    const std::string source = dir.file("src.wav");
    const std::uint32_t held = 512u << 20;
    {
        Bytes head = WavBuilder().fmt(1, 44100, 16).data({}).size(0xFFFFFFFFu).bytes();
        writeFileBytes(source, head);
        // Growing the file adds zeros behind the header, and a file system with sparse files need
        // not store them.
        fs::resize_file(source, head.size() + held);
    }
    const std::string path = dir.file("out.wav");
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    CWave wave;
    wave.m_pCancel = &cancel;
    ASSERT_TRUE(wave.CreateFile(path, 2, 16, 44100));
    bool result = false;
    std::thread worker([&] {
        result = wave.CopyFile(source);
        done = true;
    });
    std::error_code ec;
    // 4 MiB is far below the 512 MiB the source holds, which leaves the cancel time to fall inside
    // the copy.
    while (!done && fs::file_size(path, ec) < 32768u + (4u << 20))
        std::this_thread::yield();
    cancel = true;
    worker.join();
    EXPECT_TRUE(result);
    const std::uint32_t written = wave.GetWriteCount();
    EXPECT_GE(written, 4u << 20);
    // Less than the source held, so the copy was ended by the cancel and not by the end of the
    // file.
    EXPECT_LT(written, held);
    EXPECT_EQ(written % 2048, 0u);
    // The header is brought in line with what was copied, not with the size the source claimed.
    EXPECT_EQ(wave.GetChunkSize(CWave::kKindData), written);
    ASSERT_TRUE(wave.CloseFile());
    EXPECT_EQ(fs::file_size(path), 32768u + written);
}

// --- ReadCopySource: what CopyFile would take, found before anything is written ------

TEST(CWaveCopySource, FindsWhatCopyFileFinds)
{
    TempDir dir;
    // dataOffset and pastEnd have a meaning only without a fault; the faulty cases just fill them
    // in.
    struct Case {
        const char* name;
        Bytes bytes;
        CWave::CopySource::Fault fault;
        std::uint64_t dataOffset;
        bool pastEnd;
    };
    // In the second case the LIST chunk takes 8 + 3 + 1 pad byte, which moves the data from 44 to
    // 56. In the third, 6000 bytes are claimed where 5002 exist.
    const Case cases[] = {
        {"standard.wav", WavBuilder().fmt(1, 44100, 16).data(kFileSamples).bytes(),
         CWave::CopySource::Fault::None, 44, false},
        {"oddlist.wav",
         WavBuilder().fmt(1, 44100, 16).chunk("LIST", Bytes(3, 'L')).data(kFileSamples).bytes(),
         CWave::CopySource::Fault::None, 44 + 12, false},
        {"claimsmore.wav", WavBuilder().fmt(1, 44100, 16).data(kFileSamples).size(6000).bytes(),
         CWave::CopySource::Fault::None, 44, true},
        {"nodata.wav", WavBuilder().fmt(1, 44100, 16).bytes(), CWave::CopySource::Fault::NoData, 0, false},
        {"nofmt.wav", WavBuilder().data(kFileSamples).bytes(), CWave::CopySource::Fault::NoFormat, 0, false},
    };
    for (const Case& c : cases) {
        writeFileBytes(dir.file(c.name), c.bytes);
        const CWave::CopySource found = CWave::ReadCopySource(dir.file(c.name));
        EXPECT_EQ(found.fault, c.fault) << c.name;
        // The file size is filled in for faulty sources too, as long as the file could be opened.
        EXPECT_EQ(found.fileSize, c.bytes.size()) << c.name;
        if (c.fault == CWave::CopySource::Fault::None) {
            EXPECT_EQ(found.dataOffset, c.dataOffset) << c.name;
            EXPECT_EQ(found.DataPastEnd(), c.pastEnd) << c.name;
        }
    }
    const CWave::CopySource missing = CWave::ReadCopySource(dir.file("missing.wav"));
    // A file that cannot be opened has a fault of its own, and the system's reason comes with it.
    EXPECT_EQ(missing.fault, CWave::CopySource::Fault::Open);
    EXPECT_EQ(missing.systemError.kind(), sonnelo::ErrorKind::Missing);
}
