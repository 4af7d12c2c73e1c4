/*
 * Numbered tasks are spread over a few worker threads, and audio files are converted block by
 * block into a sink on top of that. Workers start in the constructor and claim indexes from a
 * shared atomic counter, while the caller blocks in wait until every index is accounted for. The
 * first exception a task throws is carried to wait and rethrown there. The destructor joins the
 * workers, so whatever the tasks refer to must outlive the pool.
 */
#include "audio/ConversionPool.h"

#include "audio/AudioSource.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace sonnelo {

namespace {

constexpr std::size_t kBlockFrames = 16384;  // the block a worker holds between converter and sink

}  // namespace

unsigned ConversionPool::machineThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1.
    return std::clamp(cores, 1u, kMaxThreads);
}

ConversionPool::ConversionPool(std::size_t count, std::function<void(std::size_t)> task, unsigned threads)
    : m_task(std::move(task))
    , m_nCount(count)
{
    // Zero threads count as one, and there are never more workers than tasks: 8 threads for 3
    // tasks start 3, and an empty pool starts none.
    const std::size_t workers = std::min<std::size_t>(std::max(threads, 1u), count);
    m_workers.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

ConversionPool::~ConversionPool()
{
    for (std::thread& worker : m_workers)
        worker.join();
}

void ConversionPool::work()
{
    for (;;) {
        // Each index goes to exactly one worker. With 2 workers and 3 tasks, 0, 1 and 2 are run,
        // then the workers draw 3 and 4 and leave.
        const std::size_t index = m_nNext.fetch_add(1);
        if (index >= m_nCount)
            return;
        // A task that throws (out of memory above all) must not end the process from a
        // worker: its exception goes to the caller's wait, and the tasks not yet started
        // are skipped.
        std::exception_ptr error;
        if (!m_failedFlg.load()) {
            try {
                m_task(index);
            } catch (...) {
                error = std::current_exception();
            }
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (error && !m_firstError) {
            m_firstError = error;
            m_failedFlg = true;
        }
        // Skipped and failed tasks count as ended too; otherwise wait would never reach m_nCount.
        ++m_nEnded;
        m_doneCv.notify_all();
    }
}

void ConversionPool::wait(const std::function<void()>& waiting)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_nEnded < m_nCount) {
        // The 50 ms limit lets the waiting callback run regularly even while no task ends.
        m_doneCv.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_nEnded == m_nCount; });
        if (waiting) {
            // Released during the callback so that workers can record their ends meanwhile.
            lock.unlock();
            waiting();
            lock.lock();
        }
    }
    // Reached only once all tasks have ended; the exchange clears the error, so it is thrown once.
    if (m_firstError)
        std::rethrow_exception(std::exchange(m_firstError, nullptr));
}

ConversionOutcome convertFile(const ConversionJob& job,
                              const std::function<bool(const std::int16_t*, std::size_t)>& sink,
                              const std::atomic<bool>* cancel)
{
    ConversionOutcome outcome;
    AudioSource source;
    if (const Result opened = source.open(job.path); !opened) {
        outcome.message = opened.reason();
        return outcome;
    }
    // Declared after source, so it is destroyed first, while the source it reads still exists.
    AudioConverter converter;
    ConversionOptions options;
    options.foldStereoToMono = job.foldStereoToMono;
    options.cancel = cancel;
    if (const Result started = converter.start(source, job.target, options); !started) {
        outcome.message = started.reason();
        return outcome;
    }
    outcome.totalFrames = converter.totalFrames();
    // Sized in samples, not frames: a stereo target needs 16384 * 2 = 32768. start has already
    // refused other channel counts than one or two.
    std::vector<std::int16_t> block(kBlockFrames * job.target.channels);
    for (;;) {
        const std::size_t n = converter.read(block.data(), kBlockFrames);
        if (n > 0) {
            // A sink that returns false stops this file as Failed, and the refused block is not
            // counted in frames.
            if (!sink(block.data(), n)) {
                outcome.state = ConversionState::Failed;
                return outcome;
            }
            outcome.frames += n;
        }
        // A short block means the conversion ended, and state() tells how. A total of exactly
        // 16384 frames takes a second read that returns 0.
        if (n < kBlockFrames)
            break;
    }
    outcome.state = converter.state();
    outcome.message = converter.message();
    return outcome;
}

std::vector<ConversionOutcome> convertFilesInParallel(const std::vector<ConversionJob>& jobs,
                                                      const ConvertedFrames& sink,
                                                      const std::atomic<bool>* cancel, unsigned threads,
                                                      const std::function<void()>& waiting)
{
    // Each task writes only its own element, so no lock is needed. Being declared before the pool,
    // the vector outlives the workers even when wait throws.
    std::vector<ConversionOutcome> outcomes(jobs.size());
    ConversionPool pool(
        jobs.size(),
        [&](std::size_t i) {
            outcomes[i] = convertFile(
                jobs[i],
                [&sink, i](const std::int16_t* frames, std::size_t count) { return sink(i, frames, count); },
                cancel);
        },
        threads);
    pool.wait(waiting);
    return outcomes;
}

void convertFilesInParallel(std::size_t count, const std::function<void(std::size_t)>& convertOne,
                            const std::function<void()>& waiting, unsigned threads)
{
    ConversionPool pool(count, convertOne, threads);
    pool.wait(waiting);
}

}  // namespace sonnelo
