/*
 * Turns a finished import or export report into a headline and the lines under it. Both summaries
 * work alike: a run that never got going returns with show still false; otherwise one pass over
 * the report's tracks sorts them into grouped lists and single lines, which are appended
 * afterwards in a fixed order. The export also compares the request with the report, because it
 * finds its unstarted tracks by their absence, where the import is given a result for them.
 */
#include "transfer/TransferSummary.h"

#include "export/ExportJob.h"
#include "import/ImportJob.h"

namespace sonnelo {

namespace {

std::string baseName(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joined(const std::vector<std::string>& names)
{
    std::string s;
    for (const std::string& name : names)
        s += (s.empty() ? "" : ", ") + name;
    return s;
}

std::string counted(int n, const char* what)
{
    // Zero takes the plural, as in "0 tracks exported to ".
    return std::to_string(n) + (n == 1 ? " track " : " tracks ") + what;
}

std::string capitalized(std::string s)
{
    // Only ASCII a to z is shifted, whatever the locale; an empty text or another first character
    // comes back unchanged.
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z')
        s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

}  // namespace

std::string trackRange(const std::vector<int>& tracks)
{
    std::string s;
    // i is the start of a run and j its end. For {1, 3, 4, 5} the first pass stops at once and
    // writes "1"; the second carries j on to the 5 and writes "3–5". Runs join only when the
    // numbers ascend by one, so the callers pass them in rising order to get the shortest text.
    for (std::size_t i = 0; i < tracks.size();) {
        std::size_t j = i;
        while (j + 1 < tracks.size() && tracks[j + 1] == tracks[j] + 1)
            ++j;
        s += (s.empty() ? "" : ", ") + std::to_string(tracks[i]);
        if (j > i)
            s += "\u2013" + std::to_string(tracks[j]);
        i = j + 1;
    }
    // The word follows the number of tracks, not of runs: a single run 4–16 still reads "tracks".
    // An empty list would leave the bare word, so both summaries test for that before calling.
    return (tracks.size() == 1 ? "track " : "tracks ") + s;
}

TransferSummary importSummary(const ImportReport& report)
{
    TransferSummary summary;
    // A refused check has shown its own alert, and "Cancel" to the overwrite question
    // is the user's own answer: nothing happened to report.
    if (!report.started || report.overwriteDeclined)
        return summary;
    summary.show = true;
    summary.folder = report.destFolder;
    summary.headline = counted(report.count(TrackResult::Written), "imported into ") + report.destFolder;
    // Skip Existing is the user's own answer, not a problem.
    // A chosen track that plays nothing, or audio asked for that did not arrive, makes
    // the run less than asked, every file written or not.
    summary.problem = report.cancelled || report.count(TrackResult::Failed) > 0 ||
                      report.count(TrackResult::Cancelled) > 0 || report.count(TrackResult::NotStarted) > 0 ||
                      report.count(TrackResult::Nothing) > 0 || !report.losses.empty();

    std::vector<std::string> complete;
    std::vector<std::string> skipped;
    std::vector<std::string> perTrack;
    std::vector<int> notStarted;
    for (const TrackReport& t : report.tracks) {
        const std::string name = baseName(t.path);
        // For a failed or cancelled track, any state but LeftAsBefore gives the wording without a
        // kept file; Removed is told apart only under Nothing.
        const bool kept = t.previous == PreviousFile::LeftAsBefore;
        switch (t.result) {
        case TrackResult::Written:
            complete.push_back(name);
            break;
        case TrackResult::Skipped:
            skipped.push_back(name);
            break;
        case TrackResult::Nothing:
            perTrack.push_back(name + ": " +
                               (t.reason.empty() ? std::string("nothing to import") : t.reason) +
                               "; nothing was written for it" +
                               (t.previous == PreviousFile::Removed        ? ", the previous file was removed"
                                : t.previous == PreviousFile::LeftAsBefore ? ", the previous file was kept"
                                                                           : ""));
            break;
        case TrackResult::Failed:
            perTrack.push_back(name + ": failed, " +
                               (kept ? "the previous file was kept: " : "nothing was written: ") + t.reason);
            break;
        case TrackResult::Cancelled:
            perTrack.push_back(name + (kept ? ": cancelled, the previous file was kept"
                                            : ": cancelled, its unfinished file was removed"));
            break;
        case TrackResult::NotStarted:
            // Kept as a number, not a file name, so that trackRange can fold a long tail: 7, 8 and
            // 9 become "7–9".
            notStarted.push_back(t.track);
            break;
        }
    }
    if (report.cancelled)
        summary.lines.push_back("The import was cancelled.");
    // On success the headline says it all; the list matters when the run stopped early.
    if (summary.problem && !complete.empty())
        summary.lines.push_back("Complete: " + joined(complete));
    if (!skipped.empty())
        summary.lines.push_back("Skipped, the existing file was kept: " + joined(skipped));
    summary.lines.insert(summary.lines.end(), perTrack.begin(), perTrack.end());
    if (!notStarted.empty())
        summary.lines.push_back("Not started: " + trackRange(notStarted));
    // Losses and warnings both end up as lines, but only losses count towards problem above; a run
    // with nothing but warnings still shows them under a summary without a problem.
    summary.lines.insert(summary.lines.end(), report.losses.begin(), report.losses.end());
    summary.lines.insert(summary.lines.end(), report.warnings.begin(), report.warnings.end());
    return summary;
}

TransferSummary exportSummary(const ExportRequest& request, const ExportReport& report,
                              const std::string& volumeName)
{
    TransferSummary summary;
    // The checks refused it with their own alert, or the user answered "Cancel".
    if (!report.checksPassed)
        return summary;
    summary.show = true;
    summary.folder = request.song.folder();

    std::vector<int> complete;
    std::vector<std::string> perTrack;
    // One mark for each requested slot, set when the report has an entry for that track, whatever
    // its result.
    std::vector<bool> reached(request.tracks.size(), false);
    for (const ExportedTrack& t : report.tracks) {
        // Track numbers start at 1 and the marks at 0, so track 4 sets reached[3]. The test for 1
        // comes first because the cast would turn a negative number into a huge one. A number out
        // of range sets no mark but still gets its line below.
        if (t.track >= 1 && static_cast<std::size_t>(t.track) <= reached.size())
            reached[static_cast<std::size_t>(t.track - 1)] = true;
        const std::string track = "track " + std::to_string(t.track);
        switch (t.result) {
        case TrackExport::Copied:
            // A copied file without its event goes to perTrack, which also keeps it out of the
            // headline's count.
            if (t.eventAdded)
                complete.push_back(t.track);
            else
                perTrack.push_back(track + ": copied, but the song does not play it");
            break;
        case TrackExport::Cancelled:
            perTrack.push_back(track + ": cancelled, its unfinished file was removed");
            break;
        case TrackExport::SourceUnreadable:
            perTrack.push_back(track + ": its track file could not be read, nothing of it was kept");
            break;
        case TrackExport::WriteFailed:
            perTrack.push_back(track + ": could not be written to the recorder, its file was removed");
            break;
        case TrackExport::NoFreeName:
            perTrack.push_back(track + ": the song has no free recorder file name left");
            break;
        case TrackExport::EventFailed:
            perTrack.push_back(track + ": its event could not be added, its file was removed");
            break;
        }
    }
    std::vector<int> notStarted;
    for (std::size_t i = 0; i < request.tracks.size(); ++i) {
        // Asked for but absent from the report means the run ended before this track; a failed
        // track has its mark and is not listed twice.
        if (request.tracks[i] && !reached[i])
            notStarted.push_back(static_cast<int>(i) + 1);
    }
    summary.problem = report.cancelled || !report.allCopied();
    // A new song that could not take every track went whole, its copied tracks with it.
    const bool songGone = report.songRemoved || report.songRemoveFailed;
    // With three tracks copied and the song then removed, the headline says "0 tracks", since
    // those copies went with the song. The complete list itself is left alone, as a line further
    // down still names them.
    summary.headline = counted(songGone ? 0 : static_cast<int>(complete.size()), "exported to ") +
                       request.song.name() + " on " + volumeName;
    if (report.cancelled)
        summary.lines.push_back("The export was cancelled.");
    if (!report.volumeLost.empty())
        summary.lines.push_back(report.volumeLost);
    if (report.songRemoved) {
        // The song's own folder no longer exists here, so the summary points at the volume's. When
        // the removal failed, the song folder stays as the target, because something of it is
        // left.
        summary.folder = request.song.volumeFolder();
        summary.lines.push_back("The new song " + request.song.name() +
                                " was removed from the volume: a track of it failed.");
    } else if (report.songRemoveFailed) {
        summary.lines.push_back("The new song " + request.song.name() +
                                " could not be removed whole after a track of it failed.");
    }
    // Comes before the plain "Complete" line, which would promise files that went with the song.
    // On a run without problems neither is written, as the headline already gives the count.
    if (songGone && !complete.empty())
        summary.lines.push_back("Copied, then removed with the song: " + trackRange(complete));
    else if (summary.problem && !complete.empty())
        summary.lines.push_back("Complete: " + trackRange(complete));
    // These lines begin with the word "track", so they can be capitalized; the import's begin with
    // a file name, which has to keep its own spelling.
    for (const std::string& line : perTrack)
        summary.lines.push_back(capitalized(line));
    if (!notStarted.empty())
        summary.lines.push_back("Not started: " + trackRange(notStarted));
    return summary;
}

}  // namespace sonnelo
