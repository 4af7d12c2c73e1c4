/*
 * Gives out track feeds through one shared object; each call to feed() makes a new BurnFeed that
 * the caller owns.
 */
#include "cd/CdTrackFeeds.h"

#include "audio/ConversionPool.h"
#include "cd/BurnFeed.h"

namespace sonnelo {

CdTrackFeeds& CdTrackFeeds::instance()
{
    // Built on the first call, which the language makes safe across threads.
    static CdTrackFeeds feeds;
    return feeds;
}

unsigned CdTrackFeeds::defaultThreads() const
{
    return ConversionPool::machineThreads();
}

std::unique_ptr<DiscTrackFeed> CdTrackFeeds::feed(const std::vector<AudioTrack>& tracks, unsigned threads,
                                                  const std::atomic<bool>* cancel)
{
    return std::make_unique<BurnFeed>(tracks, threads, cancel);
}

}  // namespace sonnelo
