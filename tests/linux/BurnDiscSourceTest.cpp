// Our libburn data source and the reader under it, read directly: libburn itself
// needs a drive to pull from them.
#include "cd/CdTrackFeeds.h"
#include "cd/TrackSectorReader.h"
#include "linux/BurnDiscRecording.h"
#include "support/TempDir.h"

#include <libburn/libburn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

using namespace sonnelo;

namespace {

// libburn's source of a track as a burn makes it: the track's sector reader.
burn::burn_source* newPcmSource(const AudioTrack& track, std::string& error)
{
    return BurnDiscRecording::newTrackSource(TrackSectorReader::forTrack(track), error);
}

constexpr std::size_t kSector = 2352;

// A file of a junk header and then bytes 0, 1, 2, ... (mod 251), so every byte tells
// its place.
std::vector<unsigned char> writeFile(const std::string& path, std::size_t header, std::size_t data)
{
    std::vector<unsigned char> body(data);
    for (std::size_t i = 0; i < data; ++i)
        body[i] = static_cast<unsigned char>(i % 251 + 1);
    std::ofstream out(path, std::ios::binary);
    const std::string junk(header, 'H');
    out.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    return body;
}

}  // namespace

TEST(BurnDiscSource, ReadsExactlyTheTrackPaddedToWholeSectors)
{
    test::TempDir dir;
    const std::string path = dir.file("t.wav");
    const std::size_t data = 2 * kSector + 7;
    const std::vector<unsigned char> body = writeFile(path, 44, data);
    std::string error;
    burn::burn_source* source = newPcmSource(AudioTrack{path, 44, data}, error);
    ASSERT_NE(source, nullptr) << error;
    EXPECT_EQ(source->refcount, 1);
    EXPECT_EQ(source->read_sub, nullptr);
    EXPECT_EQ(source->next, nullptr);
    ASSERT_NE(source->read, nullptr);  // version 0: libburn calls read
    EXPECT_EQ(source->get_size(source), static_cast<off_t>(3 * kSector));

    // libburn reads one sector per call.
    std::vector<unsigned char> got;
    unsigned char sector[kSector];
    int n = 0;
    while ((n = source->read(source, sector, static_cast<int>(kSector))) > 0) {
        EXPECT_EQ(n, static_cast<int>(kSector));
        got.insert(got.end(), sector, sector + n);
    }
    EXPECT_EQ(n, 0);
    ASSERT_EQ(got.size(), 3 * kSector);
    EXPECT_TRUE(std::equal(body.begin(), body.end(), got.begin()));
    EXPECT_EQ(got[data], 0);
    EXPECT_EQ(got.back(), 0);

    // libburn may fix the size it expects; the source reports it back.
    EXPECT_EQ(source->set_size(source, 10 * static_cast<off_t>(kSector)), 1);
    EXPECT_EQ(source->get_size(source), 10 * static_cast<off_t>(kSector));
    burn::burn_source_free(source);  // frees the data and the struct (checked by the sanitizer build)
}

TEST(BurnDiscSource, AShortTrackGoesOnWithItsSilenceToExactlyFourSeconds)
{
    test::TempDir dir;
    const std::string path = dir.file("t.wav");
    const std::size_t data = 2 * kSector + 7;
    const std::vector<unsigned char> body = writeFile(path, 44, data + 500);  // the file goes on
    AudioTrack track{path, 44, data};
    track.silenceBytes = 300 * kSector - data;
    std::string error;
    burn::burn_source* source = newPcmSource(track, error);
    ASSERT_NE(source, nullptr) << error;
    EXPECT_EQ(source->get_size(source), static_cast<off_t>(300 * kSector));
    std::vector<unsigned char> got;
    unsigned char sector[kSector];
    for (int n; (n = source->read(source, sector, static_cast<int>(kSector))) > 0;)
        got.insert(got.end(), sector, sector + n);
    burn::burn_source_free(source);
    ASSERT_EQ(got.size(), 300 * kSector);
    EXPECT_TRUE(std::equal(body.begin(), body.begin() + static_cast<long>(data), got.begin()));
    EXPECT_TRUE(std::all_of(got.begin() + static_cast<long>(data), got.end(),
                            [](unsigned char c) { return c == 0; }));
}

