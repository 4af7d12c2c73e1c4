#include "export/ExportJob.h"

#include "adl/CAdl.h"
#include "audio/AudioConverter.h"
#include "audio/AudioSource.h"
#include "audio/ConversionPool.h"
#include "audio/ConversionText.h"
#include "export/ExportChecks.h"
#include "export/ExportLeftovers.h"
#include "export/NewSongFolder.h"
#include "export/SongName.h"
#include "fileio/FileIo.h"
#include "fileio/TempFile.h"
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
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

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

std::string folderMessage(const std::string& path)
{
    return "folder : " + path;
}

// The system's reason for err; errno 0 means a failure the system did not explain.
std::string reasonOf(int err)
{
    return err != 0 ? fileio::ErrorText(err) : "the write did not complete";
}

bool isVolumeFull(const std::string& reason)
{
    return reason == std::strerror(ENOSPC) || reason == std::strerror(EDQUOT);
}

// A byte count for the user: GB with one decimal, MB, KB or bytes; rounded up or down
// at the precision shown.
std::string sizeText(std::uint64_t bytes, bool up)
{
    const auto scaled = [bytes, up](std::uint64_t unit) {
        return up ? (bytes + unit - 1) / unit : bytes / unit;
    };
    if (bytes >= 1000000000u) {
        const std::uint64_t tenths = scaled(100000000u);
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " GB";
    }
    if (bytes >= 1000000u)
        return std::to_string(scaled(1000000u)) + " MB";
    if (bytes >= 1000u)
        return std::to_string(scaled(1000u)) + " KB";
    return std::to_string(bytes) + " bytes";
}

// The length of a file, 0 when it cannot be told.
std::uint64_t fileBytes(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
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

bool isWavName(const std::string& path)
{
    return layout::hasExtension(path, "wav", "WAV");
}

// The rate a new song takes when its first track file's rate is none the recorder takes.
constexpr std::uint32_t kConvertedNewSongRate = 48000;

// Frames per block pulled from the converter: progress and cancel at this granularity.
constexpr std::size_t kConvertBlockFrames = 16384;

// The largest sample bytes a recorder file holds: its sizes are 32-bit.
constexpr std::uint64_t kMaxRecorderDataBytes = 0xFFFFFFFFull - CWave::kDataBodyOffset;

// A new song's ADL file can name only the rates whose time text it can write.
const SampleRate* newSongRate(std::uint32_t hz)
{
    const SampleRate* rate = sampleRateOfHz(hz);
    return rate && rate->timeRateIndex != 0 ? rate : nullptr;
}

}  // namespace

