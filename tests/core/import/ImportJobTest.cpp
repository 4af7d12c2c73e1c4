/*
 * Runs whole song imports against a fixture and checks what is left afterwards: the track files,
 * the alerts, the report and the progress. A test writes source waves and an edit list, runs the
 * job, then reads the track file back as text runs, so a wrong sample position shows up as a wrong
 * string. The first half covers the rules for laying events on the timeline and what is told to
 * the user. The rest makes file calls fail, one at a time, and compares the outcome with a run
 * that had no fault. Faults are armed after the song is built, and overwrite answers are queued
 * before the job runs.
 */
#include "support/ImportFixture.h"

#include "platform/Job.h"
#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"
#include "support/FaultyFileSystem.h"
#include "transfer/TransferSummary.h"
#include "wave/CWave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

// One line of the edit list in short form. The event covers samples st up to but not including end
// of the track's timeline. For silence, source and srcSt stay 0 and songOf ignores them.
struct Ev {
    bool silence;
    int entry;
    int source;  // src<source>.wav
    // At timeline sample t the event plays source sample srcSt + (t - st): with srcSt 700, st 50
    // and end 150, the track gets source samples 700 to 799.
    std::uint32_t srcSt, st, end;
};

// srcSt comes last here so that it can default to 0, while the struct holds it before st; the
// braces below put the values back into the struct's order.
Ev X(int entry, std::uint32_t st, std::uint32_t end, std::uint32_t srcSt = 0)
{
    return {false, entry, 1, srcSt, st, end};
}
Ev Y(int entry, std::uint32_t st, std::uint32_t end, std::uint32_t srcSt = 0)
{
    return {false, entry, 2, srcSt, st, end};
}
Ev Sil(int entry, std::uint32_t st, std::uint32_t end)
{
    return {true, entry, 0, 0, st, end};
}

// Events go to the builder in list order and are not sorted by entry, so a case can list entry 2
// before entry 1 and show that the entry number decides, not the place in the list.
AdlBuilder songOf(const std::vector<Ev>& events, int track = 1)
{
    AdlBuilder song;
    for (const Ev& e : events) {
        if (e.silence)
            song.silence(e.entry, track, e.st, e.end);
        else
            song.cut(e.entry, track, "src" + std::to_string(e.source) + ".wav", e.srcSt, e.st, e.end);
    }
    return song;
}

struct AssemblyCase {
    const char* name;
    std::vector<Ev> events;
    // Does two things in the test: it writes the locate points a and b into the song and asks for
    // an A-B import. When false, a and b are unused.
    bool ab;
    std::uint32_t a, b;
    // "S100 X1[0,200)" means 100 silent samples, then samples 0 to 199 of src1.wav. The digit
    // names the source, so a cut made with Y reads back as X2.
    const char* expected;  // runs of tr01.wav, or "missing"
};

class Assembly : public ::testing::TestWithParam<AssemblyCase> { };

}  // namespace

// Both sources are written whether or not the case uses them. The last check holds for the
// "missing" cases too: a track with nothing to write is no reason for an alert.
TEST_P(Assembly, TrackFileHoldsTheTimeline)
{
    const auto& c = GetParam();
    ImportFixture f;
    f.source(1);
    f.source(2);
    AdlBuilder song = songOf(c.events);
    if (c.ab)
        song.locate(c.a, c.b);
    f.writeSong(song);
    f.run(f.request({1}, c.ab));
    EXPECT_EQ(f.trackRuns(1), c.expected);
    EXPECT_TRUE(f.alerts.shown().empty());
}

