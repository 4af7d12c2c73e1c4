#pragma once

#include <cstddef>
#include <string>

// A file written under a hidden, unique name in the folder of its final name, so the
// final name holds the old complete file or the new complete file, never a part.
// The name is ".NAME.XXXXXX.tmp" (NAME the final file name, X random letters and
// digits): it never ends in a recorder extension and is never mistaken for a song.
// Not committed by the time it is destroyed, it is removed.
namespace sonnelo::fileio {

class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&& other) noexcept;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Creates the file exclusively, without following links, open for reading and
    // writing. False (errno set) when no name could be created.
    bool Create(const std::string& finalPath);
    bool IsOpen() const { return m_fd >= 0; }
    // The rename has happened (Commit may still report a folder that did not sync).
    bool Committed() const { return m_committedFlg; }
    int Fd() const { return m_fd; }
    const std::string& Path() const { return m_strPath; }
    const std::string& FinalPath() const { return m_strFinal; }

    // fsync, rename over the final name (a link there is replaced itself, its target
    // untouched), fsync of the folder. The descriptor stays open and now names the final
    // file; Release takes it. On failure the temporary file is removed.
    bool Commit();
    // Removes the temporary file and closes it.
    void Discard();
    // The descriptor, for the caller to keep and close; the object forgets it.
    int Release();

    // Six random letters and digits, for other hidden names of this kind; and the test
    // that a text is one.
    static constexpr std::size_t kUniqueLength = 6;
    static std::string UniquePart();
    static bool IsUniquePart(const std::string& text);

    // The name pattern's parts for finalName: prefix ".NAME." and suffix ".tmp".
    static std::string Prefix(const std::string& finalName);
    static bool IsOurTemp(const std::string& name, const std::string& finalName);
    // Removes the leftover temporary files of finalPath in its folder (only names of
    // our pattern for that file); the number removed.
    static int RemoveLeftovers(const std::string& finalPath);

private:
    void CloseFd();

    int m_fd = -1;
    bool m_committedFlg = false;
    std::string m_strPath;
    std::string m_strFinal;
};

}  // namespace sonnelo::fileio