bool ExportReport::allCopied() const
{
    if (!checksPassed || cancelled || adlUnopened)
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

std::uint64_t ExportJob::allocatedBytes(std::uint64_t bytes, std::uint64_t fragment)
{
    if (fragment <= 1)
        return bytes;
    return (bytes + fragment - 1) / fragment * fragment;
}

std::string ExportJob::fileTooLargeMessage(std::uint64_t freeBytes, std::uint64_t exportBytes)
{
    return "needs " + sizeText(exportBytes, true) + ", " + sizeText(freeBytes, false) + " free";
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
    const RecorderSong& song = request.song;
    if (!checkSongChosen(request) || !checkVolumeWritable(song))
        return false;
    // What a crash cut short goes before the song is looked at: a hidden new song of
    // that name must not be mistaken for anything.
    leftovers::removeFromVolume(song.volumeFolder());

    // Any entry, a dangling link included, makes the name an existing song.
    const bool newSong = !fileio::NameTaken(song.folder());
    SongRate songRate;
    int songEvents = 0;
    if (newSong ? !checkNewSong(request, names, songRate) : !checkExistingSong(song, songRate.hz, songEvents))
        return false;
    sources = chosenSources(request, names, songRate.hz);
    // An entry past the edit list's limit would be written but never read.
    const std::string full = exportcheck::eventLimitProblem(song.name(), songEvents, sources.size());
    if (!full.empty()) {
        m_alerts.inform("Too many events for this song.", full);
        return false;
    }
    if (!checkFreeSpace(song, sources, newSong) || !compareFormat(sources, songRate, report))
        return false;

    // Every check has passed: now the question, then the one thing a new song makes.
    const char* question = newSong ? "Create new song. Are you ok?" : "Overwrite this song?";
    if (!m_alerts.confirm(question, songMessage(song.name()))) {
        report.declined = true;
        return false;
    }
    if (newSong) {
        if (!createNewSong(song, songRate.hz))
            return false;
        report.songCreated = true;
        if (m_pListener)
            m_pListener->songListChanged(song.name());
    }
    m_progress.setProgressValue(0);
    if (m_pListener)
        m_pListener->songNameSet(song.name());
    return true;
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
    // A hidden probe of a unique name, made with a call that fails when anything has the
    // name and removed with one that removes only an empty folder: nothing left there,
    // by a crash or by the user, can block an export.
    const std::string& volume = song.volumeFolder();
    const std::string taken = std::strerror(EEXIST);
    std::string probe;
    Result made = Result::failure(taken);
    for (int attempt = 0; attempt < 16 && !made && made.reason() == taken; ++attempt) {
        probe = layout::probeFolder(volume, fileio::TempFile::UniquePart());
        made = m_fs.makeFolder(probe);
    }
    if (!made) {
        const char* title = isVolumeFull(made.reason()) ? "The volume is full." : "This song is Protected.";
        m_alerts.inform(title, folderMessage(volume) + "\n" + made.reason());
        return false;
    }
    removeProbeFolder(m_fs, m_alerts, probe);
    return true;
}

bool ExportJob::checkExistingSong(const RecorderSong& song, std::uint32_t& songRate, int& eventCount)
{
    // Nothing is written through a link: it would lead out of the volume's folders.
    const std::string adlPath = song.adlPath();
    if (fileio::IsLink(song.folder())) {
        m_alerts.inform("This song is Protected.",
                        folderMessage(song.folder()) + "\nthe song folder is a link");
        return false;
    }
    if (fileio::IsLink(adlPath)) {
        m_alerts.inform("This song is Protected.", fileMessage(adlPath) + "\nthe ADL file is a link");
        return false;
    }
    if (!m_fs.isRegularFile(adlPath)) {
        m_alerts.inform("This song is Protected.", fileMessage(adlPath) + "\nnot a regular file");
        return false;
    }
    CAdl adl;
    if (!adl.OpenFile(adlPath.c_str(), false)) {
        m_alerts.inform("Can't open adl file.", adl.GetErrorReason());
        return false;
    }
    songRate = sampleRateHz(adl.GetSeqSampleRate());
    eventCount = adl.GetEventCount();
    adl.CloseFile();
    return true;
}

bool ExportJob::checkNewSong(const ExportRequest& request, const TrackFileNames& names, SongRate& songRate)
{
    const std::string& song = request.song.name();
    if (!songname::isAcceptedNewSongName(song)) {
        m_alerts.inform("Can't use this song name.", songMessage(song));
        return false;
    }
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
        m_alerts.inform("No track file in this folder.", folderMessage(request.sourceFolder));
        return false;
    }
    const std::string name = fileio::NameOf(first);
    AudioSource audio;
    const bool audioRead = static_cast<bool>(audio.open(first));
    const std::string audioRefusal = audio.refusal();
    bool read = audioRead;
    std::uint32_t rate = audioRead ? audio.format().rate : 0;
    if (isWavName(first)) {
        // A WAV file's rate is what its header says, as the copy reads it.
        const WaveFormat format = readWaveFormat(first);
        read = format.read;
        rate = format.rate;
    }
    audio.close();
    if (newSongRate(rate) != nullptr) {
        songRate.hz = rate;
        return true;
    }
    // A file without audio says so rather than name the rate its header may hold.
    const bool noAudio = !audioRead && audioRefusal.rfind("no audio", 0) == 0;
    const Refusal refusal =
        read && !noAudio
            ? Refusal{"Sampling Frequency not matched!",
                      name + ": " + std::to_string(rate) + " Hz, a new song takes 48000, 44100 or 22050 Hz"}
            : unreadableRefusal(first, audioRefusal);
    if (!audioRead) {
        m_alerts.inform(refusal.title, refusal.message);
        return false;
    }
    // Converting can still make the song: the question says so, and Cancel refuses.
    songRate.hz = kConvertedNewSongRate;
    songRate.refusal = refusal;
    return true;
}

