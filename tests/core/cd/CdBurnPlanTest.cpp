/*
 * Checks how CdBurnPlan::make turns a list of track entries and a number of free blocks into a
 * plan that is ready, or into an outcome with a message for the user. Each test first tells a fake
 * disc service how long the files are, because make measures them there and does not rely on the
 * length in the entry. A ready plan then supplies its tracks, the burn request and the job, while
 * a refused one holds no tracks. Sizes are in blocks of 2352 bytes, 588 stereo 16-bit frames, and
 * 75 blocks make a second.
 */
#include "cd/CdBurnPlan.h"
#include "support/FakeDiscRecording.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace sonnelo;
using sonnelo::test::FakeDiscRecording;

namespace {

// Free blocks for tests where room must not decide the outcome. It still fits in 32 bits and is
// far above even the longest pre-gap used here, 4915125 blocks.
constexpr std::uint32_t kPlenty = 4000000000u;

// Converts a block count to bytes of audio, in 64 bits throughout: 300 blocks are 705600 bytes,
// exactly 4 seconds.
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
    // With no entries the service is not asked to measure anything.
    EXPECT_TRUE(disc.m_measured.empty());
}

TEST(CdBurnPlan, PreGapSecondsBecomeBlocksInListOrder)
{
    FakeDiscRecording disc;
    disc.addAudioFile("/m/a.wav", bytesOfBlocks(300));
    // One byte over 320 blocks, which must count as 321. All three files last at least 300 blocks,
    // so none is refused as too short.
    disc.addAudioFile("/m/b.wav", bytesOfBlocks(320) + 1);
    disc.addAudioFile("/m/c.wav", bytesOfBlocks(330));
    const std::vector<CdTrackEntry> list = {
        {"/m/a.wav", 300, 0}, {"/m/b.wav", 321, 2}, {"/m/c.wav", 330, 65535}};

    const CdBurnPlan plan = CdBurnPlan::make(disc, list, kPlenty);
    ASSERT_TRUE(plan.ready());
    ASSERT_EQ(plan.tracks().size(), 3u);
    // Seconds times 75: 2 gives 150 and 65535 gives 4915125, which would not fit in 16 bits.
    const std::uint32_t expected[] = {0, 150, 4915125};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(plan.tracks()[i].audio.filePath, list[i].filePath);
        EXPECT_EQ(plan.tracks()[i].preGapBlocks, expected[i]) << i;
    }
    EXPECT_EQ(plan.tracks()[1].audio.lengthBlocks(), 321u);  // a partial block counts whole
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

// All three files last one second and would also be too short, so this shows that a missing file
// is reported ahead of short tracks.
TEST(CdBurnPlan, AFileGoneSinceItWasAddedStopsTheBurn)
{
    FakeDiscRecording disc;
    disc.addAudioFile("/m/a.wav", bytesOfBlocks(75));
    disc.addAudioFile("/m/b.wav", bytesOfBlocks(75));
    disc.addAudioFile("/m/c.wav", bytesOfBlocks(75));
    const std::vector<CdTrackEntry> list = {{"/m/a.wav", 75, 2}, {"/m/b.wav", 75, 2}, {"/m/c.wav", 75, 2}};
    // Removed after the list was built, so the entry still carries a length for a file that can no
    // longer be measured. Its number in the message counts from 1.
    disc.removeAudioFile("/m/c.wav");

    const CdBurnPlan plan = CdBurnPlan::make(disc, list, kPlenty);
    EXPECT_EQ(plan.outcome(), CdBurnPlan::Outcome::MissingFile);
    EXPECT_EQ(plan.message(),
              "Source file for track 3 was not found, or could not be imported. Filename was /m/c.wav");
    EXPECT_TRUE(plan.tracks().empty());
    // A request taken from a refused plan has nothing to burn.
    EXPECT_TRUE(plan.request().tracks.empty());
}

TEST(CdBurnPlan, TheFileNameGoesIntoTheMessageLiterally)
{
    FakeDiscRecording disc;
    // The path holds format specifiers and must come out unchanged, which it would not if it were
    // used as part of a format string. It was not added to the fake, so it counts as missing.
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
    // A blocking open of a FIFO for reading waits for a writer, and there is none here, so the
    // measure has to recognise the file type without such an open or the test would hang.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    FakeDiscRecording disc;
    disc.m_measureFilesFlg = true;
    const CdBurnPlan plan = CdBurnPlan::make(disc, {{path, 75, 2}}, kPlenty);
    // The outcome is the same as for a file that is gone; only the message tells the two apart.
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
    // Times are cut to whole seconds: 1050 blocks are exactly 14 s, and 1000 blocks are 13.3 s,
    // shown as 0:13.
    EXPECT_EQ(tooLarge.detail(), "The tracks take 0:14, the disc holds 0:13.");
    // The total stays available on a refused plan, although its tracks do not.
    EXPECT_EQ(tooLarge.totalBlocks(), 1050u);
    EXPECT_TRUE(tooLarge.tracks().empty());
    // Exactly the free blocks fits.
    EXPECT_TRUE(CdBurnPlan::make(disc, {{"/m/a.wav", 750, 4}}, 1050).ready());
}

