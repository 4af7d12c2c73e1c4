/*
 * Shows the current drive and its medium in a modal panel and carries out erase and eject. Each
 * opening queues one refresh, which fills in the drive first and then asks the service for the
 * medium; that answer decides whether Erase is enabled. Medium query, erase and eject share one
 * progress dialog, which turns down a second call while one is running, so each caller handles an
 * empty return. The current drive is read afresh from the shared CdCurrentDrive at each action.
 */
#include "gui/cdwriter/CMenu.h"

#include "cd/CdCurrentDrive.h"
#include "cd/CdMessages.h"
#include "cd/DiscJobs.h"
#include "gui/cdwriter/CDiscProgressDialog.h"
#include "platform/Alerts.h"
#include "platform/DiscRecording.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace sonnelo {

CMenu::CMenu(DiscRecording& disc, Alerts& alerts, const CdCurrentDrive& drive, QWidget* parent)
    : QDialog(parent)
    , m_disc(disc)
    , m_alerts(alerts)
    , m_devDrive(drive)
{
    setObjectName(QStringLiteral("driveMedium"));
    setWindowTitle(tr("Drive and Medium"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Made without a parent: the layouts below hand them to the dialog, which then owns them.
    m_textCurrentDrive = new QLabel;
    m_textMediumType = new QLabel;
    m_textMediumState = new QLabel;
    m_textProblem = new QLabel;
    for (QLabel* label : {m_textCurrentDrive, m_textMediumType, m_textMediumState, m_textProblem}) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_textCurrentDrive->setMinimumWidth(260);
    m_textProblem->setWordWrap(true);
    m_textProblem->setVisible(false);

    m_buttonErase = new QPushButton(tr("Erase"));
    m_buttonEject = new QPushButton(tr("Eject"));
    m_buttonRefresh = new QPushButton(tr("Refresh"));
    m_buttonClose = new QPushButton(tr("Close"));
    // Enter must never start an erase.
    for (QPushButton* button : {m_buttonErase, m_buttonEject, m_buttonRefresh, m_buttonClose})
        button->setAutoDefault(false);
    // With autoDefault off, moving the focus to another button does not make it the default, so
    // Enter closes the panel.
    m_buttonClose->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(tr("Drive:"), m_textCurrentDrive);
    form->addRow(tr("Medium:"), m_textMediumType);
    form->addRow(tr("State:"), m_textMediumState);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_buttonErase);
    buttons->addWidget(m_buttonEject);
    buttons->addWidget(m_buttonRefresh);
    buttons->addStretch();
    buttons->addWidget(m_buttonClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_textProblem);
    layout->addLayout(buttons);

    m_dlgDiscProgress = new CDiscProgressDialog(m_disc, this);

    connect(m_buttonErase, &QPushButton::clicked, this, &CMenu::OnToolButtonErase);
    connect(m_buttonEject, &QPushButton::clicked, this, &CMenu::OnToolButtonEject);
    connect(m_buttonRefresh, &QPushButton::clicked, this, &CMenu::OnToolButtonRefresh);
    connect(m_buttonClose, &QPushButton::clicked, this, &QDialog::accept);

    // Off until the first refresh knows the drive and the medium.
    m_buttonErase->setEnabled(false);
    m_buttonEject->setEnabled(false);
}

QAction* CMenu::addMenuCommand(QMenuBar* menuBar, QAction* before)
{
    auto* menu = new QMenu(tr("&Disc"), menuBar);
    if (before)
        menuBar->insertMenu(before, menu);
    else
        menuBar->addMenu(menu);
    m_actionDriveMedium = menu->addAction(QStringLiteral("Drive and Medium…"));
    connect(m_actionDriveMedium, &QAction::triggered, this, &CMenu::OnMenuToolDriveMedium);
    return m_actionDriveMedium;
}

void CMenu::OnMenuToolDriveMedium()
{
    // The command can be triggered again while the panel is up; a second exec on the same dialog
    // must not start.
    if (isVisible())
        return;
    exec();
}

void CMenu::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events can come more than once per opening, such as after minimizing, so the flag lets
    // only the first ask the drive; done sets it again for the next opening.
    if (!m_isFirst)
        return;
    m_isFirst = false;
    // After the panel is up: asking the drive may show a progress dialog over it.
    QMetaObject::invokeMethod(this, &CMenu::OnToolButtonRefresh, Qt::QueuedConnection);
}

