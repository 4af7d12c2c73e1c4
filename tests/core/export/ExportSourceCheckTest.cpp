// The export opens every chosen file as the copy will before anything is made, refuses
// an edit list past its limit, and removes a new song whole when a track of it fails.
#include "support/ExportFixture.h"

#include "adl/CAdl.h"
#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"
#include "transfer/TransferSummary.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sonnelo;
using namespace sonnelo::test;
namespace fs = std::filesystem;

namespace {

// Queued with answerNext or returned by show, this is the answer that lets the export go on. The
// strings below are compared whole with the alert titles, so they must match them to the last
// character.
constexpr int kOk = 1;
const char* const kCreate = "Create new song. Are you ok?";
const char* const kOverwrite = "Overwrite this song?";
const char* const kNotAcceptable = "Wave file not acceptable!";

// Lists the bare names in one folder without going into subfolders. A missing folder gives an
// empty list, so an emptiness check on the result cannot tell it from an empty folder.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (!fs::is_directory(folder))
        return names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // Directory iteration has no promised order; sorting lets the tests compare the result with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// Builds n 16-bit samples, two bytes each, with values that depend on the track and position.
// trackSamples(2, 100) therefore makes the 200 bytes that the damaged-file messages below count
// on.
Bytes trackSamples(int track, std::uint32_t n)
{
    std::vector<std::int16_t> pcm;
    for (std::uint32_t i = 0; i < n; ++i)
        pcm.push_back(ExportFixture::sampleOf(track, i));
    return WavBuilder::pcm16(pcm);
}

// A song of n silence events on track 1.
AdlBuilder songWithEvents(int n)
{
    AdlBuilder adl;
    // Event i gets i * 10 and i * 10 + 10, so event 1 has 10 and 20, event 2 has 20 and 30, and
    // each starts where the last one stopped.
    for (int i = 1; i <= n; ++i)
        adl.silence(i, 1, static_cast<std::uint32_t>(i) * 10, static_cast<std::uint32_t>(i) * 10 + 10);
    return adl;
}

}  // namespace

// RIFF pads a chunk of odd size with one byte that its size does not count, and some writers leave
// that byte out. LIST starts at 36 and ends at 71, so the next header is at 72 when padded and at
// 71 when not; a reader that assumes either one loses the data chunk in the other case.
TEST(ExportSourceCheck, AnOddChunkBeforeTheDataIsExportedWithEverySample)
{
    for (bool pad : {true, false}) {
        SCOPED_TRACE(pad ? "padded" : "unpadded");
        ExportFixture f;
        const Bytes samples = trackSamples(1, 3001);
        WavBuilder()
            .padOdd(pad)
            .fmt(1, 44100, 16)
            .chunk("LIST", Bytes(27, 'L'))
            .chunk("bext", Bytes(603, 'b'))
            .data(samples)
            .write(layout::trackFilePath(f.sourceFolder, 1));
        // The answer must be queued before the run, because the question is asked and answered
        // inside it.
        f.alerts.answerNext(kOk);
        const ExportReport report = f.run(f.request({1}, "Song02"));
        EXPECT_TRUE(report.allCopied());
        EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{kCreate}));
        // Comparing every byte catches a start that is off by one as well as a lost tail.
        EXPECT_EQ(ExportFixture::dataOf(f.songFile("vek80001.wav", "Song02")), samples);
        AdlBuilder tc;
        // The single entry must end at the timecode of 3001, which ties the edit list to the full
        // sample count and not just to the copied file.
        EXPECT_EQ(f.entryLines("Song02"), (std::vector<std::string>{AdlBuilder::entryLine(
                                              1, 1, "vek80001.wav", tc.tcf(0), tc.tcf(0), tc.tcf(3001))}));
    }
}

