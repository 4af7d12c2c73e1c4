/*
 * Shows one job's progress and carries the job's calls from its worker thread to the widgets. Text
 * and range calls made off the UI thread are copied into queued calls, while values are handed to
 * the runner's postProgressValue. The range and the last value are stored as doubles on the UI
 * thread and mapped there to the bar's whole steps. Each run has to pass prepareRun first, which
 * clears what the last one left.
 */
#include "gui/shell/CProgressWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sonnelo {

CProgressWindow::CProgressWindow(QWidget* parent)
    : CWorkRunner(parent)
{
    setWindowTitle(tr("Sonnelo"));

    m_textProgress = new QLabel(this);
    m_textOptional = new QLabel(this);
    for (QLabel* label : {m_textProgress, m_textOptional}) {
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(360);
        label->setWordWrap(true);  // a long path wraps instead of widening the window
    }
    m_progressCount = new QProgressBar(this);
    m_progressCount->setRange(0, kBarSteps);
    m_progressCount->setValue(0);
    // The percent tells how far the whole run is, which the bar alone shows only roughly.
    m_progressCount->setTextVisible(true);
    m_progressCount->setFormat(tr("%p %"));
    m_buttonCancel = new QPushButton(tr("Cancel"), this);
    connect(m_buttonCancel, &QPushButton::clicked, this, &CProgressWindow::OnButtonCancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_buttonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_textProgress);
    layout->addWidget(m_textOptional);
    layout->addWidget(m_progressCount);
    layout->addLayout(buttons);
}

CProgressWindow::~CProgressWindow()
{
    // Only with the application torn down in the middle of a run: the worker reports
    // here, so it ends while this window still exists.
    stopWork();
}

bool CProgressWindow::prepareRun(const QString& title)
{
    // A window still on show counts as busy even with no job running, so a second run cannot
    // retitle or clear it.
    if (isRunning() || isVisible())
        return false;
    setWindowTitle(title.isEmpty() ? tr("Sonnelo") : title);
    const std::string empty;
    // The pointer to an empty string clears the second line; a null pointer would leave the last
    // run's text there.
    setProgressText(empty, &empty);
    // Nothing of the last run stays on show, least of all its 100 %.
    m_value = 0.0;
    // applyRange redraws the bar from m_value, so the zero has to be stored before this call.
    applyRange(0.0, 100.0);
    return true;
}

void CProgressWindow::OnButtonCancel()
{
    raiseCancel();
}

bool CProgressWindow::onUiThread() const
{
    return QThread::currentThread() == thread();
}

void CProgressWindow::setProgressText(const std::string& text, const std::string* optional)
{
    QString main = QString::fromStdString(text);
    if (onUiThread()) {
        QString second = optional ? QString::fromStdString(*optional) : QString();
        applyText(main, optional ? &second : nullptr);
        return;
    }
    if (optional) {
        // The caller's pointer need not outlive this call, so the queued call owns a copy. Null
        // gets its own branch because it means "leave the second line alone", not "empty it".
        QString second = QString::fromStdString(*optional);
        QMetaObject::invokeMethod(
            this, [this, main, second] { applyText(main, &second); }, Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(
            this, [this, main] { applyText(main, nullptr); }, Qt::QueuedConnection);
    }
}

void CProgressWindow::setProgressRange(double minValue, double maxValue)
{
    if (onUiThread()) {
        applyRange(minValue, maxValue);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, minValue, maxValue] { applyRange(minValue, maxValue); }, Qt::QueuedConnection);
}

void CProgressWindow::setProgressValue(double value)
{
    if (onUiThread())
        showProgressValue(value);
    else
        postProgressValue(value);
}

void CProgressWindow::applyText(const QString& text, const QString* optional)
{
    m_textProgress->setText(text);
    if (optional) {
        m_textOptional->setText(*optional);
        // setText only schedules a paint; repaint draws the line before control goes back to the
        // event loop.
        m_textOptional->repaint();
    }
}

void CProgressWindow::applyRange(double minValue, double maxValue)
{
    m_minValue = minValue;
    m_maxValue = maxValue;
    showProgressValue(m_value);
}

void CProgressWindow::showProgressValue(double value)
{
    m_value = value;
    int step = 0;
    const double span = m_maxValue - m_minValue;
    // With a range of 0 to 250, a value of 50 gives 0.2 and step 200, and 300 is clamped to step
    // 1000. An empty or reversed range, or a value that is not finite, stays at step 0, so nothing
    // is divided by zero.
    if (span > 0.0 && std::isfinite(span) && std::isfinite(value)) {
        const double fraction = std::clamp((value - m_minValue) / span, 0.0, 1.0);
        step = static_cast<int>(std::lround(fraction * kBarSteps));
    }
    m_progressCount->setValue(step);
}

QString CProgressWindow::percentText() const
{
    return m_progressCount->text();
}

QString CProgressWindow::progressText() const
{
    return m_textProgress->text();
}

QString CProgressWindow::optionalText() const
{
    return m_textOptional->text();
}

}  // namespace sonnelo