ExportJob::Refusal ExportJob::unreadableRefusal(const std::string& path, const std::string& audioRefusal)
{
    const std::string name = fileio::NameOf(path);
    // A file without audio is told as such: no rate or width of it is wrong, there is
    // nothing to take.
    if (audioRefusal.rfind("no audio", 0) == 0)
        return {"Wave file not acceptable!", name + ": " + audioRefusal};
    return {"Sampling Frequency not matched!",
            name +
                (isWavName(path) ? ": can not be read as a WAV file" : ": can not be read as an audio file")};
}

ExportJob::Refusal ExportJob::asIsRefusal(const Source& s, std::uint32_t songRate)
{
    const std::string name = fileio::NameOf(s.path);
    const bool wav = isWavName(s.path);
    // What the checks of a WAV copy say; another file is judged by what the audio reader
    // found, and goes as it is never: only a WAV file is copied.
    const bool read = wav ? s.format.read && s.format.channels != 0 : s.audioRead;
    const std::uint32_t rate = wav ? s.format.rate : s.audio.rate;
    const int channels = wav ? s.format.channels : s.audio.channels;
    const int bits = wav ? s.format.bits : s.audio.bits;
    const bool pcm = wav ? s.format.pcm
                         : s.audio.sample != SampleFormat::Float && s.audio.sample != SampleFormat::Double &&
                               s.audio.sample != SampleFormat::Other;
    if (!read)
        return unreadableRefusal(s.path, s.audioRefusal);
    if (rate != songRate || songRate == 0)
        return {"Sampling Frequency not matched!",
                songRate == 0 ? name + ": the song's sample rate is not one the recorder knows"
                              : name + ": " + std::to_string(rate) + " Hz, the song is " +
                                    std::to_string(songRate) + " Hz"};
    // Only PCM is copied as PCM: the recorder would play anything else as noise.
    if (!pcm)
        return {"Wave file not acceptable!", name + ": " +
                                                 (wav ? formatTagName(s.format) : sampleFormatText(s.audio)) +
                                                 ", the recorder takes PCM"};
    if (bits != 16)
        return {"Bit digit not matched!",
                name + ": " + std::to_string(bits) + "-bit, the recorder takes 16-bit"};
    if (channels != 1)
        return {"Wave file not acceptable!",
                name + ": " + std::to_string(channels) + " channels, the recorder takes mono"};
    if (!wav)
        return {"Wave file not acceptable!", name + ": " + s.audio.container + ", the recorder takes WAV"};
    return {};
}

void ExportJob::planSource(Source& s, std::uint32_t songRate)
{
    s.songRate = songRate;
    s.outBytes = s.format.dataBytes;
    s.refusal = asIsRefusal(s, songRate);
    if (s.refusal.title.empty()) {
        // Opened as the copy will open it; a damaged file is not converted either: the
        // converter's reader would make its own guess at what the header means.
        std::uint32_t dataBytes = 0;
        const std::string problem = exportcheck::copySourceProblem(s.path, dataBytes);
        s.outBytes = dataBytes;
        s.plan = problem.empty() ? Plan::Copy : Plan::Refuse;
        if (!problem.empty())
            s.refusal = {"Wave file not acceptable!", problem};
        return;
    }
    s.plan = Plan::Refuse;
    // What conversion can not mend keeps its refusal: an unreadable file, an unknown
    // song rate, more than one channel (never folded without being asked).
    if (!s.audioRead || songRate == 0)
        return;
    const std::string name = fileio::NameOf(s.path);
    if (s.audio.channels != 1) {
        s.refusal = {"Wave file not acceptable!",
                     name + ": " + std::to_string(s.audio.channels) + " channels, the recorder takes mono"};
        return;
    }
    const std::uint64_t bytes = 2 * convertedFrames(s.audio.frames, s.audio.rate, songRate);
    if (bytes > kMaxRecorderDataBytes) {
        s.refusal = {"Wave file not acceptable!", name + ": too long for a recorder file"};
        return;
    }
    s.plan = Plan::Convert;
    s.outBytes = bytes;
}

