#include "gui/shell/CWorkRunner.h"

#include <QCloseEvent>
#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <cstdlib>

namespace sonnelo {

CWorkRunner::CWorkRunner(QWidget* parent)
    : QDialog(parent)
    , m_worker(this)
{
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_timerTick = new QTimer(this);
    m_timerTick->setInterval(kUpdateMs);
    connect(m_timerTick, &QTimer::timeout, this, &CWorkRunner::tick);
}

CWorkRunner::~CWorkRunner()
{
    // Subclasses stop the work in their own destructor; this is the last resort.
    m_worker.join();
}

void CWorkRunner::stopWork()
{
    if (!m_runningFlg)
        return;
    m_cancelFlg.store(true);
    m_worker.join();
    m_timerTick->stop();
    m_workReturnedFlg = false;
    m_runningFlg = false;
}

bool CWorkRunner::runModal(Work work, int showAfterMs)
{
    if (m_runningFlg || isVisible())
        return false;
    m_work = std::move(work);
    emit runStarted();
    m_cancelFlg.store(false);
    m_closingFlg = false;
    m_valuePostedFlg.store(false);
    m_clockShown.invalidate();  // the first value of a run shows at once
    m_startFlg = true;
    const bool startNow = showAfterMs > 0;
    if (startNow) {
        startWork();
        if (m_worker.waitFor(std::chrono::milliseconds(showAfterMs)))
            m_worker.finishIfDone();
    }
    if (!startNow || m_runningFlg) {
        pollProgress();
        m_execFlg = true;
        exec();
        m_execFlg = false;
        if (m_runningFlg)
            awaitWorkAfterQuit();
    }
    m_work = nullptr;
    emit runEnded();
    if (std::exception_ptr error = m_worker.takeError())
        std::rethrow_exception(error);
    return true;
}

void CWorkRunner::stopForQuit(int exitCode)
{
    m_quitExitCode = exitCode;
    m_cancelFlg.store(true);
}

void CWorkRunner::awaitWorkAfterQuit()
{
    // The modal loop ended under a running job: the application is quitting. The job
    // has its cancel; its cleanup (an unfinished file removed) gets a bounded wait.
    m_cancelFlg.store(true);
    if (m_worker.waitFor(std::chrono::milliseconds(kQuitWaitMs)) && m_worker.finishIfDone())
        return;
    std::_Exit(m_quitExitCode);
}

void CWorkRunner::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shown, not activated: some window managers never activate a dialog, and the
    // modal loop would then wait for a worker that never starts.
    if (m_startFlg && m_execFlg)
        startWork();
}

void CWorkRunner::startWork()
{
    m_startFlg = false;
    m_runningFlg = true;
    m_worker.start(m_work, [this] { workFinished(); });
    m_timerTick->start();
}

void CWorkRunner::workFinished()
{
    // The last value the worker reported is shown before the dialog goes.
    if (m_valuePostedFlg.load())
        showPendingValue();
    m_workReturnedFlg = true;
    // A shown dialog goes at the next tick, so its last state is seen; a dialog that was
    // never shown ends the run now.
    if (!m_execFlg)
        endRun();
}

void CWorkRunner::endRun()
{
    m_timerTick->stop();
    m_workReturnedFlg = false;
    m_runningFlg = false;
    m_startFlg = true;
    if (m_execFlg) {
        m_closingFlg = true;
        QDialog::done(QDialog::Accepted);
        m_closingFlg = false;
    }
}

void CWorkRunner::tick()
{
    if (m_workReturnedFlg) {
        endRun();
        return;
    }
    showPendingValueIfDue();
    pollProgress();
}

void CWorkRunner::postProgressValue(double value)
{
    m_pendingValue.store(value);
    // At most one notice in the queue; a value that is not due yet waits for the tick.
    if (!m_valuePostedFlg.exchange(true))
        QMetaObject::invokeMethod(
            this, [this] { showPendingValueIfDue(); }, Qt::QueuedConnection);
}

void CWorkRunner::showPendingValueIfDue()
{
    if (!m_valuePostedFlg.load())
        return;
    if (m_clockShown.isValid() && m_clockShown.elapsed() < kUpdateMs)
        return;
    showPendingValue();
}

void CWorkRunner::showPendingValue()
{
    // Cleared first: a value stored after the read below posts a new notice.
    m_valuePostedFlg.store(false);
    m_clockShown.start();
    showProgressValue(m_pendingValue.load());
}

void CWorkRunner::closeEvent(QCloseEvent* event)
{
    if (!closingAllowed()) {
        cancelWork();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CWorkRunner::reject()
{
    if (!closingAllowed()) {
        cancelWork();
        return;
    }
    QDialog::reject();
}

void CWorkRunner::done(int result)
{
    // Leaving the modal loop early would let a second run start over the first one.
    if (!closingAllowed()) {
        cancelWork();
        return;
    }
    QDialog::done(result);
}

}  // namespace sonnelo
