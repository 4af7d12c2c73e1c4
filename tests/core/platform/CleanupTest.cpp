/*
 * Checks two removal helpers in both outcomes: a removal that works stays silent, and a refused
 * one shows an alert naming what stays and the file system's reason. Each test works in its own
 * temporary folder, with a file system that can be told to refuse a path and a recorder that
 * collects the alerts.
 */
#include "platform/Cleanup.h"

#include "support/RecordingAlerts.h"
#include "support/RefusingFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace sonnelo;
using namespace sonnelo::test;

TEST(Cleanup, RemovesQuietlyWhenTheSystemAgrees)
{
    TempDir dir;
    RefusingFileSystem fs;
    RecordingAlerts alerts;
    const std::string file = dir.file("part.wav");
    const std::string folder = dir.file("chk");
    std::ofstream(file) << "x";
    ASSERT_TRUE(fs.makeFolder(folder));
    removeUnfinishedFile(fs, alerts, file);
    removeProbeFolder(fs, alerts, folder);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(alerts.shown().empty());
}

TEST(Cleanup, ARefusedRemovalTellsWhatStaysAndWhy)
{
    TempDir dir;
    RefusingFileSystem fs;
    RecordingAlerts alerts;
    const std::string file = dir.file("part.wav");
    const std::string folder = dir.file("chk");
    fs.refuseRemoval(file);
    fs.refuseRemoval(folder);
    // Neither path was created: the refusal goes by name, so the alert comes without anything on
    // the disk.
    removeUnfinishedFile(fs, alerts, file);
    removeProbeFolder(fs, alerts, folder);
    const std::vector<AlertSpec> shown = alerts.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Can not remove file !");
    EXPECT_EQ(shown[0].message, "file : " + file + "\n" + RefusingFileSystem::kReason);
    EXPECT_EQ(shown[1].title, "Can not remove folder !");
    EXPECT_EQ(shown[1].message, "folder : " + folder + "\n" + RefusingFileSystem::kReason);
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"OK"}));
}