// Where events overlap, the higher entry plays. In LaterEntryTakesOver entry 2 takes the track at
// 300 and gives 1000 - 300 = 700 samples. In EarlierEntryCarriesOn entry 2 ends at 500 and entry 1
// resumes where it would have been by then, at source sample 500 - 300 = 200. Silence at the end
// depends on what follows: ABSilenceUpToB keeps 200 silent samples up to B because a cut comes
// later, while ABSilencePullsEndBeforeB stops at 300, where the Silence event covers the rest of
// the last cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, Assembly,
    ::testing::Values(
        AssemblyCase{"LeadingSilence", {X(1, 100, 300)}, false, 0, 0, "S100 X1[0,200)"},
        AssemblyCase{
            "GapBetweenEvents", {X(1, 0, 100), Y(2, 200, 300)}, false, 0, 0, "X1[0,100) S100 X2[0,100)"},
        AssemblyCase{
            "LaterEntryTakesOver", {X(1, 0, 500), Y(2, 300, 1000)}, false, 0, 0, "X1[0,300) X2[0,700)"},
        AssemblyCase{
            "EarlierEntryCarriesOn", {X(2, 0, 500), Y(1, 300, 1000)}, false, 0, 0, "X1[0,500) X2[200,700)"},
        AssemblyCase{"SilenceEventOverCut",
                     {X(1, 0, 300), Sil(2, 100, 200)},
                     false,
                     0,
                     0,
                     "X1[0,100) S100 X1[200,300)"},
        AssemblyCase{"SourceStart", {X(1, 50, 150, 700)}, false, 0, 0, "S50 X1[700,800)"},
        AssemblyCase{"ABCutsBothEnds", {X(1, 100, 500)}, true, 200, 400, "X1[100,300)"},
        AssemblyCase{"ABSilenceBeforeAudio", {X(1, 300, 500)}, true, 200, 400, "S100 X1[0,100)"},
        AssemblyCase{"ABSilenceUpToB", {X(1, 0, 200), Y(2, 600, 700)}, true, 100, 400, "X1[100,200) S200"},
        AssemblyCase{"ABAllAudioAfterB", {X(1, 300, 400)}, true, 100, 200, "missing"},
        AssemblyCase{"ABAllAudioBeforeA", {X(1, 0, 50)}, true, 100, 200, "missing"},
        AssemblyCase{"ABEndsAtTrackEnd", {X(1, 0, 300)}, true, 100, 1000, "X1[100,300)"},
        // A-B as the whole track cut to A..B: the event that plays at A is the one
        // the whole-song import plays there, also when an earlier one ends before A.
        AssemblyCase{
            "ABEarlierEventEndsBeforeA", {X(1, 0, 50), Y(2, 100, 400)}, true, 200, 300, "X2[100,200)"},
        AssemblyCase{
            "ABSilencePullsEndBeforeB", {X(1, 0, 1000), Sil(2, 300, 1500)}, true, 100, 600, "X1[100,300)"},
        AssemblyCase{"FileEndZero", {Sil(2, 0, 200), X(1, 0, 100)}, false, 0, 0, "missing"},
        // Audio, then a Silence event running past the last Cut: the audio before it is the track.
        AssemblyCase{"SilencePastTheLastCut", {X(1, 0, 300), Sil(2, 200, 500)}, false, 0, 0, "X1[0,200)"},
        AssemblyCase{
            "SilencePastTheLastCutAB", {X(1, 0, 300), Sil(2, 200, 500)}, true, 100, 400, "X1[100,200)"},
        AssemblyCase{"SilencePastTwoCuts",
                     {X(1, 0, 100), Y(2, 150, 300), Sil(3, 250, 900)},
                     false,
                     0,
                     0,
                     "X1[0,100) S50 X2[0,100)"},
        // The file end reaches into a Silence event that covers the only Cut: no file.
        AssemblyCase{
            "OnlySilenceBeforeTheFileEnd", {X(1, 200, 300), Sil(2, 100, 400)}, false, 0, 0, "missing"},
        AssemblyCase{"ABOnlySilenceBetween",
                     {X(1, 0, 100), Sil(2, 100, 200), X(3, 300, 400)},
                     true,
                     120,
                     280,
                     "missing"},
        AssemblyCase{"EmptyEventLeftOut", {X(1, 0, 100), Y(2, 50, 50)}, false, 0, 0, "X1[0,100)"}),
    [](const auto& info) { return info.param.name; });

// Track 5 has audio in the song but is not asked for, so it must get no file. The progress text
// counts places in the request, the file name uses the track number: track 3 is "Track 2 of 2
// (tr03.wav)".
TEST(ImportJob, WritesEveryChosenTrackWithTexts)
{
    ImportFixture f;
    f.source(1);
    f.source(2);
    AdlBuilder song;
    // Track 1 comes to 100 samples and track 3 to 50, its 20 leading silent samples included,
    // which makes the 150 expected as the progress maximum.
    song.cut(1, 1, "src1.wav", 0, 0, 100).cut(2, 3, "src2.wav", 10, 20, 50).cut(3, 5, "src1.wav", 0, 0, 10);
    f.writeSong(song);
    ImportReport report = f.run(f.request({1, 3}));
    EXPECT_TRUE(report.started);
    EXPECT_TRUE(report.allWritten());
    EXPECT_EQ(f.trackRuns(1), "X1[0,100)");
    EXPECT_EQ(f.trackRuns(3), "S20 X2[10,40)");
    EXPECT_EQ(f.trackRuns(5), "missing");
    EXPECT_EQ(f.progress.text(), "VEK to PC");
    EXPECT_EQ(f.progress.optional(), "Track 2 of 2 (tr03.wav)");
    // The whole job's amount: both tracks' samples.
    EXPECT_EQ(f.progress.maximum(), 150.0);
    EXPECT_EQ(f.progress.value(), 150.0);

    // The output's rate is the song's.
    CWave out;
    // Asserted rather than expected, since the format read below means nothing unless the file
    // opened.
    ASSERT_TRUE(out.OpenFile(f.trackPath(1), true));
    std::uint16_t ch = 0, bits = 0;
    std::uint32_t rate = 0;
    out.GetFormat(ch, bits, rate);
    EXPECT_EQ(rate, 44100u);
}

TEST(ImportJob, SourcesWithAnOddChunkBeforeTheirDataGiveTheirSamples)
{
    // A recorder or editor may put a LIST or bext chunk of odd size before the data,
    // followed by the RIFF pad byte, or (some writers) not.
    for (bool pad : {true, false}) {
        // A new fixture for each pass, so the second starts without the first one's track file and
        // no overwrite question comes up.
        ImportFixture f;
        std::vector<std::int16_t> pcm;
        // The samples follow the fixture's own pattern for source 1; trackRuns can then name them
        // as X1 although the file is not made by f.source.
        for (std::uint32_t i = 0; i < 3000; ++i)
            pcm.push_back(ImportFixture::sampleOf(1, i));
        // Both chunk sizes, 603 and 17, are odd, so each chunk raises the question of a pad byte.
        // Taking the data one byte off would mix the halves of neighbouring 16-bit samples, and
        // the runs would no longer match.
        WavBuilder()
            .padOdd(pad)
            .fmt(1, 44100, 16)
            .chunk("bext", Bytes(603, 'b'))
            .chunk("LIST", Bytes(17, 'L'))
            .data(WavBuilder::pcm16(pcm))
            .write(RecorderSong(f.volumeFolder, f.songName).file("src1.wav"));
        AdlBuilder song;
        // The cut lasts 2600 - 100 = 2500 samples from 500, so it ends exactly at the source's
        // last sample, 3000 exclusive. A data start found too late would show at this end as well.
        song.cut(1, 1, "src1.wav", 500, 100, 2600);
        f.writeSong(song);
        const ImportReport report = f.run(f.request({1}));
        EXPECT_TRUE(report.allWritten()) << (pad ? "padded" : "unpadded");
        EXPECT_EQ(f.trackRuns(1), "S100 X1[500,3000)") << (pad ? "padded" : "unpadded");
        EXPECT_TRUE(f.alerts.shown().empty()) << (pad ? "padded" : "unpadded");
    }
}

