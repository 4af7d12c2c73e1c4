/*
 * Checks how CMain keeps three panels in step over one volume list, one volume index, one song
 * index and one folder. The panels write their calls into a common log, so the tests can compare
 * the order across panels as well as the content. Linking in awakeFromNib comes first; after that,
 * tab switches, folder choices and rescans pass the shared state on. Volume choices made by a scan
 * go to all the panels, while songs and folders go to one panel, picked by tab identifier.
 */
#include "gui/shell/CMain.h"
#include "support/FakeWorkspace.h"
#include "support/RecordingPanel.h"

#include <gtest/gtest.h>

using sonnelo::CMain;
using sonnelo::CTabView;
using sonnelo::Volume;
using sonnelo::test::FakeWorkspace;
using sonnelo::test::RecordingPanel;
using Log = std::vector<std::string>;

namespace {

struct FakeTabView : CTabView {
    // The import tab is visible unless a test says otherwise, which is why song calls after a scan
    // normally land on import.
    std::string selected = "VEKtoPC";
    std::string selectedTabIdentifier() const override { return selected; }
};

class CMainTest : public ::testing::Test {
protected:
    // Declared ahead of the panels because they write into it, and main comes last because it is
    // built from the members above it.
    Log log;
    FakeWorkspace workspace;
    RecordingPanel import{"import", log};
    RecordingPanel exportPanel{"export", log};
    RecordingPanel cd{"cd", log};
    FakeTabView tabs;
    CMain main{workspace, import, exportPanel, cd, tabs};

    // The media must be set before awakeFromNib, which reads them. Clearing the log afterwards
    // leaves a test with just the calls it causes itself.
    void start(std::vector<Volume> media)
    {
        workspace.setMedia(std::move(media));
        main.awakeFromNib();
        log.clear();
    }
};

}  // namespace

TEST_F(CMainTest, StartsWithNothingChosenAndTheHomeFolder)
{
    EXPECT_EQ(main.vekDriveIdx(), -1);
    EXPECT_EQ(main.songNameIdx(), -1);
    EXPECT_EQ(main.dirPath(), "/home");
    EXPECT_TRUE(main.applicationShouldTerminateAfterLastWindowClosed());
}

TEST_F(CMainTest, NoMediumLeavesEveryListEmptyAndBothIndicesAtMinusOne)
{
    main.awakeFromNib();
    // Each panel is linked before the first reset. With no volumes the scan ends there: no drive
    // or song call follows, and one media query serves all three panels.
    EXPECT_EQ(log, (Log{"import:link", "import:volumes", "export:link", "export:volumes", "cd:link",
                        "cd:volumes", "import:reset", "export:reset", "cd:reset"}));
    EXPECT_EQ(main.vekDriveIdx(), -1);
    EXPECT_EQ(main.songNameIdx(), -1);
    EXPECT_EQ(workspace.mediaQueries(), 1);
}

TEST_F(CMainTest, TwoMediaGoIntoEveryPanelInTheSameOrder)
{
    workspace.setMedia({{"REC", "/media/studio/REC"}, {"DATA", "/media/studio/DATA"}});
    main.awakeFromNib();
    // Volumes are added one at a time across the panels, so a row number means the same volume in
    // each. The drive choice goes to all three, the song to the visible import panel alone.
    EXPECT_EQ(log, (Log{"import:link", "import:volumes", "export:link", "export:volumes", "cd:link",
                        "cd:volumes", "import:reset", "export:reset", "cd:reset", "import:add REC",
                        "export:add REC", "cd:add REC", "import:add DATA", "export:add DATA", "cd:add DATA",
                        "import:drive 0", "export:drive 0", "cd:drive 0", "import:song 0"}));
    EXPECT_EQ(main.vekDriveIdx(), 0);
    EXPECT_EQ(main.songNameIdx(), 0);
    EXPECT_EQ(workspace.mediaQueries(), 1);
}

TEST_F(CMainTest, PanelsShareTheTwoIndicesAndTheDiscoveredList)
{
    start({{"REC", "/media/studio/REC"}});
    for (RecordingPanel* panel : {&import, &exportPanel, &cd}) {
        // These compare addresses, not values: the panels point at CMain's own indices and list,
        // so a write through one panel is seen by the others without a call.
        EXPECT_EQ(panel->pVekDriveIdx, import.pVekDriveIdx);
        EXPECT_EQ(panel->pSongNameIdx, import.pSongNameIdx);
        EXPECT_EQ(panel->volumes, &main.volumes());
    }
    *exportPanel.pVekDriveIdx = 7;
    *cd.pSongNameIdx = 9;
    EXPECT_EQ(main.vekDriveIdx(), 7);
    EXPECT_EQ(main.songNameIdx(), 9);
}