TEST(CdBurnPlan, LengthsComeFromTheFilesAsTheyAreNow)
{
    FakeDiscRecording disc;
    disc.addAudioFile("/m/a.wav", bytesOfBlocks(900));  // the file grew since it was added
    // By the entry's own 10 blocks the disc would need only 160 of its 1000, so a plan that relied
    // on the stored length would not report it as too large.
    const CdBurnPlan plan = CdBurnPlan::make(disc, {{"/m/a.wav", 10, 2}}, 1000);
    EXPECT_EQ(plan.outcome(), CdBurnPlan::Outcome::TooLarge);  // 900 + 150 > 1000
    EXPECT_EQ(plan.totalBlocks(), 1050u);
}

namespace {

// A service that measures one file as a converted track.
struct ConvertingFake : FakeDiscRecording {
    AudioTrack converted;
    // Only the path held in converted is answered here. Others go to the base class, so one list
    // can mix converted and plain files; converted must be set before the plan is made.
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
    disc.addAudioFile("/m/a.wav", bytesOfBlocks(300));
    disc.converted = AudioTrack{"/m/b.flac", 0, (588 * 303 + 1) * 4, true};  // 303 blocks and a frame
    const std::vector<CdTrackEntry> list = {{"/m/a.wav", 300, 2, "Intro"}, {"/m/b.flac", 304, 0, ""}};
    const CdBurnPlan plan = CdBurnPlan::make(disc, list, kPlenty);
    ASSERT_TRUE(plan.ready());
    EXPECT_EQ(plan.tracks()[0].title, "Intro");
    EXPECT_EQ(plan.tracks()[1].title, "");
    EXPECT_TRUE(plan.tracks()[1].audio.converts);
    EXPECT_EQ(plan.tracks()[1].audio.frames(), 588u * 303 + 1);
    // The odd frame opens a 304th block. For the total below, 304 blocks round up to 5 whole
    // seconds, which is 375 blocks.
    EXPECT_EQ(plan.tracks()[1].audio.lengthBlocks(), 304u);
    // Lengths in whole seconds plus pre-gaps, the converted track's by its converted length.
    EXPECT_EQ(plan.totalBlocks(), 300u + 150u + 375u);
    EXPECT_TRUE(plan.request().hasCdText());  // a track title alone is CD-TEXT

