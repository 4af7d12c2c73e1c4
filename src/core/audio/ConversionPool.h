#pragma once

#include "audio/AudioConverter.h"
#include "audio/AudioFormat.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sonnelo {

// Worker threads for work that is independent from one item to the next (one file's
// conversion each): tasks 0 .. count-1 are started in index order, each on the next
// free worker, and every one runs to its own end. The workers start with the pool and
// are joined when it goes; a task that can wait a long time watches its own cancel flag.
class ConversionPool {
public:
    static constexpr unsigned kMaxThreads = 8;
    // The machine's cores, at least 1 and at most kMaxThreads: beyond that the disk,
    // not the resampler, sets the pace.
    static unsigned machineThreads();

    ConversionPool(std::size_t count, std::function<void(std::size_t)> task,
                   unsigned threads = machineThreads());
    ~ConversionPool();
    ConversionPool(const ConversionPool&) = delete;
    ConversionPool& operator=(const ConversionPool&) = delete;

    // Returns when every task has ended; calls waiting about every 50 ms meanwhile, on
    // the caller's thread (progress, which the tasks must not report from theirs).
    // Rethrows the first exception a task let out, once all have ended (tasks not yet
    // started when it came are skipped).
    void wait(const std::function<void()>& waiting = {});

    unsigned threads() const { return static_cast<unsigned>(m_workers.size()); }

private:
    void work();

    std::function<void(std::size_t)> m_task;
    std::size_t m_nCount;
    std::atomic<std::size_t> m_nNext{0};
    std::mutex m_mutex;
    std::condition_variable m_doneCv;
    std::size_t m_nEnded = 0;
    std::exception_ptr m_firstError;       // the first exception a task let out
    std::atomic<bool> m_failedFlg{false};  // set with it: start no more tasks
    std::vector<std::thread> m_workers;
};

// One file to convert: its path and what it becomes.
struct ConversionJob {
    std::string path;
    AudioTarget target;
    bool foldStereoToMono = false;
};

// How one job ended.
struct ConversionOutcome {
    ConversionState state = ConversionState::Failed;  // Finished, Cancelled or Failed
    std::string message;                              // why it failed ("" when the sink stopped it)
    std::uint64_t frames = 0;                         // frames handed to the sink
    std::uint64_t totalFrames = 0;                    // frames the conversion makes in all
};

// Takes a job's converted frames (interleaved 16-bit) on the worker's thread, in order;
// false stops that job, which then ends Failed with no message (the sink keeps its reason).
using ConvertedFrames = std::function<bool(std::size_t job, const std::int16_t* frames, std::size_t count)>;

// Converts every job on its own worker, at most `threads` at once, one block of frames
// in hand per worker, and returns when all have ended. A set cancel flag ends them all
// within a block. One job's failure does not stop the others: the caller decides, in
// its own order, what a failed job means for the rest.
std::vector<ConversionOutcome> convertFilesInParallel(const std::vector<ConversionJob>& jobs,
                                                      const ConvertedFrames& sink,
                                                      const std::atomic<bool>* cancel,
                                                      unsigned threads = ConversionPool::machineThreads(),
                                                      const std::function<void()>& waiting = {});

// For a caller whose conversion of one file does more than hand frames on (the export:
// a hidden recorder file made, written and closed): convertOne(0) .. convertOne(count-1)
// several at once, started in index order, returning when all have ended; waiting runs
// about every 50 ms on the caller's thread. convertOne must be safe to run beside
// itself for different indices and must watch the caller's cancel flag.
void convertFilesInParallel(std::size_t count, const std::function<void(std::size_t)>& convertOne,
                            const std::function<void()>& waiting = {},
                            unsigned threads = ConversionPool::machineThreads());

// One job, converted on the caller's thread: the sequential path the pool's results
// equal, byte for byte (each file has its own resampler and its own dither).
ConversionOutcome convertFile(const ConversionJob& job,
                              const std::function<bool(const std::int16_t*, std::size_t)>& sink,
                              const std::atomic<bool>* cancel);

}  // namespace sonnelo
