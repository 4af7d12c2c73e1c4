#include "gui/shell/CProgressWindow.h"

#include <QCloseEvent>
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
    : QDialog(parent)
{
    setWindowTitle(tr("Sonnelo"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_textProgress = new QLabel(this);
    m_textOptional = new QLabel(this);
    for (QLabel* label : {m_textProgress, m_textOptional}) {
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(360);
    }
    m_progressCount = new QProgressBar(this);
    m_progressCount->setRange(0, kBarSteps);
    m_progressCount->setValue(0);
    m_progressCount->setTextVisible(false);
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
    // Only reached with a live thread when the window goes away in the middle of a run
    // (the application being torn down); ask the worker to stop and wait for it.
    if (m_thread.joinable()) {
        if (m_pCancelFlg)
            m_pCancelFlg->store(true);
        m_thread.join();
    }
}

void CProgressWindow::setProgressWorker(CProgressWorker* worker)
{
    m_idWorker = worker;
}

void CProgressWindow::setLinkCancel(std::atomic<bool>* cancelFlg)
{
    m_pCancelFlg = cancelFlg;
}

void CProgressWindow::runWorker(CProgressWorker* worker, std::atomic<bool>* cancelFlg)
{
    if (m_runningFlg || isVisible())
        return;
    if (cancelFlg)
        cancelFlg->store(false);
    setProgressWorker(worker);
    setLinkCancel(cancelFlg);
    const std::string empty;
    setProgressText(empty, &empty);
    exec();
    if (m_workerError) {
        std::exception_ptr error = m_workerError;
        m_workerError = nullptr;
        std::rethrow_exception(error);
    }
}

void CProgressWindow::OnButtonCancel()
{
    if (m_pCancelFlg)
        m_pCancelFlg->store(true);
}

void CProgressWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shown, not activated: some window managers never activate a dialog, and the
    // modal loop would then wait for a worker that never starts.
    if (!m_startFlg)
        return;
    m_startFlg = false;
    m_runningFlg = true;
    m_closingFlg = false;
    m_thread = std::thread([this] { progressWork(); });
}

void CProgressWindow::progressWork()
{
    try {
        if (m_idWorker)
            m_idWorker->progressWork();
    } catch (...) {
        m_workerError = std::current_exception();
    }
    // Queued behind every report the worker made, so the window shows the final state.
    QMetaObject::invokeMethod(
        this, [this] { workerFinished(); }, Qt::QueuedConnection);
}

void CProgressWindow::workerFinished()
{
    if (m_thread.joinable())
        m_thread.join();
    m_runningFlg = false;
    m_startFlg = true;
    m_closingFlg = true;
    QDialog::done(QDialog::Accepted);
    m_closingFlg = false;
}

void CProgressWindow::closeEvent(QCloseEvent* event)
{
    if (m_runningFlg && !m_closingFlg) {
        OnButtonCancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CProgressWindow::reject()
{
    if (m_runningFlg && !m_closingFlg) {
        OnButtonCancel();
        return;
    }
    QDialog::reject();
}

void CProgressWindow::done(int result)
{
    // Ending the modal loop early would let a second run start over the first one.
    if (m_runningFlg && !m_closingFlg) {
        OnButtonCancel();
        return;
    }
    QDialog::done(result);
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
    if (onUiThread()) {
        applyValue(value);
        return;
    }
    // A copy loop may report every block: keep only the latest value and post at most
    // one update at a time.
    m_pendingValue.store(value);
    if (!m_valuePostedFlg.exchange(true))
        QMetaObject::invokeMethod(
            this, [this] { applyPendingValue(); }, Qt::QueuedConnection);
}

void CProgressWindow::applyPendingValue()
{
    // Clear first: a value stored after the read below posts a new update.
    m_valuePostedFlg.store(false);
    applyValue(m_pendingValue.load());
}

void CProgressWindow::applyText(const QString& text, const QString* optional)
{
    m_textProgress->setText(text);
    if (optional) {
        m_textOptional->setText(*optional);
        m_textOptional->repaint();
    }
}

void CProgressWindow::applyRange(double minValue, double maxValue)
{
    m_minValue = minValue;
    m_maxValue = maxValue;
    applyValue(m_value);
}

void CProgressWindow::applyValue(double value)
{
    m_value = value;
    int step = 0;
    const double span = m_maxValue - m_minValue;
    if (span > 0.0 && std::isfinite(span) && std::isfinite(value)) {
        const double fraction = std::clamp((value - m_minValue) / span, 0.0, 1.0);
        step = static_cast<int>(std::lround(fraction * kBarSteps));
    }
    m_progressCount->setValue(step);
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
