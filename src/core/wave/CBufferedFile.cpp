/*
 * Serves reads and writes at one current position through a single 1 MiB buffer, which holds
 * either read-ahead or bytes waiting to be written, as m_direction tells. The position is
 * m_bufferPos + m_bufferIdx; while writing, m_bufferIdx equals m_bufferLen, so it lies just behind
 * the last pending byte. Open, Adopt and Borrow end in Start, which resets this state. File reads
 * and writes then go through ReadAt and WriteAt, which keep offsets within the signed 64-bit
 * range. A failed write sets m_failFlg, which blocks further writes until it is cleared or another
 * file is started.
 */
#include "wave/CBufferedFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace sonnelo {

namespace {

constexpr std::uint64_t kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

}  // namespace

CBufferedFile::~CBufferedFile()
{
    // Closing may write or allocate; what it throws, out of memory, must not leave a
    // destructor.
    try {
        // A failed flush goes unreported here, so a caller that needs the outcome must call Close
        // itself.
        if (IsOpen())
            Close();
    } catch (...) { }
}

bool CBufferedFile::Open(const std::string& path, Mode mode, Links links)
{
    if (IsOpen())
        return false;
    // The system would stop at an embedded NUL and name a different file.
    if (path.empty() || path.find('\0') != std::string::npos) {
        m_lastFailure = Result::failure(ErrorKind::Missing, errorKindText(ErrorKind::Missing));
        return false;
    }
    FileSystem& fs = m_pFs != nullptr ? *m_pFs : FileSystem::current();
    ResultOf<std::unique_ptr<File>> opened = ResultOf<std::unique_ptr<File>>::failure("not opened");
    switch (mode) {
    case Mode::Read:
        opened = fs.openFile(path, OpenMode::Read, links);
        break;
    case Mode::ReadWrite:
        opened = fs.openFile(path, OpenMode::ReadWrite, links);
        break;
    case Mode::Create:
        // An existing regular file is emptied; only a name nothing has is created.
        opened = fs.openFile(path, OpenMode::ReadWrite, links);
        if (opened) {
            // A failure here returns before Start, so the object stays closed.
            if (Result emptied = opened.value()->truncate(0); !emptied)
                return Record(emptied);
        } else if (opened.kind() == ErrorKind::Missing) {
            opened = fs.createFile(path);
        }
        break;
    case Mode::CreateNew:
        opened = fs.createFile(path);
        break;
    }
    if (!opened)
        return Record(opened.result());
    // m_owned holds the ownership and m_pFile is what the other methods use. Borrow sets only
    // m_pFile, which is how Close knows not to close a borrowed file.
    m_owned = std::move(opened.value());
    return Start(m_owned.get(), mode != Mode::Read);
}

bool CBufferedFile::Adopt(std::unique_ptr<File> file)
{
    if (IsOpen() || !file)
        return false;
    m_owned = std::move(file);
    return Start(m_owned.get(), true);
}

bool CBufferedFile::Borrow(File& file)
{
    if (IsOpen())
        return false;
    return Start(&file, true);
}

bool CBufferedFile::Start(File* file, bool writable)
{
    m_pFile = file;
    m_writable = writable;
    m_lastFailure = Result::success();
    StartAtZero();
    return true;
}

bool CBufferedFile::Record(Result failure)
{
    m_lastFailure = std::move(failure);
    return false;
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
    // Data is not synced while an earlier write failure stands, even when nothing is pending now.
    if (!Flush() || m_failFlg)
        return false;
    // A failed sync is recorded for LastFailure but does not set m_failFlg, so later writes are
    // still accepted.
    if (Result synced = m_pFile->sync(); !synced)
        return Record(synced);
    return true;
}

