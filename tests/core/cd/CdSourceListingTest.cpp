/*
 * Lists folders of real files written to a temporary directory and checks which are offered as CD
 * sources, with what format text and whether they need conversion. The files are made by the WAV
 * builder, then read through the local file system as in normal use. Besides the choice of files,
 * the tests hold the listing to being read-only: it must leave bytes and time stamps alone and
 * must work on a file the user cannot write.
 */
#include "cd/CdSourceListing.h"
#include "linux/LocalFileSystem.h"
#include "support/ScopedUnprivileged.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

// Writes 441 frames whatever the format: for 16-bit stereo that is 2 * 16 / 8 * 441 = 1764 bytes.
// Format tag 1 is integer PCM and 3 is floating point.
void wav(const std::string& path, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
         std::uint16_t formatTag = 1)
{
    WavBuilder()
        .fmt(channels, rate, bits, 16, formatTag)
        .data(WavBuilder::pattern(static_cast<std::size_t>(channels) * bits / 8 * 441))
        .write(path);
}

// Keeps the order of the listing, so a caller that expects several files must sort before
// comparing.
std::vector<std::string> names(const std::vector<cdsource::CdSourceFile>& files)
{
    std::vector<std::string> list;
    for (const cdsource::CdSourceFile& f : files)
        list.push_back(f.name);
    return list;
}

}  // namespace

TEST(CdSourceListing, OffersEveryMonoOrStereoAudioFileWithItsFormat)
{
    TempDir dir;
    const std::string d = dir.path().string();
    struct Case {
        const char* name;
        std::uint16_t channels;
        std::uint32_t rate;
        std::uint16_t bits;
        std::uint16_t tag;
        const char* format;  // nullptr: not offered
        bool converts;
    };
    // The first two rows go to the disc as they are; the others differ in extension, rate, width
    // or channel count and must be converted. Six channels cannot become a track, so that file
    // must be absent from the list.
    const Case cases[] = {
        {"a.wav", 2, 44100, 16, 1, "44100 Hz 16-bit stereo", false},
        {"b.WAV", 2, 44100, 16, 1, "44100 Hz 16-bit stereo", false},
        {"c.wave", 2, 44100, 16, 1, "44100 Hz 16-bit stereo", true},  // not named .wav: through the reader
        {"hi.wav", 2, 48000, 24, 1, "48000 Hz 24-bit stereo", true},
        {"mono.wav", 1, 44100, 16, 1, "44100 Hz 16-bit mono", true},
        {"float.wav", 2, 96000, 32, 3, "96000 Hz 32-bit float stereo", true},
        {"six.wav", 6, 44100, 16, 1, nullptr, false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        wav(d + "/" + c.name, c.channels, c.rate, c.bits, c.tag);
        if (c.format)
            expected.push_back(c.name);
    }
    // None of these three is added to the expected names, so the comparison below fails if one
    // slips in: a WAV with nothing after its first four bytes, a text file, and a folder whose
    // name ends in .wav.
    writeFileBytes(d + "/broken.wav", Bytes{'R', 'I', 'F', 'F'});
    writeFileBytes(d + "/notes.txt", Bytes{'x'});
    std::filesystem::create_directory(d + "/folder.wav");
    LocalFileSystem fs;
    const std::vector<cdsource::CdSourceFile> files = cdsource::listCdSources(fs, d);
    std::vector<std::string> got = names(files);
    // Both lists are sorted because the order in which files are listed is not under test.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    for (const Case& c : cases) {
        const auto it = std::find_if(files.begin(), files.end(),
                                     [&](const cdsource::CdSourceFile& f) { return f.name == c.name; });
        if (!c.format)
            continue;
        // This must stop the test when the file is absent, as the next lines read through the
        // iterator.
        ASSERT_NE(it, files.end()) << c.name;
        EXPECT_EQ(it->format, c.format) << c.name;
        EXPECT_EQ(it->converts, c.converts) << c.name;
    }
}

TEST(CdSourceListing, MissingOrUnnamedFolderListsNothing)
{
    TempDir dir;
    LocalFileSystem fs;
    EXPECT_TRUE(cdsource::listCdSources(fs, dir.file("no-such")).empty());
    // An empty folder name gives an empty list and must not fall back to some other folder.
    EXPECT_TRUE(cdsource::listCdSources(fs, "").empty());
}

TEST(CdSourceListing, ListingLeavesTheFileAsItWas)
{
    TempDir dir;
    const std::string path = dir.file("mix.wav");
    // A RIFF size that does not match the file: a writable open would "fix" it.
    WavBuilder().fmt(2, 44100, 16).data(WavBuilder::pattern(4 * 100)).riffSize(12345).write(path);
    const Bytes before = readFileBytes(path);
    // The time stamp is compared too, because a rewrite with the same bytes would pass the
    // comparison of contents.
    const auto stamp = std::filesystem::last_write_time(path);
    LocalFileSystem fs;
    EXPECT_EQ(names(cdsource::listCdSources(fs, dir.path().string())), (std::vector<std::string>{"mix.wav"}));
    EXPECT_EQ(readFileBytes(path), before);
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
}

TEST(CdSourceListing, WriteProtectedFileIsStillListed)
{
    TempDir dir;
    const std::string path = dir.file("mix.wav");
    wav(path, 2, 44100, 16);
    namespace fs = std::filesystem;
    // Others need read and execute on the folder to list and enter it once the test has given up
    // root; the file itself then loses write permission for everyone.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(path, fs::perms::owner_read | fs::perms::others_read);
    // Root is not bound by the permission bits, so the listing has to run as an ordinary user for
    // the test to mean anything.
    ScopedUnprivileged user;
    if (!user.active())
        GTEST_SKIP() << "cannot leave root to test permissions";
    LocalFileSystem lfs;
    EXPECT_EQ(names(cdsource::listCdSources(lfs, dir.path().string())),
              (std::vector<std::string>{"mix.wav"}));
}
