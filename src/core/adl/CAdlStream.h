#pragma once

#include "platform/TempFile.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sonnelo {

// One file opened as raw bytes, with a single position shared by reading and writing.
// Reads go through a block cache so byte-by-byte line reading stays cheap; writes go
// straight to the file and report short or failed writes, so a caller can detect a
// full disk or a vanished volume and undo what it started.
//
// An existing file is never edited in place: ReplaceContent writes the whole new file
// under a temporary name in the same folder and renames it over the old one. A created
// file is built under a temporary name and appears under its own name at Commit.
class CAdlStream {
public:
    enum class Mode {
        ReadOnly,   // an existing file, reading only
        ReadWrite,  // an existing file, reading, and replacing through ReplaceContent
        Create,     // built under a temporary name; Commit puts it in place of any old file
    };

    // fs is the file layer every open goes through; null: the installed one.
    explicit CAdlStream(FileSystem* fs = nullptr);
    ~CAdlStream();
    CAdlStream(const CAdlStream&) = delete;
    CAdlStream& operator=(const CAdlStream&) = delete;

    // Regular files only: a FIFO or device named like a project file is refused without
    // blocking. For writing, a symbolic link at the path is refused too. LastFailure
    // says why an open failed.
    bool Open(const char* path, Mode mode);
    // A created file that was not committed is removed.
    void Close();
    // A created file: pushed to the device and renamed to its own name, replacing any
    // old file there. The stream stays open on it.
    bool Commit();
    // An existing file opened for writing: bytes becomes the whole file, written to a
    // temporary file, synced and renamed over the old one; the stream then reads the new
    // file. On failure the old file and the stream are unchanged.
    bool ReplaceContent(const std::string& bytes);
    // The whole file; false on a read error.
    bool ReadAll(std::string& bytes);
    bool IsOpen() const { return m_pFile != nullptr; }
    bool IsWritable() const { return m_pFile != nullptr && m_writableFlg; }

    // -1 when no file is open.
    std::int64_t Tell() const { return m_pFile != nullptr ? m_pos : -1; }
    bool Seek(std::int64_t pos);
    bool SeekEnd();
    // The file's current length, -1 when it cannot be told.
    std::int64_t Size() const;

    // The next byte (0..255) or -1 at the end of the file or on an error, which also
    // sets the failure state (as a stream's eof/fail bits).
    int GetByte()
    {
        if (m_pos >= m_cacheStart && m_pos < m_cacheStart + static_cast<std::int64_t>(m_cacheLen))
            return static_cast<unsigned char>(m_cache[static_cast<std::size_t>(m_pos++ - m_cacheStart)]);
        return GetByteSlow();
    }

    // The cached bytes from the position on, filling the cache first when the position
    // is outside it; 0 at the end of the file or on an error (failure state set).
    std::size_t Buffered(const char*& data);
    // Moves the position over n bytes that Buffered gave.
    void Advance(std::size_t n) { m_pos += static_cast<std::int64_t>(n); }

    // Bytes read at the position, which advances by that much.
    std::size_t Read(char* buffer, std::size_t count);
    // Bytes written at the position, which advances by that much; fewer than count
    // (and the failure state set) when the system refused part of the write.
    std::size_t Write(const char* buffer, std::size_t count);
    // Pushes written data to the device and reports whether it got there.
    bool Flush();
    bool Truncate(std::int64_t length);

    bool Failed() const { return m_failFlg; }
    void ClearFailure() { m_failFlg = false; }
    // The system's failure behind the last failed open, write or replacement; a success
    // when the system gave none.
    const Result& LastFailure() const { return m_lastFailure; }

private:
    int GetByteSlow();
    bool Fail();            // sets the failure state, returns false
    bool Fail(Result why);  // the same, keeping the system's reason
    FileSystem& Files() const { return m_pFs != nullptr ? *m_pFs : FileSystem::current(); }
    void DropCache()
    {
        m_cacheStart = 0;
        m_cacheLen = 0;
    }

    FileSystem* m_pFs;
    std::unique_ptr<File> m_opened;  // an existing file opened by Open
    File* m_pFile;                   // m_opened's, or the one m_created builds
    bool m_writableFlg;
    std::string m_strPath;
    sonnelo::fileio::TempFile m_created;  // the file being built by Mode::Create
    bool m_failFlg;
    Result m_lastFailure = Result::success();
    std::int64_t m_pos;
    std::vector<char> m_cache;
    std::int64_t m_cacheStart;
    std::size_t m_cacheLen;
};

}  // namespace sonnelo
