#pragma once

#include "audio/AudioFormat.h"
#include "export/ExportSources.h"
#include "recorder/SampleRate.h"
#include "recorder/WaveFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sonnelo {

class FileSystem;
struct ExportContext;
struct ExportReport;
struct ExportRequest;
class RecorderSong;

// Why a file can not go as it is: an alert's title and message ("" title: it can).
struct ExportRefusal {
    std::string title;
    std::string message;
};

// One chosen track file, as the checks found it and as the copy is to treat it.
struct ExportSource {
    enum class Plan { Copy, Convert, Refuse };

    int track = 0;
    std::string path;
    WaveFormat format;  // read once, by the checks; dataBytes is what the copy moves
    bool audioRead = false;
    AudioFormat audio;         // what the audio reader found, for a conversion
    std::string audioRefusal;  // why the audio reader could not open it, or found no audio
    Plan plan = Plan::Refuse;
    ExportRefusal refusal;       // why the file can not go as it is (Convert, Refuse)
    std::uint64_t outBytes = 0;  // sample bytes of its recorder file
    std::uint32_t songRate = 0;  // the rate a conversion delivers
};

// Everything the checks settled, before anything is made on the volume.
struct ExportPlan {
    bool newSong = false;
    std::uint32_t songRate = 0;
    // A new song whose first track file has a rate the recorder does not take: why the
    // file cannot go as it is ("" title when there is none).
    ExportRefusal songRateRefusal;
    std::vector<ExportSource> sources;  // the chosen tracks in track order
    std::vector<int> tracksHeld;        // an existing song: the tracks its events play on, ascending

    // Sample bytes of all recorder files to write.
    std::uint64_t totalBytes() const;
};

// The export's checks, in order: a song chosen, a writable volume, the song (existing
// or new) and its rate, the events' limit, the free space, each file's format; then
// the one question about converting. Nothing is made on the volume but the probe
// folder, which goes again.
class ExportPlanner {
public:
    explicit ExportPlanner(ExportContext& context);

    // False when a check or the conversion question stops the export (an alert said
    // why; report.conversionDeclined tells a declined conversion).
    bool make(const ExportRequest& request, const TrackFileNames& names, ExportPlan& plan,
              ExportReport& report);

private:
    struct SongRate {
        std::uint32_t hz = 0;
        ExportRefusal refusal;
    };

    bool checkSongChosen(const ExportRequest& request);
    bool checkVolumeWritable(const RecorderSong& song);
    // An existing song: a real folder whose ADL file is a regular file, no link, that
    // opens; its rate in songRate, the events its edit list holds in eventCount.
    bool checkExistingSong(const RecorderSong& song, std::uint32_t& songRate, int& eventCount,
                           std::vector<int>& tracksHeld);
    // A new song: an accepted name and a first track file at a rate its ADL can name.
    // Without a rate the recorder takes, and with a first file the converter can read,
    // the song takes 48000 Hz if the user agrees to convert.
    bool checkNewSong(const ExportRequest& request, const TrackFileNames& names, SongRate& songRate);
    std::vector<ExportSource> chosenSources(const ExportRequest& request, const TrackFileNames& names,
                                            std::uint32_t songRate) const;
    bool checkFreeSpace(const RecorderSong& song, const std::vector<ExportSource>& sources, bool newSong);
    // Refuses the first file nothing can take; then asks once about every file to
    // convert. false when the export stops (an alert said why).
    bool compareFormat(const std::vector<ExportSource>& sources, const SongRate& songRate,
                       ExportReport& report);
    bool askConversion(const std::vector<ExportSource>& sources, const SongRate& songRate);

    ExportContext& m_ctx;
};

// Copy as it is, convert, or refuse; and the recorder file's size.
void planExportSource(ExportSource& source, std::uint32_t songRate);

// One track file read as the checks read it (its WAV header, what the audio reader
// finds) and planned for a song of that rate.
ExportSource readExportSource(FileSystem& fs, int track, const std::string& path, std::uint32_t songRate);

// The rate a new song's ADL file can name (its time text written), else null.
const SampleRate* newSongRate(std::uint32_t hz);

}  // namespace sonnelo
