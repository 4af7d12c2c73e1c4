#pragma once

#include "analysis/LoudnessMeter.h"
#include "platform/Job.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sonnelo {

class FileSystem;

// Which stream of a file is measured: the file's own samples, or the 16-bit 44100 Hz
// stereo stream a CD track of it holds (the CD engine's conversion: exact for CD audio,
// resampled and dithered otherwise), so that a flag on a track is about what the disc
// will play.
enum class LevelStream { File, CdAudio };

struct LevelRequest {
    std::vector<std::string> paths;
    LevelScope scope = LevelScope::Loudness;
    LevelStream stream = LevelStream::File;
};

// One file's measurement.
struct FileLevels {
    std::string path;
    bool measured = false;  // read to its end
    bool cancelled = false;
    // Why it was not measured, as a clause after "could not be read: " ("it is a FIFO,
    // not a regular file"); empty when measured or cancelled.
    std::string reason;
    std::uint64_t frames = 0;  // of the stream measured
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    LevelFigures figures{};
};

struct LevelReport {
    std::vector<FileLevels> files;  // in the request's order; those not started are absent
    bool cancelled = false;
    bool allMeasured() const;
};

// Measures one file through the file layer; cancel is looked at before every block, and
// progress (when given) hears the frames done of the stream's total after every block.
FileLevels measureFile(FileSystem& fs, const std::string& path, LevelScope scope, LevelStream stream,
                       const std::atomic<bool>& cancel,
                       const std::function<void(std::uint64_t done, std::uint64_t total)>& progress = {});

// The files of the request in turn, as a job: progress is in the files' bytes (the done
// files' sizes and the share of the one being read), the second line the file's name; a
// cancelled run stops at the file being read, which is reported as cancelled.
Job<LevelRequest, LevelReport> levelAnalysisJob(FileSystem& fs);

}  // namespace sonnelo