void CMenu::done(int result)
{
    // A drive call still running keeps the panel: its progress dialog is on top anyway.
    if (m_dlgDiscProgress->isRunning())
        return;
    m_isFirst = true;
    QDialog::done(result);
}

void CMenu::OnToolButtonRefresh()
{
    getDriveInfo();
    getMediumInfo();
}

void CMenu::getDriveInfo()
{
    m_textCurrentDrive->setText(QString::fromStdString(cdtext::driveName(m_devDrive.drive())));
    // The image drive has no tray to open.
    m_buttonEject->setEnabled(m_devDrive.isSet() && !m_devDrive.drive()->isImage);
}

void CMenu::getMediumInfo()
{
    // No drive: no medium and nothing to report.
    ResultOf<MediaInfo> asked = ResultOf<MediaInfo>::success(MediaInfo{});
    // Without a drive the default success stands, so the fields below are still rewritten and the
    // problem text is hidden.
    if (m_devDrive.isSet()) {
        const QString name = QString::fromStdString(m_devDrive.drive()->name());
        std::optional<ResultOf<MediaInfo>> report =
            m_dlgDiscProgress->run(tr("Reading the disc in %1…").arg(name), CDiscProgressDialog::Kind::Query,
                                   discMediumJob(m_disc), DiscDriveRequest{m_devDrive.index()}, m_alerts);
        // Empty means another call holds the progress dialog: the medium texts and Erase stay as
        // they were.
        if (!report)
            return;
        asked = std::move(*report);
    }
    // A drive that could not be asked shows as holding an unknown medium, with the reason.
    const MediaInfo info = asked ? asked.value() : MediaInfo{};
    m_textMediumType->setText(QString::fromStdString(cdtext::mediumType(info)));
    m_textMediumState->setText(QString::fromStdString(cdtext::mediumState(info)));
    m_buttonErase->setEnabled(cdtext::eraseAllowed(info));
    m_textProblem->setText(QString::fromStdString(asked.reason()));
    m_textProblem->setVisible(!asked);
}

void CMenu::OnToolButtonErase()
{
    if (!m_devDrive.isSet() || !m_buttonErase->isEnabled())
        return;
    // Index and name are taken once, before the question opens, so the erase goes to the index
    // read along with the name the user was asked about, even if the current drive changes
    // meanwhile.
    const int drive = m_devDrive.index();
    const std::string name = m_devDrive.drive()->name();
    // One click must never wipe a disc.
    if (m_alerts.show(cdtext::eraseQuestion(name)) != 1)
        return;
    // Operation shows progress and Cancel. An empty return becomes a failure with the busy text,
    // so the user is told an outcome either way.
    const Result result =
        m_dlgDiscProgress
            ->run(QString::fromLatin1(cdtext::kEraseDescription), CDiscProgressDialog::Kind::Operation,
                  discEraseJob(m_disc), DiscDriveRequest{drive}, m_alerts)
            .value_or(Result::failure(cdtext::driveBusyText()));
    m_alerts.show(cdtext::eraseResult(result));
}

void CMenu::OnToolButtonEject()
{
    if (!m_devDrive.isSet())
        return;
    const int drive = m_devDrive.index();
    const QString name = QString::fromStdString(m_devDrive.drive()->name());
    // Run as a Query: a slow eject shows its text but no phase and no Cancel.
    const Result result =
        m_dlgDiscProgress
            ->run(tr("Ejecting the disc in %1…").arg(name), CDiscProgressDialog::Kind::Query,
                  discEjectJob(m_disc), DiscDriveRequest{drive}, m_alerts)
            .value_or(Result::failure(cdtext::driveBusyText()));
    if (!result.ok()) {
        m_alerts.inform("The disc could not be ejected.", result.reason());
        return;
    }
    // The order matters: the refresh sets Erase by the medium it reads, so switching it off first
    // could be undone. It then stays off until the next refresh.
    OnToolButtonRefresh();
    m_buttonErase->setEnabled(false);
}

}  // namespace sonnelo
