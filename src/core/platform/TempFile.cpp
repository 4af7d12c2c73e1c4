/*
 * Writes a file under a hidden name beside its final one, renames it into place, and cleans up or
 * recovers hidden files left behind. Create opens the file, the caller writes through Get, and
 * Commit syncs and renames; Discard, which the destructor falls back on, removes what was not
 * committed. The path and the committed flag together decide whether there is a name to remove.
 * Leftovers are found by rebuilding the pattern from the final name, so Create, Prefix and
 * IsOurTemp have to agree on it.
 */
#include "platform/TempFile.h"

#include "platform/Paths.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace sonnelo::fileio {

namespace {

constexpr char kSuffix[] = ".tmp";
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Has to accept every character of kAlphabet: one that UniquePart draws and this refuses would
// make IsOurTemp pass over our own files.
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
    std::random_device device;
    std::seed_seq seed{static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()),
                       static_cast<unsigned>(std::hash<std::thread::id>()(std::this_thread::get_id())),
                       device(), counter.fetch_add(1)};
    std::mt19937 random(seed);
    // The array holds 62 characters and the closing null, so sizeof is 63 and the last index to
    // draw is 61.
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
    // The removal may need memory, and nothing may leave a destructor: one that ran out
    // tries once more (the unwinding that got here has freed some), then gives up.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (m_committedFlg)
                CloseFile();
            else
                Discard();
            return;
        } catch (...) { }
    }
}

TempFile::TempFile(TempFile&& other) noexcept
    : m_pFs(other.m_pFs)
    , m_file(std::move(other.m_file))
    , m_committedFlg(other.m_committedFlg)
    , m_strPath(std::move(other.m_strPath))
    , m_strFinal(std::move(other.m_strFinal))
{
    // A moved-from string may keep its text; cleared, it stops the source's destructor from
    // removing the file that now belongs here.
    other.m_strPath.clear();
}

TempFile& TempFile::operator=(TempFile&& other) noexcept
{
    if (this != &other) {
        Discard();
        m_pFs = other.m_pFs;
        m_file = std::move(other.m_file);
        m_committedFlg = other.m_committedFlg;
        m_strPath = std::move(other.m_strPath);
        m_strFinal = std::move(other.m_strFinal);
        other.m_strPath.clear();
    }
    return *this;
}

std::string TempFile::ShortName(const std::string& name, std::size_t otherBytes)
{
    if (name.size() + otherBytes <= kNameMax)
        return name;
    // FNV-1a: the same in every process, so a later run finds a killed one's names.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    char mark[16];
    std::snprintf(mark, sizeof mark, "~%08x", static_cast<unsigned>(hash));
    const std::size_t markLength = std::strlen(mark);
    // With the 12 bytes Prefix asks for, a name over 243 bytes keeps at most 255 - 12 - 9 = 234
    // before the mark. The comparison comes first because the unsigned subtraction would wrap.
    std::size_t keep = kNameMax > otherBytes + markLength ? kNameMax - otherBytes - markLength : 0;
    // Back to the start of a character: never a UTF-8 continuation byte first after the cut.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return name.substr(0, keep) + mark;
}

std::string TempFile::Prefix(const std::string& finalName)
{
    return "." + ShortName(finalName, 2 + kUniqueLength + sizeof kSuffix - 1) + ".";
}

bool TempFile::IsOurTemp(const std::string& name, const std::string& finalName)
{
    const std::string prefix = Prefix(finalName);
    const std::size_t suffixLength = sizeof kSuffix - 1;
    // Tested first so that the offsets below stay inside name; for "song.wav" the length must be
    // 10 + 6 + 4 = 20.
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

Result TempFile::Create(const std::string& finalPath)
{
    Discard();
    m_committedFlg = false;
    m_strFinal = finalPath;
    const std::string folder = FolderOf(finalPath);
    const std::string prefix = Prefix(NameOf(finalPath));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = folder + "/" + prefix + UniquePart() + kSuffix;
        ResultOf<std::unique_ptr<File>> created = Files().createFile(path);
        if (created) {
            m_file = std::move(created.value());
            // Set only once createFile has succeeded, so Discard never removes another writer's
            // file that already held the name.
            m_strPath = path;
            return Result::success();
        }
        // Only a taken name is worth another draw; other failures go straight to the caller.
        if (created.kind() != ErrorKind::Exists)
            return created.result();
    }
    return Result::failure(ErrorKind::Exists, "no free temporary name");
}

Result TempFile::Commit(Durability durability)
{
    if (!m_file || m_committedFlg)
        return Result::failure("no temporary file to commit");
    const bool synced = durability == Durability::Synced;
    // The data is synced before the name changes; the other way round, a power cut could leave the
    // final name on a file with missing content.
    Result done = synced ? m_file->sync() : Result::success();
    if (done)
        done = Files().rename(m_strPath, m_strFinal);
    if (!done) {
        Discard();
        return done;
    }
    // Set before the folder's sync, so that a failure there does not make Discard treat the file
    // as uncommitted.
    m_committedFlg = true;
    // The rename has happened; a folder that cannot be synced still holds the new file.
    return synced ? Files().syncFolder(FolderOf(m_strFinal)) : Result::success();
}

