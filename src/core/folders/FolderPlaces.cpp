/*
 * Builds the list of top-level places for a folder tree, finds which of them holds a folder, and
 * creates or renames folders with the names checked first. Paths are compared as plain text, so a
 * place's trailing slashes are cut before it is stored, and the later duplicate and containment
 * tests rely on that. Nothing here keeps state: the file system is passed in, and the two
 * functions that change it hand back the new path through an output argument, set on success
 * alone.
 */
#include "folders/FolderPlaces.h"

#include <string>

namespace sonnelo {

namespace {

std::string withoutTrailingSlash(std::string path)
{
    // The size test keeps the root: "/music//" becomes "/music", while "/" stays "/" instead of
    // turning into an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string lastComponent(const std::string& path)
{
    // "/home/ann/Music" gives "Music". The root is returned whole, since the text after its slash
    // would be an empty name.
    const std::size_t slash = path.rfind('/');
    return (slash == std::string::npos || path.size() == 1) ? path : path.substr(slash + 1);
}

void addPlace(std::vector<FolderPlace>& places, const std::string& name, const std::string& rawPath)
{
    // The first entry for a path wins, so with a home of "/" the later "File System" entry is
    // dropped and the root stays listed as "Home". Empty and relative paths are ignored, which
    // lets callers pass an unset folder without testing it.
    const std::string path = withoutTrailingSlash(rawPath);
    if (path.empty() || path.front() != '/')
        return;
    for (const FolderPlace& place : places) {
        if (place.path == path)
            return;
    }
    places.push_back(FolderPlace{name.empty() ? path : name, path});
}

}  // namespace

std::vector<FolderPlace> folderTreePlaces(const std::string& home, const std::string& music,
                                          const std::vector<Volume>& media)
{
    std::vector<FolderPlace> places;
    addPlace(places, "Home", home);
    addPlace(places, lastComponent(withoutTrailingSlash(music)), music);
    for (const Volume& volume : media)
        addPlace(places, volume.displayName, volume.folder);
    addPlace(places, "File System", "/");
    return places;
}

std::string musicFolderFromUserDirs(std::istream& userDirs, const std::string& home)
{
    const std::string key = "XDG_MUSIC_DIR=";
    std::string line;
    std::string value;
    // The loop runs through the whole file and each well-formed assignment overwrites value, so
    // the last one counts. Commented lines fail the key comparison because "#" comes first.
    while (std::getline(userDirs, line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string raw = line.substr(start + key.size());
        while (!raw.empty() && (raw.back() == '\r' || raw.back() == ' ' || raw.back() == '\t'))
            raw.pop_back();
        if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"')
            continue;
        raw = raw.substr(1, raw.size() - 2);
        // The file's only escapes: a backslash before ", \, $ and `.
        std::string unescaped;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size())
                ++i;
            unescaped.push_back(raw[i]);
        }
        // The sixth character is checked so that "$HOMEWORK/x" is not taken as the home folder
        // followed by "WORK/x".
        if (unescaped.compare(0, 5, "$HOME") == 0 && (unescaped.size() == 5 || unescaped[5] == '/'))
            value = home + unescaped.substr(5);
        else if (!unescaped.empty() && unescaped.front() == '/')
            value = unescaped;
        else
            value.clear();  // a relative path is not allowed there
    }
    value = withoutTrailingSlash(value);
    return value == withoutTrailingSlash(home) ? std::string() : value;
}

bool isFolderWithin(const std::string& folder, const std::string& path)
{
    // The root needs its own case: the general test looks for a slash right after the prefix, and
    // "/home" has "h" there.
    if (path == "/")
        return !folder.empty() && folder.front() == '/';
    // The slash after the prefix keeps "/mnt/usb2" out of "/mnt/usb", although the text begins the
    // same.
    return folder == path || (folder.size() > path.size() && folder.compare(0, path.size(), path) == 0 &&
                              folder[path.size()] == '/');
}

int placeHolding(const std::vector<FolderPlace>& places, const std::string& folder)
{
    int best = -1;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (!isFolderWithin(folder, places[i].path))
            continue;
        // Places that hold the same folder are nested, so the longest path is the innermost. With
        // "/" and "/home/ann" listed, "/home/ann/Music" picks the latter.
        if (best < 0 || places[i].path.size() > places[static_cast<std::size_t>(best)].path.size())
            best = static_cast<int>(i);
    }
    return best;
}

Result makeNewFolder(FileSystem& fs, const std::string& parent, std::string& created)
{
    // An empty base for the root gives "/New Folder" rather than "//New Folder".
    const std::string base = parent == "/" ? std::string() : parent;
    // Bounded, so a folder the system lists as full of these names cannot loop forever.
    for (int number = 1; number <= 10000; ++number) {
        const std::string name = number == 1 ? "New Folder" : "New Folder " + std::to_string(number);
        const std::string path = base + "/" + name;
        if (fs.exists(path))
            continue;
        Result made = fs.makeFolder(path);
        if (made) {
            created = path;
            return made;
        }
        if (!fs.exists(path))  // taken meanwhile by someone else: try the next name
            return made;
    }
    return Result::failure("Too many folders named New Folder");
}

std::string folderNameRefusal(const std::string& name)
{
    if (name.empty())
        return "A folder needs a name.";
    if (name.find('/') != std::string::npos)
        return "A folder name cannot contain \"/\".";
    if (name.find('\0') != std::string::npos)
        return "A folder name cannot contain a null character.";
    // Tested before the leading dot, which would otherwise catch both names and give the message
    // about hiding.
    if (name == "." || name == "..")
        return "\"" + name + "\" is not a folder name.";
    if (name.front() == '.')
        return "A name beginning with \".\" would hide the folder.";
    return {};
}

Result renameFolder(FileSystem& fs, const std::string& path, const std::string& newName, std::string& renamed)
{
    const std::string refusal = folderNameRefusal(newName);
    if (!refusal.empty())
        return Result::failure(refusal);
    // "/music/Old" gives the parent "/music", and "/Old" gives an empty parent, so the target is
    // "/New". The path must come without a trailing slash, or the folder itself would be taken as
    // the parent.
    const std::string::size_type slash = path.find_last_of('/');
    const std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string target = parent + "/" + newName;
    if (target == path) {
        renamed = path;
        return Result::success();
    }
    Result moved = fs.renameNoReplace(path, target);
    if (!moved) {
        // The rename itself reports a taken name, so there is no gap between a check and the move.
        // The kind is kept while the text is replaced by one naming the folder.
        if (moved.kind() == ErrorKind::Exists)
            return Result::failure(ErrorKind::Exists, newName + " is already there.");
        return moved;
    }
    renamed = target;
    return moved;
}

}  // namespace sonnelo
