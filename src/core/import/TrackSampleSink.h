#pragma once

#include "platform/FileSystem.h"
#include "platform/Result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sonnelo {

class CWave;

// Where an assembled track's sample bytes land: the import's WAV file, or memory for
// listening to it. Byte offsets count from the track's output sample 0.
class TrackSampleSink {
public:
    virtual ~TrackSampleSink() = default;

    virtual bool writeSilence(std::uint32_t bytes, std::uint32_t outByte) = 0;
    // bytes of the source's data from srcByte; where the source ends, silence.
    virtual bool copySource(const std::string& srcPath, std::uint32_t bytes, std::uint32_t srcByte,
                            std::uint32_t outByte) = 0;

    // After a false: whether the source could not be read (else the output failed),
    // the system's reason when it gave one, and the output's name for messages.
    virtual bool sourceFailed() const = 0;
    virtual const Result& systemError() const = 0;
    virtual std::string outputName() const = 0;
};

// The import's sink: the track's CWave file.
class WaveTrackSink : public TrackSampleSink {
public:
    explicit WaveTrackSink(CWave& wave)
        : m_wave(wave)
    { }

    bool writeSilence(std::uint32_t bytes, std::uint32_t outByte) override;
    bool copySource(const std::string& srcPath, std::uint32_t bytes, std::uint32_t srcByte,
                    std::uint32_t outByte) override;
    bool sourceFailed() const override;
    const Result& systemError() const override;
    std::string outputName() const override;

private:
    CWave& m_wave;
};

// A stretch of the track in memory: output bytes [firstByte, firstByte + size) of the
// buffer's size; the same bytes the file would hold there.
class MemoryTrackSink : public TrackSampleSink {
public:
    MemoryTrackSink(FileSystem& fs, std::vector<std::uint8_t>& buffer, std::uint32_t firstByte)
        : m_fs(fs)
        , m_buffer(buffer)
        , m_firstByte(firstByte)
    { }

    bool writeSilence(std::uint32_t bytes, std::uint32_t outByte) override;
    bool copySource(const std::string& srcPath, std::uint32_t bytes, std::uint32_t srcByte,
                    std::uint32_t outByte) override;
    bool sourceFailed() const override { return true; }  // memory takes every write
    const Result& systemError() const override { return m_systemError; }
    std::string outputName() const override { return "the track being played"; }

private:
    // The part of [outByte, outByte + bytes) inside the buffer; false when none is.
    bool place(std::uint32_t outByte, std::uint32_t bytes, std::size_t& at, std::uint32_t& skip,
               std::uint32_t& count) const;

    FileSystem& m_fs;
    std::vector<std::uint8_t>& m_buffer;
    std::uint32_t m_firstByte;
    Result m_systemError = Result::success();
};

}  // namespace sonnelo
