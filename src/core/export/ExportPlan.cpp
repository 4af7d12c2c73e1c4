#include "export/ExportPlan.h"

#include "adl/CAdl.h"
#include "adl/EditListRecovery.h"
#include "audio/AudioConverter.h"
#include "audio/AudioSource.h"
#include "audio/ConversionText.h"
#include "export/ExportChecks.h"
#include "export/ExportContext.h"
#include "export/ExportJob.h"
#include "export/ExportLeftovers.h"
#include "export/SongName.h"
#include "platform/Alerts.h"
#include "platform/Cleanup.h"
#include "platform/FileSystem.h"
#include "platform/TempFile.h"
#include "platform/Workspace.h"
#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"
#include "transfer/AllocationUnits.h"
#include "transfer/PathMessages.h"
#include "wave/CWave.h"

#include <algorithm>
#include <exception>
#include <set>

namespace sonnelo {

namespace {

// The computer file of track t: the name the listing found, else "tr%02d.wav".
std::string sourcePath(const std::string& folder, const TrackFileNames& names, int track)
{
    const std::string& found = names[static_cast<std::size_t>(track - 1)];
    return found.empty() ? layout::trackFilePath(folder, track) : folder + "/" + found;
}

bool isWavName(const std::string& path)
{
    return layout::hasExtension(path, "wav", "WAV");
}

// The length of a file, 0 when it cannot be told.
std::uint64_t fileBytes(const FileSystem& fs, const std::string& path)
{
    const ResultOf<FileInfo> info = fs.stat(path);
    return info ? info.value().size : 0;
}

// The rate a new song takes when its first track file's rate is none the recorder takes.
constexpr std::uint32_t kConvertedNewSongRate = 48000;

// The largest sample bytes a recorder file holds: its sizes are 32-bit.
constexpr std::uint64_t kMaxRecorderDataBytes = 0xFFFFFFFFull - CWave::kDataBodyOffset;

// The refusal of a file that can not be read: what the audio reader found when that is
// no audio ("tr01.wav: no audio, the file is empty"), else that it can not be read. A
// file without audio is told as such: no rate or width of it is wrong, there is nothing
// to take.
ExportRefusal unreadableRefusal(const std::string& path, const std::string& audioRefusal)
{
    const std::string name = lastPathName(path);
    if (audioRefusal.rfind("no audio", 0) == 0)
        return {"Wave file not acceptable!", name + ": " + audioRefusal};
    return {"Sampling Frequency not matched!",
            name +
                (isWavName(path) ? ": can not be read as a WAV file" : ": can not be read as an audio file")};
}

// The refusal of the file as it is, "" title when it goes as it is.
ExportRefusal asIsRefusal(const ExportSource& s, std::uint32_t songRate)
{
    const std::string name = lastPathName(s.path);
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

}  // namespace

const SampleRate* newSongRate(std::uint32_t hz)
{
    const SampleRate* rate = sampleRateOfHz(hz);
    return rate && rate->timeRateIndex != 0 ? rate : nullptr;
}

std::uint64_t ExportPlan::totalBytes() const
{
    std::uint64_t total = 0;
    for (const ExportSource& s : sources)
        total += s.outBytes;
    return total;
}

void planExportSource(ExportSource& s, std::uint32_t songRate)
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
        s.plan = problem.empty() ? ExportSource::Plan::Copy : ExportSource::Plan::Refuse;
        if (!problem.empty())
            s.refusal = {"Wave file not acceptable!", problem};
        return;
    }
    s.plan = ExportSource::Plan::Refuse;
    // What conversion can not mend keeps its refusal: an unreadable file, an unknown
    // song rate, more than one channel (never folded without being asked).
    if (!s.audioRead || songRate == 0)
        return;
    const std::string name = lastPathName(s.path);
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
    s.plan = ExportSource::Plan::Convert;
    s.outBytes = bytes;
}

