/*
 * Waits for a song folder's lock by polling, and lets a job go on unlocked when the folder cannot
 * be locked at all.
 */
#include "transfer/SongLock.h"

#include "platform/ProgressSink.h"

#include <thread>

namespace sonnelo::songlock {

using Locked = ResultOf<std::unique_ptr<FileLock>>;

Locked lockWait(FileSystem& fs, const std::string& path, LockMode mode, const std::atomic<bool>& cancel,
                const std::function<void()>& onWait)
{
    bool told = false;
    for (;;) {
        // Tested before each try, so a cancel that is already set returns without trying the lock.
        if (cancel.load())
            return Locked::failure(ErrorKind::Busy, "cancelled");
        Locked lock = fs.tryLock(path, mode);
        if (lock || lock.kind() != ErrorKind::Busy)
            return lock;
        if (!told && onWait)
            onWait();
        told = true;
        std::this_thread::sleep_for(kRetryInterval);
    }
}

std::string waitText(const std::string& songName)
{
    return songName + " is being changed by another program";
}

Locked lockSong(FileSystem& fs, const std::string& songFolder, const std::string& songName, LockMode mode,
                const std::atomic<bool>& cancel, ProgressSink& progress)
{
    Locked lock = lockWait(fs, songFolder, mode, cancel,
                           [&progress, &songName]() { progress.setWaitText(waitText(songName)); });
    // lockWait retries a Busy try itself and returns Busy only on cancel, so this passes on either
    // a held lock or the cancellation.
    if (lock || lock.kind() == ErrorKind::Busy)
        return lock;
    return Locked::success(nullptr);
}

}  // namespace sonnelo::songlock
