#include "wave/CBufferedFile.h"

#include "fileio/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sonnelo {

namespace {

constexpr std::uint64_t kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());

}  // namespace

CBufferedFile::~CBufferedFile()
{
    if (IsOpen())
        Close();
}

bool CBufferedFile::Open(const std::string& path, Mode mode, sonnelo::fileio::LinkRule links)
{
    if (IsOpen())
        return false;
    // open() would stop at an embedded NUL and name a different file.
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;

    const int noFollow = links == sonnelo::fileio::LinkRule::Refuse ? O_NOFOLLOW : 0;
    int fd = -1;
    switch (mode) {
    case Mode::Read:
        fd = sonnelo::fileio::OpenRegular(path.c_str(), O_RDONLY | noFollow);
        break;
    case Mode::ReadWrite:
        fd = sonnelo::fileio::OpenRegular(path.c_str(), O_RDWR | noFollow);
        break;
    case Mode::Create:
        // O_TRUNC empties only a regular file (a FIFO or device is left as it is, then
        // refused); emptying it after the open instead costs a writeback of the old data.
        fd = sonnelo::fileio::OpenRegular(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | noFollow);
        break;
    case Mode::CreateNew:
        fd = sonnelo::fileio::CreateExclusive(path.c_str(), O_RDWR);
        break;
    }
    if (fd < 0) {
        m_nLastErrno = errno;
        return false;
    }

    m_fd = fd;
    m_writable = mode != Mode::Read;
    StartAtZero();
    return true;
}

void CBufferedFile::StartAtZero()
{
    m_failFlg = false;
    m_direction = Direction::None;
    m_bufferPos = 0;
    m_bufferLen = 0;
    m_bufferIdx = 0;
    m_fillSize = kFirstFill;
}

bool CBufferedFile::Sync()
{
    if (!IsOpen())
        return false;
    return Flush() && !m_failFlg && sonnelo::fileio::SyncFile(m_fd);
}

bool CBufferedFile::Adopt(int fd)
{
    if (IsOpen() || fd < 0)
        return false;
    m_fd = fd;
    m_writable = true;
    StartAtZero();
    return true;
}

bool CBufferedFile::Close()
{
    if (!IsOpen())
        return false;
    bool ok = FlushBuffer() && !m_failFlg;
    if (!sonnelo::fileio::Close(m_fd)) {
        m_nLastErrno = errno;
        ok = false;
    }
    m_fd = -1;
    m_writable = false;
    m_direction = Direction::None;
    m_bufferPos = m_bufferLen = m_bufferIdx = 0;
    // Give the memory back: objects that only list files should stay small.
    m_buffer.reset();
    return ok;
}

void CBufferedFile::EnsureBuffer()
{
    // Not zero-filled: every byte is written before it is read, and the import opens
    // a source for every stretch it copies.
    if (!m_buffer)
        m_buffer.reset(new std::uint8_t[kBufferSize]);
}

void CBufferedFile::DropBuffer()
{
    m_bufferPos += m_bufferIdx;
    m_bufferLen = 0;
    m_bufferIdx = 0;
    m_direction = Direction::None;
}

