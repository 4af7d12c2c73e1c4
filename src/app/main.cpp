#include "app/MainWindow.h"
#include "platform/LinuxWorkspace.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QTreeView>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonnelo"));

    sonnelo::LinuxWorkspace workspace;
    sonnelo::MainWindow window(workspace);
    QApplication::setQuitOnLastWindowClosed(window.main().applicationShouldTerminateAfterLastWindowClosed());

    // FOLDER TREE: a stand-in model until CDirectoryTree is plugged in here with
    // window.setFolderModel(&tree, [&tree](const QModelIndex& i) { return tree.getPath(i); }).
    QFileSystemModel folders;
    folders.setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folders.setRootPath(QStringLiteral("/"));
    window.setFolderModel(&folders, [&folders](const QModelIndex& index) {
        return folders.filePath(index).toStdString();
    });
    for (int column = 1; column < folders.columnCount(); ++column)
        window.folderView()->hideColumn(column);
    window.folderView()->setRootIndex(folders.index(QStringLiteral("/home")));

    window.show();
    return app.exec();
}
