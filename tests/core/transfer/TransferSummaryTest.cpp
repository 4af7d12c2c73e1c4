/*
 * Checks how the report of a finished import or export becomes the summary shown to the user: a
 * headline with the number of finished tracks, detail lines, the folder to open, and a flag for a
 * run that did less than was asked. The helpers build import reports as a run would leave them,
 * and importSummary or exportSummary turns them into text that is compared word for word. A run
 * that did nothing has show false, so its other fields do not matter.
 */
#include "transfer/TransferSummary.h"

#include "export/ExportJob.h"
#include "import/ImportJob.h"

#include <gtest/gtest.h>

using namespace sonnelo;

namespace {

using Lines = std::vector<std::string>;

// Builds the path in the same folder that imported() names. The summary lines are expected to show
// the file name alone, such as tr03.wav for track 3.
TrackReport track(int t, TrackResult result, PreviousFile previous = PreviousFile::None,
                  const std::string& reason = "")
{
    char name[16];
    std::snprintf(name, sizeof name, "tr%02d.wav", t);
    return TrackReport{t, result, std::string("/home/x/Session1/") + name, reason, previous};
}

ImportReport imported(std::vector<TrackReport> tracks, bool cancelled = false)
{
    ImportReport report;
    // Has to be set, because a report left as constructed counts as a refused run and gives
    // nothing to show.
    report.started = true;
    report.cancelled = cancelled;
    report.destFolder = "/home/x/Session1";
    report.tracks = std::move(tracks);
    return report;
}

}  // namespace