TEST(ImportJob, OverwriteOkOnTrackWithNothingRemovesOldFile)
{
    ImportFixture f;
    f.source(1);
    // Entry 2 is silence over 0 to 200 and hides all of entry 1's cut, so the track has nothing to
    // write.
    f.writeSong(songOf({Sil(2, 0, 200), X(1, 0, 100)}));
    // The old file has to exist before the run, or there would be no overwrite question for the
    // queued answer and nothing to remove.
    writeFileBytes(f.trackPath(1), Bytes{'o', 'l', 'd'});
    f.alerts.answerNext(0);  // Replace All
    ImportReport report = f.run(f.request({1}));
    EXPECT_EQ(f.trackRuns(1), "missing");
    ASSERT_EQ(report.tracks.size(), 1u);
    EXPECT_EQ(report.tracks[0].result, TrackResult::Nothing);
    EXPECT_EQ(report.tracks[0].previous, PreviousFile::Removed);
}

namespace {

// Raises the cancel flag when a given track starts.
class CancelAtTrack : public RecordingProgressSink {
public:
    // Keeps a reference to the flag, not a copy: it must be the same flag the job polls, and it
    // must outlive this sink.
    CancelAtTrack(std::atomic<bool>& cancel, std::string track)
        : m_cancel(cancel)
        , m_track(std::move(track))
    { }
    // The flag goes up inside the job's own progress call, so the cancel lands at the same point
    // in each run and needs no timer. The whole optional text is compared, position and file name
    // included; a call without one is only recorded.
    void setProgressText(const std::string& text, const std::string* optional) override
    {
        RecordingProgressSink::setProgressText(text, optional);
        if (optional && *optional == m_track)
            m_cancel = true;
    }

private:
    std::atomic<bool>& m_cancel;
    std::string m_track;
};

}  // namespace

