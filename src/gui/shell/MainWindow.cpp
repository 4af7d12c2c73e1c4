/*
 * Builds the main window and ties the folder tree, the tabs, the menus and the disk watching to
 * CMain. A pick in the tree and a call to showFolder both end in CMain's shouldSelectFolder, a tab
 * change in willSelectTab. Mount changes and finished ejects only ask m_refreshHold for a refresh;
 * it calls back refreshVolumes, which rebuilds the lists, tells the listeners and may warn about a
 * lost song. The layout is restored before CMain's start-up runs, and it is saved together with
 * the chosen folder when the window closes or the quit guard reports quitting.
 */
#include "gui/shell/MainWindow.h"

#include "gui/audition/CAudition.h"

#include "SonneloVersion.h"
#include "gui/shell/CMountWatcher.h"
#include "gui/shell/CProgressWindow.h"
#include "gui/shell/CQuitGuard.h"
#include "gui/shell/CRecorderPanel.h"
#include "gui/shell/CRefreshHold.h"
#include "gui/shell/QtAlerts.h"
#include "gui/shell/Settings.h"
#include "gui/widgets/CChooseFolderButton.h"
#include "gui/widgets/CDirectoryTree.h"
#include "gui/widgets/CDirectoryTreeView.h"
#include "gui/widgets/CPopupComboBox.h"
#include "platform/Alerts.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>

namespace sonnelo {

MainWindow::MainWindow(const Workspace& workspace, MainPanels panels, QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Sonnelo"));

    m_treeDirectory = new CDirectoryTreeView;
    m_treeDirectory->setObjectName(QStringLiteral("folderTree"));
    m_treeDirectory->setHeaderHidden(true);
    m_treeDirectory->setSelectionMode(QAbstractItemView::SingleSelection);
    m_treeDirectory->setMinimumWidth(180);

    m_tabPanel = new QTabWidget;
    // The order of these three calls decides both the tab order and the slots in m_panels, which
    // are handed to CMain by position below.
    addPanel(panels.vekToPcPage, panels.vekToPc, tr("Import"), kTabVekToPc);
    addPanel(panels.pcToVekPage, panels.pcToVek, tr("Export"), kTabPcToVek);
    addPanel(panels.cdWriterPage, panels.cdWriter, tr("CD Writer"), kTabCdWriter);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->addWidget(m_treeDirectory);
    m_splitter->addWidget(m_tabPanel);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // The tree starts narrow: the panels' tables need the width more. The user's own
    // sizes come back in restoreSettings.
    m_splitter->setSizes({200, 824});
    setCentralWidget(m_splitter);

    m_dlgProgress = new CProgressWindow(this);
    m_quitGuard = new CQuitGuard(this);
    m_quitGuard->addRunner(m_dlgProgress);
    // The callback reaches m_main, which is created only further down, so no refresh may run
    // before that.
    m_refreshHold = new CRefreshHold([this] { refreshVolumes(); }, this);
    m_refreshHold->holdDuringRuns(m_dlgProgress);
    connect(m_quitGuard, &CQuitGuard::quitting, this, &MainWindow::saveSettings);

    // CMain gets the panels by reference, so all three slots must have been filled by addPanel
    // first. The window itself goes in as the tab view.
    m_main = std::make_unique<CMain>(workspace, *m_panels[0], *m_panels[1], *m_panels[2], *this);

    // Each panel's "Choose Folder…" picks a folder the way the tree does.
    for (CChooseFolderButton* chooser : m_tabPanel->findChildren<CChooseFolderButton*>()) {
        // The folder is read each time the button asks, not copied now, so the dialog starts from
        // whatever folder is chosen at that moment.
        chooser->setStartFolderSource([this] { return QString::fromStdString(m_main->dirPath()); });
        connect(chooser, &CChooseFolderButton::folderChosen, this,
                [this](const QString& path) { showFolder(path.toStdString()); });
    }
    QMenu* file = menuBar()->addMenu(tr("&File"));
    m_actionQuit = file->addAction(tr("&Quit"));
    // Some desktops bind no key to Quit; Ctrl+Q is what every Linux user tries.
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    // The first shortcut in the list is the one the menu shows. With no binding from the desktop
    // the list becomes just Ctrl+Q; if the desktop already has it, the list stays as it is.
    if (!quitKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Q)))
        quitKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_actionQuit->setShortcuts(quitKeys);
    m_actionQuit->setMenuRole(QAction::QuitRole);
    // Quit goes through close(), so closeEvent can still ask about a running job and save the
    // settings.
    connect(m_actionQuit, &QAction::triggered, this, &QWidget::close);

    QMenu* recorder = menuBar()->addMenu(tr("&Recorder"));
    m_recorderMenu = recorder;
    m_actionRescan = recorder->addAction(tr("Rescan Recorder Volumes"));
    m_actionRescan->setShortcut(QKeySequence::Refresh);
    // A rescan announces volumesChanged even when the same volumes are found, unlike
    // updateVolumes, which stays silent then.
    connect(m_actionRescan, &QAction::triggered, this, [this] {
        m_main->enumVekDrive();
        emit volumesChanged();
    });
    // Disks plugged in or pulled out show up in the lists by themselves.
    m_mountWatcher = new CMountWatcher(workspace.mountChangeFile(), this);
    connect(m_mountWatcher, &CMountWatcher::mountsChanged, this, &MainWindow::mountsChanged);

    // Connected after the tabs exist: adding the first tab reports a change too.
    connect(m_tabPanel, &QTabWidget::currentChanged, this,
            [this](int index) { m_main->willSelectTab(tabIdentifier(index).toStdString()); });

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    m_helpMenu = help->menuAction();
    m_actionAbout = help->addAction(tr("About Sonnelo"));
    m_actionAbout->setMenuRole(QAction::AboutRole);
    connect(m_actionAbout, &QAction::triggered, this,
            [this] { QMessageBox::about(this, tr("About Sonnelo"), aboutText()); });

    // The default size has to be set before restoreSettings, which leaves it alone when there is
    // no usable geometry.
    resize(1024, 700);
    restoreSettings();
    // Start-up comes last, so that whatever it selects finds the menus, the connections and the
    // layout in place.
    m_main->awakeFromNib();
}

