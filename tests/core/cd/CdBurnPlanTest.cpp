#include "cd/CdBurnPlan.h"
#include "support/FakeDiscRecording.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace sonnelo;
using sonnelo::test::FakeDiscRecording;

namespace {

constexpr std::uint32_t kPlenty = 4000000000u;

std::uint64_t bytesOfBlocks(std::uint64_t blocks)
{
    return blocks * AudioTrack::kBlockBytes;
}

}  // namespace

TEST(CdBurnPlan, AnEmptyListBurnsNothing)
{
    FakeDiscRecording disc;
    const CdBurnPlan plan = CdBurnPlan::make(disc, {}, kPlenty);
    EXPECT_EQ(plan.outcome(), CdBurnPlan::Outcome::Empty);
    EXPECT_FALSE(plan.ready());
    EXPECT_TRUE(plan.tracks().empty());
    EXPECT_TRUE(disc.m_measured.empty());
}

TEST(CdBurnPlan, PreGapSecondsBecomeBlocksInListOrder)
{
    FakeDiscRecording disc;
    disc.addAudioFile("/m/a.wav", bytesOfBlocks(10));
    disc.addAudioFile("/m/b.wav", bytesOfBlocks(20) + 1);
    disc.addAudioFile("/m/c.wav", bytesOfBlocks(30));
    const std::vector<CdTrackEntry> list = {
        {"/m/a.wav", 10, 0}, {"/m/b.wav", 21, 2}, {"/m/c.wav", 30, 65535}};

    const CdBurnPlan plan = CdBurnPlan::make(disc, list, kPlenty);
    ASSERT_TRUE(plan.ready());
    ASSERT_EQ(plan.tracks().size(), 3u);
    const std::uint32_t expected[] = {0, 150, 4915125};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(plan.tracks()[i].audio.filePath, list[i].filePath);
        EXPECT_EQ(plan.tracks()[i].preGapBlocks, expected[i]) << i;
    }
    EXPECT_EQ(plan.tracks()[1].audio.lengthBlocks(), 21u);  // a partial block counts whole
    const BurnRequest request = plan.request("/out/disc.cue");
    EXPECT_EQ(request.imageCuePath, "/out/disc.cue");
    EXPECT_EQ(request.tracks.size(), 3u);

    // The same list planned again gives the same tracks in the same order.
    const CdBurnPlan again = CdBurnPlan::make(disc, list, kPlenty);
    ASSERT_EQ(again.tracks().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(again.tracks()[i].audio.filePath, plan.tracks()[i].audio.filePath);
        EXPECT_EQ(again.tracks()[i].preGapBlocks, plan.tracks()[i].preGapBlocks);
    }
}

TEST(CdBurnPlan, AFileGoneSinceItWasAddedStopsTheBurn)
{
    FakeDiscRecording disc;
    disc.addAudioFile("/m/a.wav", bytesOfBlocks(75));
    disc.addAudioFile("/m/b.wav", bytesOfBlocks(75));
    disc.addAudioFile("/m/c.wav", bytesOfBlocks(75));
    const std::vector<CdTrackEntry> list = {{"/m/a.wav", 75, 2}, {"/m/b.wav", 75, 2}, {"/m/c.wav", 75, 2}};
    disc.removeAudioFile("/m/c.wav");

    const CdBurnPlan plan = CdBurnPlan::make(disc, list, kPlenty);
    EXPECT_EQ(plan.outcome(), CdBurnPlan::Outcome::MissingFile);
    EXPECT_EQ(plan.message(),
              "Source file for track 3 was not found, or could not be imported. Filename was /m/c.wav");
    EXPECT_TRUE(plan.tracks().empty());
    EXPECT_TRUE(plan.request().tracks.empty());
}

TEST(CdBurnPlan, TheFileNameGoesIntoTheMessageLiterally)
{
    FakeDiscRecording disc;
    const CdBurnPlan plan = CdBurnPlan::make(disc, {{"/m/100%s %@.wav", 0, 2}}, kPlenty);
    EXPECT_EQ(
        plan.message(),
        "Source file for track 1 was not found, or could not be imported. Filename was /m/100%s %@.wav");
}

