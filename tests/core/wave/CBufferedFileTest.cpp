// The buffered file under CWave: every mix of reads, writes and seeks must behave like
// one plain file with one position.
#include "wave/CBufferedFile.h"

#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

using sonnelo::CBufferedFile;
using sonnelo::test::Bytes;
using sonnelo::test::readFileBytes;
using sonnelo::test::TempDir;
using sonnelo::test::WavBuilder;
using sonnelo::test::writeFileBytes;
namespace fs = std::filesystem;

namespace {

// The same operations on an in-memory picture of the file.
struct Model {
    // Expected content of the file; it only grows during the run and is compared with the disk
    // after Close.
    Bytes bytes;
    // May lie beyond bytes.size() after a seek. A read there gives 0 bytes, and a write there
    // first fills the gap with zeros.
    std::uint64_t pos = 0;

    // Returns a short count at the end of the file: with 100 bytes and pos 90, a request for 20
    // copies 10 and leaves pos at 100.
    std::size_t read(std::uint8_t* dst, std::size_t n)
    {
        // This test must come first: the sizes are unsigned, so bytes.size() - pos would wrap to a
        // huge count when pos is past the end.
        if (pos >= bytes.size())
            return 0;
        const std::size_t got = std::min<std::size_t>(n, bytes.size() - pos);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(pos), got, dst);
        pos += got;
        return got;
    }
    void write(const std::uint8_t* src, std::size_t n)
    {
        // Growing before the copy makes the target range valid and zeroes any gap. With 100 bytes
        // and pos 150, writing 10 gives 160 bytes, of which 100 to 149 are zero.
        if (bytes.size() < pos + n)
            bytes.resize(pos + n, 0);
        std::copy_n(src, n, bytes.begin() + static_cast<std::ptrdiff_t>(pos));
        pos += n;
    }
};

}  // namespace

// Sizes around the read-ahead (64 KiB and growing) and the 1 MiB buffer; one seed per
// run so that a failure is reproducible.
class CBufferedFileModel : public ::testing::TestWithParam<unsigned> { };

