#pragma once

#include "gui/shell/CWorkRunner.h"
#include "platform/DiscRecording.h"

#include <QString>

#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace sonnelo {

// Runs one blocking call of the disc-recording service on a worker thread, so that the
// UI thread keeps its event loop. A call that answers at once shows nothing; a longer
// one shows this modal dialog until it returns. For a burn or an erase (Operation) the
// dialog shows the service's progress at the runner's tick: the phase, the percent and Cancel,
// which raises the cancel flag handed to the call (the close button and Esc do the
// same); the dialog stays until the call has returned. A drive question (Query) shows
// only its text.
class CDiscProgressDialog : public CWorkRunner {
    Q_OBJECT
public:
    enum class Kind { Query, Operation };
    using Work = std::function<void(const std::atomic<bool>& cancel)>;

    static constexpr int kQuickMs = 150;  // a call done this soon shows no dialog

    explicit CDiscProgressDialog(const DiscRecording& disc, QWidget* parent = nullptr);
    ~CDiscProgressDialog() override;

    // Runs work and returns once it has returned. False, running nothing, while another
    // call is under way.
    bool run(const QString& text, Kind kind, const Work& work);

    bool cancelRequested() const { return m_cancelFlg.load(); }
    QLabel* textLabel() const { return m_textProgress; }
    QLabel* phaseLabel() const { return m_textPhase; }
    QProgressBar* progressBar() const { return m_progressCount; }
    QPushButton* cancelButton() const { return m_buttonCancel; }

public slots:
    void OnButtonCancel();

protected:
    // The service's own progress is read on the tick; the work reports no values.
    void showProgressValue(double) override { }
    void pollProgress() override;
    void cancelWork() override { OnButtonCancel(); }

private:
    void showProgress(const DiscProgress& progress);

    const DiscRecording& m_disc;
    Kind m_kind = Kind::Query;
    std::atomic<bool> m_cancelFlg{false};

    QLabel* m_textProgress = nullptr;
    QLabel* m_textPhase = nullptr;
    QProgressBar* m_progressCount = nullptr;
    QPushButton* m_buttonCancel = nullptr;
};

}  // namespace sonnelo
