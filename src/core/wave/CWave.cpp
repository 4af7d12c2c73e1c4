#include "wave/CWave.h"

#include <algorithm>
#include <cstring>

namespace sonnelo {

namespace {

// The zero block behind silence and the pad.
const std::uint8_t kZeroBlock[CWave::kBlockSize] = {};

// Offset of the data chunk header in files this class writes; the pad fills up to it.
constexpr std::uint32_t kDataHeaderOffset = CWave::kDataBodyOffset - 8;

void PutLe16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The 18-byte PCM format body. Block align is computed in 16 bits, as stored.
void BuildFormatBody(std::uint8_t* body, std::uint16_t channels, std::uint16_t bits, std::uint32_t rate)
{
    const auto blockAlign = static_cast<std::uint16_t>((bits / 8) * channels);
    PutLe16(body + 0, 1);
    PutLe16(body + 2, channels);
    PutLe32(body + 4, rate);
    PutLe32(body + 8, static_cast<std::uint32_t>(blockAlign) * rate);
    PutLe16(body + 12, blockAlign);
    PutLe16(body + 14, bits);
    PutLe16(body + 16, 0);
}

}  // namespace

CWave::CWave(FileSystem* fs)
    : m_pCancel(nullptr)
    , m_pProgress(nullptr)
    , m_pFs(fs)
    , m_file(fs)
    , m_error(static_cast<WAVE_ERROR>(0))
    , m_writeCount(0)
    , m_readOnly(false)
{ }

CWave::~CWave()
{
    // Closing may write or allocate; what it throws, out of memory, must not leave a
    // destructor.
    try {
        if (IsOpen())
            CloseFile();
    } catch (...) { }
}

// ---------------------------------------------------------------------------------
// Helpers

const char* CWave::ChunkId(std::uint16_t kind)
{
    switch (kind) {
    case kKindRiff:
        return "RIFF";
    case kKindFmt:
        return "fmt ";
    case kKindElmo:
        return "elmo";
    case kKindPad:
        return "pad ";
    case kKindData:
        return "data";
    default:
        return nullptr;
    }
}

bool CWave::HasWavExtension(const std::string& path)
{
    const auto dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string ext = path.substr(dot + 1);
    return ext == "wav" || ext == "WAV";
}

namespace {

// How many chunk headers, up to depth, line up one after the other from at: each id four
// printable characters, each body ending within the file; the end of the file counts as
// lining up all the way.
int headersInLine(CBufferedFile& stream, std::uint64_t at, std::uint64_t end, int depth)
{
    if (at == end)
        return depth;
    std::uint8_t header[8];
    if (at + 8 > end || !stream.Seek(at) || stream.Read(header, 8) != 8)
        return 0;
    if (!std::all_of(header, header + 4, [](std::uint8_t c) { return c >= 0x20 && c <= 0x7E; }))
        return 0;
    const std::uint32_t size = CWave::BinToDec(header + 4, 4);
    const std::uint64_t next = at + 8 + size;
    if (next > end)
        return 0;
    if (depth == 1)
        return 1;
    int after = headersInLine(stream, next, end, depth - 1);
    if (size % 2 == 1)
        after = std::max(after, headersInLine(stream, next + 1, end, depth - 1));
    return 1 + after;
}

}  // namespace

// Where the chunk after the one at pos (a body of stored bytes) begins. RIFF pads an odd
// body with one byte; some writers leave the pad out, so the place right after the body
// is taken when chunk headers line up better from there. Three headers are weighed: the
// pad's place can read as a header by chance ("ata", a size byte of 'd' and a size).
std::uint64_t CWave::NextChunkOffset(CBufferedFile& stream, std::uint64_t pos, std::uint32_t stored)
{
    const std::uint64_t exact = pos + 8 + stored;
    if (stored % 2 == 0)
        return exact;
    constexpr int kDepth = 3;
    const std::uint64_t end = stream.Size();
    const std::uint64_t padded = exact + 1;
    return headersInLine(stream, exact, end, kDepth) > headersInLine(stream, padded, end, kDepth) ? exact
                                                                                                  : padded;
}

// The chunk walk. Offsets are 64-bit and must move forward: it stops, not found, as
// soon as a whole header cannot be read or the next chunk would start past the end
// of the file, so a lying size (0xFFFFFFF8 and the like) cannot loop or seek back.
bool CWave::FindChunk(CBufferedFile& stream, const char* id, Walk walk, std::uint64_t& headerPos,
                      std::uint32_t& size)
{
    const std::uint64_t end = stream.Size();
    std::uint64_t pos = walk == Walk::Flat ? 12 : 0;
    while (pos + 8 <= end) {
        std::uint8_t header[8];
        if (!stream.Seek(pos) || stream.Read(header, 8) != 8)
            break;
        const std::uint32_t stored = BinToDec(header + 4, 4);
        if (std::memcmp(header, id, 4) == 0) {
            headerPos = pos;
            size = stored;
            return true;  // positioned at the body
        }
        const bool container = walk == Walk::Nested && std::memcmp(header, "RIFF", 4) == 0;
        const std::uint64_t next = container ? pos + 12 : NextChunkOffset(stream, pos, stored);
        if (next > end)
            break;
        pos = next;
    }
    stream.Seek(end);
    return false;
}

bool CWave::Cancelled() const
{
    return m_pCancel != nullptr && m_pCancel->load(std::memory_order_acquire);
}

// Sets the chunk's size field so that it runs to the end of the file. True when
// nothing needed writing or the write went through.
bool CWave::FitChunkToEnd(std::uint16_t kind)
{
    const char* id = ChunkId(kind);
    if (id == nullptr)
        return true;
    std::uint64_t headerPos = 0;
    std::uint32_t stored = 0;
    if (!FindChunk(m_file, id, Walk::Nested, headerPos, stored))
        return !m_file.Failed();
    const std::uint64_t length = m_file.Size();
    const std::uint64_t size = length - (headerPos + 8);
    // A wrapped value would name a wrong length; the field keeps what it had.
    if (size > 0xFFFFFFFFu)
        return !m_file.Failed();
    // Already right: a file that was only read stays untouched.
    if (size == stored)
        return !m_file.Failed();
    if (!m_file.Seek(headerPos + 4))
        return false;
    return WriteFile(static_cast<std::int32_t>(static_cast<std::uint32_t>(size))) == 4;
}

// Positions this file at destOffset within its data body.
bool CWave::SeekDataBody(std::uint32_t destOffset)
{
    std::uint64_t headerPos = 0;
    std::uint32_t size = 0;
    if (!FindChunk(m_file, "data", Walk::Nested, headerPos, size))
        return false;
    return m_file.Seek(headerPos + 8 + destOffset);
}

bool CWave::WriteZeroBytes(std::uint32_t count)
{
    while (count > 0) {
        const std::uint32_t n = std::min(count, kBlockSize);
        if (WriteFile(kZeroBlock, n) != n)
            return false;
        count -= n;
    }
    return true;
}

// After a data loop, whatever ended it: the data size runs to the end of the file and
// every buffered byte is on its way to the disk.
bool CWave::FinishDataWrite(bool loopOk)
{
    // Buffered blocks land (or report their failure) first; then the size is fitted to
    // what the file really holds, also after a failed write.
    const bool landed = m_file.Flush();
    m_file.ClearFailure();
    const bool sized = FitChunkToEnd(kKindData);
    const bool flushed = m_file.Flush();
    if (!(loopOk && landed && sized && flushed))
        m_systemError = m_file.LastFailure();
    return loopOk && landed && sized && flushed;
}

template <class GetBlock> CWave::LoopResult CWave::RunBlocks(std::uint32_t length, GetBlock getBlock)
{
    LoopResult result;
    std::uint32_t remaining = length;
    while (remaining > 0) {
        if (Cancelled())
            break;
        const std::uint32_t n = std::min(remaining, kBlockSize);
        if (WriteFile(getBlock(n), n) != n) {
            result.writeFailed = true;
            break;
        }
        remaining -= n;
        result.written += n;
        m_writeCount += n;
    }
    return result;
}

CWave::LoopResult CWave::CopyBlocks(CBufferedFile& source, std::uint32_t length, bool fillSilence)
{
    LoopResult result;
    std::uint8_t* staged = nullptr;  // read from the source, not yet committed
    std::size_t stagedLen = 0;
    bool sourceEnded = false;
    std::uint32_t remaining = length;
    while (remaining > 0 && !result.writeFailed) {
        if (Cancelled())
            break;
        const std::uint32_t n = std::min(remaining, kBlockSize);
        std::uint32_t done = 0;
        while (done < n && !sourceEnded) {
            if (stagedLen == 0) {
                std::size_t space = 0;
                staged = m_file.WriteSpace(space);
                if (staged == nullptr) {
                    result.writeFailed = true;
                    break;
                }
                const std::size_t want = std::min<std::size_t>(space, remaining - done);
                stagedLen = source.ReadDirect(staged, want);
                if (stagedLen == 0) {
                    sourceEnded = true;
                    break;
                }
            }
            const auto take = static_cast<std::uint32_t>(std::min<std::size_t>(n - done, stagedLen));
            if (!m_file.CommitWrite(take)) {
                result.writeFailed = true;
                break;
            }
            staged += take;
            stagedLen -= take;
            done += take;
        }
        if (done < n && sourceEnded && fillSilence && !result.writeFailed) {
            // The block the source ended in, and every one after it, is silence.
            const std::uint32_t rest = n - done;
            if (WriteFile(kZeroBlock, rest) == rest)
                done = n;
            else
                result.writeFailed = true;
        }
        remaining -= done;
        result.written += done;
        m_writeCount += done;
        if (m_pProgress && done > 0)
            (*m_pProgress)(result.written);
        if (done < n)
            break;  // the source ended (no silence wanted) or a write failed
    }
    return result;
}

// ---------------------------------------------------------------------------------
// File access

bool CWave::OpenFile(const std::string& path, bool readOnly, Links links)
{
    if (IsOpen() || !HasWavExtension(path))
        return false;
    if (!m_file.Open(path, readOnly ? CBufferedFile::Mode::Read : CBufferedFile::Mode::ReadWrite, links))
        return false;
    m_pathName = path;
    m_readOnly = readOnly;
    return true;
}

bool CWave::CreateFile(const std::string& path, std::uint16_t channels, std::uint16_t bitsPerSample,
                       std::uint32_t samplesPerSec, CreateMode mode)
{
    if (IsOpen() || !HasWavExtension(path))
        return false;
    if (!m_file.Open(path, mode == CreateMode::Exclusive ? CBufferedFile::Mode::CreateNew
                                                         : CBufferedFile::Mode::Create)) {
        m_systemError = m_file.LastFailure();  // Exists tells a taken name from a refusal
        return false;
    }
    m_readOnly = false;
    // A header cut short leaves a file whose data chunk cannot be found: remove it.
    if (!WriteHeader(channels, bitsPerSample, samplesPerSec)) {
        (void)(m_pFs != nullptr ? *m_pFs : FileSystem::current()).removeFile(path);
        return false;
    }
    m_pathName = path;
    return true;
}

bool CWave::CreateOnFile(File& file, const std::string& path, std::uint16_t channels,
                         std::uint16_t bitsPerSample, std::uint32_t samplesPerSec)
{
    if (IsOpen() || !m_file.Borrow(file)) {
        m_systemError = Result::failure(ErrorKind::Busy, "a file is already open");
        return false;
    }
    m_readOnly = false;
    if (!WriteHeader(channels, bitsPerSample, samplesPerSec))
        return false;
    m_pathName = path;
    return true;
}

bool CWave::WriteHeader(std::uint16_t channels, std::uint16_t bitsPerSample, std::uint32_t samplesPerSec)
{
    m_file.Seek(0);
    CreateChunk(kKindRiff, 0);
    std::uint8_t body[kFormatBodySize];
    BuildFormatBody(body, channels, bitsPerSample, samplesPerSec);
    CreateChunk(kKindFmt, kFormatBodySize);
    WriteFile(body, kFormatBodySize);
    const auto padSize = static_cast<std::uint32_t>(kDataHeaderOffset - 8 - m_file.Tell());
    CreateChunk(kKindPad, padSize);
    WriteZeroBytes(padSize);
    CreateChunk(kKindData, 0);
    if (!m_file.Flush()) {
        m_systemError = m_file.LastFailure();
        m_file.Close();
        return false;
    }
    return true;
}

bool CWave::CloseFile(bool sync)
{
    if (!IsOpen())
        return false;
    // Failures already reported by the operations that met them do not fail the close.
    m_file.ClearFailure();
    bool ok = m_readOnly || FitChunkToEnd(kKindRiff);
    if (sync && !m_readOnly)
        ok = ok && m_file.Sync();
    const bool closed = m_file.Close();
    if (!ok || !closed)
        m_systemError = m_file.LastFailure();
    m_pathName.clear();
    m_readOnly = false;
    return ok && closed;
}

bool CWave::GetFormat(std::uint16_t& channels, std::uint16_t& bitsPerSample, std::uint32_t& samplesPerSec)
{
    if (!IsOpen())
        return false;
    MoveChunk(kKindFmt);
    // Without a format chunk the position is at the end and the buffer stays zero.
    std::uint8_t body[20] = {};
    if (ReadFile(body, sizeof body) == kFailCount)
        return false;
    channels = static_cast<std::uint16_t>(BinToDec(body + 2, 2));
    bitsPerSample = static_cast<std::uint16_t>(BinToDec(body + 14, 2));
    samplesPerSec = BinToDec(body + 4, 4);
    return true;
}

bool CWave::WriteFormat(std::uint16_t channels, std::uint16_t bitsPerSample, std::uint32_t samplesPerSec)
{
    if (!IsOpen() || m_readOnly)
        return false;
    std::uint64_t headerPos = 0;
    std::uint32_t size = 0;
    // Never write past the chunk's own body: that would damage the next chunk.
    if (!FindChunk(m_file, "fmt ", Walk::Nested, headerPos, size) || size < 16)
        return false;
    std::uint8_t body[kFormatBodySize];
    BuildFormatBody(body, channels, bitsPerSample, samplesPerSec);
    m_file.ClearFailure();
    const std::uint32_t n = std::min(size, kFormatBodySize);
    return WriteFile(body, n) == n && m_file.Flush();
}

std::uint64_t CWave::GetFileSize()
{
    if (!IsOpen())
        return 0;
    const std::uint64_t size = m_file.Size();
    m_file.Seek(size);
    return size;
}

std::uint32_t CWave::GetChunkSize(std::uint16_t kind)
{
    if (!IsOpen() || (kind != kKindFmt && kind != kKindPad && kind != kKindData))
        return 0;
    std::uint64_t headerPos = 0;
    std::uint32_t size = 0;
    return FindChunk(m_file, ChunkId(kind), Walk::Flat, headerPos, size) ? size : 0;
}

void CWave::SetChunkSize(std::uint16_t kind)
{
    if (!IsOpen() || m_readOnly)
        return;
    m_file.ClearFailure();
    FitChunkToEnd(kind);
    m_file.Flush();
}

void CWave::CreateChunk(std::uint16_t kind, std::uint32_t size)
{
    if (kind != kKindRiff && kind != kKindFmt && kind != kKindPad && kind != kKindData)
        return;
    WriteFile(ChunkId(kind), 4);
    WriteFile(static_cast<std::int32_t>(size));
    if (kind == kKindRiff)
        WriteFile("WAVE", 4);
}

std::uint32_t CWave::MoveChunk(std::uint16_t kind)
{
    return MoveChunk(m_file, kind);
}

std::uint32_t CWave::MoveChunk(CBufferedFile& stream, std::uint16_t kind)
{
    if (!stream.IsOpen())
        return kFailCount;
    const char* id = ChunkId(kind);
    if (id == nullptr)
        return 0;
    std::uint64_t headerPos = 0;
    std::uint32_t size = 0;
    return FindChunk(stream, id, Walk::Nested, headerPos, size) ? size : 0;
}

std::uint32_t CWave::ReadFile(void* buffer, std::uint32_t count)
{
    return ReadFile(m_file, buffer, count);
}

std::uint32_t CWave::ReadFile(CBufferedFile& stream, void* buffer, std::uint32_t count)
{
    if (!stream.IsOpen())
        return kFailCount;
    return static_cast<std::uint32_t>(stream.Read(buffer, count));
}

std::uint32_t CWave::WriteFile(const void* buffer, std::uint32_t count)
{
    if (!IsOpen())
        return kFailCount;
    if (!m_file.Write(buffer, count)) {
        m_systemError = m_file.LastFailure();
        return kFailCount;
    }
    return count;
}

std::uint32_t CWave::WriteFile(std::int32_t value)
{
    DecToBin(value);
    return WriteFile(&value, 4) == 4 ? 4 : kFailCount;
}

void CWave::DecToBin(std::int32_t& value)
{
    auto u = static_cast<std::uint32_t>(value);
    DecToBin(u);
    std::memcpy(&value, &u, 4);
}

void CWave::DecToBin(std::uint32_t& value)
{
    std::uint8_t bytes[4];
    PutLe32(bytes, value);
    std::memcpy(&value, bytes, 4);
}

void CWave::DecToBin(std::uint16_t& value)
{
    std::uint8_t bytes[2];
    PutLe16(bytes, value);
    std::memcpy(&value, bytes, 2);
}

std::uint32_t CWave::BinToDec(const std::uint8_t* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = std::min(count, 4) - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// ---------------------------------------------------------------------------------
// Data transfer

void CWave::LocateCopySource(CBufferedFile& source, CopySource& found)
{
    found.fileSize = source.Size();
    std::uint64_t headerPos = 0;
    std::uint32_t formatSize = 0;
    found.fault = CopySource::Fault::NoFormat;
    if (!FindChunk(source, "fmt ", Walk::Nested, headerPos, formatSize) || formatSize < 16)
        return;
    // The first 18 bytes of the body whatever its size: after a 16-byte body the last
    // two are the start of the next chunk's id. A body cut off after 16 bytes gets
    // zeros; one shorter than 16 holds no format.
    std::memset(found.format, 0, sizeof found.format);
    if (source.Read(found.format, kFormatBodySize) < 16)
        return;
    // The recorder reads tag 1 only: an extensible source (whose sub-format the export
    // has checked is PCM) is written as plain PCM, with no extension behind it.
    if (BinToDec(found.format, 2) == kFormatExtensible) {
        PutLe16(found.format, kFormatPcm);
        PutLe16(found.format + 16, 0);
    }
    found.fault = CopySource::Fault::NoData;
    if (!FindChunk(source, "data", Walk::Nested, headerPos, found.dataSize))
        return;
    found.dataOffset = headerPos + 8;
    found.fault = CopySource::Fault::None;
}

CWave::CopySource CWave::ReadCopySource(const std::string& sourcePath, FileSystem* fs)
{
    CopySource found;
    CBufferedFile source(fs);
    if (!source.Open(sourcePath, CBufferedFile::Mode::Read)) {
        found.systemError = source.LastFailure();
        return found;
    }
    LocateCopySource(source, found);
    return found;
}

bool CWave::CopyFile(const std::string& sourcePath)
{
    // Everything taken from the source is found before this file is touched, so a
    // source that is not a usable WAV file leaves it as it was.
    CBufferedFile source(m_pFs);
    if (!source.Open(sourcePath, CBufferedFile::Mode::Read)) {
        m_systemError = source.LastFailure();
        return false;
    }
    m_systemError = Result::success();
    CopySource found;
    LocateCopySource(source, found);
    if (found.fault != CopySource::Fault::None)
        return false;
    // A failed write is thrown with the system's reason kept.
    const auto writeFailure = [this] {
        m_systemError = m_file.LastFailure();
        return WAVE_ERR_WRITE;
    };
    const std::uint8_t* format = found.format;
    const std::uint32_t dataSize = found.dataSize;

    if (!IsOpen() || m_readOnly)
        throw writeFailure();
    m_file.ClearFailure();
    m_file.Seek(0);
    CreateChunk(kKindRiff, 0);
    CreateChunk(kKindFmt, kFormatBodySize);
    WriteFile(format, kFormatBodySize);
    const auto padSize = static_cast<std::uint32_t>(kDataHeaderOffset - 8 - m_file.Tell());
    CreateChunk(kKindPad, padSize);
    if (!WriteZeroBytes(padSize))
        throw writeFailure();
    CreateChunk(kKindData, dataSize);
    if (m_file.Failed())
        throw writeFailure();

    const LoopResult loop = CopyBlocks(source, dataSize, false);
    if (loop.writeFailed)
        throw writeFailure();

    // A source shorter than its data size, or a cancel: the size says what is there.
    if (loop.written != dataSize) {
        m_file.Seek(kDataHeaderOffset + 4);
        WriteFile(static_cast<std::int32_t>(loop.written));
    }
    // Nothing of an older, longer file may trail the new data.
    if (!m_file.Truncate(std::uint64_t(kDataBodyOffset) + loop.written) || !m_file.Flush())
        throw writeFailure();
    m_file.Seek(std::uint64_t(kDataBodyOffset) + loop.written);
    return true;
}

bool CWave::FailWrite()
{
    m_error = WAVE_ERR_WRITE;
    m_systemError = m_file.LastFailure();
    return false;
}

bool CWave::CopyData(const std::string& sourcePath, std::uint32_t length, std::uint32_t sourceOffset,
                     std::uint32_t destOffset, Links links)
{
    if (m_readOnly)
        return false;
    CBufferedFile source(m_pFs);
    std::uint64_t sourceBody = 0;
    if (!OpenDataSource(source, sourcePath, links, sourceBody, m_systemError)) {
        m_error = WAVE_ERR_OPEN;
        return false;
    }
    if (!IsOpen()) {
        return FailWrite();
    }
    m_file.ClearFailure();
    if (!SeekDataBody(destOffset) || !source.Seek(sourceBody + sourceOffset)) {
        return FailWrite();
    }

    // Once the source has ended the rest of the range is silence, so that what the
    // caller writes next stays in its place on the timeline.
    const LoopResult loop = CopyBlocks(source, length, true);
    if (!FinishDataWrite(!loop.writeFailed)) {
        return FailWrite();
    }
    return true;
}

bool CWave::OpenDataSource(CBufferedFile& source, const std::string& sourcePath, Links links,
                           std::uint64_t& dataBody, Result& systemError)
{
    std::uint64_t header = 0;
    std::uint32_t size = 0;
    if (!source.Open(sourcePath, CBufferedFile::Mode::Read, links)) {
        systemError = source.LastFailure();
        return false;
    }
    systemError = Result::success();
    if (!FindChunk(source, "data", Walk::Nested, header, size))
        return false;
    dataBody = header + 8;
    return true;
}

bool CWave::ReadData(const std::string& sourcePath, std::uint32_t length, std::uint32_t sourceOffset,
                     std::uint8_t* dest, Links links, FileSystem* fs, Result& systemError)
{
    CBufferedFile source(fs);
    std::uint64_t sourceBody = 0;
    if (!OpenDataSource(source, sourcePath, links, sourceBody, systemError))
        return false;
    // As CopyData reads it: from the data body on to the end of the file, then silence.
    std::uint32_t done = 0;
    if (source.Seek(sourceBody + sourceOffset)) {
        while (done < length) {
            const std::size_t got = source.ReadDirect(dest + done, length - done);
            if (got == 0)
                break;
            done += static_cast<std::uint32_t>(got);
        }
    }
    std::fill(dest + done, dest + length, std::uint8_t{0});
    return true;
}

bool CWave::WriteZeroData(std::uint32_t length, std::uint32_t destOffset)
{
    if (m_readOnly)
        return false;
    if (!IsOpen()) {
        return FailWrite();
    }
    m_file.ClearFailure();
    if (!SeekDataBody(destOffset)) {
        return FailWrite();
    }
    const LoopResult loop = RunBlocks(length, [](std::uint32_t) { return kZeroBlock; });
    if (!FinishDataWrite(!loop.writeFailed)) {
        return FailWrite();
    }
    return true;
}

bool CWave::WriteData(const std::uint8_t* buffer, std::uint32_t length, std::uint32_t destOffset)
{
    if (m_readOnly || !IsOpen() || (buffer == nullptr && length > 0))
        return false;
    m_file.ClearFailure();
    if (!SeekDataBody(destOffset)) {
        m_systemError = m_file.LastFailure();
        return false;
    }
    const std::uint8_t* next = buffer;
    const LoopResult loop = RunBlocks(length, [&](std::uint32_t n) {
        const std::uint8_t* block = next;
        next += n;
        return block;
    });
    return FinishDataWrite(!loop.writeFailed);
}

}  // namespace sonnelo
