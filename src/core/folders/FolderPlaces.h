#pragma once

#include "platform/FileSystem.h"
#include "platform/Workspace.h"

#include <istream>
#include <string>
#include <vector>

namespace sonnelo {

// One top-level entry of the folder tree, as a file manager's places: the name shown
// and the folder's full path.
struct FolderPlace {
    std::string name;
    std::string path;

    bool operator==(const FolderPlace& other) const { return name == other.name && path == other.path; }
};

// The folder tree's places, in order: the home folder, the music folder when there is
// one (an empty path: none), each mounted removable medium, then the whole file system.
// A folder already listed is not listed again, so the tree never shows one place twice.
std::vector<FolderPlace> folderTreePlaces(const std::string& home, const std::string& music,
                                          const std::vector<Volume>& media);

// The XDG_MUSIC_DIR of a user-dirs.dirs file ("$HOME/Music" or an absolute path), with
// $HOME replaced by home; empty when the file names none, or names the home folder
// itself (which is how a user turns the folder off).
std::string musicFolderFromUserDirs(std::istream& userDirs, const std::string& home);

// The index of the innermost place that holds the folder (the place itself or a folder
// below it, by whole path components); -1 when none does.
int placeHolding(const std::vector<FolderPlace>& places, const std::string& folder);

// Whether folder is path or lies below it, by whole path components.
bool isFolderWithin(const std::string& folder, const std::string& path);

// Makes a new folder in parent named "New Folder", or "New Folder 2", "New Folder 3"...
// when that name is taken; created receives its full path. On failure, the system's
// reason.
[[nodiscard]] Result makeNewFolder(FileSystem& fs, const std::string& parent, std::string& created);

// Why a folder cannot take the name: "" when it can. Empty names, "/", "." and ".."
// name no folder; a name beginning with "." would hide the folder from the tree.
std::string folderNameRefusal(const std::string& name);

// Renames the folder at path to newName in the same parent, never replacing anything;
// renamed receives the new path. On failure, why: the name's refusal, "NAME is
// already there." (kind Exists), or the system's reason. The same name is no change.
[[nodiscard]] Result renameFolder(FileSystem& fs, const std::string& path, const std::string& newName,
                                  std::string& renamed);

}  // namespace sonnelo