std::vector<ExportJob::Source> ExportJob::chosenSources(const ExportRequest& request,
                                                        const TrackFileNames& names,
                                                        std::uint32_t songRate) const
{
    std::vector<Source> sources;
    for (int t = 1; t <= layout::kTrackCount; ++t) {
        if (!request.tracks[static_cast<std::size_t>(t - 1)])
            continue;
        Source source;
        source.track = t;
        source.path = sourcePath(request.sourceFolder, names, t);
        source.format = readWaveFormat(source.path);
        AudioSource audio;
        source.audioRead = static_cast<bool>(audio.open(source.path));
        source.audioRefusal = audio.refusal();
        if (source.audioRead)
            source.audio = audio.format();
        planSource(source, songRate);
        sources.push_back(source);
    }
    return sources;
}

bool ExportJob::checkFreeSpace(const RecorderSong& song, const std::vector<Source>& sources, bool newSong)
{
    const std::string& volume = song.volumeFolder();
    const ResultOf<std::uint64_t> space = m_workspace.freeBytes(volume);
    const ResultOf<std::uint64_t> fragment = m_workspace.fragmentBytes(volume);
    if (!space || !fragment) {
        m_alerts.inform("Can't read the free space of the volume.",
                        folderMessage(volume) + "\n" + (space ? fragment.reason() : space.reason()));
        return false;
    }
    // What the volume gives out: whole allocation units for each recorder file, header
    // included, and for the ADL file with its new lines, whose new copy stands beside the
    // old one until the rename; a new song's two folders take one unit each.
    const std::uint64_t unit = fragment.value();
    std::uint64_t exportBytes = 0;
    for (const Source& s : sources)
        exportBytes += allocatedBytes(recorderFileBytes(s.outBytes), unit);
    if (!sources.empty()) {
        const std::uint64_t adlBytes = newSong ? kNewSongAdlBytes : fileBytes(song.adlPath());
        exportBytes += allocatedBytes(adlBytes + kAdlRoomPerTrack * sources.size(), unit);
    }
    if (newSong)
        exportBytes += 2 * allocatedBytes(1, unit);
    if (space.value() < exportBytes) {
        m_alerts.inform(fileTooLargeTitle(space.value(), exportBytes),
                        fileTooLargeMessage(space.value(), exportBytes));
        return false;
    }
    return true;
}

bool ExportJob::compareFormat(const std::vector<Source>& sources, const SongRate& songRate,
                              ExportReport& report)
{
    // What no answer can mend is refused before anything is asked.
    for (const Source& s : sources) {
        if (s.plan == Plan::Refuse) {
            m_alerts.inform(s.refusal.title, s.refusal.message);
            return false;
        }
    }
    if (sources.empty()) {
        m_alerts.inform("Select tracks.");
        return false;
    }
    const bool converting =
        std::any_of(sources.begin(), sources.end(), [](const Source& s) { return s.plan == Plan::Convert; });
    if (!converting && songRate.refusal.title.empty())
        return true;
    if (askConversion(sources, songRate))
        return true;
    // Declined: the refusal the export gives without converting, of the first file.
    report.conversionDeclined = true;
    const Refusal* refusal = &songRate.refusal;
    if (refusal->title.empty()) {
        refusal = &std::find_if(sources.begin(), sources.end(), [](const Source& s) {
                       return s.plan == Plan::Convert;
                   })->refusal;
    }
    m_alerts.inform(refusal->title, refusal->message);
    return false;
}

bool ExportJob::askConversion(const std::vector<Source>& sources, const SongRate& songRate)
{
    // One line per file: nothing is converted that the user was not shown.
    std::string lines;
    if (!songRate.refusal.title.empty())
        lines = "The new song takes " + std::to_string(songRate.hz) + " Hz.";
    const AudioTarget target{songRate.hz, 1};
    for (const Source& s : sources) {
        if (s.plan != Plan::Convert)
            continue;
        if (!lines.empty())
            lines += "\n";
        lines += conversionText(fileio::NameOf(s.path), s.audio, target);
    }
    AlertSpec question;
    question.title = kConvertTitle;
    question.message = lines;
    question.buttons = {"Cancel", kConvertButton};
    question.defaultButton = 0;
    question.kind = AlertKind::Question;
    return m_alerts.show(question) == 1;
}