TEST(BurnDiscSource, AMissingFileGivesNoSource)
{
    test::TempDir dir;
    std::string error;
    EXPECT_EQ(newPcmSource(AudioTrack{dir.file("gone.wav"), 44, 100}, error), nullptr);
    EXPECT_NE(error.find("gone.wav"), std::string::npos);
}

TEST(BurnDiscRecording, ADriveThatIsNotListedIsRefusedWithoutAHang)
{
    // Scans the machine's drives (none on a build machine) and grabs none.
    BurnDiscRecording disc(CdTrackFeeds::instance());
    const std::vector<DiscDrive> drives = disc.drives();
    EXPECT_EQ(disc.drives().size(), drives.size());  // scanned once, the same list
    for (const DiscDrive& d : drives) {
        EXPECT_FALSE(d.isImage);
        EXPECT_FALSE(d.device.empty());
    }
    const int missing = static_cast<int>(drives.size());
    const std::string expected = "There is no drive " + std::to_string(missing) + ".";
    EXPECT_EQ(disc.mediaInfo(missing).reason(), expected);
    const std::atomic<bool> cancel{false};
    EXPECT_EQ(disc.burn(missing, BurnRequest{}, cancel).reason(), expected);
    EXPECT_EQ(disc.erase(missing, cancel).reason(), expected);
    EXPECT_EQ(disc.eject(-1).reason(), "There is no drive -1.");
    EXPECT_EQ(disc.progress().phase, DiscProgress::Phase::Idle);
}

namespace {

// The text bytes of one pack type, in pack order: the NUL-separated texts of the disc
// and then of each track.
std::string packText(const std::vector<unsigned char>& packs, unsigned char type)
{
    std::string text;
    for (std::size_t at = 0; at + 18 <= packs.size(); at += 18)
        if (packs[at] == type)
            text.append(reinterpret_cast<const char*>(&packs[at + 4]), 12);
    return text;
}

// libburn keeps its messages in a queue of its own, which must exist for the texts.
struct BurnLibrary {
    BurnLibrary() { burn::burn_initialize(); }
    ~BurnLibrary() { burn::burn_finish(); }
};

}  // namespace

TEST(BurnCdText, TitlesAndPerformerGoIntoTheLeadInAsLatin1)
{
    BurnLibrary library;
    BurnRequest request;
    request.tracks.resize(2);
    request.title = "Live \u00e9t\u00e9";
    request.performer = "The \u0152 Band";  // beyond Latin-1: '?'
    request.tracks[0].title = "One";
    request.tracks[1].title = "Two";
    std::vector<unsigned char> packs;
    std::string error;
    ASSERT_TRUE(BurnDiscRecording::cdTextPacks(request, packs, error)) << error;
    ASSERT_FALSE(packs.empty());
    EXPECT_EQ(packText(packs, 0x80).find(std::string("Live \xe9t\xe9\0One\0Two\0", 18)), 0u);
    // Every track has the disc's performer; a track's text the same as the track's
    // before it is stored as a TAB.
    EXPECT_EQ(packText(packs, 0x81).find(std::string("The ? Band\0The ? Band\0\t\0", 24)), 0u);
    // The block summary (0x8f) names character code 0x00, ISO-8859-1, for block 0.
    const auto summary = std::find(packs.begin(), packs.end(), 0x8f);
    ASSERT_NE(summary, packs.end());
    EXPECT_EQ(*(summary + 4), 0x00);

    // No text at all: no packs.
    BurnRequest plain;
    plain.tracks.resize(1);
    ASSERT_TRUE(BurnDiscRecording::cdTextPacks(plain, packs, error));
    EXPECT_TRUE(packs.empty());
}

TEST(BurnCdText, TextsTooLongForTheLeadInAreRefused)
{
    BurnLibrary library;
    BurnRequest request;
    request.tracks.resize(99);
    for (std::size_t i = 0; i < request.tracks.size(); ++i)
        request.tracks[i].title = std::to_string(i) + std::string(200, 'x');  // no two alike
    std::vector<unsigned char> packs;
    std::string error;
    EXPECT_FALSE(BurnDiscRecording::cdTextPacks(request, packs, error));
    EXPECT_EQ(error, "The CD-TEXT is too long for the disc: shorten the titles.");
}
