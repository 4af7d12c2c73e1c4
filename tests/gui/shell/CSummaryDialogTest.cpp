/*
 * Clicks the summary box's folder button with an opener that notes the path it gets and reports
 * success or failure, then checks whether the user is told.
 */
#include "gui/shell/CSummaryDialog.h"
#include "support/RecordingAlerts.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace sonnelo;
using sonnelo::test::RecordingAlerts;

namespace {

// The headline and the folder agree, as they would after a real import.
TransferSummary importedInto(const std::string& folder)
{
    TransferSummary summary;
    summary.show = true;
    summary.folder = folder;
    summary.headline = "2 tracks imported into " + folder;
    return summary;
}

}  // namespace

// Without a file manager "Open Folder" says so, naming the folder, instead of doing nothing.
TEST(CSummaryDialog, OpenFolderThatNothingOpensSaysSo)
{
    // The opener's return value is the one thing that differs between the rounds: true must leave
    // the alerts empty, false must give one warning.
    for (bool opens : {true, false}) {
        RecordingAlerts alerts;
        std::vector<std::string> asked;
        CSummaryDialog box(
            importedInto("/home/studio/Takes"),
            [&](const std::string& folder) {
                asked.push_back(folder);
                return opens;
            },
            alerts);
        box.show();
        ASSERT_NE(box.openFolderButton(), nullptr);
        QTest::mouseClick(box.openFolderButton(), Qt::LeftButton);
        // The folder is asked for once, unchanged, whatever the opener then reports.
        EXPECT_EQ(asked, std::vector<std::string>{"/home/studio/Takes"});
        if (opens) {
            EXPECT_TRUE(alerts.shown().empty());
            continue;
        }
        ASSERT_EQ(alerts.shown().size(), 1u);
        EXPECT_EQ(alerts.shown()[0].title, "The folder /home/studio/Takes could not be opened.");
        EXPECT_EQ(alerts.shown()[0].message,
                  "No file manager answered. The files are there: open the folder in "
                  "a file manager or a terminal.");
        EXPECT_EQ(alerts.shown()[0].kind, AlertKind::Warning);
    }
}