TEST(CdBurnPlan, AFileThatTurnedUnreadableStopsTheBurnWithTheReason)
{
    // Added as a track, then replaced by a FIFO: the burn's own measure says what it is.
    test::TempDir dir;
    const std::string path = dir.file("take 1.wav");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    FakeDiscRecording disc;
    disc.m_measureFilesFlg = true;
    const CdBurnPlan plan = CdBurnPlan::make(disc, {{path, 75, 2}}, kPlenty);
    EXPECT_EQ(plan.outcome(), CdBurnPlan::Outcome::MissingFile);
    EXPECT_EQ(plan.message(),
              "Source file for track 1 (take 1.wav) could not be read: it is a FIFO, not a regular file");
}

TEST(CdBurnPlan, RaisedPreGapsAreMeasuredAgainBeforeTheBurn)
{
    FakeDiscRecording disc;
    disc.addAudioFile("/m/a.wav", bytesOfBlocks(750));
    // Added with 2 s: 750 + 150 = 900 fits 1000 blocks.
    EXPECT_TRUE(CdBurnPlan::make(disc, {{"/m/a.wav", 750, 2}}, 1000).ready());
    // Raised to 4 s afterwards: 750 + 300 = 1050 does not.
    const CdBurnPlan tooLarge = CdBurnPlan::make(disc, {{"/m/a.wav", 750, 4}}, 1000);
    EXPECT_EQ(tooLarge.outcome(), CdBurnPlan::Outcome::TooLarge);
    EXPECT_EQ(tooLarge.message(), "Total write size are too large.");
    EXPECT_EQ(tooLarge.totalBlocks(), 1050u);
    EXPECT_TRUE(tooLarge.tracks().empty());
    // Exactly the free blocks fits.
    EXPECT_TRUE(CdBurnPlan::make(disc, {{"/m/a.wav", 750, 4}}, 1050).ready());
}

TEST(CdBurnPlan, LengthsComeFromTheFilesAsTheyAreNow)
{
    FakeDiscRecording disc;
    disc.addAudioFile("/m/a.wav", bytesOfBlocks(900));  // the file grew since it was added
    const CdBurnPlan plan = CdBurnPlan::make(disc, {{"/m/a.wav", 10, 2}}, 1000);
    EXPECT_EQ(plan.outcome(), CdBurnPlan::Outcome::TooLarge);  // 900 + 150 > 1000
    EXPECT_EQ(plan.totalBlocks(), 1050u);
}

namespace {

// A service that measures one file as a converted track.
struct ConvertingFake : FakeDiscRecording {
    AudioTrack converted;
    std::optional<AudioTrack> audioTrackForFile(const std::string& path) override
    {
        if (path == converted.filePath)
            return converted;
        return FakeDiscRecording::audioTrackForFile(path);
    }
};

}  // namespace

TEST(CdBurnPlan, TitlesAndConvertedLengthsReachTheRequest)
{
    ConvertingFake disc;
    disc.addAudioFile("/m/a.wav", bytesOfBlocks(10));
    disc.converted = AudioTrack{"/m/b.flac", 0, (588 * 3 + 1) * 4, true};  // 3 blocks and a frame
    const std::vector<CdTrackEntry> list = {{"/m/a.wav", 10, 2, "Intro"}, {"/m/b.flac", 4, 0, ""}};
    const CdBurnPlan plan = CdBurnPlan::make(disc, list, kPlenty);
    ASSERT_TRUE(plan.ready());
    EXPECT_EQ(plan.tracks()[0].title, "Intro");
    EXPECT_EQ(plan.tracks()[1].title, "");
    EXPECT_TRUE(plan.tracks()[1].audio.converts);
    EXPECT_EQ(plan.tracks()[1].audio.frames(), 588u * 3 + 1);
    EXPECT_EQ(plan.tracks()[1].audio.lengthBlocks(), 4u);
    // Lengths in whole seconds plus pre-gaps, the converted track's by its converted length.
    EXPECT_EQ(plan.totalBlocks(), 75u + 150u + 75u);
    EXPECT_TRUE(plan.request().hasCdText());  // a track title alone is CD-TEXT

    const std::vector<CdTrackEntry> untitled = {{"/m/a.wav", 10, 2, ""}};
    EXPECT_FALSE(CdBurnPlan::make(disc, untitled, kPlenty).request().hasCdText());
}
