// Opening, creating and closing WAV files, the header layout, the format chunk.
#include "wave/CWave.h"

#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <utime.h>

using sonnelo::CWave;
using sonnelo::test::Bytes;
using sonnelo::test::idAt;
using sonnelo::test::le16At;
using sonnelo::test::le32At;
using sonnelo::test::readFileBytes;
using sonnelo::test::TempDir;
using sonnelo::test::WavBuilder;
namespace fs = std::filesystem;

namespace {

// A valid file with a 44-byte header. Equal arguments give equal bytes, so tests call it again to
// get the expected content instead of keeping a copy.
Bytes standardWav(std::size_t dataBytes = 100)
{
    return WavBuilder().fmt(2, 44100, 16).data(WavBuilder::pattern(dataBytes)).bytes();
}

}  // namespace

// --- Extension test -------------------------------------------------------------

struct ExtensionCase {
    const char* name;  // relative to the temporary folder
    // The same answer is expected from CreateFile and from both ways of opening.
    bool accepted;
};

void PrintTo(const ExtensionCase& c, std::ostream* os)
{
    *os << c.name;
}

class CWaveExtension : public ::testing::TestWithParam<ExtensionCase> { };

// Tries one name with CreateFile and then with OpenFile, so that the two cannot come to accept
// different extensions.
TEST_P(CWaveExtension, OpenAndCreateAcceptOnlyWavOrWAV)
{
    const ExtensionCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file(c.name);
    // Names such as folder.wav/file need their folder. They show that the extension is taken from
    // the last part of the path: a dot in a folder name does not count.
    fs::create_directories(fs::path(path).parent_path());

    // Create refuses before touching the disk.
    {
        // The block ends the object's life, and so closes the created file, before the same path
        // is written again below.
        CWave wave;
        EXPECT_EQ(wave.CreateFile(path, 1, 16, 48000), c.accepted);
        EXPECT_EQ(fs::exists(path), c.accepted);
    }
    // The content is a valid WAV file whatever the name is, so a refusal can come only from the
    // name.
    sonnelo::test::writeFileBytes(path, standardWav());
    for (bool readOnly : {true, false}) {
        CWave wave;
        EXPECT_EQ(wave.OpenFile(path, readOnly), c.accepted) << "read-only " << readOnly;
        EXPECT_EQ(wave.IsOpen(), c.accepted);
    }
}

// Two spellings pass, all lower or all upper case; the mixed a.Wav is refused. Only the last
// extension counts, so x.y.wav passes and a.wav.bak does not.
INSTANTIATE_TEST_SUITE_P(Paths, CWaveExtension,
                         ::testing::Values(ExtensionCase{"a.wav", true}, ExtensionCase{"A.WAV", true},
                                           ExtensionCase{"x.y.wav", true}, ExtensionCase{"a.Wav", false},
                                           ExtensionCase{"a.wave", false}, ExtensionCase{"a.wav.bak", false},
                                           ExtensionCase{"nodot", false},
                                           ExtensionCase{"folder.wav/file", false},
                                           ExtensionCase{"folder.d/file", false}));

TEST(CWaveOpen, MissingFileFolderAndNulAreRefused)
{
    TempDir dir;
    // One object goes through all the refusals, and none of them may leave it open.
    CWave wave;
    EXPECT_FALSE(wave.OpenFile(dir.file("missing.wav"), true));
    EXPECT_FALSE(wave.OpenFile(dir.file("missing.wav"), false));
    EXPECT_FALSE(fs::exists(dir.file("missing.wav"))) << "a writable open must not create";

    // The folder has an accepted extension, so it is refused for being a folder and not for its
    // name.
    fs::create_directory(dir.file("folder.wav"));
    EXPECT_FALSE(wave.OpenFile(dir.file("folder.wav"), true));
    EXPECT_FALSE(wave.CreateFile(dir.file("folder.wav"), 1, 16, 48000));

    // A NUL inside the path would silently name a shorter path.
    sonnelo::test::writeFileBytes(dir.file("a.wav"), standardWav());
    // The length 7 covers the NUL and the six characters after it. The full string ends in .wav
    // and so passes the extension test, while a system call would stop at the NUL and see a.wav.
    const std::string withNul = dir.file("a.wav") + std::string("\0/b.wav", 7);
    EXPECT_FALSE(wave.OpenFile(withNul, true));
    EXPECT_FALSE(wave.CreateFile(withNul, 1, 16, 48000));
    // A CreateFile on the shortened path would have replaced these bytes with an empty recording.
    EXPECT_EQ(readFileBytes(dir.file("a.wav")), standardWav()) << "the shorter path is untouched";
    EXPECT_FALSE(wave.IsOpen());
}

