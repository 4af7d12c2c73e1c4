/*
 * Starts the Qt application, creates the workspace that the main window and folder tree draw on,
 * connects the tree to the window and runs the event loop.
 */
#include "app/MainWindow.h"
#include "platform/LinuxWorkspace.h"
#include "ui/CDirectoryTree.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonnelo"));

    sonnelo::LinuxWorkspace workspace;
    sonnelo::MainWindow window(workspace);
    QApplication::setQuitOnLastWindowClosed(window.main().applicationShouldTerminateAfterLastWindowClosed());

    // The folder tree of the computer, opened down to the application's folder.
    CDirectoryTree tree(workspace.applicationFolder());
    // The callback refers to tree itself, not to a copy.
    window.setFolderModel(&tree, [&tree](const QModelIndex& index) { return tree.getPath(index); });

    window.show();
    return app.exec();
}