// Tracks finished before the cancel stay on disk, the one in progress is removed, and the one
// after it is reported as not started rather than cancelled.
TEST(ImportJob, CancelRemovesTrackInProgressAndStops)
{
    ImportFixture f;
    f.source(1);
    AdlBuilder song;
    for (int t = 1; t <= 6; ++t)
        song.cut(t, t, "src1.wav", 0, 0, 1500);
    f.writeSong(song);
    CancelAtTrack progress(f.cancel, "Track 5 of 6 (tr05.wav)");
    // The job is built by hand here because f.run offers no way to pass this sink. It shares
    // f.cancel with the sink, which is how the sink's cancel reaches it.
    ImportJob job(f.fs, f.workspace, f.alerts, progress, f.cancel);
    ImportReport report = job.run(f.request({1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(report.cancelled);
    for (int t = 1; t <= 4; ++t)
        EXPECT_EQ(f.trackRuns(t), "X1[0,1500)") << t;
    EXPECT_EQ(f.trackRuns(5), "missing");
    EXPECT_EQ(f.trackRuns(6), "missing");
    ASSERT_EQ(report.tracks.size(), 6u);
    EXPECT_EQ(report.tracks[4].result, TrackResult::Cancelled);
    EXPECT_EQ(report.tracks[5].result, TrackResult::NotStarted);
    // Four finished tracks mean four directory entries; a fifth would be a partly written file
    // left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.destFolder), {}), 4) << "no temporary file";
}

TEST(ImportJob, OldFileThatCannotBeRemovedIsReported)
{
    // Track 2 has nothing to import; Replace All asks for its old file to go.
    ImportFixture f;
    f.source(1);
    // Entry 3 is silence over 0 to 200 on track 2 and hides entry 2's cut at 0 to 100. Track 1 has
    // audio, so the request as a whole is not empty.
    f.writeSong(AdlBuilder()
                    .cut(1, 1, "src1.wav", 0, 0, 1500)
                    .silence(3, 2, 0, 200)
                    .cut(2, 2, "src1.wav", 0, 0, 100));
    writeFileBytes(f.trackPath(2), Bytes{'o', 'l', 'd'});
    f.fs.refuseRemoval(f.trackPath(2));
    f.alerts.answerNext(0);
    ImportReport report = f.run(f.request({1, 2}));
    const std::vector<AlertSpec> shown = f.alerts.shown();
    // The first alert is the overwrite question answered above, the second is the failed removal.
    // The count is asserted because the next lines index into the list.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, "Can not remove file !");
    EXPECT_EQ(shown[1].message, "file : " + f.trackPath(2) + "\n" + RefusingFileSystem::kReason);
    EXPECT_EQ(report.tracks[1].previous, PreviousFile::LeftAsBefore);
}

// A chosen track without audio is no failure, yet the report must name it with a reason, and the
// reason depends on whether the whole song or A to B was asked for.
TEST(ImportJob, ChosenTrackThatPlaysNothingIsNamedWithoutAFile)
{
    struct Case {
        const char* name;
        std::vector<Ev> events;
        bool ab;
        const char* reason;
    } cases[] = {
        {"NoEvents", {}, false, "track 1 plays nothing in this song"},
        {"CutCoveredBySilence",
         {X(1, 100, 200), Sil(2, 0, 300)},
         false,
         "track 1 plays nothing in this song"},
        {"ABAudioOutsideAB",
         {X(1, 0, 100), X(2, 500, 600)},
         true,
         "track 1 plays nothing between locate points A and B"},
    };
    for (const Case& c : cases) {
        ImportFixture f;
        f.source(1);
        // The locate points are in the song for all three cases, but count only when c.ab is set.
        // In ABAudioOutsideAB one cut ends at 100, before A at 200, and the other starts at 500,
        // after B at 400.
        f.writeSong(songOf(c.events).locate(200, 400));
        const ImportReport report = f.run(f.request({1}, c.ab));
        ASSERT_EQ(report.tracks.size(), 1u) << c.name;
        EXPECT_EQ(report.tracks[0].result, TrackResult::Nothing) << c.name;
        EXPECT_EQ(report.tracks[0].reason, c.reason) << c.name;
        EXPECT_FALSE(report.allWritten()) << c.name << ": less than asked";
        EXPECT_EQ(f.trackRuns(1), "missing") << c.name;
        EXPECT_TRUE(f.alerts.shown().empty()) << c.name;
        EXPECT_EQ(f.progress.maximum(), 0.0) << c.name << ": no samples to count";
    }
}

// A source that is too short is filled with silence and the track still counts as written. A
// warning is given only when an event starts at or past the source's end, not when it merely runs
// over it.
TEST(ImportJob, EventStartingPastItsSourcesEndPlaysSilenceWithAWarning)
{
    ImportFixture f;
    f.source(1, 2000);
    f.source(2, 2000);
    // Entry 2 starts at sample 2500 of a 2000-sample source; entry 3 runs past its source
    // by less than the source's length, which stays quiet.
    f.writeSong(AdlBuilder()
                    .cut(1, 1, "src1.wav", 0, 0, 100)
                    .cut(2, 1, "src2.wav", 2500, 100, 100 + 44100)
                    .cut(3, 1, "src1.wav", 1900, 100 + 44100, 100 + 44100 + 200));
    // Entry 2 gives 44100 silent samples, 1.0 second at the song's rate. Entry 3 finds 100 samples
    // from 1900 to the source's end at 2000, and its other 100 are silent without a warning.
    const ImportReport report = f.run(f.request({1}));
    EXPECT_TRUE(report.allWritten());
    EXPECT_TRUE(f.alerts.shown().empty());
    EXPECT_EQ(f.trackRuns(1), "X1[0,100) S44100 X1[1900,2000) S100");
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_EQ(report.warnings[0],
              "Track 1 (tr01.wav): an event starts past the end of its source; it plays "
              "silence: entry 2, src2.wav from sample 2500 (the file holds 2000 samples), "
              "1.0 seconds");

    // Only the stretch between A and B counts; a start just at the end is past it too.
    std::filesystem::remove(f.trackPath(1));
    // The event lasts 88200 samples, but A to B covers 22050 of them, so the warning must say 0.5
    // seconds and not 2.0.
    f.writeSong(AdlBuilder().cut(1, 1, "src1.wav", 2000, 0, 88200).locate(0, 22050));
    const ImportReport ab = f.run(f.request({1}, true));
    ASSERT_EQ(ab.warnings.size(), 1u);
    EXPECT_NE(ab.warnings[0].find("entry 1, src1.wav from sample 2000 (the file holds 2000 samples), 0.5 "
                                  "seconds"),
              std::string::npos)
        << ab.warnings[0];
    EXPECT_EQ(ab.warnings[0].find("far past"), std::string::npos) << "told once, as a start past the end";
}

struct SourceFailureCase {
    const char* name;
    const char* fileName;
    std::uint16_t bits, channels;  // 0: no file at all
    // Looked for anywhere in the alert's message, so a case states just the part that tells its
    // failure from the others.
    const char* messagePart;
    const char* linkTo = nullptr;  // fileName is a symbolic link to this
};

class SourceFailure : public ::testing::TestWithParam<SourceFailureCase> { };

// The bad source is track 1's second event, after a good cut of 100 samples: the track must be
// dropped whole, not kept up to the failure. Track 2 must still be imported, since a bad source
// costs only its own track.
TEST_P(SourceFailure, TrackRemovedWithAlertNextTrackImported)
{
    const auto& c = GetParam();
    ImportFixture f;
    f.source(1);
    if (c.bits != 0)
        f.source(3, 2000, c.bits, c.channels);
    // Made for each case, though only LinkOutOfTheSong points at it, through a relative target two
    // levels above the song folder.
    std::filesystem::copy_file(f.volumeFolder + "/" + f.songName + "/src1.wav", f.dir.file("outside.wav"));
    // A relative target is resolved from the folder that holds the link. Creating a link does not
    // need its target to exist, which DanglingLink relies on.
    if (c.linkTo)
        std::filesystem::create_symlink(c.linkTo, f.volumeFolder + "/" + f.songName + "/" + c.fileName);
    AdlBuilder song;
    song.cut(1, 1, "src1.wav", 0, 0, 100).cut(2, 1, c.fileName, 0, 100, 200).cut(3, 2, "src1.wav", 0, 0, 100);
    f.writeSong(song);
    ImportReport report = f.run(f.request({1, 2}));
    EXPECT_EQ(f.trackRuns(1), "missing");
    EXPECT_EQ(f.trackRuns(2), "X1[0,100)");
    ASSERT_EQ(f.alerts.shown().size(), 1u);
    EXPECT_EQ(f.alerts.shown()[0].title, "Can not import track 1 !");
    EXPECT_NE(f.alerts.shown()[0].message.find(c.messagePart), std::string::npos)
        << f.alerts.shown()[0].message;
    EXPECT_EQ(report.tracks[0].result, TrackResult::Failed);
    // The report carries the same text as the alert, so a summary built from the report later can
    // give the reason the user saw.
    EXPECT_EQ(report.tracks[0].reason, f.alerts.shown()[0].message);
    EXPECT_FALSE(report.allWritten());
}

// Missing and MissingSaysWhy use the same input and check two parts of one message: the file's
// name and the system's reason. DanglingLink expects the message about links, not the one about a
// missing file, so a link is refused whatever stands behind it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SourceFailure,
    ::testing::Values(SourceFailureCase{"Missing", "gone.wav", 0, 0, "gone.wav"},
                      SourceFailureCase{"MissingSaysWhy", "gone.wav", 0, 0,
                                        "can not be opened.\nNo such file or directory"},
                      SourceFailureCase{"OutsideSongFolder", "../src1.wav", 0, 0, "../src1.wav"},
                      SourceFailureCase{"TwentyFourBit", "src3.wav", 24, 1, "24 bit"},
                      SourceFailureCase{"Stereo", "src3.wav", 16, 2, "2 channel"},
                      // A good file behind the link, in the folder or out of it.
                      SourceFailureCase{"SymbolicLink", "link.wav", 0, 0,
                                        "\nSong01/link.wav is a symbolic link; sources "
                                        "are not followed out of the song folder.",
                                        "src1.wav"},
                      SourceFailureCase{"LinkOutOfTheSong", "vek80001.wav", 0, 0,
                                        "\nSong01/vek80001.wav is a symbolic link; "
                                        "sources are not followed out of the song folder.",
                                        "../../outside.wav"},
                      SourceFailureCase{"DanglingLink", "link.wav", 0, 0,
                                        "Song01/link.wav is a symbolic link", "gone.wav"}),
    [](const auto& info) { return info.param.name; });

// Runs once to count the writes, syncs and renames of an import, then once for each with that call
// failing. The two cuts leave a gap from 100 to 300, so silence is written as well as audio.
TEST(ImportJob, EveryFailedWriteIsToldWithTheSystemsReason)
{
    int calls = 0;
    {
        ImportFixture f;
        f.source(1);
        f.writeSong(AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 100).cut(2, 1, "src1.wav", 0, 300, 400));
        // Call number 0 does not exist, so nothing fails and the layer only counts. The count has
        // to be read before reset.
        FaultInjection::failNth(Op::Write | Op::Sync | Op::Rename, 0, 0);
        f.run(f.request({1}));
        calls = FaultInjection::callsSeen(Op::Write | Op::Sync | Op::Rename);
        FaultInjection::reset();
    }
    // Without this, a count of 0 would let the loop below pass without testing anything.
    ASSERT_GT(calls, 2);
    for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE(n);
        ImportFixture f;
        f.source(1);
        f.writeSong(AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 100).cut(2, 1, "src1.wav", 0, 300, 400));
        {
            // The fault ends with this block, so the checks after it run on a file layer that
            // works again.
            const ScopedFault fault(Op::Write | Op::Sync | Op::Rename, n, ENOSPC);
            f.run(f.request({1}));
        }
        // A run may show no alert, as when a folder's sync fails after the rename and becomes a
        // warning. This loop is about the wording of the alerts that do appear.
        for (const AlertSpec& alert : f.alerts.shown()) {
            const std::string& m = alert.message;
            const std::string reason = "\nNo space left on device";
            // The length is compared first because the subtraction is unsigned: for a message
            // shorter than the reason it would wrap to a huge position.
            EXPECT_TRUE(m.size() >= reason.size() &&
                        m.compare(m.size() - reason.size(), reason.size(), reason) == 0)
                << alert.title << " / " << m;
        }
    }
}

