#include "export/ExportJob.h"

#include "adl/CAdl.h"
#include "export/FileGrowthWatch.h"
#include "export/SongName.h"
#include "platform/Alerts.h"
#include "platform/FileSystem.h"
#include "platform/ProgressSink.h"
#include "platform/Workspace.h"
#include "recorder/RecorderLayout.h"
#include "timecode/CTimeCode.h"
#include "wave/CWave.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace sonnelo {

namespace {

std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string fileMessage(const std::string& path)
{
    return "file : " + path;
}

std::string songMessage(const std::string& song)
{
    return "song name : " + song;
}

// The computer file of track t: the name the listing found, else "tr%02d.wav".
std::string sourcePath(const std::string& folder, const TrackFileNames& names, int track)
{
    const std::string& found = names[static_cast<std::size_t>(track - 1)];
    return found.empty() ? layout::trackFilePath(folder, track) : folder + "/" + found;
}

struct WaveFormat {
    bool read = false;
    std::uint16_t channels = 0;
    std::uint16_t bits = 0;
    std::uint32_t rate = 0;
};

// Channels, bits and rate of a WAV file; zeros when it cannot be read.
WaveFormat readFormat(const std::string& path)
{
    WaveFormat format;
    CWave wave;
    if (wave.OpenFile(path, true)) {
        format.read = wave.GetFormat(format.channels, format.bits, format.rate);
        wave.CloseFile();
    }
    return format;
}

// The sample bytes a copy of the file moves: its data chunk, as far as the file holds it.
std::uint32_t dataBytesOf(const std::string& path)
{
    CWave wave;
    if (!wave.OpenFile(path, true))
        return 0;
    const std::uint32_t stored = wave.GetChunkSize(CWave::kKindData);
    const std::uint64_t length = wave.GetFileSize();
    wave.CloseFile();
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(stored, length));
}

template <std::size_t N> void copyText(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The new song's sample-rate code and time rate index for a track file's rate; false
// for a rate the ADL file has no sequence text for.
bool newSongRate(std::uint32_t rate, std::uint16_t& code, std::uint8_t& rateIndex)
{
    switch (rate) {
    case 48000:
        code = CAdl::kRate48000;
        rateIndex = 3;
        return true;
    case 44100:
        code = CAdl::kRate44100;
        rateIndex = 2;
        return true;
    case 22050:
        code = CAdl::kRate22050;
        rateIndex = 1;
        return true;
    default:
        return false;
    }
}

}  // namespace

bool ExportReport::allCopied() const
{
    if (!checksPassed || cancelled)
        return false;
    return std::all_of(tracks.begin(), tracks.end(), [](const ExportedTrack& t) {
        return t.result == TrackExport::Copied && t.eventAdded;
    });
}

ExportJob::ExportJob(FileSystem& fs, const Workspace& workspace, Alerts& alerts, ProgressSink& progress,
                     const std::atomic<bool>& cancel, ExportListener* listener)
    : m_fs(fs)
    , m_workspace(workspace)
    , m_alerts(alerts)
    , m_progress(progress)
    , m_cancelFlg(cancel)
    , m_pListener(listener)
{ }

std::uint64_t ExportJob::recorderFileBytes(std::uint64_t dataBytes)
{
    return std::uint64_t{CWave::kDataBodyOffset} + dataBytes;
}

std::string ExportJob::fileTooLargeTitle(std::uint64_t freeBytes, std::uint64_t exportBytes)
{
    return "File too large !\r\n\r\nVEK-8:" + std::to_string(freeBytes) +
           "\r\n(available capacity inside VEK-8)\r\nWAVE:" + std::to_string(exportBytes) +
           "(Total file to transfer)";
}

void ExportJob::reportProgress(std::uint64_t bytes, bool force)
{
    const std::int64_t now = nowMs();
    if (!force && now - m_lastProgressMs.load() < kProgressIntervalMs)
        return;
    m_lastProgressMs.store(now);
    m_progress.setProgressValue(static_cast<double>(bytes));
}