void TempFile::Discard()
{
    if (!m_committedFlg && !m_strPath.empty())
        (void)Files().removeFile(m_strPath);
    CloseFile();
    // Cleared last: when the removal throws, the path is still there for the destructor's second
    // try.
    m_strPath.clear();
}

std::unique_ptr<File> TempFile::Release()
{
    return std::move(m_file);
}

void TempFile::CloseFile()
{
    if (m_file)
        (void)m_file->close();
    m_file.reset();
}

int TempFile::RemoveLeftovers(const std::string& finalPath)
{
    return RemoveLeftovers(FileSystem::current(), finalPath);
}

namespace {

// The names of finalPath's temporaries in its folder, read whole before any goes.
std::vector<std::string> TemporariesOf(const FileSystem& fs, const std::string& finalPath)
{
    const std::string finalName = NameOf(finalPath);
    std::vector<std::string> ours;
    (void)fs.scanFolder(FolderOf(finalPath), [&](const FsEntry& entry) {
        if (TempFile::IsOurTemp(entry.name, finalName))
            ours.push_back(entry.name);
        return true;
    });
    // CompleteOrphan settles its last ties by this order.
    sortNatural(ours);
    return ours;
}

// Nothing, not even a dangling link, has the name.
bool NothingAt(const FileSystem& fs, const std::string& path)
{
    // Only Missing counts as free. When the stat fails for another reason, such as Permission, the
    // name counts as taken and CompleteOrphan offers nothing.
    const ResultOf<FileInfo> info = fs.stat(path, Links::Refuse);
    return !info && info.kind() == ErrorKind::Missing;
}

}  // namespace

int TempFile::RemoveLeftovers(FileSystem& fs, const std::string& finalPath)
{
    return RemoveLeftovers(fs, finalPath, CompleteTest());
}

int TempFile::RemoveLeftovers(FileSystem& fs, const std::string& finalPath, const CompleteTest& isComplete)
{
    const std::string folder = FolderOf(finalPath);
    const std::vector<std::string> ours = TemporariesOf(fs, finalPath);
    // Calling an empty std::function throws, so it is tested first; without a test, whole
    // temporaries go too.
    const bool keepComplete = isComplete && !ours.empty() && NothingAt(fs, finalPath);
    int removed = 0;
    for (const std::string& name : ours) {
        const std::string path = folder + "/" + name;
        if (keepComplete && isComplete(path))
            continue;
        if (fs.removeFile(path))
            ++removed;
    }
    return removed;
}

std::string TempFile::CompleteOrphan(const FileSystem& fs, const std::string& finalPath,
                                     const CompleteTest& isComplete)
{
    const std::vector<std::string> ours = TemporariesOf(fs, finalPath);
    if (ours.empty() || !NothingAt(fs, finalPath))
        return {};
    const std::string folder = FolderOf(finalPath);
    std::string best;
    FileInfo bestInfo;
    for (const std::string& name : ours) {
        const std::string path = folder + "/" + name;
        const ResultOf<FileInfo> info = fs.stat(path, Links::Refuse);
        // The order matters: value() throws when the stat failed, and isComplete comes last, so it
        // is asked about regular files only.
        if (!info || info.value().link || info.value().type != EntryType::RegularFile || !isComplete(path))
            continue;
        // In listing order, so a later name wins a tie.
        const FileInfo& it = info.value();
        // With equal times, sizes 40 then 30 keep the first; 30 then 40, or 40 twice, take the
        // second. bestInfo means nothing until best is set, hence the empty test.
        if (best.empty() || it.modifiedNs > bestInfo.modifiedNs ||
            (it.modifiedNs == bestInfo.modifiedNs && it.size >= bestInfo.size)) {
            best = path;
            bestInfo = it;
        }
    }
    return best;
}

Result TempFile::RestoreOrphan(FileSystem& fs, const std::string& finalPath, const CompleteTest& isComplete,
                               bool* restored)
{
    if (restored != nullptr)
        *restored = false;
    const std::string orphan = CompleteOrphan(fs, finalPath, isComplete);
    if (orphan.empty())
        return Result::success();
    // The final name was free when CompleteOrphan looked, but another program may have taken it
    // since; then this fails instead of overwriting.
    if (Result renamed = fs.renameNoReplace(orphan, finalPath); !renamed)
        return renamed;
    // Set before the sync: a failure returned from there still comes with restored true, as the
    // file is in place.
    if (restored != nullptr)
        *restored = true;
    return fs.syncFolder(FolderOf(finalPath));
}

}  // namespace sonnelo::fileio
