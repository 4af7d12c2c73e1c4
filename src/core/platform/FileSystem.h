#pragma once

#include "platform/Result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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

// What a path of EntryType::Other is, for a message that names it.
enum class SpecialType { None, Fifo, Socket, Device };

// What stat tells of a path.
struct FileInfo {
    EntryType type = EntryType::Missing;      // of the path, or of what a followed link names
    SpecialType special = SpecialType::None;  // for type Other (a link itself is None)
    bool link = false;                        // the path itself is a symbolic link
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // modification time, nanoseconds since 1970
};

enum class OpenMode {
    Read,       // reading only
    ReadWrite,  // reading and writing, neither created nor truncated
};

// Whether the last component of a path may be a symbolic link.
enum class Links { Follow, Refuse };

// One open regular file. Every call names its offset, so each reader keeps its own
// position and no call depends on another's. Reads and writes run to their whole
// length (retrying where the system stops short); a failure carries its kind.
class File {
public:
    virtual ~File() = default;

    // Bytes read at offset: fewer than count only at the end of the file.
    virtual ResultOf<std::size_t> readAt(std::uint64_t offset, void* buffer, std::size_t count) = 0;
    // All count bytes at offset, or a failure (some of them may have landed).
    virtual Result writeAt(std::uint64_t offset, const void* buffer, std::size_t count) = 0;
    virtual ResultOf<std::uint64_t> size() = 0;
    virtual Result truncate(std::uint64_t length) = 0;
    // Pushes the file's data to the device; sync also its size and times.
    virtual Result syncData() = 0;
    virtual Result sync() = 0;
    // The file's access permissions (the low twelve bits of its mode), and setting them:
    // a file written to replace another keeps the permissions of the one it replaces.
    virtual ResultOf<std::uint32_t> permissions() = 0;
    virtual Result setPermissions(std::uint32_t permissions) = 0;
    // Closes, reporting what the close met; destroying an open file closes it too.
    virtual Result close() = 0;
};

// A lock on a path held for as long as this object lives.
class FileLock {
public:
    virtual ~FileLock() = default;
};

enum class LockMode {
    Shared,     // readers: any number at once, no writer meanwhile
    Exclusive,  // one writer, no reader meanwhile
};

// The one way to files and folders. Paths are full paths; names are single components.
// Listings never hold "." or "..", and come in naturalLess order. Every failure is a
// Result with its kind and the system's reason.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The file layer of the running program, for code that is not handed one: the
    // program installs its own at start, a test its fake for a scope.
    static FileSystem& current();
    // Installs fs (null: none) and returns what was installed before.
    static FileSystem* setCurrent(FileSystem* fs);
    class ScopedCurrent {
    public:
        explicit ScopedCurrent(FileSystem& fs)
            : m_pPrevious(setCurrent(&fs))
        { }
        ~ScopedCurrent() { setCurrent(m_pPrevious); }
        ScopedCurrent(const ScopedCurrent&) = delete;
        ScopedCurrent& operator=(const ScopedCurrent&) = delete;

    private:
        FileSystem* m_pPrevious;
    };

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

    // ---- Files ----

    // Opens an existing regular file without ever blocking (a FIFO with no writer would
    // hang): a folder, FIFO, device or socket is NotRegularFile; with Links::Refuse a
    // symbolic link at the path is Link.
    virtual ResultOf<std::unique_ptr<File>> openFile(const std::string& path, OpenMode mode,
                                                     Links links = Links::Follow) = 0;
    // Creates a new empty file open for reading and writing; Exists when anything, a
    // link included, has the name.
    virtual ResultOf<std::unique_ptr<File>> createFile(const std::string& path) = 0;
    // Renames, replacing whatever has the final name (a link itself, never its target).
    virtual Result rename(const std::string& from, const std::string& to) = 0;
    // Renames without ever replacing: Exists when anything has the final name.
    virtual Result renameNoReplace(const std::string& from, const std::string& to) = 0;
    // Makes the creations, renames and removals in the folder durable.
    virtual Result syncFolder(const std::string& path) = 0;
    // What the path is; links followed unless links is Refuse (then a link is itself).
    virtual ResultOf<FileInfo> stat(const std::string& path, Links links = Links::Follow) const = 0;
    // Takes an advisory lock on an existing file or folder without waiting: Busy while another
    // program (or another open of this one) holds a lock that conflicts.
    virtual ResultOf<std::unique_ptr<FileLock>> tryLock(const std::string& path, LockMode mode) = 0;
};

}  // namespace sonnelo