namespace {

struct ImportFault {
    const char* name;
    Op op;
    bool torn = false;  // the write lands half its bytes, then fails
};

class ImportFaultAtEveryStep : public ::testing::TestWithParam<ImportFault> { };

// Two tracks, each of its own events.
void twoTrackSong(ImportFixture& f)
{
    // Track 1 is 700 plain samples. Track 2 has 200 silent samples, a cut that starts inside its
    // source, and a Silence event after it, so the two files differ and one cannot pass for the
    // other.
    f.source(1);
    f.source(2);
    f.writeSong(AdlBuilder()
                    .cut(1, 1, "src1.wav", 0, 0, 700)
                    .cut(2, 2, "src2.wav", 100, 200, 900)
                    .silence(3, 2, 900, 1000));
}

}  // namespace

// The faulty layer sees the import's writes, syncs and renames (the job reaches them
// through its own file system): failing each one in turn fails that track with the
// system's reason (a folder's sync after the rename: a warning), and leaves each track
// file complete or absent, no temporary file beside them.
TEST_P(ImportFaultAtEveryStep, FailsCleanlyAtEachCall)
{
    const ImportFault& c = GetParam();
    int calls = 0;
    std::string runs[2];
    {
        ImportFixture f;
        twoTrackSong(f);
        // The counting run also gives the reference: its track runs are what each later run is
        // compared with, so no expected strings are written down here.
        FaultInjection::failNth(c.op, 0, 0);
        ASSERT_TRUE(f.run(f.request({1, 2})).allWritten());
        calls = FaultInjection::callsSeen(c.op);
        FaultInjection::reset();
        runs[0] = f.trackRuns(1);
        runs[1] = f.trackRuns(2);
    }
    ASSERT_GT(calls, 1) << "each track makes such a call";
    for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE(testing::Message() << c.name << " " << n << " of " << calls);
        ImportFixture f;
        twoTrackSong(f);
        ImportReport report;
        {
            // Armed after the song is set up, as in the counting run, so n means the same call in
            // both.
            ScopedFault fault(c.op, n, EIO);
            if (c.torn)
                FaultInjection::tearNthWrite(n, EIO);
            report = f.run(f.request({1, 2}));
        }
        if (report.allWritten()) {
            // Only a folder's sync after a rename may fail so: the file is in place, and
            // the run says it may not be durable.
            EXPECT_EQ(c.op, Op::Sync);
            ASSERT_EQ(report.warnings.size(), 1u);
            EXPECT_NE(report.warnings[0].find("the folder could not be synced"), std::string::npos);
        } else {
            // One failed call costs one track. The other must still be written, so neither zero
            // nor two failures is acceptable.
            ASSERT_EQ(report.count(TrackResult::Failed), 1) << "the failing track, and the run goes on";
            for (const TrackReport& t : report.tracks) {
                if (t.result == TrackResult::Failed) {
                    EXPECT_NE(t.reason.find("Input/output error"), std::string::npos) << t.reason;
                }
            }
            ASSERT_FALSE(f.alerts.shown().empty());
            EXPECT_NE(f.alerts.shown().back().message.find("Input/output error"), std::string::npos);
        }
        // A track that is shorter than in the clean run would be a partial file under its final
        // name; only the full runs or no file at all will do.
        for (int track = 1; track <= 2; ++track) {
            const std::string got = f.trackRuns(track);
            EXPECT_TRUE(got == "missing" || got == runs[track - 1]) << track << ": " << got;
        }
        for (const auto& entry : std::filesystem::directory_iterator(f.destFolder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "tr01.wav" || name == "tr02.wav") << name;
        }
    }
}

