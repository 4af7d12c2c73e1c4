#pragma once

#include "import/SongTimeline.h"
#include "recorder/RecorderSong.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace sonnelo {

class Alerts;
class FileSystem;
class ProgressSink;

// Everything an import needs, copied from the panel (or the command line) before the
// worker starts.
struct ImportRequest {
    RecorderSong song;
    std::array<bool, 16> tracks{};  // tracks[t - 1]: track t chosen
    bool abMode = false;            // between locate points A and B instead of the whole song
    std::string destFolder;
};

// How one chosen track ended.
enum class TrackResult {
    Written,    // the file holds the track
    Declined,   // the file existed and the user kept it
    Nothing,    // the track has nothing to import: no file
    Failed,     // an alert explained why; no partial file is left
    Cancelled,  // the file in progress was removed
};

struct ImportReport {
    bool started = false;  // the song was read and the track loop ran
    bool cancelled = false;
    std::vector<std::pair<int, TrackResult>> tracks;  // (track, result) in track order

    bool allWritten() const;
};

// Writes one mono 16-bit WAV file "trNN.wav" per chosen track into the destination
// folder: the song's timeline assembled from the ADL events with silence in the gaps,
// from position 0 to the track's end, or cut to locate points A..B.
class ImportJob {
public:
    ImportJob(FileSystem& fs, Alerts& alerts, ProgressSink& progress, const std::atomic<bool>& cancel);

    ImportReport run(const ImportRequest& request);

    // Largest track, in samples, whose file stays within the 32-bit sizes of a WAV file.
    static constexpr std::uint32_t kMaxTrackSamples = (0xFFFFFFFFu - 32768u) / 2u;

private:
    TrackResult importTrack(const ImportRequest& request, const SongTimeline& song,
                            class CTrackSearch& search, int track, bool& stopImport);
    // Asks before an existing track file is replaced; false when the user keeps it.
    bool mayReplaceTrackFile(const std::string& outPath);
    // How the walk over one track ended.
    struct TrackOutcome {
        bool closed = false;         // the file was closed with every write landed
        bool nothingToPlay = false;  // the walk found no segment to play
        bool sourced = false;        // a sample inside the window came from a source
        std::string failure;         // why the track failed; empty when it did not
    };
    // Keeps the finished file, or removes it and says why the track has none.
    TrackResult finishTrack(const std::string& outPath, const TrackOutcome& outcome, bool emptyBetweenAB,
                            int track, bool& stopImport);
    void failTrack(int track, const std::string& message);

    FileSystem& m_fs;
    Alerts& m_alerts;
    ProgressSink& m_progress;
    const std::atomic<bool>& m_cancelFlg;
};

}  // namespace sonnelo