bool ExportJob::createNewSong(const RecorderSong& song, std::uint32_t rate)
{
    const SampleRate* code = newSongRate(rate);
    NewSongFolder folder(song.volumeFolder(), song.name());
    Result made = folder.Make();
    if (made) {
        errno = 0;
        if (!writeNewSongAdl(folder.AdlPath(), song.name(), code->code, code->timeRateIndex)) {
            const int err = errno;
            folder.Discard();
            made = Result::failure(reasonOf(err));
        }
    }
    if (made)
        made = folder.Commit();  // refused when the name appeared meanwhile
    if (!made) {
        m_alerts.inform("This song is Protected.", folderMessage(song.folder()) + "\n" + made.reason());
        return false;
    }
    return true;
}

bool ExportJob::writeNewSongAdl(const std::string& adlPath, const std::string& songName,
                                std::uint16_t rateCode, std::uint8_t rateIndex)
{
    CTimeCode zero;
    zero.SetWord(0, 2, rateIndex);

    const LocalDate date = m_workspace.localDate();
    char dateText[32];
    std::snprintf(dateText, sizeof dateText, "%d-%02d-%02d", date.year, date.month, date.day);

    CAdl adl;
    bool ok = adl.CreateFile(adlPath.c_str());
    ok = ok && adl.CreateVersion();

    CAdl::_PROJECT project;
    copyText(project.title, songName);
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
        const int err = errno;
        adl.DiscardFile();
        errno = err;
        return false;
    }
    return adl.CloseFile();
}

bool ExportJob::takeFreeFileName(const RecorderSong& song, int& nextNumber, std::string& name)
{
    for (; nextNumber <= layout::kMaxRecorderFiles; ++nextNumber) {
        const std::string candidate = layout::recorderFileName(nextNumber);
        if (!fileio::NameTaken(song.file(candidate))) {
            name = candidate;
            ++nextNumber;
            return true;
        }
    }
    return false;
}

TrackExport ExportJob::copyTrackFile(const Source& source, const RecorderSong& song, int& nextNumber,
                                     std::uint64_t doneBefore, ExportedTrack& result)
{
    // Bytes copied so far of all bytes to copy, after every block.
    const std::uint64_t expected = source.outBytes;
    HiddenCopy copy = makeHiddenCopy(source, song, [this, doneBefore, expected](std::uint64_t copied) {
        m_progress.setProgressValue(static_cast<double>(doneBefore + std::min(copied, expected)));
    });
    return placeHiddenCopy(copy, source, song, nextNumber, result);
}

ExportJob::HiddenCopy ExportJob::makeHiddenCopy(const Source& source, const RecorderSong& song,
                                                const std::function<void(std::uint64_t)>& onBytes)
{
    HiddenCopy copy;
    const CWave::Progress progress = [&onBytes](std::uint64_t copied) { onBytes(copied); };
    // The copy lives under a hidden name, made exclusively without following links, until
    // its header is final.
    CWave out;
    out.m_pCancel = &m_cancelFlg;
    out.m_pProgress = &progress;
    bool created = false;
    int err = 0;
    for (int attempt = 0; attempt < 16 && !created; ++attempt) {
        copy.temp = song.file(layout::recorderTempName(fileio::TempFile::UniquePart()));
        errno = 0;
        // A copy gets the source's format from CopyFile; a conversion writes after this
        // header, which therefore says what it delivers.
        created = source.plan == Plan::Convert
                      ? out.CreateFile(copy.temp, 1, 16, source.songRate, CWave::CreateMode::Exclusive)
                      : out.CreateFile(copy.temp, 2, 16, 44100, CWave::CreateMode::Exclusive);
        err = errno;
        if (!created && err != EEXIST)
            break;
    }
    copy.created = created;
    bool writeFailed = !created;
    bool copied = false;
    std::string& readReason = copy.readReason;
    if (created && source.plan == Plan::Convert) {
        out.m_pProgress = nullptr;  // the conversion reports its own amounts
        err = 0;
        const Written written = writeConverted(out, source, onBytes, readReason, err);
        writeFailed = written == Written::WriteFailed;
        copied = written == Written::Done || written == Written::Cancelled;
    } else if (created) {
        try {
            errno = 0;
            copied = out.CopyFile(source.path);
            err = errno;
        } catch (CWave::WAVE_ERROR) {
            err = errno;
            writeFailed = true;
        }
    }
    if (!writeFailed && copied) {
        copy.dataBytes = out.GetChunkSize(CWave::kKindData);
        // Fewer bytes than the checks found: the file was cut or changed since.
        if (copy.dataBytes != source.outBytes && !m_cancelFlg.load() && readReason.empty()) {
            copied = false;
            readReason = fileMessage(source.path) + "\nthe file changed since it was checked";
        }
    }
    errno = 0;
    const bool closed = out.CloseFile(copied && !writeFailed && !m_cancelFlg.load());
    if (created && copied && !writeFailed && !closed && !m_cancelFlg.load()) {
        err = errno;
        writeFailed = true;
    }
    copy.copied = copied;
    copy.writeFailed = writeFailed;
    copy.err = err;
    return copy;
}

