#pragma once

#include "platform/Result.h"

#include <functional>
#include <string>
#include <vector>

namespace sonnelo {

// What a path names, with symbolic links followed (a link to a folder is a Directory,
// a dangling link is Missing).
enum class EntryType { Directory, RegularFile, Other, Missing };

// One entry of a folder listing: its name (no path) and its type, links followed.
struct FsEntry {
    std::string name;
    EntryType type = EntryType::Missing;
};

// The order every folder listing of the application uses: names as a file manager
// shows them. Letters compare without regard to case (ASCII), runs of digits compare
// by their value ("Song2" before "Song10"); other bytes compare by value. Names that
// are equal under these rules ("a1" and "a01", "A" and "a") are ordered by their bytes,
// so the order is total and the same on every run.
bool naturalLess(const std::string& a, const std::string& b);
void sortNatural(std::vector<std::string>& names);
void sortNatural(std::vector<FsEntry>& entries);

// The file services the application needs. Paths are full paths; names are single
// components. Listings never hold "." or "..", and come in naturalLess order.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual EntryType entryType(const std::string& path) const = 0;

    bool exists(const std::string& path) const { return entryType(path) != EntryType::Missing; }
    bool isRegularFile(const std::string& path) const { return entryType(path) == EntryType::RegularFile; }
    bool isDirectory(const std::string& path) const { return entryType(path) == EntryType::Directory; }

    // The names of the folder's entries, sorted with naturalLess.
    virtual Result listFolder(const std::string& path, std::vector<std::string>& names) const = 0;

    // The folder's entries with their types, sorted with naturalLess.
    virtual Result listFolderEntries(const std::string& path, std::vector<FsEntry>& entries) const = 0;

    // Visits the folder's entries in the system's own order until visit returns false.
    // For questions whose answer does not depend on order ("has it a subfolder?"), where
    // sorting, or reading the whole folder, would be wasted work.
    virtual Result scanFolder(const std::string& path,
                              const std::function<bool(const FsEntry&)>& visit) const = 0;

    // Creates one folder; fails when anything already exists at the path.
    virtual Result makeFolder(const std::string& path) = 0;
    // Removes an empty folder.
    virtual Result removeFolder(const std::string& path) = 0;
    // Removes a file (never a folder).
    virtual Result removeFile(const std::string& path) = 0;
};

}  // namespace sonnelo
