// The drive part of the CD writer panel on its own: what it keeps of a medium read.
#include "gui/cdwriter/CCdDriveChooser.h"
#include "gui/widgets/CPopupComboBox.h"
#include "support/FakeDiscRecording.h"
#include "support/ForgetSettings.h"
#include "support/QtTestWait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace sonnelo;

namespace {

MediaInfo cdr(std::uint32_t freeBlocks)
{
    MediaInfo media;
    media.type = "CDR";
    media.blank = true;
    media.freeBlocks = freeBlocks;
    return media;
}

}  // namespace

TEST(CCdDriveChooser, KeepsOnlyTheCurrentDrivesMediumAndForgetsItWhenTheDriveChanges)
{
    test::forgetSettings();
    test::FakeDiscRecording disc;
    disc.addDrive("A", "One", cdr(1000));
    disc.addDrive("B", "Two", cdr(2000));
    CCdDriveChooser chooser(disc);
    chooser.startScan();
    ASSERT_TRUE(test::processUntil([&] { return chooser.drivesListed(); }));
    ASSERT_EQ(chooser.driveIdx(), 0);
    EXPECT_EQ(chooser.driveName(1), "B Two");
    EXPECT_EQ(chooser.driveName(2), "");
    QSignalSpy changed(&chooser, &CCdDriveChooser::mediumChanged);

    // An answer about another drive (asked before the user switched) is not this drive's.
    chooser.mediumRead(1, cdr(2000));
    EXPECT_FALSE(chooser.medium());
    EXPECT_EQ(changed.count(), 0);

    chooser.mediumRead(0, cdr(1000));
    ASSERT_TRUE(chooser.medium());
    EXPECT_EQ(chooser.medium()->freeBlocks, 1000u);
    EXPECT_EQ(changed.count(), 1);

    chooser.driveCombo()->setCurrentIndex(1);
    EXPECT_EQ(chooser.currentDrive().index(), 1);
    EXPECT_FALSE(chooser.medium());  // the new drive's medium is not known yet
    EXPECT_EQ(changed.count(), 2);
}
