#include "cd/CdSourceListing.h"
#include "linux/LocalFileSystem.h"
#include "support/ScopedUnprivileged.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

void wav(const std::string& path, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    WavBuilder().fmt(channels, rate, bits).data(WavBuilder::pattern(4 * 441)).write(path);
}

}  // namespace

TEST(CdSourceListing, OffersOnlyStereo16BitAt44100WithExactExtension)
{
    TempDir dir;
    const std::string d = dir.path().string();
    wav(d + "/a.wav", 2, 44100, 16);
    wav(d + "/b.WAV", 2, 44100, 16);
    wav(d + "/c.Wav", 2, 44100, 16);
    wav(d + "/d.wave", 2, 44100, 16);
    wav(d + "/mono.wav", 1, 44100, 16);
    wav(d + "/rate.wav", 2, 48000, 16);
    wav(d + "/bits.wav", 2, 44100, 24);
    writeFileBytes(d + "/broken.wav", Bytes{'R', 'I', 'F', 'F'});
    writeFileBytes(d + "/notes.txt", Bytes{'x'});
    std::filesystem::create_directory(d + "/folder.wav");
    LocalFileSystem fs;
    EXPECT_EQ(cdsource::listCdWaveFiles(fs, d), (std::vector<std::string>{"a.wav", "b.WAV"}));
}

TEST(CdSourceListing, MissingOrUnnamedFolderListsNothing)
{
    TempDir dir;
    LocalFileSystem fs;
    EXPECT_TRUE(cdsource::listCdWaveFiles(fs, dir.file("no-such")).empty());
    EXPECT_TRUE(cdsource::listCdWaveFiles(fs, "").empty());
}

TEST(CdSourceListing, ListingLeavesTheFileAsItWas)
{
    TempDir dir;
    const std::string path = dir.file("mix.wav");
    // A RIFF size that does not match the file: a writable open would "fix" it.
    WavBuilder().fmt(2, 44100, 16).data(WavBuilder::pattern(4 * 100)).riffSize(12345).write(path);
    const Bytes before = readFileBytes(path);
    const auto stamp = std::filesystem::last_write_time(path);
    LocalFileSystem fs;
    EXPECT_EQ(cdsource::listCdWaveFiles(fs, dir.path().string()), (std::vector<std::string>{"mix.wav"}));
    EXPECT_EQ(readFileBytes(path), before);
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
}

TEST(CdSourceListing, WriteProtectedFileIsStillListed)
{
    TempDir dir;
    const std::string path = dir.file("mix.wav");
    wav(path, 2, 44100, 16);
    namespace fs = std::filesystem;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(path, fs::perms::owner_read | fs::perms::others_read);
    ScopedUnprivileged user;
    if (!user.active())
        GTEST_SKIP() << "cannot leave root to test permissions";
    LocalFileSystem lfs;
    EXPECT_EQ(cdsource::listCdWaveFiles(lfs, dir.path().string()), (std::vector<std::string>{"mix.wav"}));
}