TrackExport ExportJob::placeHiddenCopy(HiddenCopy& copy, const Source& source, const RecorderSong& song,
                                       int& nextNumber, ExportedTrack& result)
{
    // The messages name the file the copy is to become.
    const std::string dest = song.file(result.fileName);
    const std::string& temp = copy.temp;
    copy.placed = true;  // whatever happens next, the hidden copy is dealt with here
    result.dataBytes = copy.dataBytes;
    if (copy.writeFailed) {
        // Disk full or volume gone: what is done stays, this file goes, the run ends.
        if (copy.created)
            removeUnfinishedFile(m_fs, m_alerts, temp);
        m_alerts.inform("Can not write wave file !", fileMessage(dest) + "\n" + reasonOf(copy.err));
        return TrackExport::WriteFailed;
    }
    if (m_cancelFlg.load()) {
        removeUnfinishedFile(m_fs, m_alerts, temp);
        return TrackExport::Cancelled;
    }
    if (!copy.copied) {
        // The track file went away (or changed) since the checks read it.
        removeUnfinishedFile(m_fs, m_alerts, temp);
        m_alerts.inform(
            "Can not open wave file !",
            !copy.readReason.empty()
                ? copy.readReason
                : fileMessage(source.path) + "\n" +
                      (copy.err != 0 ? fileio::ErrorText(copy.err) : "not a WAV file with format and data"));
        return TrackExport::SourceUnreadable;
    }
    return placeCopy(temp, song, nextNumber, result);
}

std::vector<std::optional<ExportJob::HiddenCopy>> ExportJob::convertAhead(const std::vector<Source>& sources,
                                                                          const RecorderSong& song)
{
    std::vector<std::optional<HiddenCopy>> made(sources.size());
    std::vector<std::size_t> converts;
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (sources[i].plan == Plan::Convert)
            converts.push_back(i);
    if (converts.size() < 2 || ConversionPool::machineThreads() < 2)
        return made;  // nothing runs beside it: converted in turn as it is copied
    // The workers count their bytes; this thread reports the sum.
    const std::unique_ptr<std::atomic<std::uint64_t>[]> bytes(
        new std::atomic<std::uint64_t>[converts.size()]);
    for (std::size_t k = 0; k < converts.size(); ++k)
        bytes[k] = 0;
    convertFilesInParallel(
        converts.size(),
        [&](std::size_t k) {
            const Source& source = sources[converts[k]];
            made[converts[k]] = makeHiddenCopy(source, song, [&bytes, k, &source](std::uint64_t n) {
                bytes[k] = std::min(n, source.outBytes);
            });
        },
        [&] {
            std::uint64_t sum = 0;
            for (std::size_t k = 0; k < converts.size(); ++k)
                sum += bytes[k].load();
            m_progress.setProgressValue(static_cast<double>(sum));
        });
    return made;
}

