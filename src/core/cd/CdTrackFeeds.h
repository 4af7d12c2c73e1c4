#pragma once

#include "platform/DiscTrackFeed.h"

namespace sonnelo {

// The CD engine's feeds for the disc drives: BurnFeed over the track files, on the
// machine's cores by default.
class CdTrackFeeds : public DiscTrackFeeds {
public:
    static CdTrackFeeds& instance();

    unsigned defaultThreads() const override;
    std::unique_ptr<DiscTrackFeed> feed(const std::vector<AudioTrack>& tracks, unsigned threads,
                                        const std::atomic<bool>* cancel) override;
};

}  // namespace sonnelo
