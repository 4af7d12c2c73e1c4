#pragma once

#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sonnelo {

// A file with one current position, read and written through one large buffer, so
// that the small blocks of the WAV copy loops cost a memory copy, not a system call.
// Offsets are 64-bit. Reads and writes may be mixed freely: the buffer is flushed or
// dropped whenever the direction changes or the position leaves it.
//
// Write errors are sticky: once a write (or the flush of buffered bytes) has failed,
// every further write fails until ClearFailure(). A buffered write that only fails on
// its later flush is reported by that flush: by the Write that triggered it, Flush,
// Seek, Size or Close. Reads report how many bytes they got and leave no state behind.
class CBufferedFile {
public:
    enum class Mode {
        Read,       // existing file, reading only
        ReadWrite,  // existing file, neither created nor truncated
        Create,     // created, or truncated when it exists; reading and writing
        CreateNew,  // created; refused when anything, a link included, has the name
    };

    static constexpr std::size_t kBufferSize = std::size_t(1) << 20;

    // fs is the file layer Open goes through; null: the installed one.
    explicit CBufferedFile(FileSystem* fs = nullptr)
        : m_pFs(fs)
    { }
    ~CBufferedFile();
    CBufferedFile(const CBufferedFile&) = delete;
    CBufferedFile& operator=(const CBufferedFile&) = delete;

    // Regular files only, never blocking: false when the path holds a NUL byte, names a
    // folder, FIFO, device or socket, or the system refuses it (LastFailure says why).
    // With Links::Refuse a symbolic link at the name is refused (kind Link) in every
    // mode. Create empties an existing file and otherwise creates it new, never through
    // a link (a dangling link at the name is refused as Exists).
    bool Open(const std::string& path, Mode mode, Links links = Links::Follow);
    // Takes over a file already open for reading and writing; Close closes it.
    bool Adopt(std::unique_ptr<File> file);
    // Reads and writes a file that stays the caller's (a temporary file it commits
    // itself): Close flushes but leaves it open.
    bool Borrow(File& file);
    // Flushes and closes. False if no file was open or a pending write failed; the file
    // is closed (or given back) either way.
    bool Close();
    bool IsOpen() const { return m_pFile != nullptr; }
    bool IsWritable() const { return m_writable; }

    // Up to n bytes from the current position; fewer at the end of the file or on error.
    std::size_t Read(void* dst, std::size_t n);
    // Like Read, but what the buffer does not already hold goes straight into dst.
    std::size_t ReadDirect(void* dst, std::size_t n);
    // All n bytes at the current position, or false (see the class comment).
    bool Write(const void* src, std::size_t n);
    // Copying without a copy: WriteSpace gives room for up to `space` bytes at the
    // current position, inside the buffer; the caller fills some of it and makes the
    // first n bytes part of the file with CommitWrite(n), in as many steps as it likes.
    // Bytes never committed are never written. No other call may come in between.
    // WriteSpace returns null when the file cannot be written.
    std::uint8_t* WriteSpace(std::size_t& space);
    bool CommitWrite(std::size_t n);
    // Pending writes are flushed first; false when that fails or pos is out of range.
    bool Seek(std::uint64_t pos);
    std::uint64_t Tell() const { return m_bufferPos + m_bufferIdx; }
    // The length of the file including every byte written so far (flushes first).
    std::uint64_t Size();
    bool Flush();
    // Flushes and pushes the file's data to the device; false when either fails.
    bool Sync();
    bool Truncate(std::uint64_t length);

    bool Failed() const { return m_failFlg; }
    // The last open, write, truncate, sync or close that failed; a success before any.
    const Result& LastFailure() const { return m_lastFailure; }
    void ClearFailure() { m_failFlg = false; }

private:
    enum class Direction { None, Reading, Writing };

    static constexpr std::size_t kFirstFill = std::size_t(64) << 10;

    bool FlushBuffer();
    void DropBuffer();
    // A freshly opened file: no error yet, nothing buffered, at position 0.
    void StartAtZero();
    void BeginReading();
    std::size_t ReadAt(std::uint64_t pos, std::uint8_t* dst, std::size_t n);
    bool WriteAt(std::uint64_t pos, const std::uint8_t* src, std::size_t n);
    void EnsureBuffer();
    bool Start(File* file, bool writable);
    bool Record(Result failure);  // keeps the failure, returns false

    FileSystem* m_pFs;
    std::unique_ptr<File> m_owned;  // the open file when it is ours to close
    File* m_pFile = nullptr;
    Result m_lastFailure = Result::success();
    bool m_writable = false;
    bool m_failFlg = false;
    Direction m_direction = Direction::None;
    std::unique_ptr<std::uint8_t[]> m_buffer;  // kBufferSize bytes once in use
    std::uint64_t m_bufferPos = 0;             // file offset of m_buffer[0]
    std::size_t m_bufferLen = 0;               // bytes held: read ahead, or waiting to be written
    std::size_t m_bufferIdx = 0;               // current position within the buffer
    std::size_t m_fillSize = kFirstFill;       // next read-ahead; grows while reading in order
};

}  // namespace sonnelo