// Each step applies one operation to the file and to the model: on average three in ten are reads,
// three writes, three seeks and one a size check. The position is compared after every step, the
// content of each read at once, and the whole file at the end.
TEST_P(CBufferedFileModel, RandomOperationsMatchAPlainFile)
{
    TempDir dir;
    const std::string path = dir.file("m.bin");
    std::mt19937 rng(GetParam());
    Model model;
    model.bytes = WavBuilder::pattern(200000, static_cast<std::uint8_t>(GetParam()));
    // Starting with content lets the first steps already read, overwrite and seek within existing
    // bytes.
    writeFileBytes(path, model.bytes);

    CBufferedFile file;
    ASSERT_TRUE(file.Open(path, CBufferedFile::Mode::ReadWrite));
    // Picks a length for a read or write. Case 0 can give 0, case 4 straddles the buffer size from
    // 8 below to 7 above it, and the default goes up to 3 MiB, which takes several buffers.
    auto pickSize = [&]() -> std::size_t {
        switch (rng() % 6) {
        case 0:
            return rng() % 16;
        case 1:
            return 2048;
        case 2:
            return 1 + rng() % 4096;
        case 3:
            return 60000 + rng() % 10000;
        case 4:
            return CBufferedFile::kBufferSize - 8 + rng() % 16;
        default:
            return 1 + rng() % (3u << 20);
        }
    };
    // Written bytes are slices of one pattern, so that each write differs from the last.
    const Bytes pool = WavBuilder::pattern(4u << 20, static_cast<std::uint8_t>(GetParam() + 100));
    Bytes data;
    Bytes got;
    for (int step = 0; step < 400; ++step) {
        const unsigned op = rng() % 10;
        if (op < 3) {
            const std::size_t n = pickSize();
            // The filler makes a byte that was counted as read but not stored differ from the
            // model's byte, unless that byte is 0xEE itself.
            got.assign(n, 0xEE);
            data.assign(n, 0xEE);
            // ReadDirect and Read share one position and must return the same bytes, so they are
            // mixed at random against the same model call.
            const bool direct = rng() % 2 == 0;
            const std::size_t a = direct ? file.ReadDirect(got.data(), n) : file.Read(got.data(), n);
            const std::size_t b = model.read(data.data(), n);
            // The counts must agree first, because the comparison below looks at only the first a
            // bytes of both buffers.
            ASSERT_EQ(a, b) << "step " << step;
            ASSERT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(a), data.begin()))
                << "step " << step;
        } else if (op < 6) {
            const std::size_t n = pickSize();
            // The pool is 4 MiB and n at most 3 MiB, so the divisor is at least 1 MiB and the
            // slice ends inside the pool. Step 1 starts at 7919, step 2 at 15838.
            const std::size_t from = (static_cast<std::size_t>(step) * 7919) % (pool.size() - n);
            data.assign(pool.begin() + static_cast<std::ptrdiff_t>(from),
                        pool.begin() + static_cast<std::ptrdiff_t>(from + n));
            if (rng() % 2 == 0) {
                ASSERT_TRUE(file.Write(data.data(), n)) << "step " << step;
                model.write(data.data(), n);
            } else {
                // Staged in the buffer, committed in uneven pieces; a tail that is
                // staged but never committed must not reach the file.
                std::size_t space = 0;
                // WriteSpace reports in space how many bytes may be placed at room. That can be
                // less than n, so the copy below is clamped to it.
                std::uint8_t* room = file.WriteSpace(space);
                ASSERT_NE(room, nullptr);
                ASSERT_GT(space, 0u);
                const std::size_t staged = std::min(n, space);
                std::copy_n(data.begin(), staged, room);
                // Half of the time the last third stays uncommitted: 300 staged bytes keep 200.
                // With one or two staged bytes the third rounds down to 0 and all are kept.
                const std::size_t keep = staged - (rng() % 2 ? staged / 3 : 0);
                for (std::size_t done = 0; done < keep;) {
                    // Pieces are 1 to 5000 bytes, clamped so that they add up to exactly keep and
                    // the dropped tail is not committed by accident.
                    const std::size_t piece = std::min<std::size_t>(keep - done, 1 + rng() % 5000);
                    ASSERT_TRUE(file.CommitWrite(piece)) << "step " << step;
                    done += piece;
                }
                model.write(data.data(), keep);
            }
        } else if (op < 9) {
            // Near the current position (inside the buffer), anywhere, or past the end.
            std::uint64_t to;
            switch (rng() % 3) {
            case 0:
                // The test against 100 keeps the unsigned subtraction from going below zero, as
                // the step back is at most 99.
                to = model.pos > 100 ? model.pos - rng() % 100 : 0;
                break;
            case 1:
                // An empty model would make the modulo divide by zero.
                to = model.bytes.empty() ? 0 : rng() % model.bytes.size();
                break;
            default:
                // Up to 4999 bytes past the end. The seek alone must not lengthen the file; a
                // later write from there has to leave zeros in the gap.
                to = model.bytes.size() + rng() % 5000;
                break;
            }
            ASSERT_TRUE(file.Seek(to));
            model.pos = to;
        } else {
            // Asked without closing or flushing first, so the answer has to include bytes that are
            // still buffered.
            ASSERT_EQ(file.Size(), model.bytes.size()) << "step " << step;
        }
        ASSERT_EQ(file.Tell(), model.pos) << "step " << step;
    }
    // Closing comes before the comparison because the last writes may still be in the buffer.
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(readFileBytes(path), model.bytes);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CBufferedFileModel, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

// After the read-ahead the underlying file has been read up to byte 100, while the caller's
// position is 10 and then 4. The write has to go to 4.
TEST(CBufferedFile, WriteAfterASeekInsideTheReadAheadLandsThere)
{
    TempDir dir;
    const std::string path = dir.file("s.bin");
    writeFileBytes(path, Bytes(100, 'a'));
    CBufferedFile file;
    ASSERT_TRUE(file.Open(path, CBufferedFile::Mode::ReadWrite));
    std::uint8_t buf[10];
    ASSERT_EQ(file.Read(buf, 10), 10u);  // reads ahead the whole file
    ASSERT_TRUE(file.Seek(4));
    ASSERT_TRUE(file.Write("XY", 2));
    // The file is not closed in between, so the read has to see the write just made.
    ASSERT_TRUE(file.Seek(0));
    ASSERT_EQ(file.Read(buf, 8), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 8), "aaaaXYaa");
    // Had the two bytes been appended after the read-ahead, the size would be 102.
    EXPECT_EQ(file.Size(), 100u);
}