// TornWrite uses the same operation as Write and differs only in the third field. The name becomes
// part of the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Steps, ImportFaultAtEveryStep,
                         ::testing::Values(ImportFault{"Write", Op::Write}, ImportFault{"Sync", Op::Sync},
                                           ImportFault{"Rename", Op::Rename},
                                           ImportFault{"TornWrite", Op::Write, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike a bad source, an output that can not be created ends the whole run: one alert, track 1
// failed, and track 2 not even started.
TEST(ImportJob, UncreatableOutputStopsImport)
{
    ImportFixture f;
    f.source(1);
    AdlBuilder song;
    song.cut(1, 1, "src1.wav", 0, 0, 100).cut(2, 2, "src1.wav", 0, 0, 100);
    f.writeSong(song);
    ImportRequest r = f.request({1, 2});
    r.destFolder = f.dir.file("no-such-folder");
    // Room is granted for the folder that does not exist, so the run gets as far as creating the
    // file and is not stopped for lack of space.
    f.workspace.setFreeBytes(r.destFolder, 1u << 30);
    ImportReport report = f.run(r);
    ASSERT_EQ(f.alerts.shown().size(), 1u);
    EXPECT_EQ(f.alerts.shown()[0].title, "Can not create wave file !");
    // The system's reason after the product's text.
    EXPECT_EQ(f.alerts.shown()[0].message,
              "file : " + layout::trackFilePath(r.destFolder, 1) + "\nNo such file or directory");
    ASSERT_EQ(report.tracks.size(), 2u);
    EXPECT_EQ(report.tracks[0].result, TrackResult::Failed);
    EXPECT_EQ(report.tracks[1].result, TrackResult::NotStarted);
}

// Each block is a song refused as a whole, before any track is written: no edit list, an
// unreadable one, and locate points in the wrong order.
TEST(ImportJob, SongLevelRefusals)
{
    {
        ImportFixture f;  // no ADL file: nothing, no message
        ImportReport report = f.run(f.request({1}));
        EXPECT_FALSE(report.started);
        EXPECT_TRUE(f.alerts.shown().empty());
    }
    {
        ImportFixture f;
        writeFileBytes(RecorderSong(f.volumeFolder, f.songName).adlPath(), Bytes{'x', '\0', 'y'});
        f.run(f.request({1}));
        EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{"Can not open ADL file !"}));
    }
    // Equal points are refused like reversed ones, since A to B would then hold no samples.
    for (auto [a, b] : {std::pair<std::uint32_t, std::uint32_t>{300, 300}, {400, 300}}) {
        ImportFixture f;
        f.source(1);
        f.writeSong(songOf({X(1, 0, 1000)}).locate(a, b));
        f.run(f.request({1}, true));
        EXPECT_EQ(f.alerts.titles(),
                  (std::vector<std::string>{"Invalid locate point !\nLocateA >= LocateB"}));
        EXPECT_EQ(f.trackRuns(1), "missing");
    }
}

