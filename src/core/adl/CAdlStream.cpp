#include "adl/CAdlStream.h"

#include "fileio/FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sonnelo {

namespace {

constexpr std::size_t kCacheSize = 64 * 1024;

}  // namespace

CAdlStream::CAdlStream()
    : m_fd(-1)
    , m_writableFlg(false)
    , m_failFlg(false)
    , m_pos(0)
    , m_cache(kCacheSize)
    , m_cacheStart(0)
    , m_cacheLen(0)
{ }

CAdlStream::~CAdlStream()
{
    Close();
}

bool CAdlStream::Open(const char* path, Mode mode)
{
    if (m_fd >= 0 || path == nullptr)
        return false;
    int fd = -1;
    switch (mode) {
    case Mode::ReadOnly:
        fd = fileio::OpenRegular(path, O_RDONLY);
        break;
    case Mode::ReadWrite:
        // The file is replaced by rename, which would replace a link, not its target.
        fd = fileio::OpenRegular(path, O_RDWR | O_NOFOLLOW);
        break;
    case Mode::Create: {
        // Only a regular file or nothing is replaced: not a folder, device or link.
        struct stat st;
        if (::lstat(path, &st) == 0 && !S_ISREG(st.st_mode))
            return false;
        fileio::TempFile::RemoveLeftovers(path);
        if (!m_created.Create(path))
            return false;
        fd = m_created.Fd();
        break;
    }
    }
    if (fd < 0)
        return false;
    m_fd = fd;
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
    else if (m_fd >= 0)
        fileio::Close(m_fd);
    m_fd = -1;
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
    const bool ok = m_created.Commit() || m_created.Committed();
    if (!m_created.IsOpen())
        m_fd = -1;  // the commit failed and removed the temporary file
    if (!ok)
        m_failFlg = true;
    return ok;
}

bool CAdlStream::ReplaceContent(const std::string& bytes)
{
    if (m_fd < 0 || !m_writableFlg || m_created.IsOpen()) {
        m_failFlg = true;
        return false;
    }
    // What an earlier, interrupted replacement left behind goes first.
    fileio::TempFile::RemoveLeftovers(m_strPath);
    fileio::TempFile next;
    if (!next.Create(m_strPath))
        return Fail();
    // The new file keeps the old one's permissions.
    struct stat st;
    if (::fstat(m_fd, &st) == 0)
        ::fchmod(next.Fd(), st.st_mode & 07777);
    // A commit that renamed but could not sync the folder still put the new file in place.
    if (fileio::WriteFull(next.Fd(), bytes.data(), bytes.size()) != bytes.size() ||
        (!next.Commit() && !next.Committed()))
        return Fail();
    fileio::Close(m_fd);
    m_fd = next.Release();
    DropCache();
    return true;
}

bool CAdlStream::Fail()
{
    m_failFlg = true;
    return false;
}

bool CAdlStream::ReadAll(std::string& bytes)
{
    const std::int64_t size = Size();
    if (size < 0) {
        m_failFlg = true;
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    const ssize_t n = fileio::PreadFull(m_fd, &bytes[0], bytes.size(), 0);
    if (n != static_cast<ssize_t>(bytes.size())) {
        m_failFlg = true;
        return false;
    }
    return true;
}

bool CAdlStream::Seek(std::int64_t pos)
{
    if (m_fd < 0 || pos < 0) {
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
    if (m_fd < 0)
        return -1;
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_size);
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
    if (m_fd < 0) {
        m_failFlg = true;
        return -1;
    }
    const ssize_t n = fileio::PreadFull(m_fd, m_cache.data(), m_cache.size(), m_pos);
    if (n <= 0) {
        DropCache();
        m_failFlg = true;
        return -1;
    }
    m_cacheStart = m_pos;
    m_cacheLen = static_cast<std::size_t>(n);
    return static_cast<unsigned char>(m_cache[static_cast<std::size_t>(m_pos++ - m_cacheStart)]);
}

std::size_t CAdlStream::Read(char* buffer, std::size_t count)
{
    if (m_fd < 0) {
        m_failFlg = true;
        return 0;
    }
    const ssize_t n = fileio::PreadFull(m_fd, buffer, count, m_pos);
    const std::size_t done = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (done < count)
        m_failFlg = true;
    m_pos += static_cast<std::int64_t>(done);
    return done;
}

std::size_t CAdlStream::Write(const char* buffer, std::size_t count)
{
    // Bytes go in place only into a file being built; an existing one is replaced whole.
    if (m_fd < 0 || !m_created.IsOpen() || m_created.Committed()) {
        m_failFlg = true;
        return 0;
    }
    DropCache();
    const std::size_t done = fileio::PwriteFull(m_fd, buffer, count, m_pos);
    if (done < count)
        m_failFlg = true;
    m_pos += static_cast<std::int64_t>(done);
    return done;
}

bool CAdlStream::Flush()
{
    if (m_fd < 0) {
        m_failFlg = true;
        return false;
    }
    if (!m_writableFlg)
        return true;
    // Errors the device reports late (a full or vanished volume) surface here.
    if (!fileio::SyncData(m_fd)) {
        m_failFlg = true;
        return false;
    }
    return true;
}

bool CAdlStream::Truncate(std::int64_t length)
{
    if (m_fd < 0 || !m_created.IsOpen() || m_created.Committed() || length < 0) {
        m_failFlg = true;
        return false;
    }
    DropCache();
    if (!fileio::Truncate(m_fd, length)) {
        m_failFlg = true;
        return false;
    }
    return true;
}

}  // namespace sonnelo