    // The same file with an empty title: an empty string does not count as CD-TEXT.
    const std::vector<CdTrackEntry> untitled = {{"/m/a.wav", 300, 2, ""}};
    EXPECT_FALSE(CdBurnPlan::make(disc, untitled, kPlenty).request().hasCdText());
}

// The same list is planned under both policies. The minimum is 300 blocks of sound, compared after
// a partial block is rounded up and without the pre-gap, so 299 blocks and a byte pass while 2.5 s
// with a 60 s pre-gap does not.
TEST(CdBurnPlan, TracksUnderFourSecondsAreRefusedByNameOrPaddedToExactlyFour)
{
    ConvertingFake disc;
    disc.addAudioFile("/m/long.wav", bytesOfBlocks(300));             // exactly 4 s: a track
    disc.addAudioFile("/m/intro.wav", 441000);                        // 2.5 s
    disc.addAudioFile("/m/almost.wav", bytesOfBlocks(299) + 1);       // 300 blocks once its last is padded
    disc.addAudioFile("/sub/blip.wav", 4);                            // one frame
    disc.converted = AudioTrack{"/m/mono.flac", 0, 44100 * 4, true};  // 1 s once converted
    // A long pre-gap does not make a track longer.
    const std::vector<CdTrackEntry> list = {{"/m/long.wav", 300, 2},
                                            {"/m/intro.wav", 188, 60},
                                            {"/m/almost.wav", 300, 2},
                                            {"/sub/blip.wav", 1, 2},
                                            {"/m/mono.flac", 75, 2}};

    // Without a fourth argument short tracks are refused. All of them are reported in one message,
    // in list order, so the user need not find them one at a time.
    const CdBurnPlan refused = CdBurnPlan::make(disc, list, kPlenty);
    EXPECT_EQ(refused.outcome(), CdBurnPlan::Outcome::ShortTrack);
    EXPECT_EQ(refused.message(),
              "Track 2 (intro.wav) lasts 2.5 seconds; a CD track must last at least 4 seconds.\n"
              "Track 4 (blip.wav) lasts less than 0.1 seconds; a CD track must last at least 4 seconds.\n"
              "Track 5 (mono.flac) lasts 1 second; a CD track must last at least 4 seconds.");
    EXPECT_TRUE(refused.tracks().empty());
    ASSERT_EQ(refused.shortTracks().size(), 3u);
    // Numbers count from 1 and follow the whole list, so the first short track is number 2.
    EXPECT_EQ(refused.shortTracks()[0].number, 2u);
    EXPECT_EQ(refused.shortTracks()[0].path, "/m/intro.wav");
    EXPECT_EQ(refused.shortTracks()[0].dataBytes, 441000u);

    const CdBurnPlan padded = CdBurnPlan::make(disc, list, kPlenty, CdBurnPlan::ShortTracks::Pad);
    ASSERT_TRUE(padded.ready());
    ASSERT_EQ(padded.tracks().size(), 5u);
    const struct {
        // The silence fills the sound up to 705600 bytes: 705600 - 441000 = 264600 for the second
        // track, and 705600 - 4 = 705596 for the single frame. The third needs none, since its
        // partial block already makes 300.
        std::uint64_t dataBytes;
        std::uint64_t silenceBytes;
    } expected[] = {
        {705600, 0}, {441000, 264600}, {bytesOfBlocks(299) + 1, 0}, {4, 705596}, {176400, 529200}};
    for (std::size_t i = 0; i < 5; ++i) {
        const AudioTrack& audio = padded.tracks()[i].audio;
        // The sound stays whole; the silence follows it.
        EXPECT_EQ(audio.dataBytes, expected[i].dataBytes) << i;
        EXPECT_EQ(audio.silenceBytes, expected[i].silenceBytes) << i;
        EXPECT_EQ(audio.lengthBlocks(), 300u) << i;
    }
    EXPECT_EQ(padded.tracks()[1].preGapBlocks, 4500u);
    // Frames count the sound alone, 176400 / 4, while the length in blocks includes the silence.
    EXPECT_EQ(padded.tracks()[4].audio.frames(), 44100u);  // the converter still gives its own frames
    // Five tracks of 300 blocks, four pre-gaps of 2 s and one of 60 s: 1500 + 600 + 4500 = 6600.
    EXPECT_EQ(padded.totalBlocks(), 5u * 300u + 4u * 150u + 4500u);
    EXPECT_EQ(padded.job(false, false).paddedTracks,
              (std::vector<std::string>{"Track 2 (intro.wav) was padded with silence to 4 seconds.",
                                        "Track 4 (blip.wav) was padded with silence to 4 seconds.",
                                        "Track 5 (mono.flac) was padded with silence to 4 seconds."}));
    // A track that already lasts 4 seconds gets no padding note, even though the policy here is
    // the default.
    EXPECT_TRUE(CdBurnPlan::make(disc, {list[0]}, kPlenty).job(false, false).paddedTracks.empty());
}

TEST(CdBurnPlan, ADiscTooLargeIsSaidBeforeItsShortTracks)
{
    FakeDiscRecording disc;
    disc.addAudioFile("/m/a.wav", bytesOfBlocks(800));
    disc.addAudioFile("/m/b.wav", bytesOfBlocks(10));
    // With no pre-gaps, 800 blocks round up to 11 s, or 825, and 10 blocks to 1 s, or 75 unpadded.
    const std::vector<CdTrackEntry> list = {{"/m/a.wav", 800, 0}, {"/m/b.wav", 10, 0}};
    // The short track counts its padded 4 seconds: 825 + 300 fits 1125.
    EXPECT_EQ(CdBurnPlan::make(disc, list, 1125).outcome(), CdBurnPlan::Outcome::ShortTrack);
    EXPECT_TRUE(CdBurnPlan::make(disc, list, 1125, CdBurnPlan::ShortTracks::Pad).ready());
    // 825 + 75 would fit 1000, the padded disc does not: padding is not offered in vain.
    for (const CdBurnPlan::ShortTracks policy :
         {CdBurnPlan::ShortTracks::Refuse, CdBurnPlan::ShortTracks::Pad}) {
        // The size check uses the padded total of 1125 blocks under either policy, and comes
        // before the short track is reported.
        const CdBurnPlan tight = CdBurnPlan::make(disc, list, 1000, policy);
        EXPECT_EQ(tight.outcome(), CdBurnPlan::Outcome::TooLarge);
        EXPECT_EQ(tight.detail(), "The tracks take 0:15, the disc holds 0:13.");
    }
}

// Image size is counted in real blocks, not whole seconds: the second track adds its 401, not the
// 450 it would take when rounded to 6 s. The first 2 s of track 1's pre-gap are not stored, so 225
// blocks shrink to 75, and the image holds 926 blocks in all.
TEST(CdBurnPlan, ImageBytesLeaveOutTheDiscsOwnPause)
{
    FakeDiscRecording disc;
    disc.addAudioFile("/m/a.wav", bytesOfBlocks(300));
    disc.addAudioFile("/m/b.wav", bytesOfBlocks(400) + 1);
    const CdBurnPlan plan = CdBurnPlan::make(disc, {{"/m/a.wav", 300, 3}, {"/m/b.wav", 401, 2}}, kPlenty);
    ASSERT_TRUE(plan.ready());
    // Track 1 stores 1 s of its 3 s pre-gap; track 2 all of its 2 s.
    EXPECT_EQ(plan.imageBytes(), bytesOfBlocks(75 + 300 + 150 + 401));
    // The job must carry the plan's own figure, so the two cannot disagree about the size of the
    // image.
    EXPECT_EQ(plan.job(true, true).imageBytes, plan.imageBytes());
}
