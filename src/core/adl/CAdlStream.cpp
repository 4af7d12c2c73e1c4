#include "adl/CAdlStream.h"

#include "adl/EditListRecovery.h"

namespace sonnelo {

namespace {

constexpr std::size_t kCacheSize = 64 * 1024;

// A whole edit list under our temporary name stays while its final name is missing: it
// is the song's only copy after a power cut on FAT (EditListRecovery.h).
int RemoveEditListLeftovers(FileSystem& fs, const std::string& path)
{
    return fileio::TempFile::RemoveLeftovers(
        fs, path, [&fs](const std::string& temp) { return editlist::isWhole(fs, temp); });
}

}  // namespace

CAdlStream::CAdlStream(FileSystem* fs)
    : m_pFs(fs)
    , m_pFile(nullptr)
    , m_writableFlg(false)
    , m_failFlg(false)
    , m_pos(0)
    , m_cache(kCacheSize)
    , m_cacheStart(0)
    , m_cacheLen(0)
{ }

CAdlStream::~CAdlStream()
{
    // Closing may write or allocate; what it throws, out of memory, must not leave a
    // destructor.
    try {
        Close();
    } catch (...) { }
}

bool CAdlStream::Open(const char* path, Mode mode)
{
    if (m_pFile != nullptr || path == nullptr)
        return false;
    FileSystem& fs = Files();
    m_lastFailure = Result::success();
    File* file = nullptr;
    switch (mode) {
    case Mode::ReadOnly:
    case Mode::ReadWrite: {
        // A file opened for writing is replaced by rename, which would replace a link,
        // not its target: a link is refused.
        ResultOf<std::unique_ptr<File>> opened =
            fs.openFile(path, mode == Mode::ReadOnly ? OpenMode::Read : OpenMode::ReadWrite,
                        mode == Mode::ReadOnly ? Links::Follow : Links::Refuse);
        if (!opened) {
            m_lastFailure = opened.result();
            return false;
        }
        m_opened = std::move(opened.value());
        file = m_opened.get();
        break;
    }
    case Mode::Create: {
        // Only a regular file or nothing is replaced: not a folder, device or link.
        const ResultOf<FileInfo> there = fs.stat(path, Links::Refuse);
        if (there && (there.value().link || there.value().type != EntryType::RegularFile)) {
            m_lastFailure = Result::failure(
                there.value().link ? ErrorKind::Link : ErrorKind::NotRegularFile,
                errorKindText(there.value().link ? ErrorKind::Link : ErrorKind::NotRegularFile));
            return false;
        }
        RemoveEditListLeftovers(fs, path);
        m_created = fileio::TempFile(fs);
        if (Result made = m_created.Create(path); !made) {
            m_lastFailure = made;
            return false;
        }
        file = m_created.Get();
        break;
    }
    }
    m_pFile = file;
    m_strPath = path;
    m_writableFlg = mode != Mode::ReadOnly;
    m_failFlg = false;
    m_pos = 0;
    DropCache();
    return true;
}

void CAdlStream::Close()
{
    if (m_created.IsOpen())
        m_created.Discard();  // only closes a committed file
    if (m_opened)
        (void)m_opened->close();
    m_opened.reset();
    m_pFile = nullptr;
    m_strPath.clear();
    m_writableFlg = false;
    m_failFlg = false;
    m_pos = 0;
    DropCache();
}

bool CAdlStream::Commit()
{
    if (!m_created.IsOpen() || m_created.Committed()) {
        m_failFlg = true;
        return false;
    }
    // A commit that renamed but could not sync the folder still put the new file in place.
    Result committed = m_created.Commit();
    const bool ok = committed || m_created.Committed();
    if (!m_created.IsOpen())
        m_pFile = nullptr;  // the commit failed and removed the temporary file
    if (!ok)
        return Fail(committed);
    return true;
}

bool CAdlStream::ReplaceContent(const std::string& bytes)
{
    if (m_pFile == nullptr || !m_writableFlg || m_created.IsOpen()) {
        m_failFlg = true;
        return false;
    }
    m_lastFailure = Result::success();
    FileSystem& fs = Files();
    // What an earlier, interrupted replacement left behind goes first.
    RemoveEditListLeftovers(fs, m_strPath);
    fileio::TempFile next(fs);
    if (Result made = next.Create(m_strPath); !made)
        return Fail(made);
    // The new file keeps the old one's permissions (a new file gets the default ones).
    if (const ResultOf<std::uint32_t> mode = m_pFile->permissions(); mode)
        (void)next.Get()->setPermissions(mode.value());
    if (Result written = next.Get()->writeAt(0, bytes.data(), bytes.size()); !written)
        return Fail(written);
    // A commit that renamed but could not sync the folder still put the new file in place.
    if (Result committed = next.Commit(); !committed && !next.Committed())
        return Fail(committed);
    (void)m_opened->close();
    m_opened = next.Release();
    m_pFile = m_opened.get();
    DropCache();
    return true;
}

bool CAdlStream::Fail()
{
    m_failFlg = true;
    return false;
}

bool CAdlStream::Fail(Result why)
{
    m_lastFailure = std::move(why);
    return Fail();
}

bool CAdlStream::ReadAll(std::string& bytes)
{
    const std::int64_t size = Size();
    if (size < 0) {
        m_failFlg = true;
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    const ResultOf<std::size_t> n = m_pFile->readAt(0, &bytes[0], bytes.size());
    if (!n || n.value() != bytes.size()) {
        m_failFlg = true;
        return false;
    }
    return true;
}

bool CAdlStream::Seek(std::int64_t pos)
{
    if (m_pFile == nullptr || pos < 0) {
        m_failFlg = true;
        return false;
    }
    m_pos = pos;
    return true;
}

bool CAdlStream::SeekEnd()
{
    const std::int64_t size = Size();
    if (size < 0) {
        m_failFlg = true;
        return false;
    }
    m_pos = size;
    return true;
}

std::int64_t CAdlStream::Size() const
{
    if (m_pFile == nullptr)
        return -1;
    const ResultOf<std::uint64_t> size = m_pFile->size();
    return size ? static_cast<std::int64_t>(size.value()) : -1;
}

std::size_t CAdlStream::Buffered(const char*& data)
{
    if (!(m_pos >= m_cacheStart && m_pos < m_cacheStart + static_cast<std::int64_t>(m_cacheLen))) {
        if (GetByteSlow() < 0)
            return 0;
        --m_pos;  // GetByteSlow consumed the first byte
    }
    const std::size_t offset = static_cast<std::size_t>(m_pos - m_cacheStart);
    data = m_cache.data() + offset;
    return m_cacheLen - offset;
}

int CAdlStream::GetByteSlow()
{
    if (m_pFile == nullptr) {
        m_failFlg = true;
        return -1;
    }
    const ResultOf<std::size_t> n =
        m_pFile->readAt(static_cast<std::uint64_t>(m_pos), m_cache.data(), m_cache.size());
    if (!n || n.value() == 0) {
        DropCache();
        m_failFlg = true;
        return -1;
    }
    m_cacheStart = m_pos;
    m_cacheLen = n.value();
    return static_cast<unsigned char>(m_cache[static_cast<std::size_t>(m_pos++ - m_cacheStart)]);
}

std::size_t CAdlStream::Read(char* buffer, std::size_t count)
{
    if (m_pFile == nullptr) {
        m_failFlg = true;
        return 0;
    }
    const ResultOf<std::size_t> n = m_pFile->readAt(static_cast<std::uint64_t>(m_pos), buffer, count);
    const std::size_t done = n ? n.value() : 0;
    if (done < count)
        m_failFlg = true;
    m_pos += static_cast<std::int64_t>(done);
    return done;
}

std::size_t CAdlStream::Write(const char* buffer, std::size_t count)
{
    // Bytes go in place only into a file being built; an existing one is replaced whole.
    if (m_pFile == nullptr || !m_created.IsOpen() || m_created.Committed()) {
        m_failFlg = true;
        return 0;
    }
    DropCache();
    // A failed write may have landed part of its bytes, but not how many: none count.
    if (Result written = m_pFile->writeAt(static_cast<std::uint64_t>(m_pos), buffer, count); !written) {
        Fail(written);
        return 0;
    }
    m_pos += static_cast<std::int64_t>(count);
    return count;
}

bool CAdlStream::Flush()
{
    if (m_pFile == nullptr) {
        m_failFlg = true;
        return false;
    }
    if (!m_writableFlg)
        return true;
    // Errors the device reports late (a full or vanished volume) surface here.
    if (Result synced = m_pFile->syncData(); !synced)
        return Fail(synced);
    return true;
}

bool CAdlStream::Truncate(std::int64_t length)
{
    if (m_pFile == nullptr || !m_created.IsOpen() || m_created.Committed() || length < 0) {
        m_failFlg = true;
        return false;
    }
    DropCache();
    if (Result cut = m_pFile->truncate(static_cast<std::uint64_t>(length)); !cut)
        return Fail(cut);
    return true;
}

}  // namespace sonnelo
