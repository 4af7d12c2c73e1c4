#pragma once

#include "wave/CBufferedFile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace sonnelo {

// One RIFF/WAVE file held open for reading, or for reading and writing.
//
// Files this class writes have one fixed layout: "RIFF" header, an 18-byte "fmt "
// chunk, a "pad " chunk of zero bytes that puts the first sample byte at offset
// 32768, then "data" as the last chunk. When reading, chunks are found by id in
// whatever order the file has them; an odd-sized chunk is followed by its pad byte, or
// by the next chunk straight away when that is where an id stands. Every number in a
// file is little-endian.
//
// Byte lengths and offsets of the data operations count from the first byte of a
// data chunk's body. Failure is reported through results (false, 0, or 0xFFFFFFFF for
// byte counts); only CopyFile throws (WAVE_ERROR, by value).
//
// An object is used by one thread at a time. m_pCancel and m_pProgress may be set by
// its owner right after construction; the copy loops read the flag and report the
// bytes copied once per 2048-byte block.
class CWave {
public:
    enum WAVE_ERROR : std::int32_t {
        WAVE_ERR_OPEN = 1,   // the source of a range copy cannot be opened or has no data chunk
        WAVE_ERR_WRITE = 3,  // a write to this file failed
    };

    // Chunk kinds taken by the chunk operations.
    static constexpr std::uint16_t kKindRiff = 1;
    static constexpr std::uint16_t kKindFmt = 2;
    static constexpr std::uint16_t kKindElmo = 3;
    static constexpr std::uint16_t kKindPad = 4;
    static constexpr std::uint16_t kKindData = 5;

    static constexpr std::uint32_t kFailCount = 0xFFFFFFFFu;  // byte-count result on failure
    static constexpr std::uint32_t kBlockSize = 2048;         // copy block and cancel granularity
    static constexpr std::uint32_t kDataBodyOffset = 32768;   // in files this class writes
    static constexpr std::uint32_t kFormatBodySize = 18;
    static constexpr std::uint16_t kFormatPcm = 1;
    static constexpr std::uint16_t kFormatExtensible = 0xFFFE;

    // fs is the file layer every open goes through; null: the installed one.
    explicit CWave(FileSystem* fs = nullptr);
    // Closes a file still open, so a writable file gets its RIFF size fixed.
    ~CWave();
    CWave(const CWave&) = delete;
    CWave& operator=(const CWave&) = delete;

    // --- File access ---

    // Opens an existing file whose path ends in ".wav" or ".WAV". Writable unless
    // readOnly; never created or truncated. False if a file is already open, or with
    // Links::Refuse when the name is a symbolic link.
    bool OpenFile(const std::string& path, bool readOnly, Links links = Links::Follow);
    enum class CreateMode {
        Replace,    // a regular file of that name is emptied
        Exclusive,  // refused when anything has the name, a symbolic link included
    };
    // Creates (or truncates) the file and writes the whole header, data size 0. False,
    // with no file left behind, when any write of the header or the pad fails.
    bool CreateFile(const std::string& path, std::uint16_t channels, std::uint16_t bitsPerSample,
                    std::uint32_t samplesPerSec, CreateMode mode = CreateMode::Replace);
    // The same header, written into a file the caller created and keeps (a temporary
    // file under a name of its own, which need not end in ".wav"): CloseFile flushes it
    // but leaves it open for the caller to commit. path names the file in messages. On
    // failure the caller removes the file.
    bool CreateOnFile(File& file, const std::string& path, std::uint16_t channels,
                      std::uint16_t bitsPerSample, std::uint32_t samplesPerSec);
    // A writable file first gets its RIFF size set to run to the end of the file, and,
    // with sync, is then pushed to the device (before a rename puts it in place). True
    // when a file was open, is closed and every write landed; the file is closed anyway.
    bool CloseFile(bool sync = false);