// Labels may repeat, so a volume is identified by its index, not its name. With two entries, 0 and
// 1 are valid, and both -1 and 2 yield nullptr.
TEST_F(CMainTest, TwoDisksWithTheSameLabelKeepTheirOwnFolders)
{
    start({{"REC", "/media/alice/REC"}, {"REC", "/media/bob/REC"}});
    EXPECT_EQ(exportPanel.names, (std::vector<std::string>{"REC", "REC"}));
    const Volume* second = sonnelo::volumeAt(*exportPanel.volumes, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->folder, "/media/bob/REC");
    EXPECT_EQ(sonnelo::volumeAt(*exportPanel.volumes, 2), nullptr);
    EXPECT_EQ(sonnelo::volumeAt(*exportPanel.volumes, -1), nullptr);
}

TEST_F(CMainTest, TabSwitchHandsFolderVolumeAndSongInThatOrder)
{
    start({{"REC", "/media/studio/REC"}, {"DATA", "/media/studio/DATA"}});
    import.userPicks(1, 2);
    // The pick on import wrote 1 and 2 into the shared indices, and export receives them here. The
    // folder goes first, then the volume, then the song.
    main.willSelectTab("PCtoVEK");
    EXPECT_EQ(log, (Log{"export:waves /home", "export:drive 1", "export:song 2"}));
    EXPECT_EQ(main.vekDriveIdx(), 1);
    EXPECT_EQ(main.songNameIdx(), 2);
}

// The drive call may change the shared song index, here from 4 to 0. Reading the index before that
// call would hand the panel the stale 4.
TEST_F(CMainTest, SongIndexIsReadAfterTheVolumeChoiceWasHandled)
{
    start({{"REC", "/media/studio/REC"}, {"DATA", "/media/studio/DATA"}});
    import.userPicks(1, 4);
    // A panel that lists the songs of the volume anew and chooses the first.
    exportPanel.onVolumeSelected = [this] { *exportPanel.pSongNameIdx = 0; };
    main.willSelectTab("PCtoVEK");
    EXPECT_EQ(log, (Log{"export:waves /home", "export:drive 1", "export:song 0"}));
}

TEST_F(CMainTest, TabsAreChosenByIdentifierAndAnyOtherIsTheCdWriter)
{
    const std::pair<const char*, Log> cases[] = {
        {"VEKtoPC", {"import:dir /home", "import:drive 0", "import:song 0"}},
        {"PCtoVEK", {"export:waves /home", "export:drive 0", "export:song 0"}},
        {"CDWriter", {"cd:waves /home", "cd:drive 0", "cd:song 0"}},
        {"Mixer", {"cd:waves /home", "cd:drive 0", "cd:song 0"}},
        {"", {"cd:waves /home", "cd:drive 0", "cd:song 0"}},
    };
    start({{"REC", "/media/studio/REC"}});
    for (const auto& [identifier, expected] : cases) {
        log.clear();
        // The fake tab view still reports VEKtoPC throughout, so the panel is chosen by the
        // argument, not by the tab view. Unknown and empty identifiers fall through to cd.
        main.willSelectTab(identifier);
        EXPECT_EQ(log, expected) << identifier;
    }
}

TEST_F(CMainTest, TabSwitchWithoutMediaHandsMinusOne)
{
    start({});
    main.willSelectTab("CDWriter");
    // A tab switch passes -1 on as it is, unlike a scan of an empty list, which makes no drive or
    // song call.
    EXPECT_EQ(log, (Log{"cd:waves /home", "cd:drive -1", "cd:song -1"}));
}

TEST_F(CMainTest, FolderGoesToTheVisiblePanelOnly)
{
    const std::pair<const char*, Log> cases[] = {
        {"VEKtoPC", {"import:dir /home/studio/Takes"}},
        {"PCtoVEK", {"export:waves /home/studio/Takes"}},
        {"CDWriter", {"cd:waves /home/studio/Takes"}},
        {"Other", {"cd:waves /home/studio/Takes"}},
    };
    start({{"REC", "/media/studio/REC"}});
    for (const auto& [identifier, expected] : cases) {
        log.clear();
        // Choosing a folder takes no identifier, so here the tab view's current selection decides
        // which panel is told.
        tabs.selected = identifier;
        EXPECT_TRUE(main.shouldSelectFolder("/home/studio/Takes"));
        EXPECT_EQ(log, expected) << identifier;
    }
}

