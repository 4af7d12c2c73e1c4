#pragma once

#include "gui/shell/CWorkRunner.h"
#include "platform/ProgressSink.h"

#include <QString>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace sonnelo {

// The modal progress window of an import or export: two text lines, a progress bar and
// Cancel. The runner underneath starts one worker thread per showing and closes the
// window when the job has returned. Cancel, the close button and Esc only raise the
// run's cancel token: the window stays until the job has returned.
//
// The window is the job's progress sink. Its calls may come from the worker thread; each
// is carried to the UI thread, values at the runner's rate. The job's alerts go through
// QtAlerts, which blocks the worker until the user has answered.
class CProgressWindow : public CWorkRunner, public ProgressSink {
    Q_OBJECT
public:
    explicit CProgressWindow(QWidget* parent = nullptr);
    ~CProgressWindow() override;

    // The whole run of one job, as a panel's button does it: titles the window with what
    // runs ("Importing from the recorder"), empties both lines, puts the bar back to 0 %
    // and shows the window modally while the job runs on its copy of request. Returns the
    // job's report once it has returned and the window has closed; an exception the job
    // let through is rethrown here. Nothing, running nothing, while a run is under way.
    template <class Request, class Report>
    std::optional<Report> run(const Job<Request, Report>& job, const Request& request, Alerts& alerts,
                              const QString& title = QString())
    {
        if (!prepareRun(title))
            return std::nullopt;
        return runJob(job, request, alerts);
    }

    void setProgressText(const std::string& text, const std::string* optional) override;
    void setProgressRange(double minValue, double maxValue) override;
    void setProgressValue(double value) override;

    QString progressText() const;
    QString optionalText() const;
    double progressMinimum() const { return m_minValue; }
    double progressMaximum() const { return m_maxValue; }
    double progressValue() const { return m_value; }
    QProgressBar* progressBar() const { return m_progressCount; }
    // The overall percent as the bar shows it, "42 %".
    QString percentText() const;
    QPushButton* cancelButton() const { return m_buttonCancel; }

    // Steps of the bar; the double range is mapped onto them.
    static constexpr int kBarSteps = 1000;

public slots:
    void OnButtonCancel();

protected:
    ProgressSink& jobProgress() override { return *this; }
    void showProgressValue(double value) override;
    void cancelWork() override { OnButtonCancel(); }

private:
    // Readies the window for a run; false while one is under way.
    bool prepareRun(const QString& title);
    bool onUiThread() const;
    void applyText(const QString& text, const QString* optional);
    void applyRange(double minValue, double maxValue);

    QProgressBar* m_progressCount = nullptr;
    QLabel* m_textOptional = nullptr;
    QLabel* m_textProgress = nullptr;
    QPushButton* m_buttonCancel = nullptr;

    double m_minValue = 0.0;
    double m_maxValue = 100.0;
    double m_value = 0.0;
};

}  // namespace sonnelo