struct DamagedCase {
    const char* name;
    Bytes file;
    const char* message;  // the refusal, after the file's name
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DamagedCase. It prints the case name in place of a dump of the object.
void PrintTo(const DamagedCase& c, std::ostream* os)
{
    *os << c.name;
}

// The bool picks the destination: true exports into a new Song02, false into an existing Song01.
class DamagedTrackFile : public ::testing::TestWithParam<std::tuple<DamagedCase, bool>> { };

// Track 1 is sound; track 2 is damaged. Nothing of either is made, in a new song or an
// existing one, and the refusal names the file and what is wrong with it.
TEST_P(DamagedTrackFile, IsRefusedBeforeAnythingIsMade)
{
    const DamagedCase& c = std::get<0>(GetParam());
    const bool newSong = std::get<1>(GetParam());
    ExportFixture f;
    if (!newSong)
        f.song("Song01");
    f.trackFile(1, 1000);
    writeFileBytes(layout::trackFilePath(f.sourceFolder, 2), c.file);
    // Taken after the setup and before the run, so any difference found later was made by the
    // export.
    const std::vector<std::string> before = namesIn(f.volumeFolder);
    const std::string adlBefore = newSong ? "" : f.adlText();
    // Consent is queued in advance so that a question asked by mistake would be agreed to, and the
    // export would then leave traces for the checks below to find.
    f.alerts.answerNext(kOk);
    f.alerts.answerNext(kOk);

    const ExportReport report = f.run(f.request({1, 2}, newSong ? "Song02" : "Song01"));
    EXPECT_FALSE(report.checksPassed);
    EXPECT_FALSE(report.songCreated);
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{kNotAcceptable})) << "refused before any question";
    EXPECT_EQ(f.alerts.shown()[0].message, std::string("tr02.wav: ") + c.message);
    EXPECT_EQ(namesIn(f.volumeFolder), before);
    if (!newSong) {
        EXPECT_EQ(namesIn(f.songFolder()), (std::vector<std::string>{"Song01.adl"}));
        EXPECT_EQ(f.adlText(), adlBefore);
    }
}

// Four kinds of damage times two destinations give eight tests. In DataCutShort the file is 44
// header bytes plus 200 data bytes; cutting it to 100 leaves 100 - 44 = 56 bytes of data against a
// stated 200.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedTrackFile,
    ::testing::Combine(
        ::testing::Values(
            DamagedCase{"NoDataChunk", WavBuilder().fmt(1, 44100, 16).chunk("LIST", Bytes(40, 'L')).bytes(),
                        "the file has no data chunk"},
            // A chunk size past the end hides the data chunk behind it.
            DamagedCase{"DataHiddenBehindALyingSize",
                        WavBuilder()
                            .fmt(1, 44100, 16)
                            .chunk("LIST", Bytes(40, 'L'))
                            .size(0x7FFFFFF0u)
                            .data(trackSamples(2, 100))
                            .bytes(),
                        "the file has no data chunk"},
            DamagedCase{"DataSizeLargerThanTheFile",
                        WavBuilder().fmt(1, 44100, 16).data(trackSamples(2, 100)).size(400000).bytes(),
                        "its data chunk says 400000 bytes, the file holds 200"},
            DamagedCase{"DataCutShort",
                        WavBuilder().fmt(1, 44100, 16).data(trackSamples(2, 100)).truncate(100).bytes(),
                        "its data chunk says 200 bytes, the file holds 56"}),
        ::testing::Bool()),
    [](const auto& info) {
        // Yields names such as NoDataChunkIntoNewSong. GoogleTest needs them unique and without
        // spaces or punctuation, which also binds the name field of each case.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "IntoNewSong" : "IntoSong01");
    });

