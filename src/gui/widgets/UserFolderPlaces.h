#pragma once

#include "folders/FolderPlaces.h"
#include "platform/Workspace.h"

#include <string>
#include <vector>

namespace sonnelo {

// The user's home folder: $HOME, or the system's idea of it when that is unset.
std::string userHomeFolder();

// The user's music folder when it is a real folder other than home: XDG_MUSIC_DIR of
// user-dirs.dirs (in $XDG_CONFIG_HOME, else ~/.config), else the desktop's music
// location; empty when there is none.
std::string userMusicFolder(const std::string& home);

// The folder tree's places for this user and the media mounted now.
std::vector<FolderPlace> userFolderPlaces(const Workspace& workspace);

}  // namespace sonnelo