TEST(CWaveOpen, SpecialFilesAreRefusedAtOnceForEveryOpen)
{
    TempDir dir;
    // The entries get the suffix .wav so that the extension test does not already refuse them.
    // Opening some special files, such as a FIFO without a writer, can block, so a plain open
    // followed by a check would not do.
    sonnelo::test::SpecialFiles special(dir, ".wav");
    for (const auto& entry : special.entries()) {
        // Adds the kind of file to the message of each failure in this round of the loop.
        SCOPED_TRACE(entry.kind);
        CWave wave;
        EXPECT_FALSE(wave.OpenFile(entry.path, true));
        EXPECT_FALSE(wave.OpenFile(entry.path, false));
        EXPECT_FALSE(wave.CreateFile(entry.path, 2, 16, 44100));
        // Exclusive creation has to refuse an existing special file just as the default mode does.
        EXPECT_FALSE(wave.CreateFile(entry.path, 2, 16, 44100, CWave::CreateMode::Exclusive));
        EXPECT_FALSE(wave.IsOpen());
    }
}

TEST(CWaveCreate, ExclusiveCreationRefusesAnyExistingNameAndFollowsNoLink)
{
    TempDir dir;
    sonnelo::test::writeFileBytes(dir.file("old.wav"), standardWav());
    fs::create_symlink(dir.file("old.wav"), dir.file("link.wav"));
    // This link points to a name that does not exist. A creation that followed it would make
    // nowhere.wav, which is checked below.
    fs::create_symlink(dir.file("nowhere.wav"), dir.file("dangling.wav"));
    for (const char* name : {"old.wav", "link.wav", "dangling.wav"}) {
        CWave wave;
        EXPECT_FALSE(wave.CreateFile(dir.file(name), 2, 16, 44100, CWave::CreateMode::Exclusive)) << name;
    }
    // Neither the direct name nor the link to it may have emptied the old file.
    EXPECT_EQ(readFileBytes(dir.file("old.wav")), standardWav());
    EXPECT_FALSE(fs::exists(dir.file("nowhere.wav")));

    // A free name is the case in which exclusive creation succeeds.
    CWave fresh;
    ASSERT_TRUE(fresh.CreateFile(dir.file("new.wav"), 2, 16, 44100, CWave::CreateMode::Exclusive));
    EXPECT_TRUE(fresh.CloseFile());
    CWave replaced;
    ASSERT_TRUE(replaced.CreateFile(dir.file("new.wav"), 2, 16, 44100)) << "the default still replaces";
    EXPECT_TRUE(replaced.CloseFile());
    EXPECT_EQ(readFileBytes(dir.file("new.wav")).size(), fs::file_size(dir.file("new.wav")));
}