// Neighbouring numbers are joined by an en dash and separate runs by a comma, so 1, 3, 4, 5, 9 has
// three parts. A single number takes \"track\", more than one \"tracks\".
TEST(TransferSummary, TrackRanges)
{
    EXPECT_EQ(trackRange({5}), "track 5");
    EXPECT_EQ(trackRange({4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), "tracks 4\u201316");
    EXPECT_EQ(trackRange({1, 3, 4, 5, 9}), "tracks 1, 3\u20135, 9");
}

TEST(TransferSummary, Import)
{
    struct Case {
        const char* name;
        ImportReport report;
        bool problem;
        std::string headline;
        Lines lines;
    };
    std::vector<Case> cases = {
        {"one written",
         imported({track(1, TrackResult::Written)}),
         false,
         "1 track imported into /home/x/Session1",
         {}},
        {"all written",
         imported({track(1, TrackResult::Written), track(2, TrackResult::Written),
                   track(3, TrackResult::Written)}),
         false,
         "3 tracks imported into /home/x/Session1",
         {}},
        {"cancelled in track 3",
         imported({track(1, TrackResult::Written), track(2, TrackResult::Written),
                   track(3, TrackResult::Cancelled, PreviousFile::LeftAsBefore),
                   track(4, TrackResult::NotStarted), track(5, TrackResult::NotStarted),
                   track(16, TrackResult::NotStarted)},
                  true),
         true,
         "2 tracks imported into /home/x/Session1",
         {"The import was cancelled.", "Complete: tr01.wav, tr02.wav",
          "tr03.wav: cancelled, the previous file was kept", "Not started: tracks 4\u20135, 16"}},
        {"cancelled without an old file",
         imported({track(1, TrackResult::Cancelled), track(2, TrackResult::NotStarted)}, true),
         true,
         "0 tracks imported into /home/x/Session1",
         {"The import was cancelled.", "tr01.wav: cancelled, its unfinished file was removed",
          "Not started: track 2"}},
        {"existing file skipped",
         imported(
             {track(1, TrackResult::Written), track(2, TrackResult::Skipped, PreviousFile::LeftAsBefore)}),
         false,
         "1 track imported into /home/x/Session1",
         {"Skipped, the existing file was kept: tr02.wav"}},
        {"failed, skipped, removed",
         imported(
             {track(1, TrackResult::Skipped, PreviousFile::LeftAsBefore),
              track(2, TrackResult::Nothing, PreviousFile::Removed, "track 2 plays nothing in this song"),
              track(3, TrackResult::Failed, PreviousFile::None, "disk full")}),
         true,
         "0 tracks imported into /home/x/Session1",
         {"Skipped, the existing file was kept: tr01.wav",
          "tr02.wav: track 2 plays nothing in this song; nothing was written for it, the previous file "
          "was removed",
          "tr03.wav: failed, nothing was written: disk full"}},
        // A chosen track with nothing to play is less than asked, never plain success.
        {"one plays nothing",
         imported({track(1, TrackResult::Written),
                   track(9, TrackResult::Nothing, PreviousFile::None, "track 9 plays nothing in this song")}),
         true,
         "1 track imported into /home/x/Session1",
         {"Complete: tr01.wav", "tr09.wav: track 9 plays nothing in this song; nothing was written for it"}},
        {"plays nothing, old file could not go",
         imported({track(4, TrackResult::Nothing, PreviousFile::LeftAsBefore,
                         "track 4 plays nothing between locate points A and B")}),
         true,
         "0 tracks imported into /home/x/Session1",
         {"tr04.wav: track 4 plays nothing between locate points A and B; nothing was written for it, the "
          "previous file was kept"}},
    };
    for (Case& c : cases) {
        const TransferSummary s = importSummary(c.report);
        EXPECT_TRUE(s.show) << c.name;
        EXPECT_EQ(s.problem, c.problem) << c.name;
        EXPECT_EQ(s.headline, c.headline) << c.name;
        EXPECT_EQ(s.lines, c.lines) << c.name;
        // The folder is given even when no track was written.
        EXPECT_EQ(s.folder, "/home/x/Session1") << c.name;
    }
}

TEST(TransferSummary, ImportListsItsWarnings)
{
    ImportReport report = imported({track(1, TrackResult::Written)});
    report.warnings = {"track 1: an event starts far past the end of its source"};
    // The lines are the warnings and nothing else: a warning does not bring up the \"Complete\"
    // line, as a problem would.
    EXPECT_EQ(importSummary(report).lines, report.warnings);
}

TEST(TransferSummary, AudioThatDidNotArriveIsAProblemEvenWithEveryFileWritten)
{
    ImportReport report = imported({track(1, TrackResult::Written), track(2, TrackResult::Written)});
    report.warnings = {"a warning"};
    // A loss is sound missing from a file that was written all the same, so the count of 2 stays
    // and only the flag and the lines tell of it.
    report.losses = {"Not imported: Song01.adl, line 47: event 0002, track 2: bad timecode 00.0x.00.12/0960"};
    const TransferSummary s = importSummary(report);
    EXPECT_TRUE(s.problem);
    EXPECT_EQ(s.headline, "2 tracks imported into /home/x/Session1");
    // The order is fixed: finished files, then losses, then warnings.
    EXPECT_EQ(s.lines, (Lines{"Complete: tr01.wav, tr02.wav", report.losses[0], "a warning"}));
}

TEST(TransferSummary, NothingWhenTheRunDidNothing)
{
    ImportReport refused;
    EXPECT_FALSE(importSummary(refused).show);
    // Started is true here, yet with the overwriting declined and no track begun there is nothing
    // to tell.
    ImportReport declined = imported({track(1, TrackResult::NotStarted)});
    declined.overwriteDeclined = true;
    EXPECT_FALSE(importSummary(declined).show);
    ExportRequest request;
    // An export report as constructed has not passed its checks, so nothing was copied.
    EXPECT_FALSE(exportSummary(request, ExportReport{}, "REC").show);
}

TEST(TransferSummary, Export)
{
    ExportRequest request;
    request.song = RecorderSong("/media/u/REC", "Song04");
    // The request counts from 0, the reports from 1: indexes 0 to 4 ask for tracks 1 to 5.
    for (int t = 0; t < 5; ++t)
        request.tracks[static_cast<std::size_t>(t)] = true;
    // The number is appended as one digit, which gives a proper recorder file name for tracks 1 to
    // 9.
    const auto copied = [](int t) {
        return ExportedTrack{t, TrackExport::Copied, "vek8000" + std::to_string(t) + ".wav", 10, true};
    };

    ExportReport all;
    all.checksPassed = true;
    all.tracks = {copied(1), copied(2), copied(3), copied(4), copied(5)};
    TransferSummary s = exportSummary(request, all, "REC");
    EXPECT_TRUE(s.show);
    EXPECT_FALSE(s.problem);
    EXPECT_EQ(s.headline, "5 tracks exported to Song04 on REC");
    EXPECT_EQ(s.lines, Lines{});
    EXPECT_EQ(s.folder, "/media/u/REC/Song04");

    ExportReport cancelled;
    cancelled.checksPassed = true;
    cancelled.cancelled = true;
    // The report ends at the track where the run stopped. Tracks 4 and 5 appear only in the
    // request, and the summary has to work out \"Not started\" from the difference.
    cancelled.tracks = {copied(1), copied(2), ExportedTrack{3, TrackExport::Cancelled, "", 0, false}};
    s = exportSummary(request, cancelled, "REC");
    EXPECT_TRUE(s.problem);
    EXPECT_EQ(s.headline, "2 tracks exported to Song04 on REC");
    EXPECT_EQ(s.lines,
              (Lines{"The export was cancelled.", "Complete: tracks 1\u20132",
                     "Track 3: cancelled, its unfinished file was removed", "Not started: tracks 4\u20135"}));

    ExportReport failed;
    failed.checksPassed = true;
    // With nothing copied there is no \"Complete\" line; the failed track comes first and the
    // other four follow as not started.
    failed.tracks = {ExportedTrack{1, TrackExport::WriteFailed, "", 0, false}};
    s = exportSummary(request, failed, "REC");
    EXPECT_EQ(s.headline, "0 tracks exported to Song04 on REC");
    EXPECT_EQ(s.lines, (Lines{"Track 1: could not be written to the recorder, its file was removed",
                              "Not started: tracks 2\u20135"}));

    // A new song whose third track failed went whole, the two copied tracks with it.
    ExportReport removed;
    removed.checksPassed = true;
    removed.songCreated = true;
    removed.songRemoved = true;
    // Tracks 1 and 2 are still marked as copied, but songRemoved overrides that: the headline
    // counts 0 and the line for them says that they went with the song.
    removed.tracks = {copied(1), copied(2), ExportedTrack{3, TrackExport::SourceUnreadable, "", 0, false}};
    s = exportSummary(request, removed, "REC");
    EXPECT_TRUE(s.problem);
    EXPECT_EQ(s.headline, "0 tracks exported to Song04 on REC");
    EXPECT_EQ(s.lines, (Lines{"The new song Song04 was removed from the volume: a track of it failed.",
                              "Copied, then removed with the song: tracks 1\u20132",
                              "Track 3: its track file could not be read, nothing of it was kept",
                              "Not started: tracks 4\u20135"}));
    EXPECT_EQ(s.folder, "/media/u/REC") << "the song folder is gone";

    // The same run, but with the song folder left behind in part. The copied tracks still do not
    // count as exported, since the song is not whole, and the first line says that it could not be
    // removed.
    removed.songRemoved = false;
    removed.songRemoveFailed = true;
    s = exportSummary(request, removed, "REC");
    EXPECT_EQ(s.headline, "0 tracks exported to Song04 on REC");
    EXPECT_EQ(s.lines.front(), "The new song Song04 could not be removed whole after a track of it failed.");
}