ExportJob::Written ExportJob::writeConverted(CWave& out, const Source& source,
                                             const std::function<void(std::uint64_t)>& onBytes,
                                             std::string& reason, int& err)
{
    AudioSource audio;
    const Result opened = audio.open(source.path);
    if (!opened) {
        reason = opened.reason();
        return Written::SourceFailed;
    }
    AudioConverter converter;
    ConversionOptions options;
    options.cancel = &m_cancelFlg;
    const Result started = converter.start(audio, AudioTarget{source.songRate, 1}, options);
    if (!started) {
        reason = started.reason();
        return Written::SourceFailed;
    }
    // The samples go right after the header CreateFile wrote, in the file's little-endian
    // order (the machine's own on the platforms built for).
    std::vector<std::int16_t> block(kConvertBlockFrames);
    std::uint64_t written = 0;
    for (;;) {
        const std::size_t n = converter.read(block.data(), block.size());
        if (n > 0) {
            const auto bytes = static_cast<std::uint32_t>(n * 2);
            if (out.WriteFile(block.data(), bytes) != bytes) {
                err = errno;  // before the reader's close can change it
                return Written::WriteFailed;
            }
            written += bytes;
            onBytes(written);
        }
        if (n < block.size())
            break;
    }
    switch (converter.state()) {
    case ConversionState::Cancelled:
        return Written::Cancelled;
    case ConversionState::Failed:
        reason = converter.message();
        return Written::SourceFailed;
    default:
        break;
    }
    if (written != source.outBytes) {
        reason = audioFileMessage(source.path, "the file changed since it was checked");
        return Written::SourceFailed;
    }
    // What is still buffered lands, and the data size is fitted to it; a failure of
    // either is a failed write, not a file with a wrong size.
    errno = 0;
    if (!out.WriteData(nullptr, 0, static_cast<std::uint32_t>(written)) ||
        out.GetChunkSize(CWave::kKindData) != written) {
        err = errno;
        return Written::WriteFailed;
    }
    return Written::Done;
}

TrackExport ExportJob::placeCopy(const std::string& temp, const RecorderSong& song, int& nextNumber,
                                 ExportedTrack& result)
{
    // A rename that never replaces: a file that took the name meanwhile stays, and the
    // copy takes the next free name.
    for (;;) {
        const std::string dest = song.file(result.fileName);
        if (fileio::RenameNoReplace(temp, dest))
            break;
        const int err = errno;
        if (err == EEXIST && takeFreeFileName(song, nextNumber, result.fileName))
            continue;
        removeUnfinishedFile(m_fs, m_alerts, temp);
        if (err == EEXIST) {
            m_alerts.inform("No free file name in this song.");
            return TrackExport::NoFreeName;
        }
        m_alerts.inform("Can not write wave file !", fileMessage(dest) + "\n" + reasonOf(err));
        return TrackExport::WriteFailed;
    }
    // The event that names it is written only once the name itself is on the disk.
    const std::string dest = song.file(result.fileName);
    if (!fileio::SyncFolder(song.folder())) {
        const int err = errno;
        removeUnfinishedFile(m_fs, m_alerts, dest);
        m_alerts.inform("Can not write wave file !", fileMessage(dest) + "\n" + reasonOf(err));
        return TrackExport::WriteFailed;
    }
    return TrackExport::Copied;
}

bool ExportJob::addEvent(CAdl& adl, const CTimeCode& zero, const RecorderSong& song, ExportedTrack& result)
{
    CAdl::_EVENT event;
    event.entryNo = 0;
    event.eventType = CAdl::kEventCut;
    event.srcType = CAdl::kSourceFile;
    copyText(event.srcFileName, result.fileName);
    event.srcCh = 1;
    event.destCh = static_cast<std::uint8_t>(result.track);
    event.srcSt = zero;
    event.destSt = zero;
    event.destEnd = zero;
    event.destEnd = std::uint32_t{result.dataBytes / 2u};
    event.status = 6;
    result.eventAdded = adl.AddEvent(event);  // shows "Error A" itself
    if (result.eventAdded)
        return true;
    // A file no event names would look like part of the song: it goes, and the run ends.
    result.result = TrackExport::EventFailed;
    removeUnfinishedFile(m_fs, m_alerts, song.file(result.fileName));
    m_alerts.inform("Can not add the event of track " + std::to_string(result.track) + " !",
                    fileMessage(song.adlPath()) + "\n" + adl.GetErrorReason());
    return false;
}