// The line of the song's ADL text that holds text, from 1.
int lineOf(const AdlBuilder& song, const std::string& text)
{
    // The line number is one more than the newlines before the first match, so text in the first
    // line gives 1. The text has to be in the song, as find's result is used without a check.
    const std::string all = song.text();
    return 1 + static_cast<int>(std::count(all.begin(), all.begin() + all.find(text), '\n'));
}

TEST(ImportJob, EditListLinesThatCouldNotBeReadAreLossesOfTheirTracks)
{
    ImportFixture f;
    f.source(1);
    f.source(2);
    const std::string t0 = "00.00.00.00|0000";
    // One character of the start time, the x in 00.0x, makes the line unreadable, but its track
    // number can still be read, so the loss can be tied to track 2.
    const std::string badTrack2 =
        "\t\t(Entry)\t0002\t(Cut)\tF\t\"src2.wav\"\t1\t2\t" + t0 + "\t00.0x.00.12|0960\t00.00.01.00|0000\t_";
    // The end time has five digits after the bar instead of four. The track is readable here too,
    // so this loss belongs to track 3.
    const std::string badTrack3 =
        "\t\t(Entry)\t0003\t(Cut)\tF\t\"src2.wav\"\t1\t3\t" + t0 + "\t" + t0 + "\t00.00.01.00|00000\t_";
    // The times are fine, but 257 is no track of the recorder, so the line can not be tied to one
    // and counts as a loss whichever tracks are chosen.
    const std::string noTrack =
        "\t\t(Entry)\t0004\t(Cut)\tF\t\"src2.wav\"\t1\t257\t" + t0 + "\t" + t0 + "\t00.00.01.00|0000\t_";
    AdlBuilder song;
    song.cut(1, 1, "src1.wav", 0, 0, 100).cut(5, 2, "src1.wav", 0, 0, 50);
    song.line(AdlBuilder::Section::EventList, badTrack2)
        .line(AdlBuilder::Section::EventList, badTrack3)
        .line(AdlBuilder::Section::EventList, noTrack);
    f.writeSong(song);

    const ImportReport report = f.run(f.request({1, 2}));
    // What could be read is imported as ever; track 2 lacks the audio of its damaged line.
    EXPECT_TRUE(report.allWritten());
    EXPECT_EQ(f.trackRuns(1), "X1[0,100)");
    EXPECT_EQ(f.trackRuns(2), "X1[0,50)");
    // Track 3 was not chosen: its line costs nothing here. A line of no known track may
    // have been any track's.
    EXPECT_EQ(report.losses, (std::vector<std::string>{
                                 "Not imported: Song01.adl, line " + std::to_string(lineOf(song, badTrack2)) +
                                     ": event 0002, track 2: bad timecode 00.0x.00.12|0960",
                                 "Not imported: Song01.adl, line " + std::to_string(lineOf(song, noTrack)) +
                                     ": event 0004: track 257 is outside 1 to 16",
                             }));
    // Losses do not make the import fail: the headline still says 2 tracks imported, while the
    // problem flag and the listed lines tell that something is lacking.
    const TransferSummary summary = importSummary(report);
    EXPECT_TRUE(summary.problem);
    EXPECT_EQ(summary.headline, "2 tracks imported into " + f.destFolder);
    EXPECT_NE(std::find(summary.lines.begin(), summary.lines.end(), report.losses[0]), summary.lines.end());

    // Only track 1 chosen: only the line of no known track is a loss; with the whole
    // song asked for (no track named), every line is.
    EXPECT_EQ(f.run(f.request({1})).losses.size(), 1u);
    ImportRequest whole = f.request({1});
    // The request still lists track 1 alone. The flag changes which unread lines count as losses,
    // so those of tracks 2 and 3 join the one without a track.
    whole.wholeSongAsked = true;
    EXPECT_EQ(f.run(whole).losses.size(), 3u);
}

TEST(ImportJob, EntriesPastTheLimitAreImportedUpToItAndToldAsLeftOut)
{
    ImportFixture f;
    f.source(1, 6000);
    AdlBuilder song;
    // Each entry plays a single sample, entry i playing source sample i - 1 at time i - 1. Read
    // back, they join into one run whose end is the number of entries played. The source holds
    // 6000 samples, so it is not what stops the run at 5000.
    for (int i = 1; i <= 5001; ++i)
        song.cut(i, 1, "src1.wav", static_cast<std::uint32_t>(i - 1), static_cast<std::uint32_t>(i - 1),
                 static_cast<std::uint32_t>(i));
    f.writeSong(song);
    const ImportReport report = f.run(f.request({1}));
    EXPECT_EQ(f.trackRuns(1), "X1[0,5000)") << "the 5001st entry is not played";
    EXPECT_EQ(report.losses,
              (std::vector<std::string>{"Not imported: Song01.adl, the edit list holds 5001 entries; the "
                                        "recorder plays the first 5000, 1 was left out"}));
    EXPECT_TRUE(importSummary(report).problem);
}

