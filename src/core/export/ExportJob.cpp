#include "export/ExportJob.h"

#include "adl/CAdl.h"
#include "export/SongName.h"
#include "platform/Alerts.h"
#include "platform/Cleanup.h"
#include "platform/FileSystem.h"
#include "platform/ProgressSink.h"
#include "platform/Workspace.h"
#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"
#include "recorder/SampleRate.h"
#include "recorder/WaveFormat.h"
#include "timecode/CTimeCode.h"
#include "wave/CWave.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sonnelo {

namespace {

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

template <std::size_t N> void copyText(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// A new song's ADL file can name only the rates whose time text it can write.
const SampleRate* newSongRate(std::uint32_t hz)
{
    const SampleRate* rate = sampleRateOfHz(hz);
    return rate && rate->timeRateIndex != 0 ? rate : nullptr;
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
    if (!checkSongChosen(request) || !checkVolumeWritable(request.song) ||
        !prepareSong(request, names, report))
        return false;
    m_progress.setProgressValue(0);
    if (!checkAdlFile(request.song))
        return false;
    sources = chosenSources(request, names);
    if (!checkFreeSpace(request.song, sources))
        return false;
    if (m_pListener)
        m_pListener->songNameSet(request.song.name());
    return compareFormat(request, sources);
}

bool ExportJob::checkSongChosen(const ExportRequest& request)
{
    const std::string& song = request.song.name();
    if (request.song.empty()) {
        m_alerts.inform("Please select song first.");
        return false;
    }
    if (!songname::staysInVolume(song)) {
        m_alerts.inform("Can't use this song name.", songMessage(song));
        return false;
    }
    return true;
}

bool ExportJob::checkVolumeWritable(const RecorderSong& song)
{
    // The probe folder is made with a call that fails when anything exists there, and
    // removed with one that removes only an empty folder.
    const std::string probe = layout::probeFolder(song.volumeFolder());
    if (!m_fs.makeFolder(probe)) {
        m_alerts.inform("This song is Protected.");
        return false;
    }
    removeProbeFolder(m_fs, m_alerts, probe);
    return true;
}

bool ExportJob::prepareSong(const ExportRequest& request, const TrackFileNames& names, ExportReport& report)
{
    const std::string& song = request.song.name();
    if (m_fs.exists(request.song.folder())) {
        if (!m_alerts.confirm("Overwrite this song?", songMessage(song))) {
            report.declined = true;
            return false;
        }
        return true;
    }
    if (!songname::isAcceptedNewSongName(song)) {
        m_alerts.inform("Can't use this song name.", songMessage(song));
        return false;
    }
    if (!m_alerts.confirm("Create new song. Are you ok?", songMessage(song))) {
        report.declined = true;
        return false;
    }
    const NewSong made = createNewSong(request, names);
    if (made == NewSong::NotMade)
        return false;
    // A broken song's folder lists as a song too.
    report.songCreated = true;
    if (m_pListener)
        m_pListener->songListChanged(song);
    if (made == NewSong::Broken) {
        m_progress.setProgressValue(0);
        m_alerts.inform("This song is Protected.");
        return false;
    }
    return true;
}

bool ExportJob::checkAdlFile(const RecorderSong& song)
{
    if (!m_fs.isRegularFile(song.adlPath())) {
        m_alerts.inform("This song is Protected.");
        return false;
    }
    return true;
}

std::vector<ExportJob::Source> ExportJob::chosenSources(const ExportRequest& request,
                                                        const TrackFileNames& names) const
{
    std::vector<Source> sources;
    for (int t = 1; t <= layout::kTrackCount; ++t) {
        if (!request.tracks[static_cast<std::size_t>(t - 1)])
            continue;
        Source source;
        source.track = t;
        source.path = sourcePath(request.sourceFolder, names, t);
        source.dataBytes = readWaveFormat(source.path).dataBytes;
        sources.push_back(source);
    }
    return sources;
}

bool ExportJob::checkFreeSpace(const RecorderSong& song, const std::vector<Source>& sources)
{
    // Each recorder file whole, header included, and the event lines.
    std::uint64_t exportBytes = 0;
    for (const Source& s : sources)
        exportBytes += recorderFileBytes(s.dataBytes) + kAdlRoomPerTrack;
    const std::string& volume = song.volumeFolder();
    const ResultOf<std::uint64_t> space = m_workspace.freeBytes(volume);
    if (!space) {
        m_alerts.inform("Can't read the free space of the volume.",
                        "folder : " + volume + "\n" + space.reason());
        return false;
    }
    if (space.value() < exportBytes) {
        m_alerts.inform(fileTooLargeTitle(space.value(), exportBytes));
        return false;
    }
    return true;
}

bool ExportJob::compareFormat(const ExportRequest& request, const std::vector<Source>& sources)
{
    std::uint32_t songRate = 0;
    {
        CAdl adl;
        if (!adl.OpenFile(request.song.adlPath().c_str(), false)) {
            m_alerts.inform("Can't open adl file.", adl.GetErrorReason());
            return false;
        }
        songRate = sampleRateHz(adl.GetSeqSampleRate());
        adl.CloseFile();
    }
    for (const Source& s : sources) {
        const WaveFormat format = readWaveFormat(s.path);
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

ExportJob::NewSong ExportJob::createNewSong(const ExportRequest& request, const TrackFileNames& names)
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
        return NewSong::NotMade;
    }
    const SampleRate* rate = newSongRate(readWaveFormat(first).rate);
    if (rate == nullptr) {
        m_alerts.inform("Sampling Frequency not matched!");
        return NewSong::NotMade;
    }

    // Not examined here: a folder that cannot be made leaves the ADL file unwritable, which
    // is reported as a broken song.
    static_cast<void>(m_fs.makeFolder(request.song.folder()));
    static_cast<void>(m_fs.makeFolder(request.song.mixFolder()));
    if (!writeNewSongAdl(request.song, rate->code, rate->timeRateIndex))
        return NewSong::Broken;  // no project file was put in place
    return NewSong::Made;
}

bool ExportJob::writeNewSongAdl(const RecorderSong& song, std::uint16_t rateCode, std::uint8_t rateIndex)
{
    CTimeCode zero;
    zero.SetWord(0, 2, rateIndex);

    const LocalDate date = m_workspace.localDate();
    char dateText[32];
    std::snprintf(dateText, sizeof dateText, "%d-%02d-%02d", date.year, date.month, date.day);

    CAdl adl;
    bool ok = adl.CreateFile(song.adlPath().c_str());
    ok = ok && adl.CreateVersion();

    CAdl::_PROJECT project;
    copyText(project.title, song.name());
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
    if (!ok) {
        // The new file is built aside and put in place only when complete.
        adl.DiscardFile();
        return false;
    }
    return adl.CloseFile();
}

bool ExportJob::takeFreeFileName(const RecorderSong& song, int& nextNumber, std::string& name)
{
    for (; nextNumber <= layout::kMaxRecorderFiles; ++nextNumber) {
        const std::string candidate = layout::recorderFileName(nextNumber);
        if (!m_fs.exists(song.file(candidate))) {
            name = candidate;
            ++nextNumber;
            return true;
        }
    }
    return false;
}

TrackExport ExportJob::copyTrackFile(const Source& source, const std::string& dest, std::uint64_t doneBefore,
                                     ExportedTrack& result)
{
    // Bytes copied so far of all bytes to copy, after every block.
    const std::uint64_t expected = source.dataBytes;
    const CWave::Progress progress = [this, doneBefore, expected](std::uint64_t copied) {
        m_progress.setProgressValue(static_cast<double>(doneBefore + std::min(copied, expected)));
    };
    CWave out;
    out.m_pCancel = &m_cancelFlg;
    out.m_pProgress = &progress;
    const bool created = out.CreateFile(dest, 2, 16, 44100);
    bool writeFailed = !created;
    bool copied = false;
    if (created) {
        try {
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
        removeUnfinishedFile(m_fs, m_alerts, dest);
        m_alerts.inform("Can not write wave file !", fileMessage(dest));
        return TrackExport::WriteFailed;
    }
    if (m_cancelFlg.load()) {
        removeUnfinishedFile(m_fs, m_alerts, dest);
        return TrackExport::Cancelled;
    }
    if (!copied) {
        // The track file went away (or changed) since the checks read it.
        removeUnfinishedFile(m_fs, m_alerts, dest);
        m_alerts.inform("Can not open wave file !", fileMessage(source.path));
        return TrackExport::SourceUnreadable;
    }
    return TrackExport::Copied;
}

void ExportJob::copyTracks(const ExportRequest& request, const std::vector<Source>& sources,
                           ExportReport& report)
{
    const RecorderSong& song = request.song;
    CAdl adl(&m_alerts);
    if (!adl.OpenFile(song.adlPath().c_str(), false)) {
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
    m_progress.setProgressValue(0);

    int nextNumber = 1;  // names below it are taken
    for (const Source& source : sources) {
        const int t = source.track;
        const std::string trackText = "Track" + std::to_string(t);
        m_progress.setProgressText("PC to VEK", &trackText);

        ExportedTrack result;
        result.track = t;
        if (!takeFreeFileName(song, nextNumber, result.fileName)) {
            m_alerts.inform("No free file name in this song.");
            result.result = TrackExport::NoFreeName;
            report.tracks.push_back(result);
            break;
        }
        result.result = copyTrackFile(source, song.file(result.fileName), done, result);
        if (result.result == TrackExport::SourceUnreadable) {
            report.tracks.push_back(result);
            continue;
        }
        if (result.result != TrackExport::Copied) {
            report.cancelled = result.result == TrackExport::Cancelled;
            report.tracks.push_back(result);
            break;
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
        report.tracks.push_back(result);

        done += result.dataBytes;
        m_progress.setProgressValue(static_cast<double>(done));
    }
    m_progress.setProgressValue(static_cast<double>(done));
    adl.CloseFile();
}

}  // namespace sonnelo