TEST(CWaveOpen, SecondOpenIsRefusedAndTheFirstFileStaysOpen)
{
    TempDir dir;
    sonnelo::test::writeFileBytes(dir.file("first.wav"), standardWav());
    // The format differs from that of first.wav, so the rate read below tells which of the two
    // files is really open.
    sonnelo::test::writeFileBytes(dir.file("second.wav"), WavBuilder().fmt(1, 22050, 8).data({1}).bytes());
    CWave wave;
    ASSERT_TRUE(wave.OpenFile(dir.file("first.wav"), true));
    EXPECT_FALSE(wave.OpenFile(dir.file("second.wav"), true));
    EXPECT_FALSE(wave.CreateFile(dir.file("third.wav"), 1, 16, 48000));
    // The refusal has to come before the new file is made, or an empty third.wav would be left
    // behind.
    EXPECT_FALSE(fs::exists(dir.file("third.wav")));
    EXPECT_EQ(wave.GetPathName(), dir.file("first.wav"));
    std::uint16_t ch = 0, bits = 0;
    std::uint32_t rate = 0;
    ASSERT_TRUE(wave.GetFormat(ch, bits, rate));
    EXPECT_EQ(rate, 44100u);
    EXPECT_TRUE(wave.CloseFile());
    // The first close ends the use of the file; another one has nothing to close and says so.
    EXPECT_FALSE(wave.CloseFile());
    EXPECT_TRUE(wave.OpenFile(dir.file("second.wav"), true)) << "closed objects open again";
}

TEST(CWaveOpen, PathsLongerThan255BytesAreKeptWhole)
{
    TempDir dir;
    fs::path deep = dir.path();
    // Six folders of 60 characters with their separators make 366 characters, and the file name
    // adds 9. Each single name stays below the usual limit of 255, so only the whole path is long.
    for (int i = 0; i < 6; ++i)
        deep /= std::string(60, static_cast<char>('a' + i));
    fs::create_directories(deep);
    const std::string path = (deep / "take.wav").string();
    // Makes sure the path really is longer than 255 bytes, whatever the temporary folder is
    // called.
    ASSERT_GT(path.size(), 380u);

    CWave wave;
    ASSERT_TRUE(wave.CreateFile(path, 1, 16, 48000));
    EXPECT_EQ(wave.GetPathName(), path);
    ASSERT_TRUE(wave.CloseFile());
    // Closing clears the stored path, so the next check shows that OpenFile keeps it whole as
    // well.
    EXPECT_EQ(wave.GetPathName(), "");
    ASSERT_TRUE(wave.OpenFile(path, true));
    EXPECT_EQ(wave.GetPathName(), path);
    // A new file without samples is just the fixed header block.
    EXPECT_EQ(wave.GetFileSize(), 32768u);
}

// --- Operations on a closed object ------------------------------------------------

TEST(CWaveClosed, EveryOperationReportsNoFile)
{
    CWave wave;
    EXPECT_FALSE(wave.IsOpen());
    EXPECT_FALSE(wave.IsReadOnly());
    EXPECT_EQ(wave.m_pCancel, nullptr);
    EXPECT_EQ(wave.GetError(), 0);
    EXPECT_EQ(wave.GetWriteCount(), 0u);

    // Set to 7 to show that GetFormat leaves its outputs alone when no file is open. With an open
    // file that lacks a fmt chunk it returns true and sets them to 0 instead.
    std::uint16_t ch = 7, bits = 7;
    std::uint32_t rate = 7;
    EXPECT_FALSE(wave.GetFormat(ch, bits, rate));
    EXPECT_EQ(ch, 7);
    EXPECT_EQ(bits, 7);
    EXPECT_EQ(rate, 7u);
    EXPECT_FALSE(wave.WriteFormat(1, 16, 48000));
    EXPECT_EQ(wave.GetFileSize(), 0u);
    EXPECT_EQ(wave.GetChunkSize(CWave::kKindData), 0u);
    // 0xFFFFFFFF means that no file is open, while 0 is the answer for a chunk that was not found.
    // A chunk whose size field holds 0xFFFFFFFF gives the same number, so callers have to know
    // that the file is open.
    EXPECT_EQ(wave.MoveChunk(CWave::kKindData), 0xFFFFFFFFu);
    std::uint8_t buf[4];
    EXPECT_EQ(wave.ReadFile(buf, 4), 0xFFFFFFFFu);
    EXPECT_EQ(wave.WriteFile(buf, 4), 0xFFFFFFFFu);
    // The overload that takes a single 32-bit value reports a closed object in the same way.
    EXPECT_EQ(wave.WriteFile(std::int32_t{5}), 0xFFFFFFFFu);
    // These two return nothing, so the test can only check that they come back without a file.
    wave.SetChunkSize(CWave::kKindRiff);
    wave.CreateChunk(CWave::kKindData, 0);
    EXPECT_FALSE(wave.CloseFile());
}

