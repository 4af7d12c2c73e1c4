// An import shares the song's lock: it reads beside another reader, and waits,
// cancellable, while an export holds the song.

#include "support/ImportFixture.h"

#include "platform/TempFile.h"
#include "recorder/RecorderSong.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace sonnelo;
using namespace sonnelo::test;
namespace fs = std::filesystem;

TEST(ImportLock, ReadsBesideAReaderAndWaitsForAWriter)
{
    const char* const waitText = "Song01 is being changed by another program";
    // Two shared locks can be held together, so the import finishes at once; an exclusive one
    // keeps it waiting until it is cancelled.
    for (const LockMode held : {LockMode::Shared, LockMode::Exclusive}) {
        const bool waits = held == LockMode::Exclusive;
        SCOPED_TRACE(waits ? "an export holds the song" : "another import reads it");
        ImportFixture f;
        f.source(1);
        AdlBuilder song;
        song.cut(1, 1, "src1.wav", 0, 0, 2000);
        f.writeSong(song);
        // The test plays the other program. The lock is held until the end of the round, so a
        // waiting import can never get it.
        ResultOf<std::unique_ptr<FileLock>> other =
            f.fs.tryLock(RecorderSong(f.volumeFolder, f.songName).folder(), held);
        ASSERT_TRUE(other) << other.reason();

        ImportReport report;
        // The import blocks while it waits, so it runs on its own thread and leaves this one free
        // to watch the progress texts.
        std::thread job([&f, &report]() { report = f.run(f.request({1})); });
        bool waited = false;
        // Polls up to 1000 times with 10 ms between, so about ten seconds at the least before
        // giving up. With a shared lock there are no rounds, since no wait is expected.
        for (int i = 0; i < (waits ? 1000 : 0) && !waited; ++i) {
            const std::vector<std::string> texts = f.progress.texts();
            waited = std::find(texts.begin(), texts.end(), waitText) != texts.end();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Cancelled only after the polling, so that the wait text has had time to appear; without
        // this the join would not return.
        if (waits)
            f.cancel = true;
        job.join();

        EXPECT_EQ(waited, waits);
        EXPECT_EQ(report.cancelled, waits);
        EXPECT_EQ(fs::exists(f.trackPath(1)), !waits);
        // The wait is announced once, however long it lasts.
        const std::vector<std::string> texts = f.progress.texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), waitText), waits ? 1 : 0);
    }
}

TEST(ImportLock, AnEditListPutBackWhileTheImportWaitsIsReadUnderItsName)
{
    // A power cut left the edit list under our temporary name; the export holding the
    // song puts it back while the import waits for the lock.
    const char* const waitText = "Song01 is being changed by another program";
    ImportFixture f;
    f.source(1);
    f.writeSong(AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 2000));
    const RecorderSong recorder(f.volumeFolder, f.songName);
    const std::string adl = recorder.adlPath();
    const std::string temp =
        recorder.folder() + "/" + fileio::TempFile::Prefix(fs::path(adl).filename().string()) + "Wa1tIn.tmp";
    // From here until the rename back, the song has no edit list under its own name.
    fs::rename(adl, temp);
    ResultOf<std::unique_ptr<FileLock>> exportLock = f.fs.tryLock(recorder.folder(), LockMode::Exclusive);
    ASSERT_TRUE(exportLock) << exportLock.reason();

    ImportReport report;
    std::thread job([&f, &report]() { report = f.run(f.request({1})); });
    bool waited = false;
    for (int i = 0; i < 1000 && !waited; ++i) {
        const std::vector<std::string> texts = f.progress.texts();
        waited = std::find(texts.begin(), texts.end(), waitText) != texts.end();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The list goes back before the lock is released. In the other order the import could get the
    // lock and look for the list while the name is still absent.
    fs::rename(temp, adl);
    exportLock.value().reset();
    job.join();

    // Checked after the join, because a failed ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the whole program.
    ASSERT_TRUE(waited);
    EXPECT_TRUE(f.alerts.shown().empty()) << ::testing::PrintToString(f.alerts.titles());
    ASSERT_EQ(report.tracks.size(), 1u);
    EXPECT_EQ(report.tracks[0].result, TrackResult::Written);
}
