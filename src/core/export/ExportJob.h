#pragma once

#include "audio/AudioFormat.h"
#include "export/ExportSources.h"
#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"
#include "recorder/WaveFormat.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sonnelo {

class Alerts;
class FileLock;
class FileSystem;
class ProgressSink;
class Workspace;
struct ExportContext;
struct ExportPlan;

// Everything an export needs, copied from the panel (or the command line) before the
// worker starts.
struct ExportRequest {
    RecorderSong song;         // the song box's text on the volume, an existing song or a new one
    std::string sourceFolder;  // D: the computer folder with tr01.wav ... tr16.wav
    std::array<bool, layout::kTrackCount> tracks{};  // tracks[t - 1]: track t chosen
};

// What the panel does when the export changes what it shows. Called on the worker's
// thread; the panel carries the calls to its own. The command line has none.
class ExportListener {
public:
    virtual ~ExportListener() = default;
    // A new song was made: list the volume's songs again and write the new song's
    // index through the shared song index.
    virtual void songListChanged(const std::string& newSong) = 0;
    // Show this name in the song box again (listing the songs emptied it).
    virtual void songNameSet(const std::string& name) = 0;
};

// How one chosen track ended.
enum class TrackExport {
    Copied,            // file and event are in the song
    Cancelled,         // the file in progress was removed
    SourceUnreadable,  // the track file could not be opened; nothing of it was kept
    WriteFailed,       // the recorder file could not be written; removed, the run ended
    NoFreeName,        // all recorder file names of the song were taken; the run ended
    EventFailed,       // its event could not be added; its file was removed, the run ended
};

struct ExportedTrack {
    int track = 0;
    TrackExport result = TrackExport::Copied;
    std::string fileName;         // the recorder file name, "vek8%04d.wav"
    std::uint32_t dataBytes = 0;  // sample bytes copied
    bool eventAdded = false;      // its Cut event is in the ADL file
};

struct ExportReport {
    bool songCreated = false;         // a new song's folder was made
    bool declined = false;            // a question was answered "Cancel"
    bool conversionDeclined = false;  // the conversion question was answered "Cancel"
    bool checksPassed = false;        // every check passed and the copy loop ran
    bool cancelled = false;           // also when cancelled while waiting for another program's lock
    bool adlUnopened = false;         // the copy found the song's ADL file unusable: nothing was copied
    bool songRemoved = false;         // the new song did not get every track and was removed whole
    bool songRemoveFailed = false;    // it was to be removed, and something of it stays (an alert said what)
    // "REC went away during the export: unplugged or unmounted" when the volume went
    // away while the export wrote to it (said once, instead of each failure); else "".
    std::string volumeLost;
    std::vector<ExportedTrack> tracks;  // in track order, the ones the loop reached

    // The loop ran to its end and every chosen track is in the song with its event.
    bool allCopied() const;
};

// Copies the chosen track files of a computer folder into a recorder song under free
// recorder file names and adds one Cut event per copied track to the song's ADL file.
// Every check (writable volume, song and ADL file, free space, format) runs before the
// questions, and the questions before anything is made on the volume. A new song is
// built under a hidden name and renamed into place whole; each recorder file is copied
// under a hidden name and renamed to its own name, never over anything, when complete,
// and only then gets its event. Nothing on the recorder is ever overwritten. The song's
// lock (songlock) is held exclusively from before the checks read the song to the end:
// a second export into the song waits, cancellable, until the first is done.
class ExportJob {
public:
    ExportJob(FileSystem& fs, const Workspace& workspace, Alerts& alerts, ProgressSink& progress,
              const std::atomic<bool>& cancel, ExportListener* listener = nullptr);

    ExportReport run(const ExportRequest& request);

    // Bytes a recorder file of dataBytes sample bytes takes: its header up to the
    // first sample byte (32768) and the samples.
    static std::uint64_t recorderFileBytes(std::uint64_t dataBytes);
    // Room counted for the Cut event line each track adds to the ADL file.
    static constexpr std::uint64_t kAdlRoomPerTrack = 256;
    // Room counted for a new song's ADL file before its events.
    static constexpr std::uint64_t kNewSongAdlBytes = 2048;
    // bytes rounded up to whole allocation units of fragment bytes (allocatedBytes).
    static std::uint64_t allocatedBytes(std::uint64_t bytes, std::uint64_t fragment);

    // Texts of the alerts.
    static constexpr const char* kConvertTitle = "Convert these files?";
    static constexpr const char* kConvertButton = "Convert";
    static std::string fileTooLargeTitle(std::uint64_t freeBytes, std::uint64_t exportBytes);
    // "REC has 120 MB free; this export needs 480 MB.": whole MB, the free space rounded
    // down and the need up.
    static std::string volumeFullText(const std::string& volumeName, std::uint64_t freeBytes,
                                      std::uint64_t exportBytes);
    // The full volume's alert title: volumeFullText, then fileTooLargeTitle as it is.
    static std::string volumeFullTitle(const std::string& volumeName, std::uint64_t freeBytes,
                                       std::uint64_t exportBytes);
    // "needs 1.2 GB, 850 MB free": the need rounded up, the free space down.
    static std::string fileTooLargeMessage(std::uint64_t freeBytes, std::uint64_t exportBytes);

private:
    // The question, then the one thing a new song makes; false when either stops the export.
    bool confirmAndMakeSong(ExportContext& context, const ExportRequest& request, const ExportPlan& plan,
                            ExportReport& report, std::unique_ptr<FileLock>& lock);
    void copyTracks(ExportContext& context, const ExportRequest& request, const ExportPlan& plan,
                    ExportReport& report);

    FileSystem& m_fs;
    const Workspace& m_workspace;
    Alerts& m_alerts;
    ProgressSink& m_progress;
    const std::atomic<bool>& m_cancelFlg;
    ExportListener* m_pListener;
};

}  // namespace sonnelo