std::size_t CBufferedFile::ReadAt(std::uint64_t pos, std::uint8_t* dst, std::size_t n)
{
    if (pos > kMaxOffset)
        return 0;
    if (n > kMaxOffset - pos)
        n = static_cast<std::size_t>(kMaxOffset - pos);
    const ssize_t got = sonnelo::fileio::PreadFull(m_fd, dst, n, static_cast<std::int64_t>(pos));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool CBufferedFile::WriteAt(std::uint64_t pos, const std::uint8_t* src, std::size_t n)
{
    if (pos > kMaxOffset || n > kMaxOffset - pos) {
        errno = EFBIG;
        return false;
    }
    return sonnelo::fileio::PwriteFull(m_fd, src, n, static_cast<std::int64_t>(pos)) == n;
}

bool CBufferedFile::FlushBuffer()
{
    if (m_direction != Direction::Writing || m_bufferLen == 0)
        return true;
    bool ok = WriteAt(m_bufferPos, m_buffer.get(), m_bufferLen);
    if (!ok) {
        m_nLastErrno = errno;
        m_failFlg = true;
    }
    // The position moves on as if the bytes had landed; the failure is what reports them.
    m_bufferPos += m_bufferLen;
    m_bufferLen = 0;
    m_bufferIdx = 0;
    return ok;
}

bool CBufferedFile::Flush()
{
    if (!IsOpen())
        return false;
    FlushBuffer();
    return !m_failFlg;
}

void CBufferedFile::BeginReading()
{
    // Bytes still waiting to be written go out first; the buffer then serves reads.
    if (m_direction == Direction::Writing) {
        FlushBuffer();
        DropBuffer();
    }
    m_direction = Direction::Reading;
}

std::size_t CBufferedFile::Read(void* dst, std::size_t n)
{
    if (!IsOpen() || n == 0)
        return 0;
    BeginReading();

    auto* out = static_cast<std::uint8_t*>(dst);
    std::size_t got = 0;
    while (got < n) {
        if (m_bufferIdx < m_bufferLen) {
            std::size_t take = std::min(n - got, m_bufferLen - m_bufferIdx);
            std::memcpy(out + got, m_buffer.get() + m_bufferIdx, take);
            m_bufferIdx += take;
            got += take;
            continue;
        }
        // Buffer used up: move it on to the current position.
        m_bufferPos += m_bufferLen;
        m_bufferLen = 0;
        m_bufferIdx = 0;
        if (n - got >= kBufferSize) {
            // A large read goes straight to the caller.
            std::size_t r = ReadAt(m_bufferPos, out + got, n - got);
            m_bufferPos += r;
            got += r;
            break;
        }
        EnsureBuffer();
        std::size_t r = ReadAt(m_bufferPos, m_buffer.get(), m_fillSize);
        // Reading on in order: read ahead further next time.
        m_fillSize = std::min(m_fillSize * 2, kBufferSize);
        if (r == 0)
            break;
        m_bufferLen = r;
    }
    return got;
}

std::size_t CBufferedFile::ReadDirect(void* dst, std::size_t n)
{
    if (!IsOpen() || n == 0)
        return 0;
    BeginReading();
    auto* out = static_cast<std::uint8_t*>(dst);
    std::size_t got = 0;
    if (m_bufferIdx < m_bufferLen) {
        got = std::min(n, m_bufferLen - m_bufferIdx);
        std::memcpy(out, m_buffer.get() + m_bufferIdx, got);
        m_bufferIdx += got;
    }
    if (got < n) {
        m_bufferPos += m_bufferLen;
        m_bufferLen = 0;
        m_bufferIdx = 0;
        const std::size_t r = ReadAt(m_bufferPos, out + got, n - got);
        m_bufferPos += r;
        got += r;
    }
    return got;
}

std::uint8_t* CBufferedFile::WriteSpace(std::size_t& space)
{
    space = 0;
    if (!IsOpen())
        return nullptr;
    if (!m_writable)
        m_failFlg = true;
    if (m_failFlg)
        return nullptr;
    if (m_direction == Direction::Reading)
        DropBuffer();
    m_direction = Direction::Writing;
    EnsureBuffer();
    if (m_bufferLen == kBufferSize && !FlushBuffer())
        return nullptr;
    space = kBufferSize - m_bufferLen;
    return m_buffer.get() + m_bufferLen;
}

bool CBufferedFile::CommitWrite(std::size_t n)
{
    if (!IsOpen() || m_direction != Direction::Writing || n > kBufferSize - m_bufferLen)
        return false;
    if (m_failFlg)
        return false;
    m_bufferLen += n;
    m_bufferIdx = m_bufferLen;
    if (m_bufferLen == kBufferSize)
        return FlushBuffer();
    return true;
}

bool CBufferedFile::Write(const void* src, std::size_t n)
{
    if (!IsOpen())
        return false;
    if (!m_writable)
        m_failFlg = true;
    if (m_failFlg)
        return false;
    if (m_direction == Direction::Reading)
        DropBuffer();
    m_direction = Direction::Writing;

    const auto* in = static_cast<const std::uint8_t*>(src);
    std::size_t done = 0;
    while (done < n) {
        if (m_bufferLen == 0 && n - done >= kBufferSize) {
            std::size_t chunk = n - done;
            bool ok = WriteAt(m_bufferPos, in + done, chunk);
            m_bufferPos += chunk;
            if (!ok) {
                m_nLastErrno = errno;
                m_failFlg = true;
                return false;
            }
            return true;
        }
        EnsureBuffer();
        std::size_t take = std::min(n - done, kBufferSize - m_bufferLen);
        std::memcpy(m_buffer.get() + m_bufferLen, in + done, take);
        m_bufferLen += take;
        m_bufferIdx = m_bufferLen;
        done += take;
        if (m_bufferLen == kBufferSize && !FlushBuffer())
            return false;
    }
    return true;
}

bool CBufferedFile::Seek(std::uint64_t pos)
{
    if (!IsOpen() || pos > kMaxOffset)
        return false;
    if (m_direction == Direction::Reading && pos >= m_bufferPos && pos <= m_bufferPos + m_bufferLen) {
        // Stepping within what was read ahead (the chunk walk does this) costs nothing.
        m_bufferIdx = static_cast<std::size_t>(pos - m_bufferPos);
        return true;
    }
    bool ok = FlushBuffer();
    m_direction = Direction::None;
    m_bufferPos = pos;
    m_bufferLen = 0;
    m_bufferIdx = 0;
    m_fillSize = kFirstFill;
    return ok;
}

std::uint64_t CBufferedFile::Size()
{
    if (!IsOpen())
        return 0;
    FlushBuffer();
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || st.st_size < 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

bool CBufferedFile::Truncate(std::uint64_t length)
{
    if (!IsOpen() || !m_writable || length > kMaxOffset)
        return false;
    if (!FlushBuffer())
        return false;
    if (m_direction == Direction::Reading)
        DropBuffer();
    if (!sonnelo::fileio::Truncate(m_fd, static_cast<std::int64_t>(length))) {
        m_nLastErrno = errno;
        m_failFlg = true;
        return false;
    }
    return true;
}

}  // namespace sonnelo
