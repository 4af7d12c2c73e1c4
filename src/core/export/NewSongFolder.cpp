#include "export/NewSongFolder.h"

#include "platform/FileSystem.h"
#include "platform/TempFile.h"
#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"

#include <vector>

namespace sonnelo {

namespace {

constexpr int kNameAttempts = 16;

// The entry itself, a link not followed: only a real folder or file is ever ours.
bool isEntryOf(const FileSystem& fs, const std::string& path, EntryType type)
{
    const ResultOf<FileInfo> info = fs.stat(path, Links::Refuse);
    return info && !info.value().link && info.value().type == type;
}

}  // namespace

NewSongFolder::NewSongFolder(FileSystem& fs, std::string volumeFolder, std::string song)
    : m_fs(fs)
    , m_strVolume(std::move(volumeFolder))
    , m_strSong(std::move(song))
{ }

NewSongFolder::~NewSongFolder()
{
    // As a temporary file's: nothing leaves the destructor, and a removal that ran out
    // of memory has one more try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            Discard();
            return;
        } catch (...) { }
    }
}

Result NewSongFolder::Make()
{
    Discard();
    Result made = Result::failure(ErrorKind::Exists, errorKindText(ErrorKind::Exists));
    for (int attempt = 0; attempt < kNameAttempts && made.kind() == ErrorKind::Exists; ++attempt) {
        const std::string path =
            m_strVolume + "/" + layout::newSongTempName(m_strSong, fileio::TempFile::UniquePart());
        made = m_fs.makeFolder(path);
        if (made)
            m_strPath = path;
    }
    if (!made)
        return made;
    if (const Result mix = m_fs.makeFolder(layout::mixFolder(m_strPath)); !mix) {
        Discard();
        return mix;
    }
    // No other program knows the hidden name yet: the lock is free.
    ResultOf<std::unique_ptr<FileLock>> lock = m_fs.tryLock(m_strPath, LockMode::Exclusive);
    if (!lock) {
        Discard();
        return Result::failure(lock.kind(), lock.reason());
    }
    m_pLock = std::move(lock.value());
    return Result::success();
}

std::string NewSongFolder::AdlPath() const
{
    return m_strPath + "/" + RecorderSong::adlFileName(m_strSong);
}

Result NewSongFolder::Commit()
{
    if (m_strPath.empty())
        return Result::failure(ErrorKind::Missing, "the new song's folder was not made");
    // The ADL file's own commit synced it and this folder's entries; the "2mix" entry
    // is synced with them here.
    Result done = m_fs.syncFolder(m_strPath);
    if (done)
        done = m_fs.renameNoReplace(m_strPath, FinalPath());
    if (!done) {
        Discard();
        return done;
    }
    m_strPath.clear();
    // The rename has happened and the song is whole; a volume folder that does not sync
    // may lose the song in a power cut, never half of it.
    static_cast<void>(m_fs.syncFolder(m_strVolume));
    return Result::success();
}

void NewSongFolder::Discard()
{
    if (m_strPath.empty())
        return;
    static_cast<void>(RemoveIfOurs(m_fs, m_strPath, m_strSong));
    m_strPath.clear();
    m_pLock.reset();
}

Result NewSongFolder::RemoveIfOurs(FileSystem& fs, const std::string& folder, const std::string& song)
{
    if (!isEntryOf(fs, folder, EntryType::Directory))
        return Result::failure(ErrorKind::NotRegularFile, "not a folder this export made");
    const std::string adl = RecorderSong::adlFileName(song);
    std::vector<std::string> files;
    bool mix = false;
    bool ours = true;
    const Result listed = fs.scanFolder(folder, [&](const FsEntry& entry) {
        const std::string path = folder + "/" + entry.name;
        if (entry.name == RecorderSong::kMixFolderName && isEntryOf(fs, path, EntryType::Directory))
            mix = true;
        else if ((entry.name == adl || fileio::TempFile::IsOurTemp(entry.name, adl)) &&
                 isEntryOf(fs, path, EntryType::RegularFile))
            files.push_back(path);
        else
            ours = false;
        return ours;
    });
    if (!listed)
        return listed;
    if (!ours)
        return Result::failure(ErrorKind::Exists, "it holds files this export did not make");
    for (const std::string& file : files)
        static_cast<void>(fs.removeFile(file));
    // Removing a folder takes only an empty one: anything put in "2mix" meanwhile stays.
    if (mix)
        static_cast<void>(fs.removeFolder(layout::mixFolder(folder)));
    return fs.removeFolder(folder);
}

}  // namespace sonnelo