// Track 2 breaks between the checks and its own copy, when the song and the copy of track 1
// already exist. The failure ends the run, so track 3 is never begun, and undoing the song takes
// the good copy of track 1 along.
TEST(ExportSourceCheck, ACopyThatFailsInANewSongTakesTheWholeSongWithIt)
{
    ExportFixture f;
    f.trackFile(1, 1000);
    const std::string second = f.trackFile(2, 1000);
    f.trackFile(3, 1000);
    // Sound at the checks, without its data chunk by the time it is copied.
    f.progress.onTrack = [&](const std::string& track) {
        // The callback fires before the track's file is opened for copying, which leaves room to
        // replace it. The label carries the position among the chosen tracks and the file name,
        // and must match exactly.
        if (track == "Track 2 of 3 (tr02.wav)")
            WavBuilder().fmt(1, 44100, 16).write(second);
    };
    f.alerts.answerNext(kOk);
    const ExportRequest request = f.request({1, 2, 3}, "Song02");
    const ExportReport report = f.run(request);
    // Both flags are set: removing the song does not take back the fact that it was created.
    EXPECT_TRUE(report.songCreated);
    EXPECT_TRUE(report.songRemoved);
    EXPECT_FALSE(report.allCopied());
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{kCreate, "Can not open wave file !"}));
    EXPECT_EQ(f.alerts.shown()[1].message, "file : " + second + "\nnot a WAV file with format and data");
    EXPECT_TRUE(namesIn(f.volumeFolder).empty()) << ::testing::PrintToString(namesIn(f.volumeFolder));

    const TransferSummary summary = exportSummary(request, report, "REC");
    EXPECT_TRUE(summary.problem);
    // Track 1 was copied but went with the song, so it does not count in the headline and gets a
    // line of its own below.
    EXPECT_EQ(summary.headline, "0 tracks exported to Song02 on REC");
    EXPECT_EQ(summary.lines, (std::vector<std::string>{
                                 "The new song Song02 was removed from the volume: a track of it failed.",
                                 "Copied, then removed with the song: track 1",
                                 "Track 2: its track file could not be read, nothing of it was kept",
                                 "Not started: track 3"}));
}

// In an existing song a failed track does not stop the others: track 1 is refused and track 2 is
// still copied. The song stays.
TEST(ExportSourceCheck, AFileCutShortAfterTheChecksIsNotCopiedShort)
{
    ExportFixture f;
    f.song("Song01");
    const std::string first = f.trackFile(1, 1000);
    f.trackFile(2, 1000);
    f.progress.onTrack = [&](const std::string& track) {
        // Keeps the 44-byte header and 600 bytes of data, 300 of the 1000 samples, while the
        // header still states 2000 bytes.
        if (track == "Track 1 of 2 (tr01.wav)")
            fs::resize_file(first, 44 + 600);
    };
    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({1, 2}));
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{kOverwrite, "Can not open wave file !"}));
    EXPECT_EQ(f.alerts.shown()[1].message, "file : " + first + "\nthe file changed since it was checked");
    ASSERT_EQ(report.tracks.size(), 2u);
    EXPECT_EQ(report.tracks[0].result, TrackExport::SourceUnreadable);
    EXPECT_EQ(report.tracks[1].result, TrackExport::Copied);
    // No partial vek80001.wav is left, and track 2 does not move up into that name.
    EXPECT_EQ(namesIn(f.songFolder()), (std::vector<std::string>{"Song01.adl", "vek80002.wav"}));
}

struct LimitCase {
    int held;
    std::vector<int> tracks;
    const char* refusal;  // "" when the export goes through
};

class EventLimit : public ::testing::TestWithParam<LimitCase> { };

