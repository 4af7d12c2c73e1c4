#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QAbstractNativeEventFilter;
class QSocketNotifier;
class QWidget;

namespace sonnelo {

class Alerts;
class CWorkRunner;
class QtAlerts;

// Quitting while a job runs. The window's close, Ctrl+Q (which reaches no menu while a
// modal window is up) and SIGTERM or SIGHUP (a logout) all come here. With no job under
// way the quit goes ahead untouched. With one, the close and Ctrl+Q ask first, "Cancel"
// the default; a signal asks nothing. A confirmed quit raises every running job's cancel
// token, answers the question a job waits on with its default answer, and ends the
// application's loops; the job's cleanup still runs, for a bounded time (CWorkRunner).
class CQuitGuard : public QObject {
    Q_OBJECT
public:
    // Ends the application's event loops with a status; QCoreApplication::exit by default.
    using Exit = std::function<void(int status)>;

    static constexpr const char* kQuestion = "A job is running: stop it and quit?";
    static constexpr const char* kStopAndQuit = "Stop and Quit";

    explicit CQuitGuard(QObject* parent = nullptr);
    ~CQuitGuard() override;

    // The runners whose jobs a quit stops (not owned; they outlive this object).
    void addRunner(CWorkRunner* runner);
    // Where the question is asked (not owned). QtAlerts also has its pending question
    // dismissed on a confirmed quit.
    void setAlerts(Alerts* alerts, QtAlerts* qtAlerts);
    void setExit(Exit exit) { m_exit = std::move(exit); }

    // A job of one of the runners is under way.
    bool jobRunning() const;

    // The user asked to quit (the window's close): true when the quit may go ahead,
    // with no job running or the job stopped; false when the user chose to keep it.
    bool confirmQuit();

    // Stops the running jobs and ends the loops with status; no question.
    void quitNow(int status);

    // Watches SIGTERM and SIGHUP: each quits as confirmed, with status 128 + the signal.
    // The handler only writes the signal's number to a pipe; the rest runs on the UI
    // thread. Once per process.
    void installSignalHandlers();

    // The window manager's close of window while a job runs asks as the window's close
    // does (on X11; a modal window makes Qt drop that close). Once.
    void watchWindowClose(QWidget* window);

signals:
    // A quit without the window's close (Ctrl+Q in a modal window, a signal) is to go
    // ahead: the window saves its settings here.
    void quitting();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void askAndQuit();
    void signalArrived();

    std::vector<CWorkRunner*> m_runners;
    Alerts* m_pAlerts = nullptr;
    QtAlerts* m_pQtAlerts = nullptr;
    Exit m_exit;
    QSocketNotifier* m_notifierSignal = nullptr;
    std::unique_ptr<QAbstractNativeEventFilter> m_windowCloseFilter;
    bool m_askingFlg = false;  // the question is open
    bool m_quittingFlg = false;
};

}  // namespace sonnelo
