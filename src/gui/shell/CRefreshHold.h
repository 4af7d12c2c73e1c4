#pragma once

#include <QObject>

#include <functional>

namespace sonnelo {

class CWorkRunner;

// Holds a refresh of the window's lists back while a job runs, so that nothing a panel
// shows changes under a running job. Asked for meanwhile, the refresh runs once, after
// the last job has ended and its caller has had the report (from the event loop).
class CRefreshHold : public QObject {
    Q_OBJECT
public:
    explicit CRefreshHold(std::function<void()> refresh, QObject* parent = nullptr);

    // The runs of this runner hold the refresh (not owned; it outlives this object).
    void holdDuringRuns(CWorkRunner* runner);

    // Runs the refresh now, or once the running jobs have ended.
    void request();

    // A job runs: a refresh asked for now waits.
    bool isHolding() const { return m_runningJobs > 0; }

private:
    void runEnded();
    void runPending();

    std::function<void()> m_refresh;
    int m_runningJobs = 0;
    bool m_pendingFlg = false;
};

}  // namespace sonnelo