// --- Header layout ------------------------------------------------------------------

struct HeaderCase {
    std::uint16_t channels;
    std::uint16_t bits;
    std::uint32_t rate;
    // The rate times blockAlign: 96000 * 6 = 576000.
    std::uint32_t bytesPerSec;
    // Bytes of one sample for all channels: 2 channels of 24 bits give 2 * 24 / 8 = 6.
    std::uint16_t blockAlign;
};

// Builds a readable label from the numbers, as this table has no name column.
void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.channels << " ch " << c.bits << " bit " << c.rate << " Hz";
}

class CWaveHeader : public ::testing::TestWithParam<HeaderCase> { };

// Pins every offset of the header, first as CreateFile leaves it and then after the close, so that
// a change to the layout shows at the exact field.
TEST_P(CWaveHeader, CreateFileWritesTheFixedLayoutByteForByte)
{
    const HeaderCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("new.wav");
    CWave wave;
    ASSERT_TRUE(wave.CreateFile(path, c.channels, c.bits, c.rate));
    EXPECT_FALSE(wave.IsReadOnly());

    // The header is on the disk as soon as CreateFile returns.
    const Bytes b = readFileBytes(path);
    // The parts add up: 12 for RIFF, 8 + 18 for fmt, 8 + 32714 for pad and 8 for the data header
    // make 32768.
    ASSERT_EQ(b.size(), 32768u);
    EXPECT_EQ(idAt(b, 0), "RIFF");
    // Zero until the close, when the final length is known.
    EXPECT_EQ(le32At(b, 4), 0u);
    EXPECT_EQ(idAt(b, 8), "WAVE");
    EXPECT_EQ(idAt(b, 12), "fmt ");
    EXPECT_EQ(le32At(b, 16), 18u);
    // Format tag 1 stands for PCM.
    EXPECT_EQ(le16At(b, 20), 1u);
    EXPECT_EQ(le16At(b, 22), c.channels);
    EXPECT_EQ(le32At(b, 24), c.rate);
    EXPECT_EQ(le32At(b, 28), c.bytesPerSec);
    EXPECT_EQ(le16At(b, 32), c.blockAlign);
    EXPECT_EQ(le16At(b, 34), c.bits);
    // The last two bytes of the 18-byte body give the size of the extra format data, and there is
    // none.
    EXPECT_EQ(le16At(b, 36), 0u);
    EXPECT_EQ(idAt(b, 38), "pad ");
    EXPECT_EQ(le32At(b, 42), 32714u);
    // ASSERT stops at the first wrong byte; otherwise one misplaced chunk could print thousands of
    // failures.
    for (std::size_t i = 46; i < 32760; ++i)
        ASSERT_EQ(b[i], 0) << "pad byte at " << i;
    EXPECT_EQ(idAt(b, 32760), "data");
    EXPECT_EQ(le32At(b, 32764), 0u);

    // An empty data chunk also gives 0, the same as a missing one, so the id at 32760 is checked
    // separately above.
    EXPECT_EQ(wave.MoveChunk(CWave::kKindData), 0u);
    EXPECT_EQ(wave.GetChunkSize(CWave::kKindPad), 32714u);
    EXPECT_EQ(wave.GetChunkSize(CWave::kKindFmt), 18u);

    // The close fills in the RIFF size: 32768 - 8 = 32760. The data size stays 0, as nothing was
    // written.
    ASSERT_TRUE(wave.CloseFile());
    const Bytes closed = readFileBytes(path);
    EXPECT_EQ(le32At(closed, 4), 32760u) << "RIFF size = file length - 8";
    EXPECT_EQ(le32At(closed, 32764), 0u);
}