ExportReport ExportJob::run(const ExportRequest& request)
{
    ExportReport report;
    // Read once: the names the copy opens are the ones the checks looked at.
    const TrackFileNames names = findTrackFiles(m_fs, request.sourceFolder);
    std::vector<Source> sources;
    if (!runChecks(request, names, sources, report))
        return report;
    report.checksPassed = true;
    copyTracks(request, sources, report);
    return report;
}

bool ExportJob::runChecks(const ExportRequest& request, const TrackFileNames& names,
                          std::vector<Source>& sources, ExportReport& report)
{
    const std::string& volume = request.volumeFolder;
    const std::string& song = request.songName;
    if (song.empty() || volume.empty()) {
        m_alerts.inform("Please select song first.");
        return false;
    }
    if (!songname::staysInVolume(song)) {
        m_alerts.inform("Can't use this song name.", songMessage(song));
        return false;
    }

    // 1. The volume is writable. The probe folder is made with a call that fails when
    // anything exists there, and removed with one that removes only an empty folder.
    const std::string probe = layout::probeFolder(volume);
    if (!m_fs.makeFolder(probe)) {
        m_alerts.inform("This song is Protected.");
        return false;
    }
    m_fs.removeFolder(probe);

    // 2. A new song, or the existing one.
    const std::string songFolder = layout::songFolder(volume, song);
    if (!m_fs.exists(songFolder)) {
        if (!songname::isAcceptedNewSongName(song)) {
            m_alerts.inform("Can't use this song name.", songMessage(song));
            return false;
        }
        if (!m_alerts.confirm("Create new song. Are you ok?", songMessage(song))) {
            report.declined = true;
            return false;
        }
        if (!createNewSong(request, names, songFolder))
            return false;
        report.songCreated = true;
        if (m_pListener)
            m_pListener->songListChanged(song);
    } else if (!m_alerts.confirm("Overwrite this song?", songMessage(song))) {
        report.declined = true;
        return false;
    }

    // 3.
    m_progress.setProgressValue(0);

    // 4. The song's ADL file.
    if (!m_fs.isRegularFile(layout::songAdlPath(volume, song))) {
        m_alerts.inform("This song is Protected.");
        return false;
    }

    // 5. Free space for what the export writes: each recorder file whole, header
    // included, and the event lines.
    for (int t = 1; t <= layout::kTrackCount; ++t) {
        if (!request.tracks[static_cast<std::size_t>(t - 1)])
            continue;
        Source source;
        source.track = t;
        source.path = sourcePath(request.sourceFolder, names, t);
        source.dataBytes = dataBytesOf(source.path);
        sources.push_back(source);
    }
    std::uint64_t exportBytes = 0;
    for (const Source& s : sources)
        exportBytes += recorderFileBytes(s.dataBytes) + kAdlRoomPerTrack;
    const FreeSpace space = m_workspace.freeBytes(volume);
    if (!space.ok) {
        m_alerts.inform("Can't read the free space of the volume.",
                        "folder : " + volume + "\n" + space.error);
        return false;
    }
    if (space.bytes < exportBytes) {
        m_alerts.inform(fileTooLargeTitle(space.bytes, exportBytes));
        return false;
    }

    // 6.
    if (m_pListener)
        m_pListener->songNameSet(song);

    // 7.
    return compareFormat(request, sources);
}

bool ExportJob::compareFormat(const ExportRequest& request, const std::vector<Source>& sources)
{
    std::uint32_t songRate = 0;
    {
        CAdl adl;
        const std::string path = layout::songAdlPath(request.volumeFolder, request.songName);
        if (!adl.OpenFile(path.c_str(), false)) {
            m_alerts.inform("Can't open adl file.", adl.GetErrorReason());
            return false;
        }
        songRate = CAdl::SampleRateHz(adl.GetSeqSampleRate());
        adl.CloseFile();
    }
    for (const Source& s : sources) {
        const WaveFormat format = readFormat(s.path);
        if (format.rate != songRate || songRate == 0) {
            m_alerts.inform("Sampling Frequency not matched!");
            return false;
        }
        if (format.bits != 16) {
            m_alerts.inform("Bit digit not matched!");
            return false;
        }
        if (format.channels != 1) {
            m_alerts.inform("Wave file not acceptable!");
            return false;
        }
    }
    if (sources.empty()) {
        m_alerts.inform("Select tracks.");
        return false;
    }
    return true;
}

