// Starts the real main window offscreen on the real workspace and prints what the
// Import tab offers: the volume list, the selected song and the tracks offered.
#include "gui/cdwriter/CCdWriter.h"
#include "gui/export/CPcToVek.h"
#include "gui/import/CVekToPc.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/QtAlerts.h"
#include "gui/widgets/CPopupComboBox.h"
#include "cd/CueBinDiscRecording.h"
#include "linux/LinuxWorkspace.h"
#include "linux/LocalFileSystem.h"
#include "support/ToolArgs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // After Qt has taken its own options out of argv.
    const char* usage = "e2e_gui_probe [VOLUME_DISPLAY_NAME]";
    if (const int status = sonnelo::test::checkToolArgs(argc, argv, usage); status >= 0)
        return status;
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    // The probe neither reads nor writes the user's remembered window and folders.
    QStandardPaths::setTestModeEnabled(true);
    sonnelo::LinuxWorkspace workspace;
    sonnelo::LocalFileSystem fs;
    // The formats reach files through the installed layer, as in the application.
    const sonnelo::FileSystem::ScopedCurrent installed(fs);
    sonnelo::QtAlerts alerts;
    // The image drive only: the probe asks no real CD drive.
    sonnelo::CueBinDiscRecording disc;
    auto* importPanel = new sonnelo::CVekToPc(fs, workspace, alerts);
    auto* exportPanel = new sonnelo::CPcToVek(fs, workspace, alerts);
    auto* cdWriter = new sonnelo::CCdWriter(fs, alerts, disc);
    sonnelo::MainPanels panels{importPanel, importPanel, exportPanel, exportPanel, cdWriter, cdWriter};
    sonnelo::MainWindow window(workspace, panels);

    const QComboBox* volumes = importPanel->volumeCombo();
    for (int i = 0; i < volumes->count(); ++i)
        std::printf("volume\t%s\n", volumes->itemText(i).toUtf8().constData());
    // Pick the volume asked for, as a user would.
    if (argc > 1) {
        const int index = volumes->findText(QString::fromLocal8Bit(argv[1]));
        importPanel->vekDriveComboSetCurSel(index);
        importPanel->songNameComboSetCurSel(0);
    }
    std::printf("song\t%s\n", importPanel->songCombo()->currentText().toUtf8().constData());
    std::string tracks;
    for (int tag = 0; tag < 16; ++tag) {
        QAbstractButton* cell = importPanel->trackMatrix()->button(tag);
        if (cell->isEnabled() && cell->isChecked())
            tracks += (tracks.empty() ? "" : ",") + std::to_string(tag + 1);
    }
    std::printf("tracks\t%s\n", tracks.c_str());
    std::printf("import\t%s\n", importPanel->importButton()->isEnabled() ? "enabled" : "disabled");
    return 0;
}