// The expected rates and block sizes are written out and not calculated, so they do not repeat a
// possible error of the code under test.
INSTANTIATE_TEST_SUITE_P(Formats, CWaveHeader,
                         ::testing::Values(HeaderCase{2, 16, 44100, 176400, 4},
                                           HeaderCase{1, 16, 48000, 96000, 2},
                                           HeaderCase{1, 24, 48000, 144000, 3},
                                           HeaderCase{2, 8, 22050, 44100, 2},
                                           HeaderCase{2, 24, 96000, 576000, 6}));

TEST(CWaveHeader, CreateTruncatesAnExistingFile)
{
    TempDir dir;
    const std::string path = dir.file("old.wav");
    // Longer than the header block, so a file that was only overwritten from the start would still
    // be 100000 bytes long.
    sonnelo::test::writeFileBytes(path, Bytes(100000, 0x55));
    CWave wave;
    ASSERT_TRUE(wave.CreateFile(path, 1, 16, 48000));
    EXPECT_EQ(wave.GetFileSize(), 32768u);
}

TEST(CWaveHeader, ByteOrderHelpersAreLittleEndian)
{
    std::uint32_t u = 0x11223344u;
    // DecToBin changes the variable in place so that its bytes in memory are in file order. They
    // are therefore checked through memcpy and not through the value.
    CWave::DecToBin(u);
    std::uint8_t b[4];
    std::memcpy(b, &u, 4);
    EXPECT_EQ(b[0], 0x44);
    EXPECT_EQ(b[3], 0x11);
    EXPECT_EQ(CWave::BinToDec(b, 4), 0x11223344u);
    // The second argument is the number of bytes to use: the first two, 44 and 33, give 0x3344.
    EXPECT_EQ(CWave::BinToDec(b, 2), 0x3344u);

    // A negative value keeps its two's complement bits: -2 is FE FF FF FF in the file and reads
    // back as 0xFFFFFFFE.
    std::int32_t s = -2;
    CWave::DecToBin(s);
    std::memcpy(b, &s, 4);
    EXPECT_EQ(CWave::BinToDec(b, 4), 0xFFFFFFFEu);

    std::uint16_t h = 0xABCD;
    CWave::DecToBin(h);
    std::memcpy(b, &h, 2);
    EXPECT_EQ(b[0], 0xCD);
    EXPECT_EQ(b[1], 0xAB);
}

// --- Close and the RIFF size -------------------------------------------------------

TEST(CWaveClose, WritableCloseFixesTheRiffSizeReadOnlyCloseDoesNot)
{
    TempDir dir;
    const std::string path = dir.file("wrong.wav");
    // The true RIFF size is 44 + 1000 - 8 = 1036, so the stored 12345 shows whether a close has
    // written to the file.
    const Bytes wrong =
        WavBuilder().fmt(1, 48000, 16).data(WavBuilder::pattern(1000)).riffSize(12345).bytes();
    sonnelo::test::writeFileBytes(path, wrong);
    {
        CWave wave;
        ASSERT_TRUE(wave.OpenFile(path, true));
        EXPECT_TRUE(wave.IsReadOnly());
        EXPECT_TRUE(wave.CloseFile());
        EXPECT_EQ(readFileBytes(path), wrong);
    }
    {
        CWave wave;
        ASSERT_TRUE(wave.OpenFile(path, false));
        EXPECT_TRUE(wave.CloseFile());
    }
    // Only these four bytes may change. 1036 is 0x40C, stored as 0C 04 00 00.
    Bytes fixed = wrong;
    const auto riff = static_cast<std::uint32_t>(wrong.size() - 8);
    for (int i = 0; i < 4; ++i)
        fixed[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    EXPECT_EQ(readFileBytes(path), fixed);

    // The destructor closes too.
    sonnelo::test::writeFileBytes(path, wrong);
    {
        // There is no CloseFile here: the end of the block has to correct the size on its own.
        CWave wave;
        ASSERT_TRUE(wave.OpenFile(path, false));
    }
    EXPECT_EQ(readFileBytes(path), fixed);
}

TEST(CWaveClose, ClosingACorrectFileOpenedWritableLeavesItUntouched)
{
    TempDir dir;
    const std::string path = dir.file("right.wav");
    sonnelo::test::writeFileBytes(path, standardWav());
    // Any write, even of identical bytes, would move the modification time from this old date to
    // the present.
    const struct utimbuf old {
        946684800, 946684800
    };  // 2000-01-01
    ASSERT_EQ(::utime(path.c_str(), &old), 0);
    {
        CWave wave;
        ASSERT_TRUE(wave.OpenFile(path, false));
        std::uint16_t ch, bits;
        std::uint32_t rate;
        ASSERT_TRUE(wave.GetFormat(ch, bits, rate));
        // The RIFF size is already right, so the close must notice that and write nothing,
        // although the file is writable.
        EXPECT_TRUE(wave.CloseFile());
    }
    struct stat st;
    // Taken after the close, since that is when a size or buffered bytes could still be written.
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, old.modtime) << "reading a recorder file must not modify it";
    EXPECT_EQ(readFileBytes(path), standardWav());
}