bool ExportJob::createNewSong(const ExportRequest& request, const TrackFileNames& names,
                              const std::string& songFolder)
{
    // The song's rate is that of the first track file present, chosen or not. Without
    // one, or at a rate the ADL file cannot name, no song is made: it could never take
    // a track.
    std::string first;
    for (int t = 1; t <= layout::kTrackCount && first.empty(); ++t) {
        const std::string path = sourcePath(request.sourceFolder, names, t);
        if (m_fs.exists(path))
            first = path;
    }
    if (first.empty()) {
        m_alerts.inform("No track file in this folder.", "folder : " + request.sourceFolder);
        return false;
    }
    std::uint16_t rateCode = 0;
    std::uint8_t rateIndex = 0;
    if (!newSongRate(readFormat(first).rate, rateCode, rateIndex)) {
        m_alerts.inform("Sampling Frequency not matched!");
        return false;
    }

    // A folder that cannot be made shows as a missing ADL file in the next check.
    m_fs.makeFolder(songFolder);
    m_fs.makeFolder(layout::mixFolder(songFolder));

    const std::string& song = request.songName;
    CTimeCode zero;
    zero.SetWord(0, 2, rateIndex);

    const LocalDate date = m_workspace.localDate();
    char dateText[32];
    std::snprintf(dateText, sizeof dateText, "%d-%02d-%02d", date.year, date.month, date.day);

    const std::string adlPath = songFolder + "/" + song + ".adl";
    CAdl adl;
    bool ok = adl.CreateFile(adlPath.c_str());
    ok = ok && adl.CreateVersion();

    CAdl::_PROJECT project;
    copyText(project.title, song);
    copyText(project.originator, "TALMER CO.");
    copyText(project.createDate, dateText);
    copyText(project.notes, " ");
    copyText(project.clientData, " ");
    ok = ok && adl.WriteProject(project, CAdl::kProjTitle | CAdl::kProjOriginator | CAdl::kProjCreateDate |
                                             CAdl::kProjNotes | CAdl::kProjClientData);

    CAdl::_SEQUENCE sequence;
    sequence.sampleRate = rateCode;
    sequence.frameRate = 2;
    sequence.adlLevel = 1;
    sequence.clean = false;
    sequence.destStart = zero;
    ok = ok && adl.WriteSequence(sequence, CAdl::kSeqSampleRate | CAdl::kSeqFrameRate | CAdl::kSeqAdlLevel |
                                               CAdl::kSeqClean | CAdl::kSeqDestStart);

    ok = ok && adl.CreateTrackList();
    for (int t = 1; t <= layout::kTrackCount && ok; ++t) {
        CAdl::_TRACK track;
        track.no = static_cast<std::uint16_t>(t);
        copyText(track.name, " ");
        ok = adl.AddTrack(track);
    }

    ok = ok && adl.CreateMemList();
    for (const char* name : {"IN", "OUT"}) {
        CAdl::_MEMORY memory;
        copyText(memory.name, name);
        memory.locateTime = zero;
        ok = ok && adl.AddMemory(memory);
    }

    CAdl::_TEMPOMAP tempoMap;
    tempoMap.offset = 2;
    copyText(tempoMap.signature[0], "0001Bar");
    copyText(tempoMap.signature[1], "4/4Beat");
    copyText(tempoMap.tempo[0], "0001Bar");
    copyText(tempoMap.tempo[1], "1Beat");
    copyText(tempoMap.tempo[2], "120.0BPS");
    ok = ok && adl.WriteTempoMap(tempoMap, CAdl::kTempoOffset | CAdl::kTempoSignature | CAdl::kTempoTempo);
    ok = ok && adl.CreateEventList();
    const bool closed = adl.CloseFile();
    if (!ok || !closed) {
        // A project file cut short is no song; the next check reports the song Protected.
        m_fs.removeFile(adlPath);
    }
    return true;
}

