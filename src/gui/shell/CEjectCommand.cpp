/*
 * Puts an eject command in a menu and carries it out: it refuses during a transfer, looks up the
 * chosen volume in the main window, ejects it, and has the window update its lists only if that
 * succeeded.
 */
#include "gui/shell/CEjectCommand.h"

#include "gui/shell/MainWindow.h"
#include "platform/Alerts.h"
#include "platform/VolumeEjector.h"

#include <QAction>
#include <QMenu>

namespace sonnelo {

CEjectCommand::CEjectCommand(MainWindow& window, VolumeEjector& ejector, Alerts& alerts,
                             std::function<bool()> isTransferRunning)
    : QObject(&window)
    , m_window(window)
    , m_ejector(ejector)
    , m_alerts(alerts)
    , m_isTransferRunning(std::move(isTransferRunning))
{
    m_actionEject = new QAction(tr("Eject Recorder Disk…"), this);
    m_actionEject->setObjectName(QStringLiteral("ejectRecorderDisk"));
    connect(m_actionEject, &QAction::triggered, this, &CEjectCommand::OnMenuEject);
}

void CEjectCommand::addMenuCommand(QMenu* menu)
{
    // Adding the action does not hand it over: it still belongs to this object.
    menu->addAction(m_actionEject);
}

void CEjectCommand::OnMenuEject()
{
    // An empty callback counts as no transfer running.
    if (m_isTransferRunning && m_isTransferRunning()) {
        m_alerts.warn("The recorder disk cannot be ejected while a transfer is running.",
                      "Wait until it has finished, or cancel it.");
        return;
    }
    const CMain& main = m_window.main();
    // The pointer is null when the index selects no volume.
    const Volume* chosen = volumeAt(main.volumes(), main.vekDriveIdx());
    if (!chosen) {
        m_alerts.inform("No recorder disk is chosen.");
        return;
    }
    const Volume volume = *chosen;  // the lists are rebuilt below
    const Result ejected = m_ejector.eject(volume);
    if (!ejected) {
        // On failure the lists stay as they are, so the disk remains chosen and can be tried
        // again.
        m_alerts.warn(volume.displayName + " could not be ejected.", ejected.reason());
        return;
    }
    // The mount table says so too, but the lists need not wait for it.
    m_window.volumeEjected();
    m_alerts.inform("It is now safe to unplug " + volume.displayName + ".");
}

}  // namespace sonnelo