TEST(ImportJob, RandomSongsAlwaysEndWithWholeFiles)
{
    // Overlaps, silences, repeated and zero entry numbers, empty events, both modes.
    std::mt19937 rng(5);
    // One fixture serves all rounds, so the alert check after the loop covers all 600 runs.
    ImportFixture f;
    f.source(1, 4000);
    f.source(2, 4000);
    for (int round = 0; round < 300; ++round) {
        AdlBuilder song;
        const int n = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < n; ++i) {
            const std::uint32_t st = rng() % 1500;
            // About one event in eight is empty, with end equal to st. Cuts start below source
            // sample 100 and are shorter than 600, so they stay well inside the 4000-sample
            // sources.
            const std::uint32_t end = rng() % 8 == 0 ? st : st + rng() % 600;
            // Six possible numbers for up to eight events, so repeated entries are common and 0
            // occurs too.
            const int entry = static_cast<int>(rng() % 6);
            if (rng() % 4 == 0)
                song.silence(entry, 1, st, end);
            else
                song.cut(entry, 1, rng() % 2 ? "src1.wav" : "src2.wav", rng() % 100, st, end);
        }
        const std::uint32_t a = rng() % 1500;
        // B is at least A + 1, so the locate points are never refused and each round really
        // imports in both modes.
        const std::uint32_t b = a + 1 + rng() % 1000;
        song.locate(a, b);
        f.writeSong(song);
        for (bool ab : {false, true}) {
            // Removes what the last run left, so no overwrite question appears and a file found
            // afterwards comes from this run.
            std::filesystem::remove(f.trackPath(1));
            ImportReport report = f.run(f.request({1}, ab));
            ASSERT_EQ(report.tracks.size(), 1u);
            const TrackResult result = report.tracks[0].result;
            EXPECT_TRUE(result == TrackResult::Written || result == TrackResult::Nothing) << round;
            if (result == TrackResult::Written) {
                CWave out;
                ASSERT_TRUE(out.OpenFile(f.trackPath(1), true));
                // The file holds exactly the range reported as its length.
                EXPECT_EQ(out.GetChunkSize(CWave::kKindData) / 2,
                          static_cast<std::uint32_t>(f.progress.maximum()))
                    << round;
            }
        }
    }
    EXPECT_TRUE(f.alerts.shown().empty());
}

// Memory runs out at the Nth call of the file layer, each kind in turn, for every N the
// import reaches; track 1's file is there from before and is to be replaced: the edge
// ends the run with "Out of memory.", track 1 is the old file or the complete new one,
// track 2 complete or absent, and the unwinding removed every temporary file.
TEST(ImportJob, OutOfMemoryAtEveryStepEndsTheRunCleanly)
{
    const Op ops[] = {Op::Open, Op::Read, Op::Write, Op::Sync, Op::Rename, Op::Unlink};
    const std::string oldBytes = "an older track file";
    std::string runs[2];
    {
        ImportFixture f;
        twoTrackSong(f);
        ASSERT_TRUE(f.run(f.request({1, 2})).allWritten());
        runs[0] = f.trackRuns(1);
        runs[1] = f.trackRuns(2);
    }
    for (const Op op : ops) {
        int thrown = 0;
        // The loop normally ends at the break below; 2000 is just a ceiling. If an import makes k
        // calls of this kind, rounds 1 to k throw, and round k + 1 completes.
        for (int n = 1; n < 2000; ++n) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<unsigned>(op) << " #" << n);
            ImportFixture f;
            twoTrackSong(f);
            writeFileBytes(f.trackPath(1), Bytes(oldBytes.begin(), oldBytes.end()));
            f.alerts.answerNext(0);  // "Replace All"
            ImportReport report;
            int seen = 0;
            {
                // As call number 0 this fails nothing by itself; the failure comes from the throw
                // armed on the next line.
                ScopedFault fault(op, 0, 0);
                FaultInjection::throwNth(op, n);
                // The job goes through runJobAtEdge and not f.run, because the edge is what turns
                // the exception into an alert and an empty report.
                JobContext context{f.cancel, f.progress, f.alerts};
                report = runJobAtEdge(engineJob<ImportJob, ImportRequest>(f.fs, f.workspace),
                                      f.request({1, 2}), context);
                seen = FaultInjection::callsSeen(op);
            }
            // Fewer calls than n means the throw was never reached, so the import must have
            // succeeded and there are no further steps to try for this kind.
            if (seen < n) {
                EXPECT_TRUE(report.allWritten());
                break;
            }
            ++thrown;
            EXPECT_FALSE(report.started) << "the report names nothing as done";
            EXPECT_TRUE(report.tracks.empty());
            ASSERT_FALSE(f.alerts.titles().empty());
            // The last alert is checked, since the overwrite question may have come before it.
            EXPECT_EQ(f.alerts.titles().back(), "Out of memory.");
            // Compared as bytes first, because the old content is plain text and not a wave file.
            // Either the replacement never took place or it is complete.
            const Bytes track1 = readFileBytes(f.trackPath(1));
            EXPECT_TRUE(std::string(track1.begin(), track1.end()) == oldBytes || f.trackRuns(1) == runs[0])
                << f.trackRuns(1);
            const std::string got2 = f.trackRuns(2);
            EXPECT_TRUE(got2 == "missing" || got2 == runs[1]) << got2;
            for (const auto& entry : std::filesystem::directory_iterator(f.destFolder)) {
                const std::string name = entry.path().filename().string();
                EXPECT_TRUE(name == "tr01.wav" || name == "tr02.wav") << name;
            }
        }
        // Unlink is left out because a run that replaces files by renaming may make no such call;
        // for the other kinds, zero throws would mean nothing was tested.
        if (op != Op::Unlink) {
            EXPECT_GT(thrown, 0) << "the import reaches the seam";  // it replaces by renaming
        }
    }
}
