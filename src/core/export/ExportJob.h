#pragma once

#include "audio/AudioFormat.h"
#include "export/ExportSources.h"
#include "recorder/RecorderSong.h"
#include "recorder/WaveFormat.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sonnelo {

class Alerts;
class CAdl;
class CTimeCode;
class CWave;
class FileSystem;
class ProgressSink;
class Workspace;

// Everything an export needs, copied from the panel (or the command line) before the
// worker starts.
struct ExportRequest {
    RecorderSong song;              // the song box's text on the volume, an existing song or a new one
    std::string sourceFolder;       // D: the computer folder with tr01.wav ... tr16.wav
    std::array<bool, 16> tracks{};  // tracks[t - 1]: track t chosen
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
    bool cancelled = false;
    bool adlUnopened = false;       // the copy found the song's ADL file unusable: nothing was copied
    bool songRemoved = false;       // the new song did not get every track and was removed whole
    bool songRemoveFailed = false;  // it was to be removed, and something of it stays (an alert said what)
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
// and only then gets its event. Nothing on the recorder is ever overwritten.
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
    // bytes rounded up to whole allocation units of fragment bytes.
    static std::uint64_t allocatedBytes(std::uint64_t bytes, std::uint64_t fragment);

    // Texts of the alerts.
    static constexpr const char* kConvertTitle = "Convert these files?";
    static constexpr const char* kConvertButton = "Convert";
    static std::string fileTooLargeTitle(std::uint64_t freeBytes, std::uint64_t exportBytes);
    // "needs 1.2 GB, 850 MB free": the need rounded up, the free space down.
    static std::string fileTooLargeMessage(std::uint64_t freeBytes, std::uint64_t exportBytes);

private:
    struct Refusal {
        std::string title;  // "" when there is none
        std::string message;
    };
    enum class Plan { Copy, Convert, Refuse };
    struct Source {
        int track = 0;
        std::string path;
        WaveFormat format;  // read once, by the checks; dataBytes is what the copy moves
        bool audioRead = false;
        AudioFormat audio;         // what the audio reader found, for a conversion
        std::string audioRefusal;  // why the audio reader could not open it, or found no audio
        Plan plan = Plan::Refuse;
        Refusal refusal;             // why the file can not go as it is (Convert, Refuse)
        std::uint64_t outBytes = 0;  // sample bytes of its recorder file
        std::uint32_t songRate = 0;  // the rate a conversion delivers
    };
    // What the song's rate check found: the rate, and for a new song whose first track
    // file has a rate the recorder does not take, the refusal a declined conversion shows.
    struct SongRate {
        std::uint32_t hz = 0;
        Refusal refusal;
    };

    // The checks, then the question, then a new song: false when one stops the export.
    bool runChecks(const ExportRequest& request, const TrackFileNames& names, std::vector<Source>& sources,
                   ExportReport& report);
    bool checkSongChosen(const ExportRequest& request);
    bool checkVolumeWritable(const RecorderSong& song);
    // An existing song: a real folder whose ADL file is a regular file, no link, that
    // opens; its rate in songRate, the events its edit list holds in eventCount.
    bool checkExistingSong(const RecorderSong& song, std::uint32_t& songRate, int& eventCount);
    // A new song: an accepted name and a first track file at a rate its ADL can name.
    // Without a rate the recorder takes, and with a first file the converter can read,
    // the song takes 48000 Hz if the user agrees to convert.
    bool checkNewSong(const ExportRequest& request, const TrackFileNames& names, SongRate& songRate);
    // Copy as it is, convert, or refuse; and the recorder file's size.
    static void planSource(Source& source, std::uint32_t songRate);
    // The refusal of the file as it is, "" title when it goes as it is.
    static Refusal asIsRefusal(const Source& source, std::uint32_t songRate);
    // The refusal of a file that can not be read: what the audio reader found when that
    // is no audio ("tr01.wav: no audio, the file is empty"), else that it can not be read.
    static Refusal unreadableRefusal(const std::string& path, const std::string& audioRefusal);
    std::vector<Source> chosenSources(const ExportRequest& request, const TrackFileNames& names,
                                      std::uint32_t songRate) const;
    bool checkFreeSpace(const RecorderSong& song, const std::vector<Source>& sources, bool newSong);
    // Refuses the first file nothing can take; then asks once about every file to
    // convert. false when the export stops (an alert said why).
    bool compareFormat(const std::vector<Source>& sources, const SongRate& songRate, ExportReport& report);
    bool askConversion(const std::vector<Source>& sources, const SongRate& songRate);