    // Channels, bits per sample and rate of the "fmt " chunk; zeros when the file has
    // none. False, outputs unchanged, when no file is open.
    bool GetFormat(std::uint16_t& channels, std::uint16_t& bitsPerSample, std::uint32_t& samplesPerSec);
    // Rewrites the format body in place (16 bytes of it when the chunk is only that long).
    bool WriteFormat(std::uint16_t channels, std::uint16_t bitsPerSample, std::uint32_t samplesPerSec);
    // Length of the file; 0 when none is open. Leaves the position at the end.
    std::uint64_t GetFileSize();

    // Stored size of the first chunk of kind 2, 4 or 5 (0 for other kinds or when not
    // found), walking from offset 12 over every chunk by its size.
    std::uint32_t GetChunkSize(std::uint16_t kind);
    // Makes the chunk run to the end of the file. Unchanged when the chunk is not found,
    // the file is read-only, or the true size does not fit in 32 bits.
    void SetChunkSize(std::uint16_t kind);
    // Writes the header of a chunk at the current position ("RIFF" also gets "WAVE").
    void CreateChunk(std::uint16_t kind, std::uint32_t size);
    // Finds the chunk and leaves the position at its body; its stored size, 0 when not
    // found (position at the end of the file), 0xFFFFFFFF when no file is open.
    std::uint32_t MoveChunk(std::uint16_t kind);
    std::uint32_t MoveChunk(CBufferedFile& stream, std::uint16_t kind);

    std::uint32_t ReadFile(void* buffer, std::uint32_t count);
    std::uint32_t ReadFile(CBufferedFile& stream, void* buffer, std::uint32_t count);
    std::uint32_t WriteFile(const void* buffer, std::uint32_t count);
    // Four little-endian bytes; 4, or 0xFFFFFFFF when the write fails.
    std::uint32_t WriteFile(std::int32_t value);

    // In place: a value becomes its little-endian byte image, and back.
    static void DecToBin(std::int32_t& value);
    static void DecToBin(std::uint32_t& value);
    static void DecToBin(std::uint16_t& value);
    static std::uint32_t BinToDec(const std::uint8_t* bytes, int count);

    // --- Data transfer (this file open for writing) ---

    // Writes this file anew from offset 0: the header of the fixed layout with the
    // source's format bytes (an extensible format written as tag 1), then the source's sample data from offset 32768. The data
    // size holds the bytes actually copied. False, writing nothing, when the source
    // cannot be opened or has no usable "fmt " or "data" chunk. True when done or
    // cancelled. Throws WAVE_ERR_WRITE when this file is read-only or a write fails.
    bool CopyFile(const std::string& sourcePath);

    // What CopyFile takes from a source file, found exactly as it finds it, so that a
    // caller can judge the source before anything is written.
    struct CopySource {
        enum class Fault {
            None,
            Open,      // the file cannot be opened (systemError says why)
            NoFormat,  // no "fmt " chunk of at least 16 bytes
            NoData,    // no "data" chunk
        };
        Fault fault = Fault::Open;
        Result systemError = Result::success();     // why the open failed
        std::uint8_t format[kFormatBodySize] = {};  // the body's first 18 bytes, as copied
        std::uint64_t dataOffset = 0;               // the first byte of the data body
        std::uint32_t dataSize = 0;                 // as stored
        std::uint64_t fileSize = 0;
        // The stored size runs past the end of the file: some samples are not there.
        bool DataPastEnd() const { return dataOffset + dataSize > fileSize; }
    };
    static CopySource ReadCopySource(const std::string& sourcePath, FileSystem* fs = nullptr);
    // Copies length bytes from sourceOffset in the source's data to destOffset in this
    // file's data. Where the source ends first, the rest of the range is silence. The
    // data size then runs to the end of the file. With Links::Refuse a source that is
    // a symbolic link cannot be opened.
    bool CopyData(const std::string& sourcePath, std::uint32_t length, std::uint32_t sourceOffset,
                  std::uint32_t destOffset, Links links = Links::Follow);
    // The bytes CopyData would lay down for the same source range, into dest (length
    // bytes): the source's data from sourceOffset, silence where the source ends. False,
    // with the open's failure in systemError (a success when the file has no data
    // chunk), where CopyData fails with WAVE_ERR_OPEN.
    static bool ReadData(const std::string& sourcePath, std::uint32_t length, std::uint32_t sourceOffset,
                         std::uint8_t* dest, Links links, FileSystem* fs, Result& systemError);
    bool WriteZeroData(std::uint32_t length, std::uint32_t destOffset);
    bool WriteData(const std::uint8_t* buffer, std::uint32_t length, std::uint32_t destOffset);

