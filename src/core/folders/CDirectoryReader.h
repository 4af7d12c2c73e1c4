#pragma once

#include "folders/CDirectoryBranch.h"
#include "platform/FileSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace sonnelo {

// The folder tree's rules, apart from any view: which entries are shown, whether a
// folder can be opened, and which items open by themselves on the way to the
// application's folder.
class CDirectoryReader {
public:
    // strAppPath: the folder that holds the application; empty when unknown.
    CDirectoryReader(const sonnelo::FileSystem& fs, std::string strAppPath);

    const std::string& getAppPath() const { return m_strAppPath; }
    const sonnelo::FileSystem& getFileSystem() const { return m_fs; }

    // A name that may be shown: it does not begin with "." and its extension is not
    // exactly "app" (case matters: "Tools.APP" is shown).
    static bool isVisibleName(const std::string& name);
    // A visible entry: a folder (links followed) with a visible name.
    static bool isVisibleEntry(const sonnelo::FsEntry& entry);

    // The full path of an entry: the folder's path, "/" and the name.
    static std::string childPath(const std::string& folder, const std::string& name);

    // True when the folder has at least one visible subfolder. Stops at the first one.
    bool isExistChild(const std::string& path) const;

    // The names of the folder's visible subfolders, in listing order.
    std::vector<std::string> visibleSubfolders(const std::string& path) const;

    // True when the path occurs anywhere in the application's folder path: a plain
    // substring test, so "/home/stud" counts for "/home/studio/Audio".
    bool isOnAppPath(const std::string& path) const;

    // The item for a visible subfolder: a branch when it has visible subfolders itself,
    // else a leaf; flagged when it lies on the application's path.
    std::unique_ptr<CDirectoryItem> makeItem(const std::string& name, const std::string& path) const;

    // Appends an item for each visible subfolder of the branch's folder. A folder
    // without visible subfolders leaves the branch as it is.
    void addChildren(CDirectoryBranch& branch) const;

private:
    const sonnelo::FileSystem& m_fs;
    std::string m_strAppPath;
};

}  // namespace sonnelo
