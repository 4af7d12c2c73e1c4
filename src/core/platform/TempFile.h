#pragma once

#include "platform/FileSystem.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// A file written under a hidden, unique name in the folder of its final name, so the
// final name holds the old complete file or the new complete file, never a part.
// The name is ".NAME.XXXXXX.tmp" (NAME the final file name, X random letters and
// digits): it never ends in a recorder extension and is never mistaken for a song. A
// final name too long for that within a folder entry's 255 bytes is shortened (see
// ShortName).
// Not committed by the time it is destroyed, it is removed. Every call goes through the
// file layer it was given (the installed one by default).
namespace sonnelo::fileio {

class TempFile {
public:
    // On the installed file layer, looked up at the first call that needs it.
    TempFile() = default;
    explicit TempFile(FileSystem& fs)
        : m_pFs(&fs)
    { }
    ~TempFile();
    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&& other) noexcept;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Creates the file exclusively, without following links, open for reading and
    // writing. A failure when no name could be created.
    Result Create(const std::string& finalPath);
    bool IsOpen() const { return m_file != nullptr; }
    // The rename has happened (Commit may still report a folder that did not sync).
    bool Committed() const { return m_committedFlg; }
    // The open file; null when none is open (or it was released).
    File* Get() const { return m_file.get(); }
    const std::string& Path() const { return m_strPath; }
    const std::string& FinalPath() const { return m_strFinal; }
    FileSystem& Files() const { return m_pFs != nullptr ? *m_pFs : FileSystem::current(); }

    // fsync, rename over the final name (a link there is replaced itself, its target
    // untouched), fsync of the folder. The file stays open and now is the final file;
    // Release takes it. On a failure before the rename the temporary file is removed;
    // a failure of the folder's sync comes after the rename (Committed() is true).
    // Unsynced leaves out both syncs: for files that may be lost in a power cut but never
    // be seen half written while the system runs (a cache that checks what it reads).
    enum class Durability { Synced, Unsynced };
    Result Commit(Durability durability = Durability::Synced);
    // Removes the temporary file and closes it.
    void Discard();
    // The open file, for the caller to keep and close; the object forgets it (and
    // still removes the temporary name if it is never committed).
    std::unique_ptr<File> Release();

    // Six random letters and digits, for other hidden names of this kind; and the test
    // that a text is one.
    static constexpr std::size_t kUniqueLength = 6;
    static std::string UniquePart();
    static bool IsUniquePart(const std::string& text);

    // The longest name of a folder entry, in bytes.
    static constexpr std::size_t kNameMax = 255;
    // name as it stands in a hidden name that adds otherBytes around it: itself when the
    // whole stays within kNameMax; else cut at a UTF-8 character boundary and followed
    // by "~" and eight hex digits of a hash of the whole name, so the whole fits and two
    // long names that start alike still get names of their own.
    static std::string ShortName(const std::string& name, std::size_t otherBytes);

    // The name pattern's parts for finalName: prefix ".NAME." (NAME shortened when
    // needed) and suffix ".tmp".
    static std::string Prefix(const std::string& finalName);
    static bool IsOurTemp(const std::string& name, const std::string& finalName);
    // Removes the leftover temporary files of finalPath in its folder (only names of
    // our pattern for that file); the number removed.
    static int RemoveLeftovers(const std::string& finalPath);
    static int RemoveLeftovers(FileSystem& fs, const std::string& finalPath);

    // Whether a temporary file (by its path) holds a whole file of its kind.
    using CompleteTest = std::function<bool(const std::string& tempPath)>;
    // As above, except that while nothing has the final name a temporary that isComplete
    // accepts stays: it may be the only whole copy left (see CompleteOrphan).
    static int RemoveLeftovers(FileSystem& fs, const std::string& finalPath, const CompleteTest& isComplete);
    // On FAT and exFAT a rename over an existing name removes the old entry first: a
    // power cut between the two steps of Commit leaves no final name, only the synced
    // temporary. When nothing has the final name, the path of the newest of its
    // temporaries that isComplete accepts (newest by modification time; equal times, as
    // FAT's two-second clock gives, the longer file, then the name last in listing
    // order); else "".
    static std::string CompleteOrphan(const FileSystem& fs, const std::string& finalPath,
                                      const CompleteTest& isComplete);
    // Puts CompleteOrphan in place under the final name (a rename that never replaces,
    // then a sync of the folder). restored, when given, tells whether one was.
    static Result RestoreOrphan(FileSystem& fs, const std::string& finalPath, const CompleteTest& isComplete,
                                bool* restored = nullptr);

private:
    void CloseFile();

    FileSystem* m_pFs = nullptr;
    std::unique_ptr<File> m_file;
    bool m_committedFlg = false;
    std::string m_strPath;
    std::string m_strFinal;
};

}  // namespace sonnelo::fileio
