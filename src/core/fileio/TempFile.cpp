/*
 * Writes a file under a hidden temporary name in the final file's folder, then renames it into
 * place. Create opens the temporary file, the caller writes through its descriptor, and Commit
 * syncs and renames it. The path and the committed flag decide whether Discard deletes anything,
 * and the destructor discards whatever was not committed. Create and IsOurTemp share one name
 * pattern, by which RemoveLeftovers finds files that earlier runs left behind.
 */
#include "fileio/TempFile.h"

#include "fileio/FileIo.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <random>

#include <dirent.h>
#include <unistd.h>

namespace sonnelo::fileio {

namespace {

constexpr char kSuffix[] = ".tmp";
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool IsUniqueChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string TempFile::UniquePart()
{
    // Seeded per call from the clock, the process and a counter: two writers in one
    // process or two processes never share a stream; O_EXCL settles any collision.
    static std::atomic<unsigned> counter{0};
    std::seed_seq seed{static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()),
                       static_cast<unsigned>(::getpid()), counter.fetch_add(1)};
    std::mt19937 random(seed);
    // Both bounds are inclusive and sizeof counts the terminating null: 63 bytes hold 62
    // characters, so the last index is 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string part(kUniqueLength, 'x');
    for (char& c : part)
        c = kAlphabet[pick(random)];
    return part;
}

bool TempFile::IsUniquePart(const std::string& text)
{
    if (text.size() != kUniqueLength)
        return false;
    for (char c : text)
        if (!IsUniqueChar(c))
            return false;
    return true;
}

TempFile::~TempFile()
{
    if (m_committedFlg)
        CloseFd();
    else
        Discard();
}

TempFile::TempFile(TempFile&& other) noexcept
    : m_fd(other.m_fd)
    , m_committedFlg(other.m_committedFlg)
    , m_strPath(std::move(other.m_strPath))
    , m_strFinal(std::move(other.m_strFinal))
{
    // The emptied source owns neither descriptor nor path, so its destructor closes and deletes
    // nothing.
    other.m_fd = -1;
    other.m_strPath.clear();
}

TempFile& TempFile::operator=(TempFile&& other) noexcept
{
    if (this != &other) {
        Discard();
        m_fd = other.m_fd;
        m_committedFlg = other.m_committedFlg;
        m_strPath = std::move(other.m_strPath);
        m_strFinal = std::move(other.m_strFinal);
        other.m_fd = -1;
        other.m_strPath.clear();
    }
    return *this;
}

std::string TempFile::Prefix(const std::string& finalName)
{
    return "." + finalName + ".";
}

bool TempFile::IsOurTemp(const std::string& name, const std::string& finalName)
{
    const std::string prefix = Prefix(finalName);
    const std::size_t suffixLength = sizeof kSuffix - 1;
    // The exact length comes first, so the offsets below stay within the name. For "a.adl" the
    // prefix ".a.adl." takes 7 characters and ".tmp" takes 4, with the unique part between them.
    if (name.size() != prefix.size() + kUniqueLength + suffixLength)
        return false;
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    if (name.compare(name.size() - suffixLength, suffixLength, kSuffix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + kUniqueLength; ++i)
        if (!IsUniqueChar(name[i]))
            return false;
    return true;
}

bool TempFile::Create(const std::string& finalPath)
{
    // Runs before the flag is cleared: after a commit the old temporary name is no longer this
    // object's, and Discard must still see the flag to leave it alone.
    Discard();
    m_committedFlg = false;
    m_strFinal = finalPath;
    const std::string folder = FolderOf(finalPath);
    const std::string prefix = Prefix(NameOf(finalPath));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = folder + "/" + prefix + UniquePart() + kSuffix;
        const int fd = CreateExclusive(path.c_str(), O_RDWR);
        if (fd >= 0) {
            m_fd = fd;
            m_strPath = path;
            return true;
        }
        // Only a name already taken is worth another try; any other error would come back, and
        // errno still tells the caller which it was.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool TempFile::Commit()
{
    if (m_fd < 0 || m_committedFlg) {
        errno = EBADF;
        return false;
    }
    // The data is synced before the rename, so the final name does not come to stand for contents
    // that have not reached the disk. Discard may change errno, so the first error is kept for the
    // caller.
    if (!SyncFile(m_fd) || !Rename(m_strPath, m_strFinal)) {
        const int error = errno;
        Discard();
        errno = error;
        return false;
    }
    // Set before the folder sync: if that sync fails, Commit returns false but the file stays
    // under its final name.
    m_committedFlg = true;
    // The rename has happened; a folder that cannot be synced still holds the new file.
    return SyncFolder(FolderOf(m_strFinal));
}

void TempFile::Discard()
{
    if (!m_committedFlg && !m_strPath.empty())
        Unlink(m_strPath);
    CloseFd();
    m_strPath.clear();
}

// The caller must close the returned descriptor. The path stays with this object, so an
// uncommitted file is still deleted by Discard, and a later Commit fails with EBADF.
int TempFile::Release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void TempFile::CloseFd()
{
    if (m_fd >= 0)
        Close(m_fd);
    m_fd = -1;
}

int TempFile::RemoveLeftovers(const std::string& finalPath)
{
    const std::string folder = FolderOf(finalPath);
    const std::string finalName = NameOf(finalPath);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Counts only files really removed; a folder that cannot be opened gives 0, the same as
        // one without leftovers.
        if (IsOurTemp(name, finalName) && Unlink(folder + "/" + name))
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace sonnelo::fileio
