#pragma once

#include "platform/DiscRecording.h"
#include "platform/DiscTrackFeed.h"

#include <atomic>
#include <memory>
#include <vector>

namespace sonnelo {

// Several disc-recording services as one: the drives of the first, then those of the
// next, and so on; every call on a drive goes to the service that listed it.
class CompositeDiscRecording : public DiscRecording {
public:
    explicit CompositeDiscRecording(std::vector<std::unique_ptr<DiscRecording>> parts);

    // The system's service: the real drives through libburn, fed by the CD engine's
    // feeds, then the image drive "Disc image (CUE/BIN)" (cd/CueBinDiscRecording).
    static std::unique_ptr<DiscRecording> makeSystem(DiscTrackFeeds& feeds,
                                                     std::unique_ptr<DiscRecording> imageDrive);

    std::vector<DiscDrive> drives() override;
    std::string drivesProblem() override;
    ResultOf<MediaInfo> mediaInfo(int drive) override;
    Result eject(int drive) override;
    std::optional<AudioTrack> audioTrackForFile(const std::string& path) override;
    Result burn(int drive, const BurnRequest& request, const std::atomic<bool>& cancel) override;
    Result erase(int drive, const std::atomic<bool>& cancel) override;
    DiscProgress progress() const override;

private:
    // The part that lists the drive and the drive's index there; nullptr when none does.
    DiscRecording* partFor(int drive, int& local);
    // The part whose progress() is reported while it burns or erases.
    void markActive(const DiscRecording* part);

    std::vector<std::unique_ptr<DiscRecording>> m_parts;
    std::atomic<int> m_activePart{-1};  // the part running a burn or erase, for progress()
};

}  // namespace sonnelo
