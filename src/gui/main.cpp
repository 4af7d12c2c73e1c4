#include "cd/CdTrackFeeds.h"
#include "cd/CueBinDiscRecording.h"
#include "gui/audition/CAudition.h"
#include "gui/audition/QtAudioOutput.h"
#include "gui/cdwriter/CCdWriter.h"
#include "gui/cdwriter/CDiscProgressDialog.h"
#include "gui/cdwriter/CMenu.h"
#include "gui/export/CPcToVek.h"
#include "gui/import/CVekToPc.h"
#include "gui/shell/CEjectCommand.h"
#include "gui/shell/CQuitGuard.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/QtAlerts.h"
#include "gui/shell/UDisksEjector.h"
#include "gui/widgets/CDirectoryTree.h"
#include "gui/widgets/CDirectoryTreeView.h"
#include "gui/widgets/UserFolderPlaces.h"
#include "linux/CompositeDiscRecording.h"
#include "linux/LinuxWorkspace.h"
#include "linux/LocalFileSystem.h"

#include "SonneloVersion.h"

#include <QApplication>
#include <QIcon>
#include <QMenuBar>
#include <QTreeView>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The icon of the theme (installed as "sonnelo" in hicolor), else the bundled PNGs.
QIcon applicationIcon()
{
    QIcon bundled;
    for (int size : {16, 32, 48, 64, 128, 256})
        bundled.addFile(QStringLiteral(":/icons/sonnelo-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("sonnelo"), bundled);
}

}  // namespace

int main(int argc, char* argv[])
{
    // Answered before QApplication, which needs a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("sonnelo %s\n", SONNELO_VERSION);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonnelo"));
    // The desktop file's name without .desktop: the taskbar finds the entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.sonnelo.Sonnelo"));
    QApplication::setWindowIcon(applicationIcon());

    sonnelo::LinuxWorkspace workspace;
    sonnelo::LocalFileSystem& fs = sonnelo::LocalFileSystem::instance();
    sonnelo::FileSystem::setCurrent(&fs);
    sonnelo::QtAlerts alerts;
    // Outlives the window: the CD panels use it until they are gone.
    const std::unique_ptr<sonnelo::DiscRecording> disc = sonnelo::CompositeDiscRecording::makeSystem(
        sonnelo::CdTrackFeeds::instance(), std::make_unique<sonnelo::CueBinDiscRecording>());

    // The tab widget takes ownership of the panels.
    auto* importPanel = new sonnelo::CVekToPc(fs, workspace, alerts);
    sonnelo::MainPanels panels;
    panels.vekToPcPage = importPanel;
    panels.vekToPc = importPanel;
    auto* exportPanel = new sonnelo::CPcToVek(fs, workspace, alerts);
    panels.pcToVekPage = exportPanel;
    panels.pcToVek = exportPanel;
    auto* cdWriter = new sonnelo::CCdWriter(fs, alerts, *disc);
    panels.cdWriterPage = cdWriter;
    panels.cdWriter = cdWriter;
    sonnelo::MainWindow window(workspace, panels);
    window.setAlerts(&alerts);
    for (sonnelo::CRecorderPanel* panel : {static_cast<sonnelo::CRecorderPanel*>(importPanel),
                                           static_cast<sonnelo::CRecorderPanel*>(exportPanel),
                                           static_cast<sonnelo::CRecorderPanel*>(cdWriter)})
        panel->setLinkAlerts(&alerts);
    // One sound at a time, whichever panel plays it.
    sonnelo::QtAudioOutput audioOutput;
    sonnelo::CAudition audition(audioOutput);
    importPanel->setAudition(&audition);
    exportPanel->setAudition(&audition);
    cdWriter->setAudition(&audition);
    window.setAudition(&audition);
    importPanel->setProgressWindow(window.progressWindow());
    exportPanel->setProgressWindow(window.progressWindow());
    sonnelo::CMenu driveMedium(*disc, alerts, cdWriter->currentDrive(), &window);
    driveMedium.addMenuCommand(window.menuBar(), window.helpMenuAction());
    // A burn or an erase is stopped by a quit as an import is; a logout (SIGTERM, SIGHUP)
    // quits as a confirmed close does.
    window.quitGuard()->addRunner(driveMedium.progressDialog());
    window.quitGuard()->addRunner(cdWriter->progressDialog());
    // A mount change under a burn, an erase or a drive question reaches the lists when it
    // has ended, as one under an import does.
    window.holdVolumesDuringRuns(driveMedium.progressDialog());
    window.holdVolumesDuringRuns(cdWriter->progressDialog());
    window.quitGuard()->installSignalHandlers();
    window.quitGuard()->watchWindowClose(&window);
    sonnelo::UDisksEjector ejector;
    // A transfer runs behind a modal window; its disk must stay.
    sonnelo::CEjectCommand eject(window, ejector, alerts,
                                 [] { return QApplication::activeModalWidget() != nullptr; });
    eject.addMenuCommand(window.recorderMenu());
    QApplication::setQuitOnLastWindowClosed(window.main().applicationShouldTerminateAfterLastWindowClosed());

    // The folder tree of the computer's places; it shows the folder of the last run (the
    // home folder when there is none or it is gone), opened down to it.
    sonnelo::CDirectoryTree tree(workspace.applicationFolder(), sonnelo::userFolderPlaces(workspace), fs);
    window.setFolderModel(&tree, [&tree](const QModelIndex& index) { return tree.getPath(index); });
    if (auto* treeView = qobject_cast<sonnelo::CDirectoryTreeView*>(window.folderView()))
        treeView->setFolderServices(&fs, &alerts);
    const std::string remembered = sonnelo::MainWindow::rememberedFolder();
    window.showFolder(remembered.empty() ? sonnelo::userHomeFolder() : remembered);
    // A disk plugged in or pulled out comes and goes among the places too.
    QObject::connect(&window, &sonnelo::MainWindow::volumesChanged, &tree,
                     [&tree, &workspace] { tree.setPlaces(sonnelo::userFolderPlaces(workspace)); });

    // The visible panel starts with the shared selection, as after a tab switch.
    window.main().willSelectTab(window.selectedTabIdentifier());

    window.show();
    return app.exec();
}
