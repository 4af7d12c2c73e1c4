#pragma once

#include "import/SongTimeline.h"
#include "import/TrackOutputFile.h"
#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace sonnelo {

class Alerts;
class CTrackSearch;
class FileSystem;
class ProgressSink;
class Workspace;

// Everything an import needs, copied from the panel (or the command line) before the
// worker starts.
struct ImportRequest {
    RecorderSong song;
    std::array<bool, layout::kTrackCount> tracks{};  // tracks[t - 1]: track t chosen
    // No tracks were named: all the song's audio was asked for, so the edit list's lines
    // that could not be read are losses whatever their track.
    bool wholeSongAsked = false;
    bool abMode = false;  // between locate points A and B instead of the whole song
    std::string destFolder;
    ImportFormat format = ImportFormat::Wav16;
};

// How one chosen track ended.
enum class TrackResult {
    Written,     // the file holds the new track
    Skipped,     // the file existed and the user kept it (Skip Existing)
    Nothing,     // the track has nothing to import: no new file
    Failed,      // an alert explained why (reason); an old file is left as it was
    Cancelled,   // stopped by the user during this track; an old file is left as it was
    NotStarted,  // not reached: the import was cancelled, declined or stopped before it
};

// What happened to a file that was at the track's name before the import.
enum class PreviousFile {
    None,          // there was none
    Replaced,      // the new file took its name
    Removed,       // the track had nothing to import and the user chose Replace All
    LeftAsBefore,  // it is there, untouched
};

struct TrackReport {
    int track = 0;
    TrackResult result = TrackResult::NotStarted;
    std::string path;    // the track's file under its final name
    std::string reason;  // Failed: why, as the alert said it; Nothing: why there is nothing
    PreviousFile previous = PreviousFile::None;
};

struct ImportReport {
    bool started = false;    // the song was read and its checks passed
    bool cancelled = false;  // the user cancelled during a track, or while waiting for the song's lock
    bool overwriteDeclined = false;  // "Cancel" to the overwrite question: nothing imported
    std::string destFolder;
    std::vector<TrackReport> tracks;    // every chosen track, in track order
    std::vector<std::string> warnings;  // one line each, for the end of the run
    // Audio the user asked for that did not arrive, each with its cause (a line of the
    // edit list that could not be read, entries past the list's limit...): one line
    // each. Any of them makes the run less than asked.
    std::vector<std::string> losses;

    bool allWritten() const;  // every chosen track Written
    int count(TrackResult result) const;
};

// Writes one mono 16-bit WAV file "trNN.wav" (or the same samples as "trNN.flac") per
// chosen track into the destination folder: the song's timeline assembled from the ADL
// events with silence in the gaps, from position 0 to the track's end, or cut to
// locate points A..B. A track's file is put in place only when complete; until then an
// older file of that name stays as it was.
class ImportJob {
public:
    ImportJob(FileSystem& fs, const Workspace& workspace, Alerts& alerts, ProgressSink& progress,
              const std::atomic<bool>& cancel);

    ImportReport run(const ImportRequest& request);

    // Largest track, in samples, whose file stays within the 32-bit sizes of a WAV file.
    static constexpr std::uint32_t kMaxTrackSamples = (0xFFFFFFFFu - 32768u) / 2u;

    // The refusals the import and listening to a track share.
    static constexpr const char* kInvalidLocateText = "Invalid locate point !\nLocateA >= LocateB";
    static constexpr const char* kTrackTooLongText = "The track is longer than a WAV file can hold.";
    // "The song's sample rate code 9 is not known."
    static std::string unknownRateText(std::uint16_t sampleRateCode);

    // The answers of the overwrite question, by button index.
    enum class Overwrite { ReplaceAll = 0, SkipExisting = 1, Cancel = 2 };

private:
    // One chosen track, settled before anything is written.
    struct TrackPlan {
        int track = 0;
        std::string path;
        bool existed = false;
        std::uint32_t fileEnd = 0;
        std::uint32_t windowStart = 0;  // song position of output sample 0
        std::uint32_t windowEnd = 0;    // song position just past the last output sample
        bool plays = false;             // a sample of the window comes from a source
        std::uint64_t units() const { return windowEnd - windowStart; }
    };
    std::vector<TrackPlan> planTracks(const ImportRequest& request, const SongTimeline& song,
                                      const CTrackSearch& search) const;
    Overwrite askOverwrite(const ImportRequest& request, const std::vector<TrackPlan>& plans);
    void importTrack(const ImportRequest& request, const SongTimeline& song, const CTrackSearch& search,
                     const TrackPlan& plan, TrackReport& report, ImportReport& job, bool& stopImport);
    // False, with the alert shown, when the folder cannot take the track.
    bool enoughSpace(const ImportRequest& request, const TrackPlan& plan, TrackReport& report);
    void failTrack(TrackReport& report, const std::string& message);
    // A track with nothing to import replaces an old file by no file.
    void dropOldFile(const ImportRequest& request, const TrackPlan& plan, TrackReport& report);

    FileSystem& m_fs;
    const Workspace& m_workspace;
    Alerts& m_alerts;
    ProgressSink& m_progress;
    const std::atomic<bool>& m_cancelFlg;
    std::uint64_t m_nUnitsDone = 0;  // progress of the tracks finished so far
    int m_nUnitsPerSample = 1;       // FLAC: each sample assembled, then encoded
};

}  // namespace sonnelo
