#pragma once

#include "gui/shell/CMain.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

class QAbstractItemModel;
class QAction;
class QMenu;
class QModelIndex;
class QSplitter;
class QTabWidget;
class QTreeView;

namespace sonnelo {

class Alerts;
class CAudition;
class CMountWatcher;
class CPanel;
class CProgressWindow;
class CQuitGuard;
class CRefreshHold;
class CWorkRunner;
class Workspace;

// The three panels of the main window, each a page widget and its contract; all six
// are set.
struct MainPanels {
    QWidget* vekToPcPage = nullptr;
    CPanel* vekToPc = nullptr;
    QWidget* pcToVekPage = nullptr;
    CPanel* pcToVek = nullptr;
    QWidget* cdWriterPage = nullptr;
    CPanel* cdWriter = nullptr;
};

// The main window: the folder tree on the left, the Import, Export and CD Writer tabs
// on the right, and the menu command that discovers the recorder volumes again. It
// wires the tab view and the tree to CMain and runs CMain's start-up when built.
class MainWindow : public QMainWindow, public CTabView {
    Q_OBJECT
public:
    MainWindow(const Workspace& workspace, MainPanels panels, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The folder tree's model and the full path of one of its rows. The tree's
    // current row goes to CMain as the chosen folder. The model is not owned.
    void setFolderModel(QAbstractItemModel* model, std::function<std::string(const QModelIndex&)> getPath);

    // Makes the folder the chosen one, exactly as a pick in the tree: selected in the
    // tree where the tree shows it, handed to CMain either way.
    void showFolder(const std::string& path);

    // The mounts have changed: the volume lists follow when the removable media did.
    // A disk pulled out while a song on it is chosen gets a warning naming the song.
    // While a job runs the lists stay as they are and follow once, when it has ended.
    // Called by the mount watcher; tests call it directly.
    void mountsChanged();
    // The runs of runner hold the lists back as the progress window's do (the CD
    // dialogs). Not owned; it outlives the window.
    void holdVolumesDuringRuns(CWorkRunner* runner);
    // An eject of volume has begun: its going from the mounts, before the eject has
    // answered, is no surprise and gets no warning.
    void ejectStarted(const Volume& volume);
    // The eject has ended. Ejected: the lists follow (after a running job) without a
    // warning for the disk. Refused: the disk's going would be news again.
    void ejectEnded(bool ejected);
    // Where the warnings go (not owned); none without it.
    // Also where the quit question is asked while a job runs.
    void setAlerts(Alerts* alerts);
    // The player of the panels (not owned): a tab switch and a change of the volumes
    // (a disk unmounted, plugged in, a rescan) stop it.
    void setAudition(CAudition* audition);

    std::string selectedTabIdentifier() const override;

    // Identifier of the tab at index i ("VEKtoPC", "PCtoVEK", "CDWriter").
    QString tabIdentifier(int index) const;

    CMain& main() { return *m_main; }
    CPanel* panel(int tabIndex) const;
    QTabWidget* tabs() const { return m_tabPanel; }
    QTreeView* folderView() const { return m_treeDirectory; }
    QAction* rescanAction() const { return m_actionRescan; }
    QMenu* recorderMenu() const { return m_recorderMenu; }
    CMountWatcher* mountWatcher() const { return m_mountWatcher; }
    QAction* aboutAction() const { return m_actionAbout; }
    // File > Quit: closes the window, which ends the application.
    QAction* quitAction() const { return m_actionQuit; }
    // The Help menu's entry in the menu bar, for menus that belong before it.
    QAction* helpMenuAction() const { return m_helpMenu; }
    // The text of Help > About Sonnelo, with the version.
    static QString aboutText();
    // The computer folder to start in: the one chosen when the application last ended,
    // or the home folder when that is gone; "" when none was remembered.
    static std::string rememberedFolder();
    // Puts the window's size, the splitter and the chosen folder into the settings;
    // done when the window closes.
    void saveSettings() const;

    // The one progress window the panels run their operations in.
    CProgressWindow* progressWindow() const { return m_dlgProgress; }
    // Closing the window, Ctrl+Q or a signal while a job runs (CQuitGuard); the
    // progress window is among its runners.
    CQuitGuard* quitGuard() const { return m_quitGuard; }

signals:
    // The volume lists have been rebuilt after a mount change or a rescan.
    void volumesChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void restoreSettings();
    void addPanel(QWidget* page, CPanel* panel, const QString& title, const char* identifier);
    void folderChosen(const QModelIndex& index);
    // The refresh the hold lets through; the eject's last one ends its quiet.
    void refreshVolumes();
    // Rebuilds the lists when the media changed; warns for a chosen song whose disk went
    // unless an eject took it.
    void updateVolumes();

    QTabWidget* m_tabPanel = nullptr;
    QTreeView* m_treeDirectory = nullptr;
    QMenu* m_recorderMenu = nullptr;
    QSplitter* m_splitter = nullptr;
    QAction* m_actionRescan = nullptr;
    QAction* m_actionAbout = nullptr;
    QAction* m_actionQuit = nullptr;
    QAction* m_helpMenu = nullptr;
    CProgressWindow* m_dlgProgress = nullptr;
    CMountWatcher* m_mountWatcher = nullptr;
    CQuitGuard* m_quitGuard = nullptr;
    CRefreshHold* m_refreshHold = nullptr;
    std::string m_strEjectFolder;  // the volume an eject takes away: no warning for it
    bool m_ejectEndedFlg = false;  // the next refresh is the eject's last
    Alerts* m_pAlerts = nullptr;
    CPanel* m_panels[3] = {nullptr, nullptr, nullptr};
    std::function<std::string(const QModelIndex&)> m_getPath;
    std::unique_ptr<CMain> m_main;
};

}  // namespace sonnelo