TEST_F(CMainTest, FolderChosenOnTheCdWriterReachesImportOnItsTabSwitch)
{
    start({{"REC", "/media/studio/REC"}});
    tabs.selected = "CDWriter";
    // Only cd is told now, but CMain keeps the folder, so import gets it when its own tab is
    // selected.
    main.shouldSelectFolder("/home/studio/Mixes");
    EXPECT_EQ(log, (Log{"cd:waves /home/studio/Mixes"}));
    log.clear();
    tabs.selected = "VEKtoPC";
    main.willSelectTab("VEKtoPC");
    EXPECT_EQ(log, (Log{"import:dir /home/studio/Mixes", "import:drive 0", "import:song 0"}));
    EXPECT_EQ(main.dirPath(), "/home/studio/Mixes");
}

TEST_F(CMainTest, RescanRebuildsEveryListAndKeepsTheChosenVolumeAndSong)
{
    start({{"REC", "/media/studio/REC"}});
    import.userPicks(0, 3);
    // NEW takes row 0 and pushes REC to row 1. The choice follows the volume rather than the row,
    // so the index goes from 0 to 1 and song 3 stays valid.
    workspace.setMedia({{"NEW", "/media/studio/NEW"}, {"REC", "/media/studio/REC"}});
    main.enumVekDrive();
    EXPECT_EQ(log, (Log{"import:reset", "export:reset", "cd:reset", "import:add NEW", "export:add NEW",
                        "cd:add NEW", "import:add REC", "export:add REC", "cd:add REC", "import:drive 1",
                        "export:drive 1", "cd:drive 1", "import:song 3"}));
    EXPECT_EQ(main.vekDriveIdx(), 1);
    EXPECT_EQ(main.songNameIdx(), 3);
    // The panel's pointer from the first link still works, because a rescan replaces the contents
    // of the same list.
    ASSERT_EQ(cd.volumes->size(), 2u);
    EXPECT_EQ((*cd.volumes)[0].folder, "/media/studio/NEW");
}

TEST_F(CMainTest, RescanWithNoMediaLeftClearsTheSelection)
{
    start({{"REC", "/media/studio/REC"}});
    import.userPicks(0, 3);
    workspace.setMedia({});
    main.enumVekDrive();
    // With nothing left to choose, the panels are only reset; both indices drop to -1 without a
    // drive or song call.
    EXPECT_EQ(log, (Log{"import:reset", "export:reset", "cd:reset"}));
    EXPECT_EQ(main.vekDriveIdx(), -1);
    EXPECT_EQ(main.songNameIdx(), -1);
    EXPECT_TRUE(main.volumes().empty());
}

TEST_F(CMainTest, ChosenVolumeGoneMovesTheChoiceToTheFirstVolumeOnTheVisiblePanel)
{
    start({{"A", "/media/A"}, {"REC", "/media/REC"}});
    exportPanel.userPicks(1, 2);
    tabs.selected = "PCtoVEK";
    workspace.setMedia({{"A", "/media/A"}});
    main.volumesChanged();
    // REC at index 1 is gone, so the choice moves to A at 0. Song 2 belonged to REC and restarts
    // at 0, and it is handed to export because that tab is visible.
    EXPECT_EQ(log, (Log{"import:reset", "export:reset", "cd:reset", "import:add A", "export:add A",
                        "cd:add A", "import:drive 0", "export:drive 0", "cd:drive 0", "export:song 0"}));
    EXPECT_EQ(main.vekDriveIdx(), 0);
    EXPECT_EQ(main.songNameIdx(), 0);
}

// An unchanged media list must cause no panel call at all, so a mount notice does not disturb song
// 3.
TEST_F(CMainTest, MountChangeWithTheSameMediaLeavesEveryListAlone)
{
    start({{"REC", "/media/REC"}});
    import.userPicks(0, 3);
    main.volumesChanged();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(main.songNameIdx(), 3);
}

TEST_F(CMainTest, VolumeMountedLaterIsListedAndTheChoiceStays)
{
    start({});
    workspace.setMedia({{"REC", "/media/REC"}});
    main.volumesChanged();
    // The first volume to arrive is chosen at once, taking both indices from -1 to 0.
    EXPECT_EQ(log, (Log{"import:reset", "export:reset", "cd:reset", "import:add REC", "export:add REC",
                        "cd:add REC", "import:drive 0", "export:drive 0", "cd:drive 0", "import:song 0"}));
    import.userPicks(0, 2);
    log.clear();
    workspace.setMedia({{"REC", "/media/REC"}, {"USB", "/media/USB"}});
    main.volumesChanged();
    EXPECT_EQ(main.vekDriveIdx(), 0);
    EXPECT_EQ(main.songNameIdx(), 2);
    // USB is added behind REC, so index 0 still fits. The lists are rebuilt all the same, and the
    // kept song 2 is handed over last.
    EXPECT_EQ(log.back(), "import:song 2");
    ASSERT_EQ(main.volumes().size(), 2u);
}
