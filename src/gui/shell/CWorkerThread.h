#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class QObject;

namespace sonnelo {

// Owns the one thread that runs a piece of blocking work. The work's end is announced
// on the thread of the context object (the UI thread), after the thread has been
// joined. An exception the work lets through is kept for whoever started it.
class CWorkerThread {
public:
    using Work = std::function<void()>;
    using Finished = std::function<void()>;

    // context: the QObject whose thread hears of the end; it must outlive this object.
    explicit CWorkerThread(QObject* context);
    ~CWorkerThread();

    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Starts work on a new thread; finished runs on the context's thread once the work
    // has returned. False, starting nothing, while a run is under way.
    bool start(Work work, Finished finished);

    // Started and its end not yet announced (context thread only).
    bool isRunning() const { return m_runningFlg; }

    // Waits up to timeout for the work to return; true when it has.
    bool waitFor(std::chrono::milliseconds timeout);

    // When the work has returned: joins and announces the end now rather than later.
    // True when the run is over.
    bool finishIfDone();

    // Waits for the work to return and joins, announcing nothing (for tear-down).
    void join();

    // The exception of the last run, if any; cleared by the call.
    std::exception_ptr takeError();

private:
    bool workReturned();
    void finish(unsigned runId);

    QObject* m_context;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_doneCondition;
    bool m_doneFlg = false;  // guarded by m_mutex
    bool m_runningFlg = false;
    unsigned m_runId = 0;  // tells a stale end notice from the current run's
    std::exception_ptr m_workError;
    Finished m_finished;
};

}  // namespace sonnelo
