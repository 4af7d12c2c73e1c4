/*
 * Carries an eject from the menu command to its answer. OnMenuEject turns away a request it cannot
 * serve, then marks the command busy and hands a copy of the volume to the ejector. The callback
 * leads to ejectFinished, which undoes the busy state and reports the result. The flag and the
 * override cursor are set and cleared as a pair, which the destructor relies on.
 */
#include "gui/shell/CEjectCommand.h"

#include "gui/shell/MainWindow.h"
#include "platform/Alerts.h"
#include "platform/VolumeEjector.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>

namespace sonnelo {

CEjectCommand::CEjectCommand(MainWindow& window, VolumeEjector& ejector, Alerts& alerts,
                             std::function<bool()> isTransferRunning)
    : QObject(&window)
    , m_window(window)
    , m_ejector(ejector)
    , m_alerts(alerts)
    , m_isTransferRunning(std::move(isTransferRunning))
{
    m_actionEject = new QAction(this);
    m_actionEject->setObjectName(QStringLiteral("ejectRecorderDisk"));
    showEjecting(nullptr);
    connect(m_actionEject, &QAction::triggered, this, &CEjectCommand::OnMenuEject);
}

CEjectCommand::~CEjectCommand()
{
    // Gone before the answer (the application ends): the pointer is the application's again.
    if (m_ejectingFlg)
        QGuiApplication::restoreOverrideCursor();
}

void CEjectCommand::addMenuCommand(QMenu* menu)
{
    menu->addAction(m_actionEject);
}

void CEjectCommand::showEjecting(const Volume* volume)
{
    m_actionEject->setText(volume ? tr("Ejecting %1…").arg(QString::fromStdString(volume->displayName))
                                  : tr("Eject Recorder Disk…"));
    m_actionEject->setEnabled(!volume);
}

void CEjectCommand::OnMenuEject()
{
    // One eject at a time: the first one's answer decides what the lists show.
    if (m_ejectingFlg)
        return;
    // An empty std::function throws when called, so it is tested first; without one, no transfer
    // blocks the eject.
    if (m_isTransferRunning && m_isTransferRunning()) {
        m_alerts.warn("The recorder disk cannot be ejected while a transfer is running.",
                      "Wait until it has finished, or cancel it.");
        return;
    }
    const CMain& main = m_window.main();
    const Volume* chosen = volumeAt(main.volumes(), main.vekDriveIdx());
    if (!chosen) {
        m_alerts.inform("No recorder disk is chosen.");
        return;
    }
    const Volume volume = *chosen;  // the lists may be rebuilt before the answer
    // The busy state is complete before eject() is called, so even an answer given from within
    // that call finds everything it has to undo.
    m_ejectingFlg = true;
    showEjecting(&volume);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    m_window.ejectStarted(volume);
    // The answer may come after this object is destroyed; the guarded pointer is null by then and
    // the answer is dropped.
    const QPointer<CEjectCommand> self(this);
    m_ejector.eject(volume, [self, volume](const Result& ejected) {
        if (self)
            self->ejectFinished(volume, ejected);
    });
}

void CEjectCommand::ejectFinished(const Volume& volume, const Result& ejected)
{
    // Freed before either message appears, so the command is usable again on failure as well as
    // success.
    m_ejectingFlg = false;
    QGuiApplication::restoreOverrideCursor();
    showEjecting(nullptr);
    m_window.ejectEnded(static_cast<bool>(ejected));
    if (!ejected) {
        m_alerts.warn(volume.displayName + " could not be ejected.", ejected.reason());
        return;
    }
    m_alerts.inform("It is now safe to unplug " + volume.displayName + ".");
}

}  // namespace sonnelo
