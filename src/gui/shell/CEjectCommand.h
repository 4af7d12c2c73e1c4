#pragma once

#include <QObject>

#include <functional>

class QAction;
class QMenu;

namespace sonnelo {

class Alerts;
class MainWindow;
class VolumeEjector;

// "Recorder > Eject Recorder Disk…": ejects the chosen recorder volume, refuses while a
// transfer runs, and says when the disk may be unplugged or why it may not.
class CEjectCommand : public QObject {
    Q_OBJECT
public:
    // isTransferRunning: true while an import, export or burn is at work.
    CEjectCommand(MainWindow& window, VolumeEjector& ejector, Alerts& alerts,
                  std::function<bool()> isTransferRunning);

    // Adds the command to the menu (the Recorder menu).
    void addMenuCommand(QMenu* menu);
    QAction* action() const { return m_actionEject; }

    void OnMenuEject();

private:
    MainWindow& m_window;
    VolumeEjector& m_ejector;
    Alerts& m_alerts;
    std::function<bool()> m_isTransferRunning;
    QAction* m_actionEject = nullptr;
};

}  // namespace sonnelo
