#pragma once

#include "platform/DiscRecording.h"

#include "audio/ConversionPool.h"

#include <functional>
#include <mutex>

namespace sonnelo {

struct CueTrackSpan;

// The pseudo-drive "Disc image (CUE/BIN)": always an 80-minute blank CD-R that "burns"
// by writing NAME.bin (raw 2352-byte sectors of 16-bit little-endian stereo) and
// NAME.cue beside it, for the path the request names. Both files are written under
// temporary names and renamed when complete; a failed or cancelled write leaves
// nothing behind and any earlier image untouched. Converted tracks are converted as
// they are written. The request's CD-TEXT goes into the cue sheet; a simulated write
// reads and converts everything and writes no file. Converted tracks are converted
// several at once, each into its own place in the BIN file, on conversionThreads()
// workers (the machine's cores by default; 0 converts each track in turn as it is
// written, to the same bytes).
class CueBinDiscRecording : public DiscRecording {
public:
    static constexpr std::uint32_t kCapacityBlocks = 360000;  // 80 minutes

    std::vector<DiscDrive> drives() override;
    ResultOf<MediaInfo> mediaInfo(int drive) override;
    Result eject(int drive) override;
    Result burn(int drive, const BurnRequest& request, const std::atomic<bool>& cancel) override;
    Result erase(int drive, const std::atomic<bool>& cancel) override;
    DiscProgress progress() const override;

    // The BIN file that goes with a cue path (cdimage::binPathFor).
    static std::string binPathFor(const std::string& cuePath);

    unsigned conversionThreads() const { return m_nConversionThreads; }
    void setConversionThreads(unsigned threads) { m_nConversionThreads = threads; }

private:
    // Bytes for the BIN file, in order or at an offset; false with the reason.
    using PutBytes = std::function<bool(const void*, std::size_t, std::string&)>;
    using PutBytesAt = std::function<bool(const void*, std::size_t, std::uint64_t, std::string&)>;

    Result writeImage(const BurnRequest& request, const std::atomic<bool>& cancel);
    // Pre-gap, sound and padding of every track in disc order, one track at a time.
    Result writeTracksInTurn(const BurnRequest& request, const std::vector<CueTrackSpan>& spans,
                             std::uint64_t totalBytes, const PutBytes& put, DiscProgress& progress,
                             const std::atomic<bool>& cancel);
    // The same bytes, with the converted tracks' sound made on the pool's workers, each
    // written at its own offset while this thread writes everything else.
    Result writeTracksAtOnce(const BurnRequest& request, const std::vector<CueTrackSpan>& spans,
                             std::uint64_t totalBytes, const PutBytesAt& putAt, DiscProgress& progress,
                             const std::atomic<bool>& cancel);
    void setProgress(const DiscProgress& progress);

    unsigned m_nConversionThreads = ConversionPool::machineThreads();
    std::mutex m_runMutex;  // one image at a time
    mutable std::mutex m_progressMutex;
    DiscProgress m_progress;
};

}  // namespace sonnelo
