#include "export/NewSongFolder.h"

#include "fileio/FileIo.h"
#include "fileio/TempFile.h"
#include "recorder/RecorderLayout.h"

#include <cerrno>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sonnelo {

namespace {

constexpr int kNameAttempts = 16;

Result systemFailure(int err)
{
    return Result::failure(fileio::ErrorText(err));
}

}  // namespace

NewSongFolder::NewSongFolder(std::string volumeFolder, std::string song)
    : m_strVolume(std::move(volumeFolder))
    , m_strSong(std::move(song))
{ }

NewSongFolder::~NewSongFolder()
{
    Discard();
}

Result NewSongFolder::Make()
{
    Discard();
    int err = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && err == EEXIST; ++attempt) {
        const std::string path =
            m_strVolume + "/" + layout::newSongTempName(m_strSong, fileio::TempFile::UniquePart());
        if (::mkdir(path.c_str(), 0777) == 0) {
            m_strPath = path;
            err = 0;
        } else {
            err = errno;
        }
    }
    if (err != 0)
        return systemFailure(err);
    if (::mkdir(layout::mixFolder(m_strPath).c_str(), 0777) != 0) {
        err = errno;
        Discard();
        return systemFailure(err);
    }
    return Result::success();
}

std::string NewSongFolder::AdlPath() const
{
    return m_strPath + "/" + m_strSong + ".adl";
}

Result NewSongFolder::Commit()
{
    if (m_strPath.empty())
        return systemFailure(EBADF);
    // The ADL file's own commit synced it and this folder's entries; the "2mix" entry
    // is synced with them here.
    if (!fileio::SyncFolder(m_strPath) || !fileio::RenameNoReplace(m_strPath, FinalPath())) {
        const int err = errno;
        Discard();
        return systemFailure(err);
    }
    m_strPath.clear();
    // The rename has happened and the song is whole; a volume folder that does not sync
    // may lose the song in a power cut, never half of it.
    static_cast<void>(fileio::SyncFolder(m_strVolume));
    return Result::success();
}

void NewSongFolder::Discard()
{
    if (m_strPath.empty())
        return;
    RemoveIfOurs(m_strPath, m_strSong);
    m_strPath.clear();
}

bool NewSongFolder::RemoveIfOurs(const std::string& folder, const std::string& song)
{
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const std::string adl = song + ".adl";
    std::vector<std::string> files;
    bool mix = false;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    bool ours = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        const bool got = ::lstat(path.c_str(), &st) == 0;
        if (got && name == "2mix" && S_ISDIR(st.st_mode))
            mix = true;
        else if (got && S_ISREG(st.st_mode) && (name == adl || fileio::TempFile::IsOurTemp(name, adl)))
            files.push_back(path);
        else
            ours = false;
    }
    ::closedir(dir);
    if (!ours)
        return false;
    for (const std::string& file : files)
        fileio::Unlink(file);
    // rmdir removes only an empty "2mix": anything put there meanwhile stays.
    if (mix)
        ::rmdir(layout::mixFolder(folder).c_str());
    return ::rmdir(folder.c_str()) == 0;
}

}  // namespace sonnelo
