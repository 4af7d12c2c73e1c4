#pragma once

#include "gui/shell/CWorkRunner.h"
#include "platform/DiscRecording.h"

#include <QString>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace sonnelo {

// Runs one blocking call of the disc-recording service as a job (cd/DiscJobs.h) on a
// worker thread, so that the UI thread keeps its event loop. A call that answers at once shows nothing; a longer
// one shows this modal dialog until it returns. For a burn or an erase (Operation) the
// dialog shows the service's progress at the runner's tick: the phase, the percent and Cancel,
// which raises the run's cancel token (the close button and Esc do the same); the dialog stays until the call has returned. A drive question (Query) shows
// only its text.
class CDiscProgressDialog : public CWorkRunner {
    Q_OBJECT
public:
    enum class Kind { Query, Operation };

    static constexpr int kQuickMs = 150;  // a call done this soon shows no dialog

    explicit CDiscProgressDialog(const DiscRecording& disc, QWidget* parent = nullptr);
    ~CDiscProgressDialog() override;

    // Runs job on its copy of request and returns the report once it has returned.
    // Nothing, running nothing, while another call is under way.
    template <class Request, class Report>
    std::optional<Report> run(const QString& text, Kind kind, const Job<Request, Report>& job,
                              const Request& request, Alerts& alerts)
    {
        if (isRunning())
            return std::nullopt;
        prepareRun(text, kind);
        return runJob(job, request, alerts, kQuickMs);
    }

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
    void prepareRun(const QString& text, Kind kind);
    void showProgress(const DiscProgress& progress);

    const DiscRecording& m_disc;
    Kind m_kind = Kind::Query;

    QLabel* m_textProgress = nullptr;
    QLabel* m_textPhase = nullptr;
    QProgressBar* m_progressCount = nullptr;
    QPushButton* m_buttonCancel = nullptr;
};

}  // namespace sonnelo
