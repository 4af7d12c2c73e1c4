#pragma once

#include "analysis/Peaks.h"
#include "platform/Job.h"
#include "recorder/RecorderSong.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sonnelo {

class FileSystem;
class PeakCache;

// The sources of a song whose waveforms are wanted.
struct SongScanRequest {
    RecorderSong song;
    std::vector<std::string> sourceFiles;  // names in the song folder, taken in this order
    std::uint32_t bucketFrames = kPeakBucketFrames;
};

// One source done: its peaks, or why there are none.
struct ScannedSource {
    std::string fileName;
    std::shared_ptr<const Peaks> peaks;  // null when the source could not be read
    bool fromCache = false;
    std::string problem;
};

struct SongScanReport {
    int fromCache = 0;                       // sources whose peaks were in the cache
    int read = 0;                            // sources read from the volume
    std::vector<std::string> problems;       // "vek80001.wav: The source file can not be opened."
    std::vector<std::string> cacheProblems;  // entries that could not be written (peaks still given)
    bool cancelled = false;
    // Every source has its peaks.
    bool complete() const { return !cancelled && problems.empty(); }
};

// Called on the job's thread as each source is done, in request order.
using SourceReady = std::function<void(const ScannedSource&)>;

// The waveform scan of a song: each source's peaks from the cache when it holds them
// for the file as it is now, else read from the volume once, start to end, and stored.
// Progress counts the sources' bytes; the cancel token is polled between reads.
Job<SongScanRequest, SongScanReport> songScanJob(FileSystem& fs, PeakCache& cache, SourceReady ready);

}  // namespace sonnelo
