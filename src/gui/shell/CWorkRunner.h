#pragma once

#include "gui/shell/CWorkerThread.h"
#include "platform/Job.h"

#include <QDialog>
#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <optional>

class QTimer;

namespace sonnelo {

// A modal dialog that runs one job (platform/Job.h) on a worker thread and stays until
// the job has returned. The thread starts when the dialog is first shown (once per
// showing), or before it is shown when a quick call is to show nothing. The dialog owns
// the run's cancel token: while the job runs, Cancel, the close button and Esc only ask
// it to stop (cancelWork), and the next run starts with the token lowered.
//
// Progress values may come from the worker at any rate: the screen shows them at most
// every kUpdateMs, the first one at once and the last one always. The same tick lets a
// subclass look at a service's own progress (pollProgress). An exception the work lets
// through is rethrown from runModal once the dialog has closed.
class CWorkRunner : public QDialog {
    Q_OBJECT
public:
    using Work = std::function<void()>;

    static constexpr int kUpdateMs = 100;
    // How long a quitting application waits for a job to clean up after its cancel.
    static constexpr int kQuitWaitMs = 900;

    ~CWorkRunner() override;

    // A worker thread runs for the current run.
    bool isRunning() const { return m_runningFlg; }
    // The user asked the current (or the last) run to stop.
    bool cancelRequested() const { return m_cancelFlg.load(); }

    // The application quits: raises the cancel token of the current run. Should the
    // application's loops end before the job has (QCoreApplication::exit), the run waits
    // up to kQuitWaitMs for the job's own cleanup, then ends the process with exitCode.
    void stopForQuit(int exitCode);

signals:
    // A run begins: emitted before its work starts.
    void runStarted();
    // The run has ended: its work has returned and the dialog has closed; emitted before
    // runModal returns to its caller.
    void runEnded();

protected:
    explicit CWorkRunner(QWidget* parent = nullptr);

    // Runs job on request and returns its report once it has returned and the dialog is
    // closed; nothing, running nothing, while a run is under way. The request is copied
    // here, on the UI thread, before the worker starts: the job sees the caller's values
    // as they were at the call. The job's context is this runner's cancel token and
    // progress sink (jobProgress) and the caller's alerts. The worker is the job's edge:
    // what the job throws (out of memory above all) ends it as a failure, told in its
    // report or in an alert (runJobAtEdge, platform/Job.h), and reaches no caller.
    template <class Request, class Report>
    std::optional<Report> runJob(const Job<Request, Report>& job, Request request, Alerts& alerts,
                                 int showAfterMs = 0)
    {
        std::optional<Report> report;
        ProgressSink& progress = jobProgress();
        // The work reads only this frame's copies, and runModal returns after it has.
        const bool ran = runModal(
            [&] {
                JobContext context{m_cancelFlg, progress, alerts};
                report = runJobAtEdge(job, request, context);
            },
            showAfterMs);
        if (!ran)
            return std::nullopt;
        return report;
    }

    // Runs work and returns once it has returned and the dialog is closed. With
    // showAfterMs > 0 the thread starts at once and the dialog is shown only if the work
    // is still running by then. False, running nothing, while a run is under way.
    bool runModal(Work work, int showAfterMs = 0);

    // From any thread: the latest amount done, shown as the update rate allows.
    void postProgressValue(double value);

    // Where the jobs of this runner report their amounts; by default nowhere.
    virtual ProgressSink& jobProgress() { return m_noProgress; }
    // UI thread: puts a value on the screen.
    virtual void showProgressValue(double value) = 0;
    // UI thread, before the dialog shows and on every tick while the work runs.
    virtual void pollProgress() { }
    // UI thread: the user asked to stop (Cancel, the close button or Esc).
    virtual void cancelWork() = 0;

    // For a subclass's destructor: raises the cancel token and waits for the work, while
    // the subclass the work reports to still exists.
    void stopWork();

    // The user asked to stop the current run.
    void raiseCancel() { m_cancelFlg.store(true); }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void done(int result) override;

private:
    void startWork();
    void awaitWorkAfterQuit();
    void workFinished();
    void endRun();
    void tick();
    void showPendingValueIfDue();
    void showPendingValue();
    bool closingAllowed() const { return !m_runningFlg || m_closingFlg; }

    CWorkerThread m_worker;
    Work m_work;
    std::atomic<bool> m_cancelFlg{false};  // the token of the current run; lowered as each starts
    NoProgress m_noProgress;
    bool m_startFlg = true;          // the thread starts at the next showing
    bool m_runningFlg = false;       // UI thread only
    bool m_workReturnedFlg = false;  // the dialog closes at the next tick
    bool m_closingFlg = false;       // the close is ours
    bool m_execFlg = false;          // the modal loop runs
    int m_quitExitCode = 0;          // set by stopForQuit
    QTimer* m_timerTick = nullptr;
    QElapsedTimer m_clockShown;  // since the last value was shown; invalid before the first
    std::atomic<double> m_pendingValue{0.0};
    std::atomic<bool> m_valuePostedFlg{false};  // a value waits to be shown
};

}  // namespace sonnelo