ExportSource readExportSource(FileSystem& fs, int track, const std::string& path, std::uint32_t songRate)
{
    ExportSource source;
    source.track = track;
    source.path = path;
    source.format = readWaveFormat(source.path, Links::Follow, &fs);
    AudioSource audio(&fs);
    source.audioRead = static_cast<bool>(audio.open(source.path));
    source.audioRefusal = audio.refusal();
    if (source.audioRead)
        source.audio = audio.format();
    planExportSource(source, songRate);
    return source;
}

ExportPlanner::ExportPlanner(ExportContext& context)
    : m_ctx(context)
{ }

bool ExportPlanner::make(const ExportRequest& request, const TrackFileNames& names, ExportPlan& plan,
                         ExportReport& report)
{
    const RecorderSong& song = request.song;
    if (!checkSongChosen(request) || !checkVolumeWritable(song))
        return false;
    // What a crash cut short goes before the song is looked at: a hidden new song of
    // that name must not be mistaken for anything.
    leftovers::removeFromVolume(m_ctx.fs, song.volumeFolder());

    // Any entry, a dangling link included, makes the name an existing song; so does
    // one that can not be looked at.
    const ResultOf<FileInfo> entry = m_ctx.fs.stat(song.folder(), Links::Refuse);
    plan.newSong = !entry && entry.kind() == ErrorKind::Missing;
    SongRate songRate;
    int songEvents = 0;
    if (plan.newSong ? !checkNewSong(request, names, songRate)
                     : !checkExistingSong(song, songRate.hz, songEvents, plan.tracksHeld))
        return false;
    plan.songRate = songRate.hz;
    plan.songRateRefusal = songRate.refusal;
    plan.sources = chosenSources(request, names, songRate.hz);
    // An entry past the edit list's limit would be written but never read.
    const std::string full = exportcheck::eventLimitProblem(song.name(), songEvents, plan.sources.size());
    if (!full.empty()) {
        m_ctx.alerts.inform("Too many events for this song.", full);
        return false;
    }
    return checkFreeSpace(song, plan.sources, plan.newSong) && compareFormat(plan.sources, songRate, report);
}

bool ExportPlanner::checkSongChosen(const ExportRequest& request)
{
    const std::string& song = request.song.name();
    if (request.song.empty()) {
        m_ctx.alerts.inform("Please select song first.");
        return false;
    }
    if (!songname::staysInVolume(song)) {
        m_ctx.alerts.inform("Can't use this song name.", songMessage(song));
        return false;
    }
    return true;
}

bool ExportPlanner::checkVolumeWritable(const RecorderSong& song)
{
    // A hidden probe of a unique name, made with a call that fails when anything has the
    // name and removed with one that removes only an empty folder: nothing left there,
    // by a crash or by the user, can block an export.
    const std::string& volume = song.volumeFolder();
    std::string probe;
    Result made = Result::failure(ErrorKind::Exists, errorKindText(ErrorKind::Exists));
    for (int attempt = 0; attempt < 16 && made.kind() == ErrorKind::Exists; ++attempt) {
        probe = layout::probeFolder(volume, fileio::TempFile::UniquePart());
        made = m_ctx.fs.makeFolder(probe);
    }
    if (!made) {
        if (m_ctx.volumeLost(made))
            return false;
        const char* title =
            made.kind() == ErrorKind::NoSpace ? "The volume is full." : "This song is Protected.";
        m_ctx.alerts.inform(title, folderMessage(volume) + "\n" + made.reason());
        return false;
    }
    // The removal itself may run out of memory: the probe goes on the way out then.
    struct ProbeUnwind {
        FileSystem& fs;
        const std::string& path;
        const int uncaught = std::uncaught_exceptions();
        ~ProbeUnwind()
        {
            if (std::uncaught_exceptions() <= uncaught)
                return;
            try {
                static_cast<void>(fs.removeFolder(path));
            } catch (...) { }
        }
    } unwind{m_ctx.fs, probe};
    removeProbeFolder(m_ctx.fs, m_ctx.alerts, probe);
    return true;
}