// The player is not stored; only the connections are made, and Qt drops them when either end is
// destroyed. A second call with another player would add to the first one's connections, not
// replace them.
void MainWindow::setAudition(CAudition* audition)
{
    connect(m_tabPanel, &QTabWidget::currentChanged, audition, &CAudition::stop);
    connect(this, &MainWindow::volumesChanged, audition, &CAudition::stop);
}

void MainWindow::restoreSettings()
{
    const QSettings store(QString::fromLatin1(settings::kOrganisation),
                          QString::fromLatin1(settings::kApplication));
    // Nothing remembered, or from a screen that is gone: the default size stands.
    restoreGeometry(store.value(QString::fromLatin1(settings::kWindowGeometry)).toByteArray());
    m_splitter->restoreState(store.value(QString::fromLatin1(settings::kSplitterState)).toByteArray());
}

void MainWindow::saveSettings() const
{
    QSettings store(QString::fromLatin1(settings::kOrganisation),
                    QString::fromLatin1(settings::kApplication));
    store.setValue(QString::fromLatin1(settings::kWindowGeometry), saveGeometry());
    store.setValue(QString::fromLatin1(settings::kSplitterState), m_splitter->saveState());
    store.setValue(QString::fromLatin1(settings::kLastFolder), QString::fromStdString(m_main->dirPath()));
}

std::string MainWindow::rememberedFolder()
{
    const QSettings store(QString::fromLatin1(settings::kOrganisation),
                          QString::fromLatin1(settings::kApplication));
    const QString folder = store.value(QString::fromLatin1(settings::kLastFolder)).toString();
    if (folder.isEmpty())
        return {};
    // A disk unplugged or a folder removed since: home, rather than a tree opened at nothing.
    if (!QFileInfo(folder).isDir())
        return QDir::homePath().toStdString();
    return folder.toStdString();
}

