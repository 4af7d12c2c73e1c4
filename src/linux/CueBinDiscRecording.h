#pragma once

#include "platform/DiscRecording.h"

#include <mutex>

namespace sonnelo {

// The pseudo-drive "Disc image (CUE/BIN)": always an 80-minute blank CD-R that "burns"
// by writing NAME.bin (raw 2352-byte sectors of 16-bit little-endian stereo) and
// NAME.cue beside it, for the path the request names. Both files are written under
// temporary names and renamed when complete; a failed or cancelled write leaves
// nothing behind and any earlier image untouched. Converted tracks are converted as
// they are written. The request's CD-TEXT goes into the cue sheet; a simulated write
// reads and converts everything and writes no file.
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

private:
    Result writeImage(const BurnRequest& request, const std::atomic<bool>& cancel);
    void setProgress(const DiscProgress& progress);

    std::mutex m_runMutex;  // one image at a time
    mutable std::mutex m_progressMutex;
    DiscProgress m_progress;
};

}  // namespace sonnelo