bool ExportPlanner::checkExistingSong(const RecorderSong& song, std::uint32_t& songRate, int& eventCount,
                                      std::vector<int>& tracksHeld)
{
    // Nothing is written through a link: it would lead out of the volume's folders.
    const std::string adlPath = song.adlPath();
    // An edit list whose name a power cut on FAT took is put back before anything reads
    // it; under the song's lock, like the removal of leftovers.
    static_cast<void>(editlist::restore(m_ctx.fs, adlPath));
    const auto isLink = [this](const std::string& path) {
        const ResultOf<FileInfo> info = m_ctx.fs.stat(path, Links::Refuse);
        return info && info.value().link;
    };
    if (isLink(song.folder())) {
        m_ctx.alerts.inform("This song is Protected.",
                            folderMessage(song.folder()) + "\nthe song folder is a link");
        return false;
    }
    if (isLink(adlPath)) {
        m_ctx.alerts.inform("This song is Protected.", fileMessage(adlPath) + "\nthe ADL file is a link");
        return false;
    }
    if (!m_ctx.fs.isRegularFile(adlPath)) {
        m_ctx.alerts.inform("This song is Protected.", fileMessage(adlPath) + "\nnot a regular file");
        return false;
    }
    CAdl adl;
    if (!adl.OpenFile(adlPath.c_str(), false)) {
        m_ctx.alerts.inform("Can't open adl file.", adl.GetErrorReason());
        return false;
    }
    songRate = sampleRateHz(adl.GetSeqSampleRate());
    eventCount = adl.GetEventCount();
    std::set<int> held;
    CAdl::_EVENT event;
    for (int i = 0; i < eventCount; ++i)
        if (adl.GetEvent(event, i) && event.destCh >= 1 && event.destCh <= layout::kTrackCount)
            held.insert(event.destCh);
    tracksHeld.assign(held.begin(), held.end());
    adl.CloseFile();
    return true;
}

