/*
 * Runs one piece of work at a time on its own thread and reports its end through the context
 * object's event queue. The worker sets m_doneFlg under the mutex, then queues a call to finish,
 * which joins the thread and runs the callback. finishIfDone takes the same path early, and the
 * run number makes the queued call that follows harmless.
 */
#include "gui/shell/CWorkerThread.h"

#include <QMetaObject>
#include <QObject>

namespace sonnelo {

CWorkerThread::CWorkerThread(QObject* context)
    : m_context(context)
{ }

CWorkerThread::~CWorkerThread()
{
    join();
}

bool CWorkerThread::start(Work work, Finished finished)
{
    if (m_runningFlg)
        return false;
    m_runningFlg = true;
    m_finished = std::move(finished);
    m_workError = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_doneFlg = false;
    }
    const unsigned runId = ++m_runId;
    m_thread = std::thread([this, work = std::move(work), runId] {
        try {
            if (work)
                work();
        } catch (...) {
            // Written without the lock: the context thread should read it through takeError only
            // after finish or join has joined the worker.
            m_workError = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_doneFlg = true;
        }
        m_doneCondition.notify_all();
        // Queued behind every report the work made, so the end is heard last.
        QMetaObject::invokeMethod(
            m_context, [this, runId] { finish(runId); }, Qt::QueuedConnection);
    });
    return true;
}

bool CWorkerThread::waitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_doneCondition.wait_for(lock, timeout, [this] { return m_doneFlg; });
}

bool CWorkerThread::workReturned()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_doneFlg;
}

bool CWorkerThread::finishIfDone()
{
    if (!m_runningFlg)
        return true;
    if (!workReturned())
        return false;
    finish(m_runId);
    return true;
}

void CWorkerThread::finish(unsigned runId)
{
    // A run already finished by finishIfDone still has its notice in the queue.
    if (!m_runningFlg || runId != m_runId)
        return;
    if (m_thread.joinable())
        m_thread.join();
    m_runningFlg = false;
    // Moved out before the call, so the callback may start a new run without its own m_finished
    // being overwritten.
    Finished finished = std::move(m_finished);
    m_finished = nullptr;
    if (finished)
        finished();
}

void CWorkerThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
    m_runningFlg = false;
    // With the callback dropped and the running flag down, a notice still in the queue does
    // nothing.
    m_finished = nullptr;
}

std::exception_ptr CWorkerThread::takeError()
{
    std::exception_ptr error = m_workError;
    m_workError = nullptr;
    return error;
}

}  // namespace sonnelo