void MainWindow::setAlerts(Alerts* alerts)
{
    m_pAlerts = alerts;
    // The cast gives null when the alerts are of another kind or null themselves, so the guard's
    // second argument is set only for real message boxes.
    m_quitGuard->setAlerts(alerts, dynamic_cast<QtAlerts*>(alerts));
}

// Ignoring the event is what keeps the window open when the user decides to let a job go on.
// Nothing is saved in that case.
void MainWindow::closeEvent(QCloseEvent* event)
{
    // A job under way is stopped, or kept when the user says so.
    if (!m_quitGuard->confirmQuit()) {
        event->ignore();
        return;
    }
    saveSettings();
    QMainWindow::closeEvent(event);
}

MainWindow::~MainWindow() = default;

void MainWindow::addPanel(QWidget* page, CPanel* panel, const QString& title, const char* identifier)
{
    Q_ASSERT(page && panel);
    page->setObjectName(QString::fromLatin1(identifier));
    // The identifier is kept on the page because the tab's title is translated and cannot serve as
    // a key; tabIdentifier reads it back.
    page->setProperty("tabIdentifier", QString::fromLatin1(identifier));
    // The count before addTab is the index the new tab will get, so slot i belongs to tab i: with
    // one tab present, the next panel goes to slot 1. The array has three slots, so a fourth call
    // would write past it.
    m_panels[m_tabPanel->count()] = panel;
    m_tabPanel->addTab(page, title);
}

void MainWindow::setFolderModel(QAbstractItemModel* model,
                                std::function<std::string(const QModelIndex&)> getPath)
{
    // Fetched before setModel, because afterwards the view only returns the new selection model.
    QItemSelectionModel* oldSelection = m_treeDirectory->selectionModel();
    m_getPath = std::move(getPath);
    m_treeDirectory->setModel(model);
    // setModel makes a new selection model and leaves the old one to us.
    if (oldSelection && oldSelection != m_treeDirectory->selectionModel())
        oldSelection->deleteLater();
    // The connection belongs to the selection model, not to the view, so it must be made anew for
    // each model that is set.
    if (QItemSelectionModel* selection = m_treeDirectory->selectionModel()) {
        connect(selection, &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current) { folderChosen(current); });
    }
}

void MainWindow::folderChosen(const QModelIndex& index)
{
    // Clearing the selection, as showFolder does for a folder the tree cannot show, reports an
    // invalid current index. It must not reach the path lookup or CMain.
    if (!index.isValid() || !m_getPath)
        return;
    m_main->shouldSelectFolder(m_getPath(index));
}

void MainWindow::mountsChanged()
{
    m_refreshHold->request();
}

void MainWindow::holdVolumesDuringRuns(CWorkRunner* runner)
{
    m_refreshHold->holdDuringRuns(runner);
}

// Only one folder is remembered, so a later eject takes the place of an earlier one. Resetting the
// flag keeps a refresh still owed to the earlier eject from clearing the folder just noted.
void MainWindow::ejectStarted(const Volume& volume)
{
    m_strEjectFolder = volume.folder;
    m_ejectEndedFlg = false;
}

void MainWindow::ejectEnded(bool ejected)
{
    if (!ejected) {
        m_strEjectFolder.clear();
        return;
    }
    // The mount table says so too, but the lists need not wait for it.
    m_ejectEndedFlg = true;
    // The refresh may have to wait for a running job, so the ejected folder stays noted until
    // refreshVolumes has used it.
    m_refreshHold->request();
}

// The folder is cleared after updateVolumes, which still needs it to keep quiet. A refresh that
// comes while the eject is under way finds the flag unset and leaves the folder noted, so the
// silence lasts until the refresh after the eject's end.
void MainWindow::refreshVolumes()
{
    updateVolumes();
    if (m_ejectEndedFlg) {
        m_ejectEndedFlg = false;
        m_strEjectFolder.clear();
    }
}