bool ExportPlanner::checkNewSong(const ExportRequest& request, const TrackFileNames& names,
                                 SongRate& songRate)
{
    const std::string& song = request.song.name();
    if (!songname::isAcceptedNewSongName(song)) {
        m_ctx.alerts.inform("Can't use this song name.", songMessage(song));
        return false;
    }
    // The song's rate is that of the first track file present, chosen or not. Without
    // one, or at a rate the ADL file cannot name, no song is made: it could never take
    // a track.
    std::string first;
    for (int t = 1; t <= layout::kTrackCount && first.empty(); ++t) {
        const std::string path = sourcePath(request.sourceFolder, names, t);
        if (m_ctx.fs.exists(path))
            first = path;
    }
    if (first.empty()) {
        m_ctx.alerts.inform("No track file in this folder.", folderMessage(request.sourceFolder));
        return false;
    }
    const std::string name = lastPathName(first);
    AudioSource audio(&m_ctx.fs);
    const bool audioRead = static_cast<bool>(audio.open(first));
    const std::string audioRefusal = audio.refusal();
    bool read = audioRead;
    std::uint32_t rate = audioRead ? audio.format().rate : 0;
    if (isWavName(first)) {
        // A WAV file's rate is what its header says, as the copy reads it.
        const WaveFormat format = readWaveFormat(first, Links::Follow, &m_ctx.fs);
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
    const ExportRefusal refusal = read && !noAudio
                                      ? ExportRefusal{"Sampling Frequency not matched!",
                                                      name + ": " + std::to_string(rate) +
                                                          " Hz, a new song takes 48000, 44100 or 22050 Hz"}
                                      : unreadableRefusal(first, audioRefusal);
    if (!audioRead) {
        m_ctx.alerts.inform(refusal.title, refusal.message);
        return false;
    }
    // Converting can still make the song: the question says so, and Cancel refuses.
    songRate.hz = kConvertedNewSongRate;
    songRate.refusal = refusal;
    return true;
}

std::vector<ExportSource> ExportPlanner::chosenSources(const ExportRequest& request,
                                                       const TrackFileNames& names,
                                                       std::uint32_t songRate) const
{
    std::vector<ExportSource> sources;
    for (int t = 1; t <= layout::kTrackCount; ++t) {
        if (!request.tracks[static_cast<std::size_t>(t - 1)])
            continue;
        sources.push_back(
            readExportSource(m_ctx.fs, t, sourcePath(request.sourceFolder, names, t), songRate));
    }
    return sources;
}

bool ExportPlanner::checkFreeSpace(const RecorderSong& song, const std::vector<ExportSource>& sources,
                                   bool newSong)
{
    const std::string& volume = song.volumeFolder();
    const ResultOf<std::uint64_t> space = m_ctx.workspace.freeBytes(volume);
    const ResultOf<std::uint64_t> fragment = m_ctx.workspace.fragmentBytes(volume);
    if (!space || !fragment) {
        m_ctx.alerts.inform("Can't read the free space of the volume.",
                            folderMessage(volume) + "\n" + (space ? fragment.reason() : space.reason()));
        return false;
    }
    // What the volume gives out: whole allocation units for each recorder file, header
    // included, and for the ADL file with its new lines, whose new copy stands beside the
    // old one until the rename; a new song's two folders take one unit each.
    const std::uint64_t unit = fragment.value();
    std::uint64_t exportBytes = 0;
    for (const ExportSource& s : sources)
        exportBytes += allocatedBytes(ExportJob::recorderFileBytes(s.outBytes), unit);
    if (!sources.empty()) {
        const std::uint64_t adlBytes =
            newSong ? ExportJob::kNewSongAdlBytes : fileBytes(m_ctx.fs, song.adlPath());
        exportBytes += allocatedBytes(adlBytes + ExportJob::kAdlRoomPerTrack * sources.size(), unit);
    }
    if (newSong)
        exportBytes += 2 * allocatedBytes(1, unit);
    if (space.value() < exportBytes) {
        m_ctx.alerts.inform(ExportJob::volumeFullTitle(lastPathName(volume), space.value(), exportBytes),
                            ExportJob::fileTooLargeMessage(space.value(), exportBytes));
        return false;
    }
    return true;
}

bool ExportPlanner::compareFormat(const std::vector<ExportSource>& sources, const SongRate& songRate,
                                  ExportReport& report)
{
    // What no answer can mend is refused before anything is asked.
    for (const ExportSource& s : sources) {
        if (s.plan == ExportSource::Plan::Refuse) {
            m_ctx.alerts.inform(s.refusal.title, s.refusal.message);
            return false;
        }
    }
    if (sources.empty()) {
        m_ctx.alerts.inform("Select tracks.");
        return false;
    }
    const auto converts = [](const ExportSource& s) { return s.plan == ExportSource::Plan::Convert; };
    const bool converting = std::any_of(sources.begin(), sources.end(), converts);
    if (!converting && songRate.refusal.title.empty())
        return true;
    if (askConversion(sources, songRate))
        return true;
    // Declined: the user's own answer to a question that listed every file; no second
    // box says again why they would have been converted.
    report.conversionDeclined = true;
    return false;
}

bool ExportPlanner::askConversion(const std::vector<ExportSource>& sources, const SongRate& songRate)
{
    // One line per file: nothing is converted that the user was not shown.
    std::string lines;
    if (!songRate.refusal.title.empty())
        lines = "The new song takes " + std::to_string(songRate.hz) + " Hz.";
    const AudioTarget target{songRate.hz, 1};
    for (const ExportSource& s : sources) {
        if (s.plan != ExportSource::Plan::Convert)
            continue;
        if (!lines.empty())
            lines += "\n";
        lines += conversionText(lastPathName(s.path), s.audio, target);
    }
    AlertSpec question;
    question.title = ExportJob::kConvertTitle;
    question.message = lines;
    question.buttons = {"Cancel", ExportJob::kConvertButton};
    question.defaultButton = 0;
    question.kind = AlertKind::Question;
    return m_ctx.alerts.show(question) == 1;
}

}  // namespace sonnelo
