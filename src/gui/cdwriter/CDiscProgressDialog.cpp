#include "gui/cdwriter/CDiscProgressDialog.h"

#include "cd/CdMessages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace sonnelo {

CDiscProgressDialog::CDiscProgressDialog(const DiscRecording& disc, QWidget* parent)
    : CWorkRunner(parent)
    , m_disc(disc)
{
    setObjectName(QStringLiteral("discProgress"));
    setWindowTitle(tr("Sonnelo"));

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
}

CDiscProgressDialog::~CDiscProgressDialog()
{
    // Only with the application going away in the middle of a call.
    stopWork();
}

void CDiscProgressDialog::prepareRun(const QString& text, Kind kind)
{
    m_kind = kind;
    // Shown only if the call is still running after kQuickMs.
    m_textProgress->setText(text);
    m_textPhase->setText(QString());
    m_textPhase->setVisible(kind == Kind::Operation);
    m_progressCount->setRange(0, 0);
    m_progressCount->setTextVisible(false);
    m_buttonCancel->setVisible(kind == Kind::Operation);
    m_buttonCancel->setEnabled(kind == Kind::Operation);
}

void CDiscProgressDialog::pollProgress()
{
    if (m_kind == Kind::Operation)
        showProgress(m_disc.progress());
}

void CDiscProgressDialog::showProgress(const DiscProgress& progress)
{
    if (m_kind != Kind::Operation)
        return;
    QString phase = QString::fromStdString(cdtext::progressText(progress));
    if (cancelRequested())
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
    m_buttonCancel->setEnabled(stoppable && !cancelRequested());
}

void CDiscProgressDialog::OnButtonCancel()
{
    // Esc and the close button come here too: only while the service can stop.
    if (!isRunning() || m_kind != Kind::Operation || !m_buttonCancel->isEnabled())
        return;
    raiseCancel();
    m_buttonCancel->setEnabled(false);
    m_textPhase->setText(tr("Stopping…"));
}

}  // namespace sonnelo