void MainWindow::updateVolumes()
{
    // This must be a copy: volumesChanged may replace CMain's list, while the old one is needed
    // for the comparison and chosenNow points into it.
    const std::vector<Volume> before = m_main->volumes();
    const Volume* chosenNow = volumeAt(before, m_main->vekDriveIdx());
    const Volume chosen = chosenNow ? *chosenNow : Volume{};
    std::string song;
    // The song is read before the lists are rebuilt, since the rebuild may change the combo box.
    // Only the tab in front counts; if it has no song combo, or nothing is picked in it, the song
    // stays empty and no warning follows.
    if (auto* panel = dynamic_cast<CRecorderPanel*>(m_tabPanel->currentWidget());
        panel && panel->songCombo()->currentIndex() >= 0)
        song = panel->songCombo()
                   ->itemText(panel->songCombo()->currentIndex())
                   .toStdString();  // not a typed name

    m_main->volumesChanged();
    // A mount change that leaves the volumes as they were ends here, without a signal that would
    // stop the player.
    if (m_main->volumes() == before)
        return;
    // Sent before the warning below, so the listeners hear of the change before the user is told.
    emit volumesChanged();

    // With no chosen volume this starts out true and rules out a warning. Otherwise the folder
    // must still be in the new list: if /media/A was chosen and only /media/B is left, it ends
    // false, and the warning is given unless m_strEjectFolder is /media/A.
    bool chosenStays = chosen.folder.empty();
    for (const Volume& volume : m_main->volumes())
        chosenStays = chosenStays || volume.folder == chosen.folder;
    const bool ejected = !chosen.folder.empty() && chosen.folder == m_strEjectFolder;
    if (m_pAlerts && !chosenStays && !ejected && !song.empty())
        m_pAlerts->warn("The song " + song + " is no longer on the recorder disk.",
                        chosen.displayName + " has been unplugged or unmounted.");
}

void MainWindow::showFolder(const std::string& path)
{
    // A model that is not a CDirectoryTree gives null here and is handled like a path the tree
    // does not show.
    auto* tree = qobject_cast<CDirectoryTree*>(m_treeDirectory->model());
    const QModelIndex index = tree ? tree->revealPath(path) : QModelIndex();
    if (index.isValid()) {
        // The rows above are expanded so that the folder can be seen when the view scrolls to it.
        for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
            m_treeDirectory->expand(above);
        // A change of the current row runs folderChosen through the selection model, so CMain
        // normally has the folder already when it is compared below.
        m_treeDirectory->setCurrentIndex(index);
        m_treeDirectory->scrollTo(index);
    } else if (QItemSelectionModel* selection = m_treeDirectory->selectionModel()) {
        // The tree does not show it (a hidden folder): no other row may look chosen.
        selection->clear();
    }
    // Already the tree's current row, or not in the tree: no pick reported it.
    if (m_main->dirPath() != path)
        m_main->shouldSelectFolder(path);
}

QString MainWindow::aboutText()
{
    return tr("Sonnelo %1\n\nMoves audio between a multitrack recorder's disk and the computer, "
              "and writes audio CDs.")
        .arg(QStringLiteral(SONNELO_VERSION));
}

std::string MainWindow::selectedTabIdentifier() const
{
    return tabIdentifier(m_tabPanel->currentIndex()).toStdString();
}

QString MainWindow::tabIdentifier(int index) const
{
    // An index without a tab, such as the -1 that currentIndex gives when there are no tabs,
    // yields no page and so an empty identifier.
    QWidget* page = m_tabPanel->widget(index);
    return page ? page->property("tabIdentifier").toString() : QString();
}

CPanel* MainWindow::panel(int tabIndex) const
{
    // The bound is the size of m_panels and must change with it.
    if (tabIndex < 0 || tabIndex >= 3)
        return nullptr;
    return m_panels[tabIndex];
}

}  // namespace sonnelo