bool CBufferedFile::Close()
{
    if (!IsOpen())
        return false;
    // An earlier failure that was not cleared makes Close return false too, even with an empty
    // buffer.
    bool ok = FlushBuffer() && !m_failFlg;
    if (m_owned) {
        if (Result closed = m_owned->close(); !closed)
            ok = Record(closed);
        m_owned.reset();
    }
    m_pFile = nullptr;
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

// Forgets the buffered bytes but keeps the position. After 100 bytes were read from a 64 KiB fill
// at offset 0, m_bufferPos becomes 100, so a following write lands at 100 and not at 65536, where
// the system read ended.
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
    // The check above keeps this subtraction from wrapping.
    if (n > kMaxOffset - pos)
        n = static_cast<std::size_t>(kMaxOffset - pos);
    const ResultOf<std::size_t> got = m_pFile->readAt(pos, dst, n);
    // An error looks like the end of the file to the callers: both give 0 bytes.
    return got ? got.value() : 0;
}

bool CBufferedFile::WriteAt(std::uint64_t pos, const std::uint8_t* src, std::size_t n)
{
    // Testing pos first keeps the subtraction from wrapping, and comparing n with the room left
    // avoids an overflow in pos + n.
    if (pos > kMaxOffset || n > kMaxOffset - pos)
        return Record(Result::failure(ErrorKind::NoSpace, "File too large"));
    if (Result written = m_pFile->writeAt(pos, src, n); !written)
        return Record(written);
    return true;
}

bool CBufferedFile::FlushBuffer()
{
    if (m_direction != Direction::Writing || m_bufferLen == 0)
        return true;
    bool ok = WriteAt(m_bufferPos, m_buffer.get(), m_bufferLen);
    if (!ok)
        m_failFlg = true;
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
    // The result can be ignored because FlushBuffer sets m_failFlg when it fails.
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
        // With the buffer empty, copying a request of at least 1 MiB through it would gain
        // nothing. This is a single read, and a short one ends the loop.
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
    // The buffer is used up here. The rest is read in one call whatever its size, with no
    // read-ahead, so m_buffer need not even exist.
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
    // The pointer holds only until the buffer fills: the CommitWrite that fills it flushes, and
    // the next bytes need a new WriteSpace.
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
        // Going direct is allowed only with nothing pending, or bytes would land out of order.
        // With 10 bytes pending, a 2 MiB write first fills and flushes the buffer with 1 MiB - 10
        // bytes, then writes the remaining 1 MiB + 10 directly.
        if (m_bufferLen == 0 && n - done >= kBufferSize) {
            std::size_t chunk = n - done;
            bool ok = WriteAt(m_bufferPos, in + done, chunk);
            m_bufferPos += chunk;
            if (!ok) {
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
    // The position moves to pos even when this flush fails; the result and m_failFlg carry the
    // failure.
    bool ok = FlushBuffer();
    m_direction = Direction::None;
    m_bufferPos = pos;
    m_bufferLen = 0;
    m_bufferIdx = 0;
    // After a jump, read-ahead starts small again, so scattered reads do not fetch 1 MiB each.
    m_fillSize = kFirstFill;
    return ok;
}

std::uint64_t CBufferedFile::Size()
{
    if (!IsOpen())
        return 0;
    // A failed flush shows only in Failed(), not in the returned size.
    FlushBuffer();
    const ResultOf<std::uint64_t> size = m_pFile->size();
    return size ? size.value() : 0;
}

bool CBufferedFile::Truncate(std::uint64_t length)
{
    if (!IsOpen() || !m_writable || length > kMaxOffset)
        return false;
    // Pending bytes must land before the cut; written later, they could lengthen the file again.
    if (!FlushBuffer())
        return false;
    // Read-ahead may hold bytes beyond the new end. The position itself stays, even if it now lies
    // past that end.
    if (m_direction == Direction::Reading)
        DropBuffer();
    if (Result cut = m_pFile->truncate(length); !cut) {
        m_failFlg = true;
        return Record(cut);
    }
    return true;
}

}  // namespace sonnelo
