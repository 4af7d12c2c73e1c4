// The reader under both drives, read directly: a track's data chunk, then zeros to
// the sector end, through the file layer.
#include "cd/PcmSectorReader.h"
#include "support/MemoryFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

using namespace sonnelo;

namespace {

constexpr std::size_t kSector = 2352;

// A file of a junk header and then bytes 0, 1, 2, ... (mod 251), so every byte tells
// its place.
std::vector<unsigned char> writeFile(const std::string& path, std::size_t header, std::size_t data)
{
    std::vector<unsigned char> body(data);
    // The values run from 1 to 251 and are never 0, so a zero in the reader's output can only be
    // padding. As 251 does not divide the sector size, data displaced by a sector would show too.
    for (std::size_t i = 0; i < data; ++i)
        body[i] = static_cast<unsigned char>(i % 251 + 1);
    std::ofstream out(path, std::ios::binary);
    const std::string junk(header, 'H');
    out.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    return body;
}

// Calls read until it gives 0, the end, or a negative number, an error, which is recorded as a
// failed check with the reader's message. Each call may give fewer bytes than asked for, so only
// the n bytes received are appended.
std::vector<unsigned char> readAll(PcmSectorReader& reader, std::size_t piece)
{
    std::vector<unsigned char> got;
    std::vector<unsigned char> buffer(piece);
    for (;;) {
        const long n = reader.read(buffer.data(), buffer.size());
        if (n <= 0) {
            EXPECT_EQ(n, 0) << reader.error();
            break;
        }
        got.insert(got.end(), buffer.begin(), buffer.begin() + n);
    }
    return got;
}

}  // namespace

TEST(PcmSectorReaderDisc, DeliversTheDataThenZerosToTheSectorEnd)
{
    test::TempDir dir;
    const std::string path = dir.file("t.wav");
    // Sizes around the sector boundary; pieces of a sector, odd and large.
    for (const std::size_t data :
         {std::size_t(0), std::size_t(1), kSector - 1, kSector, kSector + 1, 3 * kSector + 100}) {
        // The same path is written again for each size; opening the stream truncates the longer or
        // shorter file of the round before.
        const std::vector<unsigned char> body = writeFile(path, 44, data);
        for (const std::size_t piece : {kSector, std::size_t(1000), std::size_t(1 << 20)}) {
            PcmSectorReader reader(path, 44, data);
            ASSERT_TRUE(reader.open());
            const std::vector<unsigned char> got = readAll(reader, piece);
            // Rounds up to whole sectors: 2353 bytes become 4704, 2352 stay 2352, and 0 stays 0,
            // so an empty track gives no sector at all.
            const std::size_t padded = (data + kSector - 1) / kSector * kSector;
            ASSERT_EQ(got.size(), padded) << data << " " << piece;
            EXPECT_EQ(reader.paddedBytes(), padded);
            EXPECT_TRUE(std::equal(body.begin(), body.end(), got.begin())) << data;
            EXPECT_TRUE(std::all_of(got.begin() + static_cast<long>(data), got.end(),
                                    [](unsigned char c) { return c == 0; }));
        }
    }
}

// The file holds 5000 bytes of data but 3000 are declared. Byte 3000 of the file is 240, so the
// zero expected at that place shows that padding, not the rest of the file, fills the second
// sector.
TEST(PcmSectorReaderDisc, StopsAtTheDataEndEvenWhenTheFileGoesOn)
{
    test::TempDir dir;
    const std::string path = dir.file("t.wav");
    writeFile(path, 10, 5000);  // a chunk after the data: must not be burned
    PcmSectorReader reader(path, 10, 3000);
    ASSERT_TRUE(reader.open());
    const std::vector<unsigned char> got = readAll(reader, kSector);
    ASSERT_EQ(got.size(), 2 * kSector);
    EXPECT_EQ(got[2999], static_cast<unsigned char>(2999 % 251 + 1));
    EXPECT_EQ(got[3000], 0);
}

TEST(PcmSectorReaderDisc, AFileShorterThanItsDataIsAnError)
{
    test::TempDir dir;
    const std::string path = dir.file("short.wav");
    writeFile(path, 44, 3000);
    PcmSectorReader reader(path, 44, 10000);
    // Opening succeeds although the file is too short; the shortage is found while reading.
    ASSERT_TRUE(reader.open());
    std::vector<unsigned char> buffer(kSector);
    // The first sector lies wholly within the 3000 bytes. For the second only 648 are left, and
    // the reader has to give -1 instead of a short count or a sector filled up with zeros.
    EXPECT_EQ(reader.read(buffer.data(), buffer.size()), static_cast<long>(kSector));
    EXPECT_EQ(reader.read(buffer.data(), buffer.size()), -1);
    EXPECT_NE(reader.error().find(path), std::string::npos);

    PcmSectorReader missing(dir.file("gone.wav"), 44, 10);
    EXPECT_FALSE(missing.open());
    EXPECT_NE(missing.error().find("gone.wav"), std::string::npos);
}

TEST(PcmSectorReaderDisc, ReadsThroughTheFileLayerItIsHanded)
{
    test::MemoryFileSystem fs;
    std::string bytes(10, 'H');
    for (int i = 0; i < 3000; ++i)
        bytes.push_back(static_cast<char>(i % 251 + 1));
    fs.put("/m/t.wav", bytes);

    // The reader gets a pointer to the file layer, so fs is declared before it and outlives it.
    PcmSectorReader reader("/m/t.wav", 10, 3000, 0, &fs);
    ASSERT_TRUE(reader.open()) << reader.error();
    const std::vector<unsigned char> got = readAll(reader, kSector);
    ASSERT_EQ(got.size(), 2 * kSector);
    // The string holds char, which may be signed, so values above 127 are cast before they are
    // compared with the unsigned bytes.
    EXPECT_TRUE(std::equal(bytes.begin() + 10, bytes.end(), got.begin(),
                           [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }));
    EXPECT_EQ(got[3000], 0);
    // Shows that the open went through the layer handed in and not straight to the disk.
    EXPECT_TRUE(fs.called("openFile /m/t.wav"));

    // The layer's refusal is the reason, after the path.
    PcmSectorReader missing("/m/gone.wav", 10, 3000, 0, &fs);
    EXPECT_FALSE(missing.open());
    EXPECT_EQ(missing.error().rfind("Cannot open /m/gone.wav: ", 0), 0u) << missing.error();
}