    // --- State ---

    bool IsOpen() const { return m_file.IsOpen(); }
    bool IsReadOnly() const { return m_readOnly; }
    // The path of the open file, whole; empty when none is open.
    const std::string& GetPathName() const { return m_pathName; }
    // Code of the last failure recorded by CopyData or WriteZeroData; 0 before any.
    WAVE_ERROR GetError() const { return m_error; }
    // The system's failure behind the last failure (the source's open for
    // WAVE_ERR_OPEN, this file's write otherwise); a success when the system gave none.
    const Result& GetSystemError() const { return m_systemError; }
    // Running total (modulo 2^32) of the bytes the data loops have written.
    std::uint32_t GetWriteCount() const { return m_writeCount; }

    // The owner's cancel flag, written by another thread; null: never cancelled.
    const std::atomic<bool>* m_pCancel;
    // Called on this thread after every block CopyFile and CopyData copy, with the
    // bytes that call has copied so far; null: nobody follows the copy.
    using Progress = std::function<void(std::uint64_t bytesCopied)>;
    const Progress* m_pProgress;

private:
    // Records a failed write (and the system's reason) and answers false.
    bool FailWrite();

    enum class Walk {
        Nested,  // from offset 0, stepping into "RIFF" (MoveChunk, SetChunkSize)
        Flat,    // from offset 12, every chunk stepped over by its size (GetChunkSize)
    };

    static const char* ChunkId(std::uint16_t kind);
    static bool HasWavExtension(const std::string& path);
    static bool FindChunk(CBufferedFile& stream, const char* id, Walk walk, std::uint64_t& headerPos,
                          std::uint32_t& size);
    // Fills what the open source holds for a copy, leaving its position at the data body.
    static void LocateCopySource(CBufferedFile& source, CopySource& found);
    // Opens a range copy's source and finds the first byte of its data body.
    static bool OpenDataSource(CBufferedFile& source, const std::string& sourcePath, Links links,
                               std::uint64_t& dataBody, Result& systemError);
    static std::uint64_t NextChunkOffset(CBufferedFile& stream, std::uint64_t pos, std::uint32_t stored);

    bool Cancelled() const;
    bool FitChunkToEnd(std::uint16_t kind);
    bool SeekDataBody(std::uint32_t destOffset);
    bool WriteZeroBytes(std::uint32_t count);
    bool FinishDataWrite(bool loopOk);

    struct LoopResult {
        std::uint32_t written = 0;
        bool writeFailed = false;
    };
    // The block loop: at most 2048 bytes per write, the cancel flag polled before each
    // block. getBlock(n) returns the n bytes to write.
    template <class GetBlock> LoopResult RunBlocks(std::uint32_t length, GetBlock getBlock);
    // The block loop with a file as the source. The source is read straight into this
    // file's write buffer and each block is committed after the cancel test, so no byte
    // is copied twice. Where the source ends: silence for the rest, or stop.
    LoopResult CopyBlocks(CBufferedFile& source, std::uint32_t length, bool fillSilence);

    FileSystem* m_pFs;
    CBufferedFile m_file;
    std::string m_pathName;
    bool WriteHeader(std::uint16_t channels, std::uint16_t bitsPerSample, std::uint32_t samplesPerSec);

    WAVE_ERROR m_error;
    Result m_systemError = Result::success();
    std::uint32_t m_writeCount;
    bool m_readOnly;
};

}  // namespace sonnelo
