#include "gui/shell/HeldAlerts.h"
#include "support/RecordingAlerts.h"
#include "transfer/TransferSummary.h"

#include <gtest/gtest.h>

using namespace sonnelo;
using sonnelo::test::RecordingAlerts;
using Strings = std::vector<std::string>;

// One box per outcome: questions are asked at once, notices wait for the summary, which
// takes those it does not already say.
TEST(HeldAlerts, NoticesGoIntoTheSummaryOnceQuestionsAreAskedAtOnce)
{
    RecordingAlerts user;
    user.answerNext(1);
    HeldAlerts held(user);
    EXPECT_EQ(held.confirm("Overwrite this song?", "song name : Song01"), true);
    held.inform("Can not write wave file !", "file : /REC/Song01/vek80002.wav\nNo space left on device");
    held.inform("Import of track 3 failed.", "tr03.wav: Input/output error");
    held.inform("REC went away during the export: unplugged or unmounted");
    EXPECT_EQ(user.titles(), Strings{"Overwrite this song?"});

    TransferSummary summary;
    summary.show = true;
    summary.headline = "1 track exported to Song01 on REC";
    summary.lines = {"REC went away during the export: unplugged or unmounted",
                     "Track 3: failed, nothing was written: tr03.wav: Input/output error"};
    held.deliver(summary);
    EXPECT_TRUE(summary.problem);
    EXPECT_EQ(summary.lines, (Strings{"REC went away during the export: unplugged or unmounted",
                                      "Track 3: failed, nothing was written: tr03.wav: Input/output error",
                                      "Can not write wave file !",
                                      "file : /REC/Song01/vek80002.wav\nNo space left on device"}));
    EXPECT_EQ(user.titles(), Strings{"Overwrite this song?"}) << "no box but the summary";
}

// A run that ends without a summary (a check refused it) shows its notice as the one box.
TEST(HeldAlerts, WithoutASummaryEachNoticeIsShownAfterTheRun)
{
    RecordingAlerts user;
    HeldAlerts held(user);
    held.inform("No track file in this folder.", "folder : /home/pc");
    EXPECT_TRUE(user.shown().empty());
    TransferSummary none;
    held.deliver(none);
    ASSERT_EQ(user.titles(), Strings{"No track file in this folder."});
    EXPECT_EQ(user.shown()[0].message, "folder : /home/pc");
    held.showHeld();  // said once
    EXPECT_EQ(user.shown().size(), 1u);
}
