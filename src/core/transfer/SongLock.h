#pragma once

#include "platform/FileSystem.h"
#include "platform/Result.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace sonnelo {

class ProgressSink;

// The lock that keeps two programs from changing one song at once: an advisory lock on
// the song folder itself. The ADL file is replaced by a rename at every change, so a
// lock on it would not outlive the first change; the folder stays the same through
// every change, and a new song's hidden folder, locked when made, comes into place by
// a rename still locked. Nothing is added to the song for it. An export holds it
// exclusively for the whole run, an import shared.
namespace songlock {

constexpr std::chrono::milliseconds kRetryInterval{50};

// Retries tryLock every kRetryInterval until the lock is taken, another failure than
// Busy comes, or cancel is set (then Busy, "cancelled"). onWait is called once, at the
// first Busy.
ResultOf<std::unique_ptr<FileLock>> lockWait(FileSystem& fs, const std::string& path, LockMode mode,
                                             const std::atomic<bool>& cancel,
                                             const std::function<void()>& onWait = {});

// "Song01 is being changed by another program": the progress text while a job waits.
std::string waitText(const std::string& songName);

// Takes the song folder's lock, waiting for it with waitText in the progress window. A
// folder that can not be locked for another reason (gone, not a folder) is not locked:
// the result is a success holding no lock, and the job's own checks say what stops it.
// Fails only when cancelled while waiting.
ResultOf<std::unique_ptr<FileLock>> lockSong(FileSystem& fs, const std::string& songFolder,
                                             const std::string& songName, LockMode mode,
                                             const std::atomic<bool>& cancel, ProgressSink& progress);

}  // namespace songlock

}  // namespace sonnelo