// Each exported track adds one event, and the total may reach 5000 but not pass it: 4998 + 2 goes
// through, while 4998 + 3 and 5000 + 1 are refused with the song unchanged.
TEST_P(EventLimit, IsCheckedBeforeAnythingIsWritten)
{
    const LimitCase& c = GetParam();
    ExportFixture f;
    f.song("Song01", songWithEvents(c.held));
    ExportRequest request = f.request({});
    for (int t : c.tracks) {
        f.trackFile(t, 100);
        // Track numbers start at 1 and the request's slots at 0, so track 16 sets slot 15.
        request.tracks[static_cast<std::size_t>(t - 1)] = true;
    }
    const std::string adlBefore = f.adlText();
    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(request);
    if (std::string(c.refusal).empty()) {
        EXPECT_TRUE(report.allCopied());
        // Reads the edit list back from disk, so the count covers what was really saved.
        CAdl adl;
        ASSERT_TRUE(adl.OpenFile(RecorderSong(f.volumeFolder, "Song01").adlPath().c_str(), true));
        EXPECT_EQ(adl.GetEventCount(), c.held + static_cast<int>(c.tracks.size()));
        return;
    }
    EXPECT_FALSE(report.checksPassed);
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{"Too many events for this song."}));
    EXPECT_EQ(f.alerts.shown()[0].message, c.refusal);
    EXPECT_EQ(f.adlText(), adlBefore);
    EXPECT_EQ(namesIn(f.songFolder()), (std::vector<std::string>{"Song01.adl"}));
}

INSTANTIATE_TEST_SUITE_P(
    Songs, EventLimit,
    ::testing::Values(
        LimitCase{
            4998, {1, 2, 3}, "Song01 holds 4998 events; adding 3 would pass the edit list's limit of 5000."},
        LimitCase{4998, {1, 2}, ""},
        LimitCase{
            5000, {16}, "Song01 holds 5000 events; adding 1 would pass the edit list's limit of 5000."}),
    [](const auto& info) {
        // The name is built from the two counts alone, so two cases with the same held events and
        // number of tracks would clash.
        return "Held" + std::to_string(info.param.held) + "Adding" + std::to_string(info.param.tracks.size());
    });

TEST(ExportSourceCheck, AnAdlFileSpoiltAfterTheChecksIsNoSuccess)
{
    for (bool newSong : {false, true}) {
        SCOPED_TRACE(newSong ? "new song" : "existing song");
        ExportFixture f;
        if (!newSong)
            f.song("Song01");
        f.trackFile(1, 100);
        // The ADL file is spoilt once the song is there: for a new song when its name is
        // set in the song box (after it was made), for an existing one at the question.
        struct SpoilingAlerts : RecordingAlerts {
            std::string adl;
            int show(const AlertSpec& alert) override
            {
                // The base class still records the alert, which keeps titles() usable; its own
                // return value is dropped and each alert is answered with consent, so nothing has
                // to be queued.
                RecordingAlerts::show(alert);
                if (alert.title == kOverwrite)
                    writeFileBytes(adl, Bytes{'<'});
                return kOk;
            }
        } alerts;
        // The path is worked out from the volume and song name, so it can be set before a new song
        // exists.
        alerts.adl = RecorderSong(f.volumeFolder, "Song01").adlPath();
        struct SpoilingListener : ExportListener {
            std::string adl;
            void songListChanged(const std::string&) override { writeFileBytes(adl, Bytes{'<'}); }
            void songNameSet(const std::string&) override { }
        } listener;
        listener.adl = alerts.adl;
        // Built by hand instead of through f.run, so that the job gets the spoiling alerts and
        // listener.
        ExportJob job(f.fs, f.workspace, alerts, f.progress, f.cancel, &listener);
        const ExportRequest request = f.request({1});
        const ExportReport report = job.run(request);
        EXPECT_TRUE(report.adlUnopened);
        EXPECT_FALSE(report.allCopied());
        EXPECT_EQ(alerts.titles().back(), "Can not open ADL file !");
        // Only a song that this run made is removed; an existing one stays even though its ADL
        // file cannot be opened.
        EXPECT_EQ(report.songRemoved, newSong);
        const TransferSummary summary = exportSummary(request, report, "REC");
        EXPECT_TRUE(summary.problem);
        EXPECT_EQ(summary.lines.back(), "Not started: track 1");
        if (newSong) {
            EXPECT_TRUE(namesIn(f.volumeFolder).empty()) << ::testing::PrintToString(namesIn(f.volumeFolder));
        }
    }
}