void ExportJob::copyTracks(const ExportRequest& request, const std::vector<Source>& sources,
                           ExportReport& report)
{
    const RecorderSong& song = request.song;
    leftovers::removeFromSong(song.folder());
    CAdl adl(&m_alerts);
    if (!adl.OpenFile(song.adlPath().c_str(), false)) {
        m_alerts.inform("Can not open ADL file !", adl.GetErrorReason());
        report.adlUnopened = true;
        if (report.songCreated)
            removeNewSong(song, report);
        return;
    }

    // Every event starts at count 0 of the song's timeline, in the time format of its
    // sequence start.
    CTimeCode zero = adl.GetSeqDestStart();
    zero = std::uint32_t{0};

    std::uint64_t total = 0;
    for (const Source& s : sources)
        total += s.outBytes;
    std::uint64_t done = 0;
    m_progress.setProgressRange(0, static_cast<double>(total));
    m_progress.setProgressValue(0);

    // The files to convert are converted several at once into their hidden copies; the
    // loop then puts each in place in track order, as it does a copy it makes itself.
    std::vector<std::optional<HiddenCopy>> converted = convertAhead(sources, song);
    for (const std::optional<HiddenCopy>& copy : converted)
        if (copy && copy->copied && !copy->writeFailed)
            done += copy->dataBytes;

    int nextNumber = 1;  // names below it are taken
    std::size_t position = 0;
    for (const Source& source : sources) {
        std::optional<HiddenCopy>& made = converted[position];
        const int t = source.track;
        // The whole job: "Track 2 of 3 (tr05.wav)".
        const std::size_t slash = source.path.find_last_of('/');
        const std::string trackText =
            "Track " + std::to_string(++position) + " of " + std::to_string(sources.size()) + " (" +
            (slash == std::string::npos ? source.path : source.path.substr(slash + 1)) + ")";
        m_progress.setProgressText("PC to VEK", &trackText);

        ExportedTrack result;
        result.track = t;
        if (!takeFreeFileName(song, nextNumber, result.fileName)) {
            m_alerts.inform("No free file name in this song.");
            result.result = TrackExport::NoFreeName;
            report.tracks.push_back(result);
            break;
        }
        result.result = made ? placeHiddenCopy(*made, source, song, nextNumber, result)
                             : copyTrackFile(source, song, nextNumber, done, result);
        if (result.result == TrackExport::SourceUnreadable) {
            report.tracks.push_back(result);
            // An existing song takes the other tracks; a new one goes as a whole.
            if (report.songCreated)
                break;
            continue;
        }
        if (result.result != TrackExport::Copied) {
            report.cancelled = result.result == TrackExport::Cancelled;
            report.tracks.push_back(result);
            break;
        }
        const bool added = addEvent(adl, zero, song, result);
        report.tracks.push_back(result);
        if (!added)
            break;

        if (!made)
            done += result.dataBytes;
        m_progress.setProgressValue(static_cast<double>(done));
    }
    m_progress.setProgressValue(static_cast<double>(done));
    // Converted copies the loop did not reach (it ended early) go too.
    for (const std::optional<HiddenCopy>& copy : converted)
        if (copy && copy->created && !copy->placed)
            removeUnfinishedFile(m_fs, m_alerts, copy->temp);
    adl.CloseFile();
    if (report.songCreated && !report.cancelled && !report.allCopied())
        removeNewSong(song, report);
}

void ExportJob::removeNewSong(const RecorderSong& song, ExportReport& report)
{
    // The recorder files this run put there first: the folder is removed only when what
    // is left is what a new song holds (its ADL file and an empty "2mix").
    bool filesGone = true;
    for (const ExportedTrack& t : report.tracks) {
        if (t.result != TrackExport::Copied || t.fileName.empty())
            continue;
        const std::string path = song.file(t.fileName);
        removeUnfinishedFile(m_fs, m_alerts, path);
        filesGone = filesGone && !fileio::NameTaken(path);
    }
    leftovers::removeFromSong(song.folder());
    errno = 0;
    if (filesGone && NewSongFolder::RemoveIfOurs(song.folder(), song.name())) {
        report.songRemoved = true;
        static_cast<void>(fileio::SyncFolder(song.volumeFolder()));
        return;
    }
    report.songRemoveFailed = true;
    const int err = errno;
    m_alerts.inform("Can not remove folder !",
                    folderMessage(song.folder()) + "\n" +
                        (err != 0 ? fileio::ErrorText(err) : "it holds files this export did not make"));
}

}  // namespace sonnelo
