#pragma once

#include "audition/PcmStream.h"
#include "import/CTrackSearch.h"
#include "import/TrackAssembly.h"
#include "import/TrackWalk.h"
#include "recorder/RecorderSong.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sonnelo {

class FileSystem;

// One recorder track as the import writes it (16-bit mono at the song's rate), from a
// song position to the end of the import's window: the same walk, window and assembly
// (TrackAssembly into memory), a block at a time.
class RecorderTrackStream : public PcmStream {
public:
    struct Request {
        RecorderSong song;
        int track = 1;
        bool abMode = false;         // the window between locate points A and B
        std::uint32_t startPos = 0;  // song position; before the window: its start
    };

    RecorderTrackStream(FileSystem& fs, Request request);

    // Reads the song and lays out the track; false with failure() when there is nothing
    // to play or the song cannot be read.
    bool open();

    PcmFormat format() const override { return PcmFormat{m_rate, 1}; }
    std::size_t read(std::uint8_t* buffer, std::size_t size) override;
    const std::string& failure() const override { return m_strFailure; }

    // The import's window of the track, and the song position of the next sample read.
    TrackWindow window() const { return m_window; }
    std::uint32_t position() const { return m_blockStart + static_cast<std::uint32_t>(m_nBlockUsed / 2); }

    static constexpr std::uint32_t kBlockSamples = 32768;

private:
    bool fail(const std::string& why);
    // Assembles the next block from m_position; false at the end or on failure.
    bool fillBlock();

    FileSystem& m_fs;
    Request m_request;
    std::uint32_t m_rate = 0;
    std::unique_ptr<CTrackSearch> m_pSearch;
    std::vector<TrackPiece> m_pieces;  // the walk, in timeline order, up to the window end
    TrackWindow m_window;
    std::uint32_t m_blockStart = 0;  // song position of m_block[0]
    std::vector<std::uint8_t> m_block;
    std::size_t m_nBlockUsed = 0;
    std::string m_strFailure;
    std::atomic<bool> m_neverCancelled{false};
};

}  // namespace sonnelo
