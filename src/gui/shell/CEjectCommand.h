#pragma once

#include "platform/Result.h"
#include "platform/Workspace.h"

#include <QObject>

#include <functional>

class QAction;
class QMenu;

namespace sonnelo {

class Alerts;
class MainWindow;
class VolumeEjector;

// "Recorder > Eject Recorder Disk…": ejects the chosen recorder volume, refuses while a
// transfer runs, and says when the disk may be unplugged or why it may not. The eject
// runs while the window goes on; until it has answered, the command is disabled, reads
// "Ejecting NAME…" and the pointer shows that work goes on.
class CEjectCommand : public QObject {
    Q_OBJECT
public:
    // isTransferRunning: true while an import, export or burn is at work.
    CEjectCommand(MainWindow& window, VolumeEjector& ejector, Alerts& alerts,
                  std::function<bool()> isTransferRunning);
    ~CEjectCommand() override;

    // Adds the command to the menu (the Recorder menu).
    void addMenuCommand(QMenu* menu);
    QAction* action() const { return m_actionEject; }

    // An eject has started and not yet answered.
    bool isEjecting() const { return m_ejectingFlg; }

    void OnMenuEject();

private:
    void ejectFinished(const Volume& volume, const Result& ejected);
    // The command as it reads while volume is ejected; nullptr: as it reads when free.
    void showEjecting(const Volume* volume);

    MainWindow& m_window;
    VolumeEjector& m_ejector;
    Alerts& m_alerts;
    std::function<bool()> m_isTransferRunning;
    QAction* m_actionEject = nullptr;
    bool m_ejectingFlg = false;
};

}  // namespace sonnelo
