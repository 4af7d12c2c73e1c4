#include "gui/cdwriter/CDiscProgressDialog.h"

#include "cd/CdMessages.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace sonnelo {

CDiscProgressDialog::CDiscProgressDialog(const DiscRecording& disc, QWidget* parent)
    : QDialog(parent)
    , m_disc(disc)
{
    setObjectName(QStringLiteral("discProgress"));
    setWindowTitle(tr("Sonnelo"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_textProgress = new QLabel(this);
    m_textPhase = new QLabel(this);
    for (QLabel* label : {m_textProgress, m_textPhase}) {
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(360);
    }
    m_progressCount = new QProgressBar(this);
    m_progressCount->setRange(0, 0);
    m_buttonCancel = new QPushButton(tr("Cancel"), this);
    connect(m_buttonCancel, &QPushButton::clicked, this, &CDiscProgressDialog::OnButtonCancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_buttonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_textProgress);
    layout->addWidget(m_textPhase);
    layout->addWidget(m_progressCount);
    layout->addLayout(buttons);

    m_timerPoll = new QTimer(this);
    m_timerPoll->setInterval(kPollMs);
    connect(m_timerPoll, &QTimer::timeout, this, &CDiscProgressDialog::poll);
}

CDiscProgressDialog::~CDiscProgressDialog()
{
    // Only with the application going away in the middle of a call.
    if (m_thread.joinable()) {
        m_cancelFlg.store(true);
        m_thread.join();
    }
}

bool CDiscProgressDialog::run(const QString& text, Kind kind, const Work& work)
{
    if (m_runningFlg || !work)
        return false;
    m_runningFlg = true;
    m_kind = kind;
    m_cancelFlg.store(false);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_doneFlg = false;
    }
    m_thread = std::thread([this, work] {
        work(m_cancelFlg);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_doneFlg = true;
        }
        m_doneCondition.notify_all();
    });

    bool quick = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        quick =
            m_doneCondition.wait_for(lock, std::chrono::milliseconds(kQuickMs), [this] { return m_doneFlg; });
    }
    if (!quick) {
        m_textProgress->setText(text);
        m_textPhase->setText(QString());
        m_textPhase->setVisible(kind == Kind::Operation);
        m_progressCount->setRange(0, 0);
        m_progressCount->setTextVisible(false);
        m_buttonCancel->setVisible(kind == Kind::Operation);
        m_buttonCancel->setEnabled(kind == Kind::Operation);
        showProgress(kind == Kind::Operation ? m_disc.progress() : DiscProgress{});
        m_timerPoll->start();
        exec();
        m_timerPoll->stop();
    }
    // exec() ends only after poll() has seen the work return; a quick call is done too.
    if (m_thread.joinable())
        m_thread.join();
    m_runningFlg = false;
    return true;
}

bool CDiscProgressDialog::workDone()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_doneFlg;
}

void CDiscProgressDialog::poll()
{
    if (workDone()) {
        m_timerPoll->stop();
        m_closingFlg = true;
        QDialog::done(QDialog::Accepted);
        m_closingFlg = false;
        return;
    }
    if (m_kind == Kind::Operation)
        showProgress(m_disc.progress());
}

void CDiscProgressDialog::showProgress(const DiscProgress& progress)
{
    if (m_kind != Kind::Operation)
        return;
    QString phase = QString::fromStdString(cdtext::progressText(progress));
    if (m_cancelFlg.load())
        phase = tr("Stopping…");
    m_textPhase->setText(phase);
    if (progress.percent >= 0) {
        m_progressCount->setRange(0, 100);
        m_progressCount->setValue(progress.percent);
        m_progressCount->setTextVisible(true);
    } else {
        m_progressCount->setRange(0, 0);  // busy: the service does not know yet
        m_progressCount->setTextVisible(false);
    }
    // Before the service has started, cancelling stops it at its first look at the flag.
    const bool stoppable = progress.phase == DiscProgress::Phase::Idle || progress.canCancel;
    m_buttonCancel->setEnabled(stoppable && !m_cancelFlg.load());
}

void CDiscProgressDialog::OnButtonCancel()
{
    // Esc and the close button come here too: only while the service can stop.
    if (!m_runningFlg || m_kind != Kind::Operation || !m_buttonCancel->isEnabled())
        return;
    m_cancelFlg.store(true);
    m_buttonCancel->setEnabled(false);
    m_textPhase->setText(tr("Stopping…"));
}

void CDiscProgressDialog::closeEvent(QCloseEvent* event)
{
    if (m_runningFlg && !m_closingFlg) {
        OnButtonCancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CDiscProgressDialog::reject()
{
    if (m_runningFlg && !m_closingFlg) {
        OnButtonCancel();
        return;
    }
    QDialog::reject();
}

void CDiscProgressDialog::done(int result)
{
    // Leaving the modal loop early would hand back a result that is not there yet.
    if (m_runningFlg && !m_closingFlg) {
        OnButtonCancel();
        return;
    }
    QDialog::done(result);
}

}  // namespace sonnelo