    // Builds the new song aside and renames it into place; false (an alert said why)
    // when it could not be made whole, and then nothing of it is left.
    bool createNewSong(const RecorderSong& song, std::uint32_t rate);
    bool writeNewSongAdl(const std::string& adlPath, const std::string& songName, std::uint16_t rateCode,
                         std::uint8_t rateIndex);

    void copyTracks(const ExportRequest& request, const std::vector<Source>& sources, ExportReport& report);
    // A song this run made that did not get every track goes whole: its recorder files,
    // its ADL file, its "2mix" folder and its folder.
    void removeNewSong(const RecorderSong& song, ExportReport& report);
    // The first free recorder file name from nextNumber on (links not followed); false
    // when none is left.
    bool takeFreeFileName(const RecorderSong& song, int& nextNumber, std::string& name);
    // Copies one track file under a hidden name and renames it to a free recorder file
    // name (result.fileName, taken again when the name appeared meanwhile); how it
    // ended, its data bytes in result.
    TrackExport copyTrackFile(const Source& source, const RecorderSong& song, int& nextNumber,
                              std::uint64_t doneBefore, ExportedTrack& result);
    // A track file copied or converted under a hidden name, closed, not yet in place.
    struct HiddenCopy {
        std::string temp;
        bool created = false;
        bool copied = false;
        bool writeFailed = false;
        bool placed = false;  // placeHiddenCopy dealt with it
        int err = 0;
        std::string readReason;
        std::uint32_t dataBytes = 0;
    };
    // Makes the hidden copy, reporting bytes written through onBytes; no alert, so that
    // it can run on a worker. Thread-safe for different sources.
    HiddenCopy makeHiddenCopy(const Source& source, const RecorderSong& song,
                              const std::function<void(std::uint64_t)>& onBytes);
    // Alerts what went wrong with the copy, or puts it in place under a free name.
    TrackExport placeHiddenCopy(HiddenCopy& copy, const Source& source, const RecorderSong& song,
                                int& nextNumber, ExportedTrack& result);
    // The hidden copies of every file to convert, made several at once on the machine's
    // cores (by source index; none when fewer than two files convert).
    std::vector<std::optional<HiddenCopy>> convertAhead(const std::vector<Source>& sources,
                                                        const RecorderSong& song);
    // Puts the finished hidden copy in place under a free name; false when it failed
    // (an alert said why; the copy is gone).
    // Writes the converted samples into the open hidden copy; false on a failed write (errno
    // set), with the converter's end in state.
    enum class Written { Done, Cancelled, SourceFailed, WriteFailed };
    Written writeConverted(CWave& out, const Source& source,
                           const std::function<void(std::uint64_t)>& onBytes, std::string& reason, int& err);
    TrackExport placeCopy(const std::string& temp, const RecorderSong& song, int& nextNumber,
                          ExportedTrack& result);
    bool addEvent(CAdl& adl, const CTimeCode& zero, const RecorderSong& song, ExportedTrack& result);

    FileSystem& m_fs;
    const Workspace& m_workspace;
    Alerts& m_alerts;
    ProgressSink& m_progress;
    const std::atomic<bool>& m_cancelFlg;
    ExportListener* m_pListener;
};

}  // namespace sonnelo