TEST(CBufferedFile, CommitBeyondTheSpaceGivenIsRefused)
{
    TempDir dir;
    CBufferedFile file;
    ASSERT_TRUE(file.Open(dir.file("c.bin"), CBufferedFile::Mode::Create));
    // CommitWrite is valid only after WriteSpace has handed out room.
    EXPECT_FALSE(file.CommitWrite(1)) << "no space was asked for";
    std::size_t space = 0;
    ASSERT_NE(file.WriteSpace(space), nullptr);
    EXPECT_EQ(space, CBufferedFile::kBufferSize);
    // A refused commit must not use up the space: the smaller commit that follows still succeeds,
    // and only its 10 bytes count in the size.
    EXPECT_FALSE(file.CommitWrite(space + 1));
    EXPECT_TRUE(file.CommitWrite(10));
    EXPECT_EQ(file.Size(), 10u);
}

TEST(CBufferedFile, ReadOnlyFilesRefuseWritesUntilCleared)
{
    TempDir dir;
    const std::string path = dir.file("r.bin");
    writeFileBytes(path, Bytes(10, 'a'));
    CBufferedFile file;
    ASSERT_TRUE(file.Open(path, CBufferedFile::Mode::Read));
    EXPECT_FALSE(file.IsWritable());
    EXPECT_FALSE(file.Write("x", 1));
    // The refused write leaves a failure mark that lasts until ClearFailure.
    EXPECT_TRUE(file.Failed());
    // Starts at 1 so that the 0 below shows that WriteSpace sets it even when it returns no room.
    std::size_t space = 1;
    EXPECT_EQ(file.WriteSpace(space), nullptr);
    EXPECT_EQ(space, 0u);
    EXPECT_FALSE(file.Truncate(0));
    file.ClearFailure();
    EXPECT_FALSE(file.Failed());
    std::uint8_t buf[20];
    // A request for 20 gets the 10 bytes there are, and the next one gets 0: the end of the file
    // is not a failure.
    EXPECT_EQ(file.Read(buf, 20), 10u);
    EXPECT_EQ(file.Read(buf, 20), 0u);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(readFileBytes(path), Bytes(10, 'a'));
}

TEST(CBufferedFile, OpenRefusesFoldersNulAndMissingFiles)
{
    TempDir dir;
    CBufferedFile file;
    EXPECT_FALSE(file.Open(dir.path().string(), CBufferedFile::Mode::Read));
    EXPECT_FALSE(file.Open(dir.file("missing"), CBufferedFile::Mode::Read));
    EXPECT_FALSE(file.Open(dir.file("missing"), CBufferedFile::Mode::ReadWrite));
    // ReadWrite opens existing files only; a version that created the file would leave it here.
    EXPECT_FALSE(fs::exists(dir.file("missing")));
    // The explicit length 2 keeps the NUL and the b in the string. If the path were cut at the
    // NUL, Create would make a file named a.
    EXPECT_FALSE(file.Open(dir.file("a") + std::string("\0b", 2), CBufferedFile::Mode::Create));
    EXPECT_FALSE(fs::exists(dir.file("a")));
    EXPECT_FALSE(file.Open("", CBufferedFile::Mode::Read));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(file.Read(nullptr, 0), 0u);
    EXPECT_FALSE(file.Write("x", 1));
}

TEST(CBufferedFile, TruncateAndSizeSeePendingWrites)
{
    TempDir dir;
    const std::string path = dir.file("t.bin");
    CBufferedFile file;
    ASSERT_TRUE(file.Open(path, CBufferedFile::Mode::Create));
    const Bytes data = WavBuilder::pattern(5000);
    ASSERT_TRUE(file.Write(data.data(), data.size()));
    EXPECT_EQ(file.Size(), 5000u);
    // The 5000 bytes may still be buffered. Truncate has to deal with them too, or the flush on
    // Close would bring back bytes 1000 to 4999.
    ASSERT_TRUE(file.Truncate(1000));
    EXPECT_EQ(file.Size(), 1000u);
    EXPECT_EQ(file.Tell(), 5000u) << "truncating does not move the position";
    ASSERT_TRUE(file.Close());
    // The position stays 4000 bytes past the end, yet closing adds nothing, as no write followed.
    EXPECT_EQ(readFileBytes(path), Bytes(data.begin(), data.begin() + 1000));
}
