#pragma once

#include "platform/FileSystem.h"
#include "platform/Result.h"

#include <memory>

#include <string>

namespace sonnelo {

// A new song built under a hidden name beside its final one (".SONG.new.UNIQUE" in the
// volume folder), so that the song appears whole, with its "2mix" folder and its
// complete ADL file, or not at all. Not committed by the time it is destroyed, what it
// made is removed again.
class NewSongFolder {
public:
    NewSongFolder(FileSystem& fs, std::string volumeFolder, std::string song);
    ~NewSongFolder();
    NewSongFolder(const NewSongFolder&) = delete;
    NewSongFolder& operator=(const NewSongFolder&) = delete;

    // Makes the hidden folder (exclusively) and its empty "2mix" folder, and locks the
    // folder exclusively (songlock): the song comes into place already locked.
    Result Make();
    // Where the ADL file goes: "HIDDEN/SONG.adl", named after the final song.
    std::string AdlPath() const;
    // Syncs the folder and renames it to its final name, never over anything there
    // (the name taken meanwhile: refused, "File exists"). On failure what was made is
    // removed.
    Result Commit();
    // Removes what was made.
    void Discard();
    // The song's lock, taken by Make; the caller holds it on from the commit.
    std::unique_ptr<FileLock> TakeLock() { return std::move(m_pLock); }

    const std::string& Path() const { return m_strPath; }
    std::string FinalPath() const { return m_strVolume + "/" + m_strSong; }

    // Removes a hidden song folder of our pattern when it holds only what this class puts
    // there (an empty "2mix", SONG.adl, leftover temporary files of SONG.adl); anything
    // else, and the folder, stays. Succeeds when it is gone; a folder holding anything
    // else fails with kind Exists.
    static Result RemoveIfOurs(FileSystem& fs, const std::string& folder, const std::string& song);

private:
    FileSystem& m_fs;
    std::string m_strVolume;
    std::string m_strSong;
    std::string m_strPath;  // empty until made, and again once committed or removed
    std::unique_ptr<FileLock> m_pLock;
};

}  // namespace sonnelo
