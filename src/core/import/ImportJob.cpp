/*
 * Imports the chosen tracks of a recorder song as WAV or FLAC files and reports how each one
 * ended. A run locks and loads the song, plans every track, asks once about existing files, then
 * handles the plans in order. Each track passes its checks, is assembled into an unfinished output
 * file, and takes its final name only at the commit. Plans and track reports share one index, and
 * the count of finished units carries the progress from one track to the next. A failure confined
 * to one track lets the run go on, whereas cancelling, lack of space or an output file that can
 * not be created ends it.
 */
#include "import/ImportJob.h"

#include "adl/EditListRecovery.h"
#include "import/CTrackSearch.h"
#include "import/TrackAssembly.h"
#include "import/TrackWalk.h"
#include "platform/Alerts.h"
#include "platform/FileSystem.h"
#include "platform/ProgressSink.h"
#include "platform/Workspace.h"
#include "recorder/RecorderLayout.h"
#include "recorder/SampleRate.h"
#include "transfer/AllocationUnits.h"
#include "transfer/PathMessages.h"
#include "transfer/SongLock.h"
#include "wave/CWave.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>

namespace sonnelo {

namespace {

std::string importFailedTitle(int track)
{
    return "Can not import track " + std::to_string(track) + " !";
}

std::string trackFileName(const std::string& path)
{
    return lastPathName(path);
}

// Anything at the name, a link (even a dangling one) included.
bool somethingAt(const FileSystem& fs, const std::string& path)
{
    return fs.stat(path, Links::Refuse).ok();
}

// 66150 samples at 44100 give "1.5". A rate of 0 gives "0.0" instead of a division by zero, and
// the buffer has room for the largest 64-bit count.
std::string secondsText(std::uint64_t samples, std::uint32_t rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", rate == 0 ? 0.0 : static_cast<double>(samples) / rate);
    return text;
}

// One line covers the whole track, with the silence given per source. The map keeps the sources
// sorted by name, so the text does not depend on the order in which they were met.
std::string farPastWarning(int track, const std::string& path,
                           const std::map<std::string, std::uint64_t>& silence, std::uint32_t rate)
{
    std::string line = "Track " + std::to_string(track) + " (" + trackFileName(path) +
                       "): an event runs far past the end of its source; silence was added:";
    bool first = true;
    for (const auto& [source, samples] : silence) {
        line += (first ? " " : ", ") + source + " " + secondsText(samples, rate) + " seconds";
        first = false;
    }
    return line;
}

std::string pastEndStartWarning(int track, const std::string& path,
                                const std::vector<TrackAssembly::PastEndStart>& events, std::uint32_t rate)
{
    std::string line = "Track " + std::to_string(track) + " (" + trackFileName(path) +
                       "): an event starts past the end of its source; it plays silence:";
    bool first = true;
    for (const TrackAssembly::PastEndStart& e : events) {
        line += (first ? " entry " : "; entry ") + std::to_string(e.entryNo) + ", " + e.source +
                " from sample " + std::to_string(e.inPoint) + " (the file holds " +
                std::to_string(e.sourceSamples) + " samples), " + secondsText(e.silence, rate) + " seconds";
        first = false;
    }
    return line;
}

}  // namespace

// An empty list also counts as all written, so a run that ended before planning returns true here;
// started tells the two apart.
bool ImportReport::allWritten() const
{
    return std::all_of(tracks.begin(), tracks.end(),
                       [](const TrackReport& t) { return t.result == TrackResult::Written; });
}

int ImportReport::count(TrackResult result) const
{
    return static_cast<int>(std::count_if(tracks.begin(), tracks.end(),
                                          [result](const TrackReport& t) { return t.result == result; }));
}

// The job keeps references to everything it is given, the cancel flag included, so all of them
// must outlive it.
ImportJob::ImportJob(FileSystem& fs, const Workspace& workspace, Alerts& alerts, ProgressSink& progress,
                     const std::atomic<bool>& cancel)
    : m_fs(fs)
    , m_workspace(workspace)
    , m_alerts(alerts)
    , m_progress(progress)
    , m_cancelFlg(cancel)
{ }

std::string ImportJob::unknownRateText(std::uint16_t sampleRateCode)
{
    return "The song's sample rate code " + std::to_string(sampleRateCode) + " is not known.";
}

ImportReport ImportJob::run(const ImportRequest& request)
{
    ImportReport report;
    report.destFolder = request.destFolder;
    const std::string adlPath = request.song.adlPath();
    // A song whose edit list lost its name in a power cut is read from our temporary.
    if (!m_fs.exists(editlist::pathToRead(m_fs, adlPath)))
        return report;
    // Shared for the whole read: no export changes the song meanwhile.
    ResultOf<std::unique_ptr<FileLock>> lock = songlock::lockSong(
        m_fs, request.song.folder(), request.song.name(), LockMode::Shared, m_cancelFlg, m_progress);
    if (!lock) {
        report.cancelled = true;
        return report;
    }

    // Found again under the lock: an export we waited for may have put it back.
    const std::string readPath = editlist::pathToRead(m_fs, adlPath);
    // The lock is a local of this function, so it is held until the last track is finished, since
    // the sources are read during the assembly and not just here.
    SongTimeline song;
    std::string adlRefusal;
    if (!loadSongTimeline(readPath, song, &adlRefusal)) {
        m_alerts.inform("Can not open ADL file !", adlRefusal);
        return report;
    }
    // Equal points are refused too, as they would leave a window of no samples. This comes before
    // planning, so the report lists no tracks.
    if (request.abMode && song.locateA >= song.locateB) {
        m_alerts.inform(kInvalidLocateText);
        return report;
    }

    // A track file whose name a power cut took is put back first: it is then asked about
    // like any file that is there, and never removed as a leftover.
    TrackOutputFile::restoreMissing(request.destFolder, &m_fs);
    const CTrackSearch search(song.events);
    const std::vector<TrackPlan> plans = planTracks(request, song, search);
    // Each report starts out as if its track were never reached: NotStarted, with an old file left
    // as before. Every early return below is then already correct without touching the tracks.
    for (const TrackPlan& plan : plans) {
        TrackReport track;
        track.track = plan.track;
        track.path = plan.path;
        track.previous = plan.existed ? PreviousFile::LeftAsBefore : PreviousFile::None;
        report.tracks.push_back(track);
    }
    report.started = true;
    // What the edit list could not place on the chosen tracks never arrives: say so.
    std::array<bool, layout::kTrackCount> asked = request.tracks;
    if (request.wholeSongAsked)
        asked.fill(true);
    for (const std::string& text : editListLossTexts(song, asked))
        report.losses.push_back("Not imported: " + lastPathName(adlPath) + ", " + text);

    // Asked once, after every check and before the first file is written.
    const Overwrite answer = askOverwrite(request, plans);
    // The report stays started here, with every track NotStarted, so declining can be told from a
    // song that could not be read.
    if (answer == Overwrite::Cancel) {
        report.overwriteDeclined = true;
        return report;
    }
    // A crash leaves hidden temporary files; they would also take the space asked for below.
    TrackOutputFile::removeLeftovers(request.destFolder, &m_fs);

    // A FLAC track passes over its samples twice, so 1,000,000 samples count as 2,000,000 units of
    // progress.
    m_nUnitsPerSample = request.format == ImportFormat::Flac ? 2 : 1;
    std::uint64_t total = 0;
    // Tracks that will be skipped or turn out empty are counted as well; the loop below adds the
    // same amount for each plan, whatever its outcome, so the sum matches the range.
    for (const TrackPlan& plan : plans)
        total += plan.units() * m_nUnitsPerSample;
    m_nUnitsDone = 0;
    m_progress.setProgressRange(0, static_cast<double>(total));
    m_progress.setProgressValue(0);

    for (std::size_t i = 0; i < plans.size(); ++i) {
        const TrackPlan& plan = plans[i];
        TrackReport& track = report.tracks[i];
        const std::string text = "Track " + std::to_string(i + 1) + " of " + std::to_string(plans.size()) +
                                 " (" + trackFileName(plan.path) + ")";
        m_progress.setProgressText("VEK to PC", &text);
        bool stopImport = false;
        // The answer applies only to tracks that had a file when planned; the others are imported
        // under Skip Existing too.
        if (plan.existed && answer == Overwrite::SkipExisting)
            track.result = TrackResult::Skipped;
        else
            importTrack(request, song, search, plan, track, report, stopImport);
        if (track.result == TrackResult::Cancelled)
            report.cancelled = true;
        m_nUnitsDone += plan.units() * m_nUnitsPerSample;
        m_progress.setProgressValue(static_cast<double>(m_nUnitsDone));
        // The tracks after this one keep NotStarted.
        if (stopImport)
            break;
    }
    return report;
}

// Settles path, existing file and window for each chosen track without writing anything, so the
// overwrite question and the progress total can cover the whole run. The plans come out in
// ascending track order, and the reports copy that order.
std::vector<ImportJob::TrackPlan> ImportJob::planTracks(const ImportRequest& request,
                                                        const SongTimeline& song,
                                                        const CTrackSearch& search) const
{
    std::vector<TrackPlan> plans;
    for (int track = 1; track <= layout::kTrackCount; ++track) {
        if (!request.tracks[static_cast<std::size_t>(track - 1)])
            continue;
        TrackPlan plan;
        plan.track = track;
        plan.path = TrackOutputFile::pathOf(request.destFolder, track, request.format);
        // A dangling link counts as existing, so the user is asked before the name is taken over.
        plan.existed = somethingAt(m_fs, plan.path);
        plan.fileEnd = trackFileEnd(search, static_cast<std::uint16_t>(track));
        const TrackWindow window = importWindow(search, static_cast<std::uint16_t>(track), plan.fileEnd,
                                                request.abMode, song.locateA, song.locateB);
        plan.windowStart = window.start;
        plan.windowEnd = window.end;
        // An empty window is not an error: the plan stays in the list and importTrack later
        // reports it as Nothing.
        plan.plays = window.end > window.start;
        plans.push_back(plan);
    }
    return plans;
}

// Puts all existing files into one question. With none there, nothing is shown and ReplaceAll is
// returned, which has no old file to act on.
ImportJob::Overwrite ImportJob::askOverwrite(const ImportRequest& request,
                                             const std::vector<TrackPlan>& plans)
{
    std::string files;
    int existing = 0;
    for (const TrackPlan& plan : plans) {
        if (!plan.existed)
            continue;
        if (existing++ > 0)
            files += "\n";
        files += fileMessage(plan.path);
    }
    if (existing == 0)
        return Overwrite::ReplaceAll;
    const std::string kind = request.format == ImportFormat::Flac ? "FLAC file" : "wave file";
    const std::string title = "Overwrite " + kind + (existing > 1 ? "s" : "") + ".\nAre you ok?\n";
    const int answer = m_alerts.show(AlertSpec{title, files, {"Replace All", "Skip Existing", "Cancel"}, 2});
    // The enum values are the button positions, so the order of the labels above must match them.
    // An answer other than the first two ends as Cancel, the choice that changes no file.
    if (answer == static_cast<int>(Overwrite::ReplaceAll))
        return Overwrite::ReplaceAll;
    if (answer == static_cast<int>(Overwrite::SkipExisting))
        return Overwrite::SkipExisting;
    return Overwrite::Cancel;
}

// Leaves previous alone, so the report goes on saying that an old file is untouched. It does not
// stop the run either; callers that want that set stopImport themselves.
void ImportJob::failTrack(TrackReport& report, const std::string& message)
{
    report.result = TrackResult::Failed;
    report.reason = message;
    m_alerts.inform(importFailedTitle(report.track), message);
}

// Serves both a window known to be empty beforehand and a track whose walk found no source audio.
// An existing file gets here only after Replace All, since Skip Existing never enters importTrack
// and Cancel ends the run.
void ImportJob::dropOldFile(const ImportRequest& request, const TrackPlan& plan, TrackReport& report)
{
    report.result = TrackResult::Nothing;
    report.reason =
        "track " + std::to_string(plan.track) +
        (request.abMode ? " plays nothing between locate points A and B" : " plays nothing in this song");
    if (!plan.existed)
        return;
    // If the removal fails, the result is still Nothing and previous still says LeftAsBefore,
    // which is true of the file on disk.
    if (const Result removed = m_fs.removeFile(plan.path); !removed) {
        m_alerts.inform("Can not remove file !", fileMessage(plan.path) + "\n" + removed.reason());
        return;
    }
    report.previous = PreviousFile::Removed;
}

// Checked per track just before writing, so the space used by earlier tracks is already taken into
// account. An old file's bytes are not counted as available, because it stays in place until the
// new one is complete.
bool ImportJob::enoughSpace(const ImportRequest& request, const TrackPlan& plan, TrackReport& report)
{
    const std::string folder = request.destFolder;
    // The WAV as CWave lays it out; a FLAC import holds it beside the FLAC, at most as large.
    const std::uint64_t wavBytes = std::uint64_t{CWave::kDataBodyOffset} + plan.units() * 2u;
    const ResultOf<std::uint64_t> fragment = m_workspace.fragmentBytes(folder);
    // A folder whose fragment size can not be read is treated as having units of one byte, so this
    // alone does not stop the import.
    const std::uint64_t unit = fragment ? fragment.value() : 1;
    std::uint64_t needed = allocatedBytes(wavBytes, unit);
    if (request.format == ImportFormat::Flac)
        needed *= 2;
    const ResultOf<std::uint64_t> free = m_workspace.freeBytes(folder);
    // Unknown free space counts as a failure, unlike the unknown fragment size above: without it
    // there is nothing to compare with.
    if (!free) {
        failTrack(report, folderMessage(folder) + "\nThe free space can not be found out (" +
                              std::to_string(needed) + " bytes are needed).\n" + free.reason());
        return false;
    }
    if (free.value() < needed) {
        report.result = TrackResult::Failed;
        report.reason = folderMessage(folder) + "\n" + trackFileName(plan.path) + " needs " +
                        std::to_string(needed) + " bytes; " + std::to_string(free.value()) +
                        " bytes are free.";
        m_alerts.inform("Not enough free space !", report.reason);
        return false;
    }
    return true;
}

// Runs one track from its checks to the commit and always leaves a result other than NotStarted.
// The cheap checks come before the output file is created, so a refused track leaves no temporary
// file behind. stopImport is set where the run as a whole should end: no space, no output file, or
// a cancel.
void ImportJob::importTrack(const ImportRequest& request, const SongTimeline& song,
                            const CTrackSearch& search, const TrackPlan& plan, TrackReport& report,
                            ImportReport& job, bool& stopImport)
{
    const int track = plan.track;
    if (!plan.plays) {
        dropOldFile(request, plan, report);
        return;
    }
    // The limit is 2147467263 samples; past it the byte count would no longer fit the 32-bit size
    // fields of a WAV file.
    if (plan.units() > kMaxTrackSamples) {
        failTrack(report, fileMessage(plan.path) + "\n" + kTrackTooLongText);
        return;
    }
    const std::uint32_t rate = sampleRateHz(song.sampleRateCode);
    if (rate == 0) {
        failTrack(report, unknownRateText(song.sampleRateCode));
        return;
    }
    if (!enoughSpace(request, plan, report)) {
        stopImport = true;
        return;
    }

    TrackOutputFile out(request.destFolder, track, request.format);
    if (const Result made = out.create(rate); !made) {
        report.result = TrackResult::Failed;
        report.reason = fileMessage(plan.path) + "\n" + made.reason();
        m_alerts.inform(request.format == ImportFormat::Flac ? "Can not create FLAC file !"
                                                             : "Can not create wave file !",
                        report.reason);
        stopImport = true;
        return;
    }
    // Set before the walk, so that the wave object has the cancel flag while the pieces are
    // written.
    out.wave().m_pCancel = &m_cancelFlg;

    const TrackWindow window{plan.windowStart, plan.windowEnd};
    WaveTrackSink sink(out.wave());
    // The units of finished tracks are passed in as the base, so the assembly's progress continues
    // from there instead of starting at zero.
    TrackAssembly assembly(m_fs, request.song, search, sink, window, m_progress, m_nUnitsDone, m_cancelFlg);
    const TrackWalkEnd end = walkTrack(search, static_cast<std::uint16_t>(track), plan.fileEnd,
                                       [&](const TrackPiece& piece) { return assembly.writePiece(piece); });
    // Closed before any outcome is judged, because closing can fail too and that failure belongs
    // to the write errors below.
    const bool closed = out.closeWave();

    // Tested before the failures: a cancel can leave the assembly or the close incomplete, and the
    // user should not get an error alert for stopping.
    if (m_cancelFlg.load()) {
        report.result = TrackResult::Cancelled;
        stopImport = true;
        return;  // out removes the unfinished file; an old one stays as it was
    }
    // The assembly's own message goes first, as it names the cause; the general write error is
    // used when the assembly has none.
    if (!assembly.failure().empty() || !closed) {
        const Result& error = out.wave().GetSystemError();
        failTrack(report, assembly.failure().empty()
                              ? fileMessage(plan.path) + "\nThe file can not be written." +
                                    (!error.ok() ? "\n" + error.reason() : std::string())
                              : assembly.failure());
        return;
    }
    // A window can have a length and still yield only silence when none of its events supplied
    // audio. The unfinished file is dropped first, then the track is treated like one that plays
    // nothing.
    if (end == TrackWalkEnd::NothingToPlay || !assembly.sourced()) {
        out.discard();
        dropOldFile(request, plan, report);
        return;
    }
    // With a window from 0 to 1000 and 600 samples written, the message names song position 600.
    // In locate mode the window's start is added, so the position refers to the song and not to
    // the file.
    if (assembly.written() != plan.units()) {
        // The walk stopped short of the window's end: a file with a hole is no track.
        out.discard();
        failTrack(report, fileMessage(plan.path) + "\nThe events of track " + std::to_string(track) +
                              " could not be followed past song position " +
                              std::to_string(window.start + assembly.written()) + "; nothing was written.");
        return;
    }

    const std::uint64_t assembled = plan.units();
    // The encoder's count is added on top of the assembled samples. With 5000 units done and a
    // FLAC track of 1000 samples, the bar goes from 6000 to 7000 during encoding.
    const Result committed = out.commit(
        [&](std::uint64_t encoded) {
            m_progress.setProgressValue(static_cast<double>(m_nUnitsDone + assembled + encoded));
        },
        m_cancelFlg);
    // Told apart before the general failure test, so a cancel during the commit raises no alert
    // and ends the run, while a real failure affects this track alone.
    if (committed.wasCancelled()) {
        report.result = TrackResult::Cancelled;
        stopImport = true;
        return;
    }
    if (!committed) {
        failTrack(report, committed.reason());
        return;
    }
    report.result = TrackResult::Written;
    // Set only now that the commit has succeeded; until here the report rightly said that the old
    // file was still there.
    report.previous = plan.existed ? PreviousFile::Replaced : PreviousFile::None;
    if (out.folderSyncFailed())
        job.warnings.push_back("Track " + std::to_string(track) + " (" + trackFileName(plan.path) +
                               "): the folder could not be synced; the file is in place but a power loss "
                               "could still lose it.");
    // Warnings go to the job's list and leave the result as Written: the track is complete, but
    // part of it is silence the user may not expect. They are added after the commit, so a track
    // that failed brings none.
    if (!assembly.farPastSilence().empty())
        job.warnings.push_back(farPastWarning(track, plan.path, assembly.farPastSilence(), rate));
    if (!assembly.pastEndStarts().empty())
        job.warnings.push_back(pastEndStartWarning(track, plan.path, assembly.pastEndStarts(), rate));
}

}  // namespace sonnelo