void ExportJob::copyTracks(const ExportRequest& request, const std::vector<Source>& sources,
                           ExportReport& report)
{
    const std::string& volume = request.volumeFolder;
    const std::string& song = request.songName;
    CAdl adl(&m_alerts);
    const std::string adlPath = layout::songAdlPath(volume, song);
    if (!adl.OpenFile(adlPath.c_str(), false)) {
        m_alerts.inform("Can not open ADL file !", adl.GetErrorReason());
        return;
    }

    // Every event starts at count 0 of the song's timeline, in the time format of its
    // sequence start.
    CTimeCode zero = adl.GetSeqDestStart();
    zero = std::uint32_t{0};

    std::uint64_t total = 0;
    for (const Source& s : sources)
        total += s.dataBytes;
    std::uint64_t done = 0;
    m_progress.setProgressRange(0, static_cast<double>(total));
    reportProgress(0, true);

    int nextNumber = 1;  // names below it are taken
    for (const Source& source : sources) {
        const int t = source.track;
        const std::string trackText = "Track" + std::to_string(t);
        m_progress.setProgressText("PC to VEK", &trackText);

        ExportedTrack result;
        result.track = t;
        std::string dest;
        for (; nextNumber <= layout::kMaxRecorderFiles; ++nextNumber) {
            const std::string name = layout::recorderFileName(nextNumber);
            const std::string path = layout::songFilePath(volume, song, name);
            if (!m_fs.exists(path)) {
                result.fileName = name;
                dest = path;
                ++nextNumber;
                break;
            }
        }
        if (dest.empty()) {
            m_alerts.inform("No free file name in this song.");
            result.result = TrackExport::NoFreeName;
            report.tracks.push_back(result);
            break;
        }

        CWave out;
        out.m_pCancel = &m_cancelFlg;
        bool created = out.CreateFile(dest, 2, 16, 44100);
        bool writeFailed = !created;
        bool copied = false;
        if (created) {
            try {
                const std::uint64_t base = done;
                const std::uint64_t expected = source.dataBytes;
                FileGrowthWatch watch(dest, std::chrono::milliseconds(kProgressIntervalMs),
                                      [this, base, expected](std::uint64_t length) {
                                          const std::uint64_t header = CWave::kDataBodyOffset;
                                          const std::uint64_t copiedBytes =
                                              length > header ? length - header : 0;
                                          reportProgress(base + std::min(copiedBytes, expected), false);
                                      });
                copied = out.CopyFile(source.path);
            } catch (CWave::WAVE_ERROR) {
                writeFailed = true;
            }
        }
        if (!writeFailed && copied)
            result.dataBytes = out.GetChunkSize(CWave::kKindData);
        const bool closed = out.CloseFile();
        if (created && copied && !closed && !m_cancelFlg.load())
            writeFailed = true;

        if (writeFailed) {
            // Disk full or volume gone: what is done stays, this file goes, the run ends.
            m_fs.removeFile(dest);
            m_alerts.inform("Can not write wave file !", fileMessage(dest));
            result.result = TrackExport::WriteFailed;
            report.tracks.push_back(result);
            break;
        }
        if (m_cancelFlg.load()) {
            m_fs.removeFile(dest);
            result.result = TrackExport::Cancelled;
            report.tracks.push_back(result);
            report.cancelled = true;
            break;
        }
        if (!copied) {
            // The track file went away (or changed) since the checks read it.
            m_fs.removeFile(dest);
            m_alerts.inform("Can not open wave file !", fileMessage(source.path));
            result.result = TrackExport::SourceUnreadable;
            report.tracks.push_back(result);
            continue;
        }

        CAdl::_EVENT event;
        event.entryNo = 0;
        event.eventType = CAdl::kEventCut;
        event.srcType = CAdl::kSourceFile;
        copyText(event.srcFileName, result.fileName);
        event.srcCh = 1;
        event.destCh = static_cast<std::uint8_t>(t);
        event.srcSt = zero;
        event.destSt = zero;
        event.destEnd = zero;
        event.destEnd = std::uint32_t{result.dataBytes / 2u};
        event.status = 6;
        result.eventAdded = adl.AddEvent(event);
        result.result = TrackExport::Copied;
        report.tracks.push_back(result);

        done += result.dataBytes;
        reportProgress(done, false);
    }
    reportProgress(done, true);
    adl.CloseFile();
}

}  // namespace sonnelo
