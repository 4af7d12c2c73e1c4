#include "gui/shell/CRefreshHold.h"

#include "gui/shell/CWorkRunner.h"

#include <QMetaObject>

namespace sonnelo {

CRefreshHold::CRefreshHold(std::function<void()> refresh, QObject* parent)
    : QObject(parent)
    , m_refresh(std::move(refresh))
{ }

void CRefreshHold::holdDuringRuns(CWorkRunner* runner)
{
    connect(runner, &CWorkRunner::runStarted, this, [this] { ++m_runningJobs; });
    connect(runner, &CWorkRunner::runEnded, this, &CRefreshHold::runEnded);
}

void CRefreshHold::request()
{
    if (isHolding()) {
        m_pendingFlg = true;
        return;
    }
    m_pendingFlg = false;  // this refresh does what a queued one would
    m_refresh();
}

void CRefreshHold::runEnded()
{
    if (m_runningJobs > 0)
        --m_runningJobs;
    // Queued: the runner's caller still reads what it started with (the report, the
    // panel's choice) before the lists change.
    if (!isHolding() && m_pendingFlg)
        QMetaObject::invokeMethod(this, &CRefreshHold::runPending, Qt::QueuedConnection);
}

void CRefreshHold::runPending()
{
    // Another job may have begun before the queue got here: it holds the refresh in turn.
    if (isHolding() || !m_pendingFlg)
        return;
    m_pendingFlg = false;
    m_refresh();
}

}  // namespace sonnelo
