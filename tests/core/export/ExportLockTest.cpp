// The song's lock: an export waits, cancellable, while another program holds it, and
// the leftover cleanup leaves alone what another export is making.

#include "support/ExportFixture.h"

#include "export/ExportLeftovers.h"
#include "platform/TempFile.h"
#include "recorder/RecorderLayout.h"
#include "transfer/SongLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace sonnelo;
using namespace sonnelo::test;
namespace fs = std::filesystem;

namespace {

// Checks who may use a song folder while its lock is held. The export tests take the lock through
// holdLock, run the export on a second thread and follow its progress texts with waitsSaying, so
// they know it is blocked before they cancel it or release the lock. Others probe the lock from
// inside a progress callback, or call the cleanup and songlock::lockWait directly. The lock has to
// be held before the job thread starts, and the report is read only after join, because both
// threads share it by reference.
constexpr int kOk = 1;
const char* const kWaitText = "Song01 is being changed by another program";

// Sorted, because directory_iterator gives no fixed order and callers compare two listings for
// equality.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Polls until the progress window shows the wait text; false after 10 s.
bool waitsSaying(const HookedProgressSink& progress, const std::string& text)
{
    for (int i = 0; i < 1000; ++i) {
        const std::vector<std::string> texts = progress.texts();
        if (std::find(texts.begin(), texts.end(), text) != texts.end())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A timeout is returned, not asserted: the caller still has to cancel or release the lock and
    // join its thread, as destroying a joinable std::thread ends the program.
    return false;
}

std::unique_ptr<FileLock> holdLock(FileSystem& fs, const std::string& path, LockMode mode)
{
    ResultOf<std::unique_ptr<FileLock>> lock = fs.tryLock(path, mode);
    EXPECT_TRUE(lock) << lock.reason();
    return lock ? std::move(lock.value()) : nullptr;
}

}  // namespace

TEST(ExportLock, AHeldLockMakesTheExportWaitAndACancelEndsTheWaitWithNothingWritten)
{
    // A shared holder must block the export too, which shows that the export does not settle for a
    // shared lock of its own.
    for (const LockMode held : {LockMode::Exclusive, LockMode::Shared}) {
        SCOPED_TRACE(held == LockMode::Exclusive ? "held exclusively" : "held shared (an import)");
        ExportFixture f;
        f.song("Song01");
        f.trackFile(1);
        f.trackFile(2);
        const std::string adlBefore = f.adlText();
        const std::vector<std::string> before = namesIn(f.songFolder());
        std::unique_ptr<FileLock> other = holdLock(f.fs, f.songFolder(), held);

        ExportReport report;
        std::thread job([&f, &report]() { report = f.run(f.request({1, 2})); });
        const bool waited = waitsSaying(f.progress, kWaitText);
        // Set even when the wait text never came, so that the join below is not left waiting for a
        // lock this thread still holds.
        f.cancel = true;
        job.join();

        EXPECT_TRUE(waited);
        EXPECT_TRUE(report.cancelled);
        EXPECT_FALSE(report.checksPassed);
        EXPECT_FALSE(report.allCopied());
        EXPECT_TRUE(f.alerts.titles().empty()) << "no question is asked while waiting";
        EXPECT_EQ(f.adlText(), adlBefore);
        EXPECT_EQ(namesIn(f.songFolder()), before);
    }
}

TEST(ExportLock, TheWaitingExportGoesOnOnceTheLockIsReleased)
{
    ExportFixture f;
    f.song("Song01");
    f.trackFile(1);
    f.alerts.answerNext(kOk);
    std::unique_ptr<FileLock> other = holdLock(f.fs, f.songFolder(), LockMode::Exclusive);

    ExportReport report;
    std::thread job([&f, &report]() { report = f.run(f.request({1})); });
    const bool waited = waitsSaying(f.progress, kWaitText);
    EXPECT_TRUE(f.alerts.titles().empty()) << "the question comes only with the lock";
    other.reset();
    job.join();

    EXPECT_TRUE(waited);
    EXPECT_TRUE(report.allCopied());
    EXPECT_EQ(f.entryLines().size(), 1u);
    // The lock is taken again at once by anyone: the export let it go.
    EXPECT_TRUE(f.fs.tryLock(f.songFolder(), LockMode::Exclusive));
}

TEST(ExportLock, ANewSongIsLockedBeforeItComesIntoPlace)
{
    ExportFixture f;
    f.trackFile(1);
    f.alerts.answerNext(kOk);
    // Each track in place: the new song is under its final name, still locked.
    bool lockedInPlace = false;
    bool seen = false;
    f.progress.onValue = [&](double value) {
        // Takes one sample only: the first value above 0 at which the final folder name exists.
        if (seen || value <= 0 || !fs::exists(f.songFolder()))
            return;
        seen = true;
        // A shared request is refused here only if the holder is exclusive. If it were granted,
        // the probe would give it back on leaving the callback.
        const ResultOf<std::unique_ptr<FileLock>> probe = f.fs.tryLock(f.songFolder(), LockMode::Shared);
        lockedInPlace = !probe && probe.kind() == ErrorKind::Busy;
    };
    EXPECT_TRUE(f.run(f.request({1})).allCopied());
    EXPECT_TRUE(seen);
    EXPECT_TRUE(lockedInPlace);
}

TEST(ExportLock, TheVolumeCleanupKeepsAHiddenNewSongAnotherExportHolds)
{
    ExportFixture f;
    const std::string hidden =
        f.volumeFolder + "/" + layout::newSongTempName("Song03", fileio::TempFile::UniquePart());
    fs::create_directories(hidden + "/2mix");
    std::unique_ptr<FileLock> other = holdLock(f.fs, hidden, LockMode::Exclusive);

    EXPECT_EQ(leftovers::removeFromVolume(f.fs, f.volumeFolder), 0);
    EXPECT_TRUE(fs::exists(hidden + "/2mix"));
    other.reset();
    // The same folder is counted and removed once the lock is gone, so the lock alone kept it the
    // first time.
    EXPECT_EQ(leftovers::removeFromVolume(f.fs, f.volumeFolder), 1);
    EXPECT_FALSE(fs::exists(hidden));
}

TEST(SongLock, LockWaitRetriesUntilTheLockIsFreeAndSaysSoOnce)
{
    TempDir dir;
    FileSystem& files = FileSystem::current();
    std::atomic<bool> cancel{false};
    std::unique_ptr<FileLock> other = holdLock(files, dir.path().string(), LockMode::Exclusive);
    int told = 0;
    std::thread release([&other]() {
        // The delay lets lockWait meet the held lock first; released sooner, the callback might
        // not run and told would stay 0.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.reset();
    });
    ResultOf<std::unique_ptr<FileLock>> lock =
        songlock::lockWait(files, dir.path().string(), LockMode::Exclusive, cancel, [&told]() { ++told; });
    release.join();
    EXPECT_TRUE(lock) << lock.reason();
    // One call, however many times the lock was tried during those 200 ms.
    EXPECT_EQ(told, 1);

    // Anything but Busy comes back at once, without waiting.
    const ResultOf<std::unique_ptr<FileLock>> missing =
        songlock::lockWait(files, dir.file("gone"), LockMode::Shared, cancel, [&told]() { ++told; });
    EXPECT_EQ(missing.kind(), ErrorKind::Missing);
    EXPECT_EQ(told, 1);
}
