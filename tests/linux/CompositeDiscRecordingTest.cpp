/*
 * Checks that several disc services joined into one behave as a single list of drives. The
 * composite numbers the drives part by part, and a call with a drive number must reach the part
 * that owns it. A fake service stands for the real burners and records the calls it gets, while
 * the CUE/BIN image service is the genuine one. Differing block counts, disc types and error texts
 * reveal which part answered.
 */
#include "linux/CompositeDiscRecording.h"
#include "cd/CueBinDiscRecording.h"
#include "support/FakeDiscRecording.h"

#include <gtest/gtest.h>

using namespace sonnelo;
using sonnelo::test::FakeDiscRecording;

namespace {

// Builds a composite of a fake service with the given number of drives, followed by the image
// service. The two raw pointers own nothing: the composite owns the fake, and owner keeps the
// composite, so both are valid only as long as this struct.
struct TwoParts {
    FakeDiscRecording* real = nullptr;
    CompositeDiscRecording* composite = nullptr;
    std::unique_ptr<CompositeDiscRecording> owner;

    explicit TwoParts(int realDrives)
    {
        auto fake = std::make_unique<FakeDiscRecording>();
        // Taken before the move below, which leaves the unique_ptr empty.
        real = fake.get();
        for (int i = 0; i < realDrives; ++i) {
            MediaInfo media;
            media.type = "CDRW";
            // Each drive has its own count, so drive 1 is recognised by its 1001 blocks.
            media.freeBlocks = static_cast<std::uint32_t>(1000 + i);
            real->addDrive("VENDOR" + std::to_string(i), "BURNER", media);
        }
        std::vector<std::unique_ptr<DiscRecording>> parts;
        // The order of the parts sets the drive numbers: with two burners the image becomes drive
        // 2, with none it becomes drive 0.
        parts.push_back(std::move(fake));
        parts.push_back(std::make_unique<CueBinDiscRecording>());
        owner = std::make_unique<CompositeDiscRecording>(std::move(parts));
        composite = owner.get();
    }
};

}  // namespace

TEST(CompositeDisc, RealDrivesComeFirstAndTheImageLast)
{
    TwoParts two(2);
    const std::vector<DiscDrive> drives = two.composite->drives();
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].name(), "VENDOR0 BURNER");
    EXPECT_EQ(drives[1].name(), "VENDOR1 BURNER");
    EXPECT_EQ(drives[2].name(), "Disc image (CUE/BIN)");
    EXPECT_EQ(two.composite->mediaInfo(1).value().freeBlocks, 1001u);
    EXPECT_EQ(two.composite->mediaInfo(2).value().freeBlocks, 360000u);
    EXPECT_EQ(two.composite->mediaInfo(3).reason(), "There is no drive 3.");
}

TEST(CompositeDisc, WithNoBurnerTheImageIsTheFirstDrive)
{
    TwoParts none(0);
    const std::vector<DiscDrive> drives = none.composite->drives();
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_TRUE(drives[0].isImage);
    EXPECT_EQ(none.composite->mediaInfo(0).value().type, "CDR");
}

TEST(CompositeDisc, CallsGoToTheDrivesOwnService)
{
    TwoParts two(2);
    const std::atomic<bool> cancel{false};
    EXPECT_TRUE(two.composite->burn(1, BurnRequest{}, cancel).ok());
    EXPECT_TRUE(two.composite->erase(0, cancel).ok());
    EXPECT_TRUE(two.composite->eject(1).ok());
    ASSERT_EQ(two.real->m_burns.size(), 1u);
    // The fake is the first part, so its own drive numbers equal those of the composite.
    EXPECT_EQ(two.real->m_burns[0].first, 1);
    EXPECT_EQ(two.real->m_erases, std::vector<int>{0});
    EXPECT_EQ(two.real->m_ejects, std::vector<int>{1});
    // Drive 2 is the image drive: its burn never reaches the real service.
    EXPECT_EQ(two.composite->burn(2, BurnRequest{}, cancel).reason(), "There are no tracks to write.");
    EXPECT_EQ(two.real->m_burns.size(), 1u);
    EXPECT_FALSE(two.composite->burn(-1, BurnRequest{}, cancel).ok());
}

TEST(CompositeDisc, ProgressIsThatOfTheRunningService)
{
    TwoParts two(1);
    DiscProgress seen;
    // Runs in the middle of the fake's burn, the moment when the composite has to pass on the
    // progress of the part at work. The values are copied to seen and compared after the burn has
    // returned.
    two.real->m_duringOperation = [&](const std::atomic<bool>&) -> std::optional<Result> {
        DiscProgress p;
        p.phase = DiscProgress::Phase::Writing;
        p.track = 2;
        p.trackCount = 3;
        p.percent = 40;
        two.real->setProgress(p);
        seen = two.composite->progress();
        return std::nullopt;
    };
    const std::atomic<bool> cancel{false};
    EXPECT_TRUE(two.composite->burn(0, BurnRequest{}, cancel));
    EXPECT_EQ(seen.phase, DiscProgress::Phase::Writing);
    EXPECT_EQ(seen.percent, 40);
    EXPECT_EQ(two.composite->progress().phase, DiscProgress::Phase::Idle);  // nothing runs now
}
