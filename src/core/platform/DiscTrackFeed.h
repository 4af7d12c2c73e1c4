#pragma once

#include "platform/DiscRecording.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sonnelo {

// One track's disc image, pulled in order: its sound as 16-bit little-endian stereo,
// then the silence and zeros to the end of its last 2352-byte sector. A drive writes
// tracks only through these, whether a track is copied as it is or converted.
class SectorSource {
public:
    virtual ~SectorSource() = default;

    // Opens the track's file; false with error() set when it cannot be.
    virtual bool open() = 0;
    // Fills buffer with up to size bytes. Returns the bytes delivered (the full amount on
    // every call but the last), 0 at the end, or -1 with error() set when the file cannot
    // be read or no longer gives what it was measured to give.
    virtual long read(unsigned char* buffer, std::size_t size) = 0;
    // Everything read() delivers: the sound rounded up to whole sectors.
    virtual std::uint64_t paddedBytes() const = 0;
    virtual const std::string& error() const = 0;
};

// The sector sources of one burn's tracks, which the drive pulls in disc order. It may
// convert tracks ahead on workers; the sources may outlive it and then fail.
class DiscTrackFeed {
public:
    virtual ~DiscTrackFeed() = default;

    // The source of track i (once each).
    virtual std::unique_ptr<SectorSource> takeReader(std::size_t track) = 0;
    // Starts converting ahead; the first read of a converted track does it otherwise.
    virtual void start() = 0;
    // Returns when every worker has ended.
    virtual void waitForWorkers() = 0;
    // Stops every worker and returns when they have ended.
    virtual void stop() = 0;
    // The reason of the first track in disc order whose conversion failed; "" while none has.
    virtual std::string failure() const = 0;
};

// Makes the feeds of burns: the CD engine's reading and converting of track files,
// handed to a drive that only pulls sectors.
class DiscTrackFeeds {
public:
    virtual ~DiscTrackFeeds() = default;

    // The workers a burn converts on when nobody chose another number.
    virtual unsigned defaultThreads() const = 0;
    // The feed of the tracks, in disc order; with threads 0 each converted track is
    // converted in turn as its sectors are pulled. The cancel flag stops the workers.
    virtual std::unique_ptr<DiscTrackFeed> feed(const std::vector<AudioTrack>& tracks, unsigned threads,
                                                const std::atomic<bool>* cancel) = 0;
};

}  // namespace sonnelo
