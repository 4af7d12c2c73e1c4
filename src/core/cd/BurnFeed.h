#pragma once

#include "cd/TrackSectorReader.h"
#include "platform/DiscTrackFeed.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace sonnelo {

// The sector readers of a burn's tracks, which libburn pulls from in disc order, one
// track after the other. A track copied as it is reads its file (PcmSectorReader). With
// threads 0 a converted track is converted in turn as its sectors are pulled
// (ConvertedSectorReader); otherwise the converted tracks are converted ahead on a
// ConversionPool of that many workers, several at once, and their readers hand the
// converted bytes on in order, the same bytes as in turn.
//
// Memory, whatever the tracks' lengths: a converted track holds at most kChunksAhead
// chunks (one conversion block each, 16384 frames = 64 KiB) waiting for its reader, plus
// the chunk its reader is delivering from and the block its worker has in hand; and only
// the `threads` converted tracks from the one being read on hold any, since a worker waits
// before it starts a track further ahead. In all at most threads x (kChunksAhead + 2)
// blocks: 8 workers, 3 MiB.
//
// The burn's cancel flag, or a track whose conversion fails, stops every worker within a
// block; the readers then fail, with the reason of the first track in disc order that
// failed (the in-turn reader's messages), else "The burn was cancelled.".
class BurnFeed : public DiscTrackFeed {
public:
    static constexpr std::size_t kChunksAhead = 4;

    BurnFeed(const std::vector<AudioTrack>& tracks, unsigned threads, const std::atomic<bool>* cancel);
    ~BurnFeed() override;  // stops the workers and waits for them
    BurnFeed(const BurnFeed&) = delete;
    BurnFeed& operator=(const BurnFeed&) = delete;

    // The reader of track i (once each). It may outlive the feed, as libburn frees its
    // sources when it likes; it fails when read after the feed has gone.
    std::unique_ptr<SectorSource> takeReader(std::size_t track) override;

    // Starts converting ahead; the first read of a converted track does it otherwise.
    void start() override;
    // Returns when every worker has ended: each track converted and handed on, or stopped.
    void waitForWorkers() override;
    // Stops every worker and returns when they have ended.
    void stop() override;

    // The reason of the first track in disc order whose conversion failed; "" while none has.
    std::string failure() const override;
    // The converted chunks waiting in the tracks' rings now.
    std::size_t chunksWaiting() const;

    class Ahead;

private:
    std::vector<AudioTrack> m_arrayTrack;
    std::vector<std::size_t> m_arrayJob;  // each track's conversion, or kNoJob
    std::shared_ptr<Ahead> m_pAhead;      // null when nothing is converted ahead
};

}  // namespace sonnelo
