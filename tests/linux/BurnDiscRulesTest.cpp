/*
 * Pins down the rules behind disc burning with literal inputs: profile codes, disc states, byte
 * counts and drive messages go in, and medium descriptions, percentages and texts for the user
 * come out. No test needs a drive, and the device probe is pointed at a temporary folder. The
 * medium tests build on each other: one covers the type text, the next the flags, and then free
 * space and the empty drive.
 */
#include "linux/BurnDiscRules.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>

using namespace sonnelo;
using namespace sonnelo::burnrules;

TEST(BurnDiscRules, ProfilesGiveTheMediumTypeTexts)
{
    // Several codes may share one text, as 0x13 and 0x14 do. A code without a text gives an empty
    // string, not an error.
    const struct {
        int profile;
        const char* type;
    } cases[] = {
        {0x00, ""},
        {0x08, "CDROM"},
        {0x09, "CDR"},
        {0x0a, "CDRW"},
        {0x10, "DVDROM"},
        {0x11, "DVDR"},
        {0x12, "DVDRAM"},
        {0x13, "DVDRW"},
        {0x14, "DVDRW"},
        {0x15, "DVDR"},
        {0x1a, "DVDPlusRW"},
        {0x1b, "DVDPlusR"},
        {0x2b, "DVDPlusRDoubleLayer"},
        {0x40, ""},
        {0x41, ""},
        {0x43, ""},
        {0xffff, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mediaTypeForProfile(c.profile), c.type) << std::hex << c.profile;
}

TEST(BurnDiscRules, MediumStateAndOverwritableFromProfileAndStatus)
{
    // The blank and appendable columns follow the state alone. Erasable needs both the erasable
    // bit and a disc that is not blank, so the 0x0a rows differ although the bit is set in all
    // three. The 0x43 row shows that a profile without a type text still gets its flags.
    const struct {
        int profile;
        DiscState state;
        bool erasableBit;
        bool blank, appendable, overwritable, erasable;
    } cases[] = {
        // blank CD-R
        {0x09, DiscState::Blank, false, true, false, false, false},
        // closed CD-R
        {0x09, DiscState::Full, false, false, false, false, false},
        // written CD-RW: overwritable and erasable
        {0x0a, DiscState::Full, true, false, false, true, true},
        {0x0a, DiscState::Appendable, true, false, true, true, true},
        // blank CD-RW: nothing to erase
        {0x0a, DiscState::Blank, true, true, false, false, false},
        // DVD+RW, DVD-RAM and restricted-overwrite DVD-RW are overwritable by nature
        {0x1a, DiscState::Blank, false, true, false, true, false},
        {0x12, DiscState::Blank, false, true, false, true, false},
        {0x13, DiscState::Blank, false, true, false, true, false},
        // sequential DVD-RW with data: erasable, not overwritable
        {0x14, DiscState::Full, true, false, false, false, true},
        {0x43, DiscState::Blank, false, true, false, true, false},
    };
    for (const auto& c : cases) {
        const MediaInfo info = describeMedium(c.profile, c.state, c.erasableBit, 0);
        EXPECT_EQ(info.blank, c.blank) << std::hex << c.profile;
        EXPECT_EQ(info.appendable, c.appendable) << std::hex << c.profile;
        EXPECT_EQ(info.overwritable, c.overwritable) << std::hex << c.profile;
        EXPECT_EQ(info.erasable, c.erasable) << std::hex << c.profile;
    }
}

TEST(BurnDiscRules, FreeBlocksAreAvailableBytesOver2048OnAWritableDisc)
{
    EXPECT_EQ(describeMedium(0x09, DiscState::Blank, false, 359849LL * 2048).freeBlocks, 359849u);
    // Part of a block does not count: 2047 bytes are one short of a block and round down to 0.
    EXPECT_EQ(describeMedium(0x09, DiscState::Blank, false, 2047).freeBlocks, 0u);
    EXPECT_EQ(describeMedium(0x0a, DiscState::Appendable, true, 4096).freeBlocks, 2u);
    // The 1 MiB passed in would be 512 blocks, but a full disc takes no more data, so the state
    // wins over the byte count.
    EXPECT_EQ(describeMedium(0x09, DiscState::Full, false, 1 << 20).freeBlocks, 0u);
    EXPECT_EQ(describeMedium(0x11, DiscState::Blank, false, -5).freeBlocks, 0u);
    // 2^45 bytes are 2^34 blocks, more than 32 bits hold. The count stops at the largest value;
    // plain truncation would give 0.
    EXPECT_EQ(describeMedium(0x41, DiscState::Blank, false, 1LL << 45).freeBlocks, 0xFFFFFFFFu);
}

TEST(BurnDiscRules, AnEmptyDriveShowsNoMedium)
{
    // The profile, the erasable bit and the space all claim a usable disc, so this passes only if
    // the Empty state overrides every one of them.
    const MediaInfo info = describeMedium(0x09, DiscState::Empty, true, 1 << 20);
    EXPECT_EQ(info.type, "");
    EXPECT_FALSE(info.blank || info.appendable || info.overwritable || info.erasable);
    EXPECT_EQ(info.freeBlocks, 0u);
}

TEST(BurnDiscRules, WritePercentSumsTheTracks)
{
    // The tracks add up to 1000 blocks, so ten blocks are one percent. Block 300 of track 1 is
    // (100 + 300) / 1000, or 40.
    const std::vector<std::uint64_t> blocks = {100, 300, 600};
    EXPECT_EQ(writePercent(blocks, 0, 0), 0);
    EXPECT_EQ(writePercent(blocks, 0, 50), 5);
    EXPECT_EQ(writePercent(blocks, 1, 0), 10);
    EXPECT_EQ(writePercent(blocks, 1, 300), 40);
    EXPECT_EQ(writePercent(blocks, 2, 600), 100);
    // Without the cap this would be (400 + 5000) / 1000, or 540 percent.
    EXPECT_EQ(writePercent(blocks, 2, 5000), 100);  // libburn's count may run past the data
    // A track index past the end counts all tracks as written.
    EXPECT_EQ(writePercent(blocks, 7, 0), 100);
    // With no tracks the total is 0, and the result is 0 instead of a division by zero;
    // erasePercent keeps the same rule below.
    EXPECT_EQ(writePercent({}, 0, 0), 0);
    EXPECT_EQ(erasePercent(0x8000, 0x10000), 50);
    EXPECT_EQ(erasePercent(0x10000, 0x10000), 100);
    EXPECT_EQ(erasePercent(5, 0), 0);
}

TEST(BurnDiscRules, FailureReasonTakesTheSeriousMessagesInOrder)
{
    // The note and the debug line must drop out, and the repeated failure must appear once. Only
    // the SCSI message carries an errno, so only it gets a system error text in brackets.
    const std::vector<Message> messages = {
        {0x0002011a, "NOTE", "Padding up track to minimum size", 0},
        {0x0002011d, "FATAL", "SCSI error on write", 5},
        {0x0002010b, "FATAL", "Burn run failed", 0},
        {0x0002010b, "FATAL", "Burn run failed", 0},
        {0, "DEBUG", "noise", 0},
    };
    EXPECT_EQ(failureReason(messages),
              "SCSI error on write (" + std::string(std::strerror(5)) + "); Burn run failed");
    // A warning is reported when nothing more serious came; notes alone give an empty reason.
    EXPECT_EQ(failureReason({{0, "WARNING", "Drive is slow", 0}, {0, "NOTE", "x", 0}}), "Drive is slow");
    EXPECT_EQ(failureReason({{0, "NOTE", "x", 0}}), "");
    EXPECT_GT(severityRank("FATAL"), severityRank("SORRY"));
    EXPECT_GT(severityRank("SORRY"), severityRank("WARNING"));
    EXPECT_GT(severityRank("NOTE"), severityRank("DEBUG"));
}

TEST(BurnDiscRules, ABusyDriveIsNamedAndNotWaitedFor)
{
    const std::string busy =
        grabProblem("/dev/sr0", {{0x00020001, "SORRY", "Cannot open busy device '/dev/sr0'", EBUSY}});
    EXPECT_NE(busy.find("/dev/sr0"), std::string::npos);
    EXPECT_NE(busy.find("already in use"), std::string::npos);
    // Neither the code nor the text says busy here, so the errno alone has to be enough.
    EXPECT_TRUE(mentionsBusyDevice({{0, "SORRY", "open failed", EBUSY}}));
    EXPECT_FALSE(mentionsBusyDevice({{0x00020003, "SORRY", "Could not grab drive", 0}}));

    EXPECT_EQ(grabProblem("/dev/sr1", {{0x00020003, "SORRY", "Could not grab drive", 0}}),
              "Cannot open the drive /dev/sr1: Could not grab drive");
    // With no messages to quote, the sentence ends after the device name instead of trailing off
    // in a colon.
    EXPECT_EQ(grabProblem("/dev/sr1", {}), "Cannot open the drive /dev/sr1.");
}

TEST(BurnDiscRules, PermissionHintNamesTheDevicesAndTheGroup)
{
    EXPECT_EQ(permissionHint({}), "");
    EXPECT_EQ(permissionHint({{"/dev/sr0", 0, "cdrom"}}), "");          // it opens: no hint
    EXPECT_EQ(permissionHint({{"/dev/sr0", ENOMEDIUM, "cdrom"}}), "");  // not a permission problem
    // EACCES and EPERM both count as a permission problem, and the two devices share one hint.
    const std::string hint = permissionHint({{"/dev/sr0", EACCES, "cdrom"}, {"/dev/sr1", EPERM, "cdrom"}});
    EXPECT_NE(hint.find("/dev/sr0, /dev/sr1"), std::string::npos);
    EXPECT_NE(hint.find("\"cdrom\""), std::string::npos);
    EXPECT_NE(hint.find("adduser $USER cdrom"), std::string::npos);
    // A node owned by another group names that group; an unknown one falls back to cdrom.
    EXPECT_NE(permissionHint({{"/dev/sr0", EACCES, "optical"}}).find("\"optical\""), std::string::npos);
    EXPECT_NE(permissionHint({{"/dev/sr0", EACCES, ""}}).find("\"cdrom\""), std::string::npos);
}

TEST(BurnDiscRules, ProbeFindsOnlySrNodes)
{
    // Not the real /dev: a folder of look-alike names.
    test::TempDir dir;
    // Only "sr" followed by digits to the end of the name may match: "sra" and "sr" have no
    // number, and "sr10x" goes on after it. sr1 is created before sr0, while the result is
    // expected in name order.
    for (const char* name : {"sr1", "sr0", "sra", "sg0", "sr", "sr10x"})
        std::ofstream(dir.file(name)).put('x');
    const std::vector<DeviceAccess> found = probeOpticalDevices(dir.path().string());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].path, dir.file("sr0"));
    EXPECT_EQ(found[1].path, dir.file("sr1"));
    // The look-alikes are plain files that the test may open, so no error is recorded.
    EXPECT_EQ(found[0].openErrno, 0);
    EXPECT_TRUE(probeOpticalDevices(dir.file("missing")).empty());
}