TEST(CWaveClose, CloseOfANonRiffFileOpenedWritableChangesNothing)
{
    TempDir dir;
    const std::string path = dir.file("garbage.wav");
    // These bytes do not start with a RIFF header. The close has to check for it before it stores
    // a size at offset 4, and it still reports success.
    const Bytes garbage = WavBuilder::pattern(300);
    sonnelo::test::writeFileBytes(path, garbage);
    CWave wave;
    ASSERT_TRUE(wave.OpenFile(path, false));
    EXPECT_TRUE(wave.CloseFile());
    EXPECT_EQ(readFileBytes(path), garbage);
}

// --- Format chunk ----------------------------------------------------------------------

struct FormatCase {
    const char* name;
    Bytes file;
    std::uint16_t channels;
    std::uint16_t bits;
    std::uint32_t rate;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class CWaveFormat : public ::testing::TestWithParam<FormatCase> { };

// Finds the fmt chunk wherever it stands and whatever the size of its body, and sets the outputs
// to 0 when there is none.
TEST_P(CWaveFormat, GetFormatReadsChannelsBitsAndRate)
{
    const FormatCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("f.wav");
    sonnelo::test::writeFileBytes(path, c.file);
    CWave wave;
    ASSERT_TRUE(wave.OpenFile(path, true));
    // Set to 99 so that the zeros expected for files without a fmt chunk must have been stored by
    // the call. It returns true for those as well, so a caller has to test the values.
    std::uint16_t ch = 99, bits = 99;
    std::uint32_t rate = 99;
    ASSERT_TRUE(wave.GetFormat(ch, bits, rate));
    EXPECT_EQ(ch, c.channels);
    EXPECT_EQ(bits, c.bits);
    EXPECT_EQ(rate, c.rate);
}

// The bodies have 16, 18 and 40 bytes. The 40-byte one carries the tag 0xFFFE, so a format other
// than plain PCM is read too.
INSTANTIATE_TEST_SUITE_P(
    Chunks, CWaveFormat,
    ::testing::Values(
        FormatCase{"Fmt16", WavBuilder().fmt(2, 44100, 16).data(Bytes(8, 1)).bytes(), 2, 16, 44100},
        FormatCase{"Fmt18", WavBuilder().fmt(1, 48000, 24, 18).data(Bytes(9, 1)).bytes(), 1, 24, 48000},
        FormatCase{"Fmt40", WavBuilder().fmt(6, 96000, 32, 40, 0xFFFE).data(Bytes(8, 1)).bytes(), 6, 32,
                   96000},
        FormatCase{"AfterListAndData",
                   WavBuilder().chunk("LIST", Bytes(20, 'x')).data(Bytes(4, 1)).fmt(1, 22050, 8).bytes(), 1,
                   8, 22050},
        FormatCase{"Missing", WavBuilder().data(Bytes(8, 1)).bytes(), 0, 0, 0},
        FormatCase{"Garbage", WavBuilder::pattern(64), 0, 0, 0}, FormatCase{"Empty", Bytes{}, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CWaveFormat, WriteFormatRewritesTheBodyInPlace)
{
    TempDir dir;
    const std::string path = dir.file("w.wav");
    CWave wave;
    ASSERT_TRUE(wave.CreateFile(path, 1, 16, 48000));
    // Stereo with 24 bits gives a block of 2 * 24 / 8 = 6 bytes and 44100 * 6 = 264600 bytes per
    // second; both derived fields must follow the new format.
    ASSERT_TRUE(wave.WriteFormat(2, 24, 44100));
    ASSERT_TRUE(wave.CloseFile());
    const Bytes b = readFileBytes(path);
    ASSERT_EQ(b.size(), 32768u);
    EXPECT_EQ(le16At(b, 22), 2u);
    EXPECT_EQ(le32At(b, 24), 44100u);
    EXPECT_EQ(le32At(b, 28), 264600u);
    EXPECT_EQ(le16At(b, 32), 6u);
    EXPECT_EQ(le16At(b, 34), 24u);
    // The id right behind the 18-byte body is intact, so the rewrite ended where it should.
    EXPECT_EQ(idAt(b, 38), "pad ");
}

TEST(CWaveFormat, WriteFormatStaysInsideA16ByteBodyAndRefusesWithoutOne)
{
    TempDir dir;
    const std::string path = dir.file("w.wav");
    const Bytes samples = WavBuilder::pattern(40);
    // This fmt body fills 20 to 35, and the data id starts at 36. Writing the 18 bytes that
    // CreateFile uses would destroy the first two letters of the id.
    sonnelo::test::writeFileBytes(path, WavBuilder().fmt(1, 22050, 8).data(samples).bytes());
    {
        CWave wave;
        ASSERT_TRUE(wave.OpenFile(path, false));
        ASSERT_TRUE(wave.WriteFormat(2, 16, 48000));
        EXPECT_EQ(wave.MoveChunk(CWave::kKindData), 40u) << "the next chunk's id is intact";
    }
    const Bytes b = readFileBytes(path);
    EXPECT_EQ(le16At(b, 22), 2u);
    EXPECT_EQ(le32At(b, 24), 48000u);
    EXPECT_EQ(idAt(b, 36), "data");

    const std::string noFmt = dir.file("nofmt.wav");
    // Without a fmt chunk there is no place for the format. WriteFormat must return false and must
    // not add a chunk or overwrite the samples.
    const Bytes noFmtBytes = WavBuilder().data(samples).bytes();
    sonnelo::test::writeFileBytes(noFmt, noFmtBytes);
    {
        CWave wave;
        ASSERT_TRUE(wave.OpenFile(noFmt, false));
        EXPECT_FALSE(wave.WriteFormat(2, 16, 48000));
    }
    EXPECT_EQ(readFileBytes(noFmt), noFmtBytes);

    CWave readOnly;
    // This file does have a fmt chunk, so the refusal comes from the read-only mode alone.
    ASSERT_TRUE(readOnly.OpenFile(path, true));
    EXPECT_FALSE(readOnly.WriteFormat(1, 8, 8000));
}

TEST(CWaveFileSize, GetFileSizeIsTheLengthAndLeavesThePositionAtTheEnd)
{
    TempDir dir;
    const std::string path = dir.file("s.wav");
    // An odd number of samples checks that the reported length is that of the file itself and not
    // one worked out from the chunk sizes.
    const Bytes file = standardWav(1001);
    sonnelo::test::writeFileBytes(path, file);
    CWave wave;
    ASSERT_TRUE(wave.OpenFile(path, true));
    EXPECT_EQ(wave.GetFileSize(), file.size());
    std::uint8_t byte;
    // GetFileSize moves the position to the end, so this read finds nothing. A caller has to go
    // back, for example with MoveChunk, before reading on.
    EXPECT_EQ(wave.ReadFile(&byte, 1), 0u);
}
