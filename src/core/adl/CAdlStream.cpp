#include "adl/CAdlStream.h"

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
    int flags = O_CLOEXEC | O_NONBLOCK;  // O_NONBLOCK: opening a FIFO must not hang
    switch (mode) {
    case Mode::ReadOnly:
        flags |= O_RDONLY;
        break;
    case Mode::ReadWrite:
        flags |= O_RDWR;
        break;
    case Mode::Create:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    int fd;
    do {
        fd = ::open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Emptied only once it is known to be a regular file.
    if (mode == Mode::Create && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    m_writableFlg = mode != Mode::ReadOnly;
    m_failFlg = false;
    m_pos = 0;
    DropCache();
    return true;
}

void CAdlStream::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_writableFlg = false;
    m_failFlg = false;
    m_pos = 0;
    DropCache();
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
    ssize_t n;
    do {
        n = ::pread(m_fd, m_cache.data(), m_cache.size(), static_cast<off_t>(m_pos));
    } while (n < 0 && errno == EINTR);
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
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(m_fd, buffer + done, count - done, static_cast<off_t>(m_pos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_failFlg = true;
            break;
        }
        done += static_cast<std::size_t>(n);
        m_pos += n;
    }
    return done;
}

std::size_t CAdlStream::Write(const char* buffer, std::size_t count)
{
    if (m_fd < 0 || !m_writableFlg) {
        m_failFlg = true;
        return 0;
    }
    DropCache();
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(m_fd, buffer + done, count - done, static_cast<off_t>(m_pos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_failFlg = true;
            break;
        }
        done += static_cast<std::size_t>(n);
        m_pos += n;
    }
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
    int rc;
    do {
        rc = ::fdatasync(m_fd);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno != EINVAL && errno != ENOTSUP) {  // no sync on this kind of file
        m_failFlg = true;
        return false;
    }
    return true;
}

bool CAdlStream::Truncate(std::int64_t length)
{
    if (m_fd < 0 || !m_writableFlg || length < 0) {
        m_failFlg = true;
        return false;
    }
    DropCache();
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0) {
        m_failFlg = true;
        return false;
    }
    return true;
}

}  // namespace sonnelo
