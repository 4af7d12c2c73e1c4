#pragma once

#include "platform/DiscRecording.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace sonnelo {

// Runs one blocking call of the disc-recording service on a worker thread, so that the
// UI thread keeps its event loop. A call that answers at once shows nothing; a longer
// one shows this modal dialog until it returns. For a burn or an erase (Operation) the
// dialog polls the service's progress with a timer: the phase, the percent and Cancel,
// which raises the cancel flag handed to the call (the close button and Esc do the
// same); the dialog stays until the call has returned. A drive question (Query) shows
// only its text.
class CDiscProgressDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Query, Operation };
    using Work = std::function<void(const std::atomic<bool>& cancel)>;

    static constexpr int kPollMs = 100;
    static constexpr int kQuickMs = 150;  // a call done this soon shows no dialog

    explicit CDiscProgressDialog(const DiscRecording& disc, QWidget* parent = nullptr);
    ~CDiscProgressDialog() override;

    // Runs work and returns once it has returned. False, running nothing, while another
    // call is under way.
    bool run(const QString& text, Kind kind, const Work& work);

    bool isRunning() const { return m_runningFlg; }
    bool cancelRequested() const { return m_cancelFlg.load(); }
    QLabel* textLabel() const { return m_textProgress; }
    QLabel* phaseLabel() const { return m_textPhase; }
    QProgressBar* progressBar() const { return m_progressCount; }
    QPushButton* cancelButton() const { return m_buttonCancel; }

public slots:
    void OnButtonCancel();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void done(int result) override;

private:
    bool workDone();
    void poll();
    void showProgress(const DiscProgress& progress);

    const DiscRecording& m_disc;
    Kind m_kind = Kind::Query;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_doneCondition;
    bool m_doneFlg = false;  // guarded by m_mutex
    std::atomic<bool> m_cancelFlg{false};
    bool m_runningFlg = false;  // UI thread only
    bool m_closingFlg = false;  // the work has returned; the close is ours

    QLabel* m_textProgress = nullptr;
    QLabel* m_textPhase = nullptr;
    QProgressBar* m_progressCount = nullptr;
    QPushButton* m_buttonCancel = nullptr;
    QTimer* m_timerPoll = nullptr;
};

}  // namespace sonnelo
