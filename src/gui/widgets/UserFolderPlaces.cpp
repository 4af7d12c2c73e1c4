/*
 * Finds the user's home and music folders and passes them, with the mounted media, to
 * folderTreePlaces. The home folder comes first because the music lookup needs it, both to locate
 * the configuration and to reject a music folder that is home itself.
 */
#include "gui/widgets/UserFolderPlaces.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <fstream>

namespace sonnelo {

namespace {

bool isOtherRealFolder(const QString& folder, const QString& home)
{
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    // Cleaning both paths makes "/home/ann/" and "/home/ann" compare equal; symbolic links are not
    // resolved.
    return info.isDir() && QDir::cleanPath(info.absoluteFilePath()) != QDir::cleanPath(home);
}

}  // namespace

std::string userHomeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    return QDir::cleanPath(home.isEmpty() ? QDir::homePath() : home).toStdString();
}

std::string userMusicFolder(const std::string& home)
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QString::fromStdString(home) + QStringLiteral("/.config");
    std::ifstream userDirs((config + QStringLiteral("/user-dirs.dirs")).toStdString());
    const QString qhome = QString::fromStdString(home);
    // A missing file, or one naming no usable folder, falls through to the Qt location below.
    if (userDirs) {
        const QString named = QString::fromStdString(musicFolderFromUserDirs(userDirs, home));
        if (isOtherRealFolder(named, qhome))
            return QDir::cleanPath(named).toStdString();
    }
    const QString standard = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // Qt's answer gets the same test, as it may be home or a folder that does not exist.
    return isOtherRealFolder(standard, qhome) ? QDir::cleanPath(standard).toStdString() : std::string();
}

std::vector<FolderPlace> userFolderPlaces(const Workspace& workspace)
{
    const std::string home = userHomeFolder();
    return folderTreePlaces(home, userMusicFolder(home), workspace.removableMedia());
}

}  // namespace sonnelo
