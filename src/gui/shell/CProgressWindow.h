#pragma once

#include "gui/shell/CProgressWorker.h"
#include "gui/shell/CWorkRunner.h"
#include "platform/ProgressSink.h"

#include <QString>

#include <atomic>

class QLabel;
class QProgressBar;
class QPushButton;

namespace sonnelo {

// The modal progress window of an import or export: two text lines, a progress bar and
// Cancel. The runner underneath starts one worker thread per showing and closes the
// window when the worker has returned. Cancel, the close button and Esc only raise the
// caller's cancel flag: the window stays until the worker has returned.
//
// The ProgressSink calls may come from the worker thread; each is carried to the UI
// thread, values at the runner's rate. The worker's alerts go through QtAlerts, which
// blocks the worker until the user has answered.
class CProgressWindow : public CWorkRunner, public ProgressSink, public CProgressWorker {
    Q_OBJECT
public:
    explicit CProgressWindow(QWidget* parent = nullptr);
    ~CProgressWindow() override;

    void setProgressWorker(CProgressWorker* worker);
    void setLinkCancel(std::atomic<bool>* cancelFlg);

    // The whole run of one operation, as a panel's button does it: clears the flag,
    // links worker and flag, titles the window with what runs ("Importing from the
    // recorder"), empties both lines, puts the bar back to 0 % and shows the window
    // modally. Returns once the worker has returned and the window has closed; an
    // exception the worker let through is rethrown here. Does nothing while a run is
    // under way.
    void runWorker(CProgressWorker* worker, std::atomic<bool>* cancelFlg, const QString& title = QString());

    void setProgressText(const std::string& text, const std::string* optional) override;
    void setProgressRange(double minValue, double maxValue) override;
    void setProgressValue(double value) override;

    // The worker thread's body: runs the linked worker.
    void progressWork() override;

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
    void showProgressValue(double value) override;
    void cancelWork() override { OnButtonCancel(); }

private:
    bool onUiThread() const;
    void applyText(const QString& text, const QString* optional);
    void applyRange(double minValue, double maxValue);

    CProgressWorker* m_idWorker = nullptr;
    QProgressBar* m_progressCount = nullptr;
    QLabel* m_textOptional = nullptr;
    QLabel* m_textProgress = nullptr;
    QPushButton* m_buttonCancel = nullptr;

    double m_minValue = 0.0;
    double m_maxValue = 100.0;
    double m_value = 0.0;
};

}  // namespace sonnelo
