// Track files are complete under their final name or absent: an import over existing
// files keeps each old file until its new one is whole, asks once, checks the space,
// and says what became of every track.

#include "support/ImportFixture.h"

#include "recorder/RecorderLayout.h"
#include "support/FaultyFileSystem.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

// Tracks 1 to 3 with audio; complete old files tr01.wav and tr03.wav of another take.
struct OverExisting : ImportFixture {
    // Track 2 has no old file, so one request for all three tracks meets both situations. The fill
    // values 7 and 9 differ so that the two old files can not be taken for each other.
    OverExisting()
    {
        source(1);
        source(2);
        writeSong(AdlBuilder()
                      .cut(1, 1, "src1.wav", 0, 0, 300)
                      .cut(2, 2, "src2.wav", 0, 50, 150)
                      .cut(3, 3, "src2.wav", 100, 0, 200));
        oldOne = oldFile(1, 7);
        oldThree = oldFile(3, 9);
    }
    // A complete WAV file at the track's name whose samples are all `fill`.
    Bytes oldFile(int track, std::int16_t fill)
    {
        // 500 samples, more than the 300 and 200 of the new takes, so new audio laid over the old
        // file without truncating it would leave a tail of the old one.
        WavBuilder()
            .fmt(1, 44100, 16)
            .data(WavBuilder::pcm16(std::vector<std::int16_t>(500, fill)))
            .write(trackPath(track));
        // Read back from disk, because later checks compare the file byte for byte with this copy.
        return readFileBytes(trackPath(track));
    }
    // Everything in the destination folder, temporary files included.
    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const auto& e : std::filesystem::directory_iterator(destFolder))
            all.push_back(e.path().filename().string());
        // A directory is listed in no fixed order; sorting lets tests compare the whole list.
        std::sort(all.begin(), all.end());
        return all;
    }
    Bytes oldOne, oldThree;
};

// What trackRuns() gives for a new file: X1[0,300) is samples 0 to 299 of src1.wav, S50 is 50
// samples of silence. Track 2 starts with S50 because its only cut begins at song position 50.
const char* const kNewOne = "X1[0,300)";
const char* const kNewTwo = "S50 X2[0,100)";
const char* const kNewThree = "X2[100,300)";

}  // namespace

TEST(ImportReplace, OneQuestionListsTheExistingFiles)
{
    OverExisting f;
    // The queued answer is an index into the buttons checked below, so 2 is Cancel.
    f.alerts.answerNext(2);
    f.run(f.request({1, 2, 3}));
    ASSERT_EQ(f.alerts.shown().size(), 1u);
    const AlertSpec q = f.alerts.shown()[0];
    EXPECT_EQ(q.title, "Overwrite wave files.\nAre you ok?\n");
    // Track 2 was requested too but has no file yet, so it is not listed.
    EXPECT_EQ(q.message, "file : " + f.trackPath(1) + "\nfile : " + f.trackPath(3));
    EXPECT_EQ(q.buttons, (std::vector<std::string>{"Replace All", "Skip Existing", "Cancel"}));
    EXPECT_EQ(q.defaultButton, 2);

    // One file: the singular, and no question at all when nothing is in the way.
    OverExisting one;
    std::filesystem::remove(one.trackPath(3));
    one.run(one.request({1, 2, 3}));
    EXPECT_EQ(one.alerts.titles(), (std::vector<std::string>{"Overwrite wave file.\nAre you ok?\n"}));
    one.alerts.clear();
    // This relies on tr02.wav still being absent, so the run before, which was given no answer,
    // must not have written it.
    one.run(one.request({2}));
    EXPECT_TRUE(one.alerts.shown().empty());
}

TEST(ImportReplace, AnswersToTheOneQuestion)
{
    struct Case {
        const char* name;
        // Button index: 0 replaces all, 1 skips the existing files, 2 cancels the import.
        int answer;
        bool oneNew, twoWritten, threeNew;
        std::vector<TrackResult> results;
    } cases[] = {
        {"ReplaceAll",
         0,
         true,
         true,
         true,
         {TrackResult::Written, TrackResult::Written, TrackResult::Written}},
        {"SkipExisting",
         1,
         false,
         true,
         false,
         {TrackResult::Skipped, TrackResult::Written, TrackResult::Skipped}},
        {"Cancel",
         2,
         false,
         false,
         false,
         {TrackResult::NotStarted, TrackResult::NotStarted, TrackResult::NotStarted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverExisting f;
        f.alerts.answerNext(c.answer);
        const ImportReport report = f.run(f.request({1, 2, 3}));
        EXPECT_EQ(f.alerts.shown().size(), 1u);
        // A new file is judged by the audio it holds, an old one by its exact bytes, so that even
        // a rewrite with the same samples would be noticed.
        if (c.oneNew)
            EXPECT_EQ(f.trackRuns(1), kNewOne);
        else
            EXPECT_EQ(readFileBytes(f.trackPath(1)), f.oldOne);
        EXPECT_EQ(f.trackRuns(2), c.twoWritten ? kNewTwo : "missing");
        if (c.threeNew)
            EXPECT_EQ(f.trackRuns(3), kNewThree);
        else
            EXPECT_EQ(readFileBytes(f.trackPath(3)), f.oldThree);
        // Skipping existing files is not a refusal; only Cancel sets this flag.
        EXPECT_EQ(report.overwriteDeclined, c.answer == 2);
        ASSERT_EQ(report.tracks.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(report.tracks[i].result, c.results[i]) << i;
            EXPECT_EQ(report.tracks[i].path, f.trackPath(static_cast<int>(i) + 1));
        }
        // Under Cancel track 1 was not even started, yet its old file is still reported as left as
        // before. Track 2 had no file to begin with, so it reports None even when it was written.
        EXPECT_EQ(report.tracks[0].previous, c.oneNew ? PreviousFile::Replaced : PreviousFile::LeftAsBefore);
        EXPECT_EQ(report.tracks[1].previous, PreviousFile::None);
        EXPECT_EQ(report.destFolder, f.destFolder);
    }
}

// A first run without faults counts the calls an import makes. The import is then repeated once
// for each of them with that call failing, and once more with that write torn, so each step gets
// its turn to go wrong.
TEST(ImportReplace, EveryFailingCallLeavesTheOldFileOrTheNewCompleteOne)
{
    const Op ops = Op::Open | Op::Write | Op::Sync | Op::Rename;
    int calls = 0;
    {
        OverExisting f;
        f.alerts.answerNext(0);
        FaultInjection::failNth(ops, 0, 0);  // counting only
        const ImportReport report = f.run(f.request({1, 2, 3}));
        // The count has to be read before reset() ends the injection.
        calls = FaultInjection::callsSeen(ops);
        FaultInjection::reset();
        ASSERT_TRUE(report.allWritten());
    }
    // More than two calls for each of the three tracks; with a count near zero the loops below
    // would pass without testing anything.
    ASSERT_GT(calls, 6);
    for (int torn = 0; torn < 2; ++torn) {
        // In the torn rounds n counts writes only, while `calls` also includes opens, syncs and
        // renames. A high n may therefore name a write that does not happen; the import then
        // simply succeeds and the checks hold as well.
        for (int n = 1; n <= calls; ++n) {
            SCOPED_TRACE(testing::Message() << (torn ? "torn write " : "call ") << n << " of " << calls);
            // The fixture is built before the fault is armed, so that its own files are written
            // undisturbed, and each round starts from untouched old files.
            OverExisting f;
            f.alerts.answerNext(0);
            if (torn)
                FaultInjection::tearNthWrite(n, ENOSPC);
            else
                FaultInjection::failNth(ops, n, EIO);
            const ImportReport report = f.run(f.request({1, 2, 3}));
            // Disarmed before the checks, which open files themselves.
            FaultInjection::reset();
            // Anything other than the old bytes must be the whole new track; a half-written file
            // matches neither and fails here.
            if (readFileBytes(f.trackPath(1)) != f.oldOne) {
                EXPECT_EQ(f.trackRuns(1), kNewOne);
            }
            if (readFileBytes(f.trackPath(3)) != f.oldThree) {
                EXPECT_EQ(f.trackRuns(3), kNewThree);
            }
            // With no old file to keep, track 2 may be absent, but it may not be partial.
            const std::string two = f.trackRuns(2);
            EXPECT_TRUE(two == "missing" || two == kNewTwo) << two;
            // No temporary file stays behind, whatever failed.
            for (const std::string& name : f.names())
                EXPECT_TRUE(name == "tr01.wav" || name == "tr02.wav" || name == "tr03.wav") << name;
            for (const TrackReport& t : report.tracks) {
                if (t.result == TrackResult::Failed) {
                    EXPECT_FALSE(t.reason.empty());
                    // A failed track must not claim a replacement, because the old file is still
                    // the one in place.
                    EXPECT_NE(t.previous, PreviousFile::Replaced);
                }
            }
        }
    }
}

namespace {

// Raises the cancel flag once the job's amount passes a value.
class CancelPast : public RecordingProgressSink {
public:
    // Keeps a reference to the caller's flag, so it must be the same flag the job watches and must
    // outlive this sink.
    CancelPast(std::atomic<bool>& cancel, double past)
        : m_cancel(cancel)
        , m_past(past)
    { }
    void setProgressValue(double value) override
    {
        // Recorded first, so the value that triggers the cancel is in the list too.
        RecordingProgressSink::setProgressValue(value);
        if (value > m_past)
            m_cancel = true;
    }

private:
    std::atomic<bool>& m_cancel;
    double m_past;
};

}  // namespace

TEST(ImportReplace, CancelMidTrackKeepsTheOldFile)
{
    OverExisting f;
    // Track 3 in pieces: audio, a gap, audio; cancelled after its first piece.
    f.writeSong(AdlBuilder()
                    .cut(1, 1, "src1.wav", 0, 0, 300)
                    .cut(2, 3, "src2.wav", 0, 0, 100)
                    .cut(3, 3, "src2.wav", 0, 400, 500)
                    .cut(4, 4, "src1.wav", 0, 0, 100));
    f.alerts.answerNext(0);
    // Track 1 accounts for the amounts up to 300 and track 3's first piece for 300 to 400. An
    // amount above 350 can thus only be reported once track 1 is finished and track 3 is under
    // way.
    CancelPast progress(f.cancel, 300 + 50);
    // Built by hand, since f.run() reports to the fixture's own sink and could not raise the flag
    // at a chosen amount.
    ImportJob job(f.fs, f.workspace, f.alerts, progress, f.cancel);
    const ImportReport report = job.run(f.request({1, 3, 4}));
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(f.trackRuns(1), kNewOne);
    EXPECT_EQ(readFileBytes(f.trackPath(3)), f.oldThree);
    // Neither tr04.wav nor a temporary file of the interrupted track 3 is left.
    EXPECT_EQ(f.names(), (std::vector<std::string>{"tr01.wav", "tr03.wav"}));
    ASSERT_EQ(report.tracks.size(), 3u);
    // The interrupted track is Cancelled; track 4 behind it was not reached and stays NotStarted.
    EXPECT_EQ(report.tracks[1].result, TrackResult::Cancelled);
    EXPECT_EQ(report.tracks[1].previous, PreviousFile::LeftAsBefore);
    EXPECT_EQ(report.tracks[2].result, TrackResult::NotStarted);
}

TEST(ImportReplace, NextImportRemovesLeftoverTemporaryFiles)
{
    OverExisting f;
    // The form that is removed: a dot, a track from 01 to 16 with its extension, six letters or
    // digits, then .tmp.
    const std::vector<std::string> ours = {".tr01.wav.a1B2c3.tmp", ".tr16.wav.zzzzzz.tmp",
                                           ".tr05.flac.Q9q9Q9.tmp"};
    // Each name misses that form in one respect: eight characters instead of six, no track name,
    // track 17, and another ending. Such files belong to someone else and must survive.
    const std::vector<std::string> others = {".tr01.wav.tooLong7.tmp", "notes.tmp", ".tr17.wav.abcdef.tmp",
                                             ".tr01.wav.abcdef.bak"};
    for (const auto& name : ours)
        writeFileBytes(f.destFolder + "/" + name, Bytes(10, 'x'));
    for (const auto& name : others)
        writeFileBytes(f.destFolder + "/" + name, Bytes(10, 'y'));
    f.alerts.answerNext(0);
    // Only track 2 is requested and as WAV, yet leftovers of tracks 1, 5 and 16 go, a FLAC one
    // among them: the whole folder is swept, not just the names this import uses.
    f.run(f.request({2}));
    std::vector<std::string> expected = others;
    expected.insert(expected.end(), {"tr01.wav", "tr02.wav", "tr03.wav"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(f.names(), expected);
}

TEST(ImportReplace, ALinkAtTheTrackNameIsReplacedNotItsTarget)
{
    OverExisting f;
    const std::string target = f.dir.file("elsewhere.wav");
    writeFileBytes(target, Bytes{'m', 'i', 'n', 'e'});
    // Opening this name for writing would follow the link and overwrite the target. Renaming a
    // finished file onto it replaces the link itself, which is what the checks below tell apart.
    std::filesystem::create_symlink(target, f.trackPath(2));
    f.alerts.answerNext(0);
    f.run(f.request({2}));
    EXPECT_EQ(f.alerts.shown().size(), 1u) << "a link is asked about like a file";
    EXPECT_FALSE(std::filesystem::is_symlink(f.trackPath(2)));
    EXPECT_EQ(f.trackRuns(2), kNewTwo);
    EXPECT_EQ(readFileBytes(target), (Bytes{'m', 'i', 'n', 'e'}));
}

TEST(ImportReplace, FreeSpaceIsCheckedBeforeEachTrack)
{
    struct Case {
        const char* name;
        // When false, no free space is set for the folder, which makes the fake's query fail.
        bool known;
        std::uint64_t freeBytes;
        const char* title;
        std::string message;  // after "folder : DEST\n"
    } cases[] = {
        // Track 1 takes 32768 + 600 bytes, 9 fragments of 4096; track 2 32768 + 8000, 10 of them.
        {"TooLittle", true, 40000, "Not enough free space !",
         "tr02.wav needs 40960 bytes; 40000 bytes are free."},
        {"QueryFails", false, 0, "Can not import track 1 !",
         "The free space can not be found out (36864 bytes are needed).\nNo such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        f.source(1);
        f.writeSong(AdlBuilder()
                        .cut(1, 1, "src1.wav", 0, 0, 300)
                        .cut(2, 2, "src1.wav", 0, 0, 4000)
                        .cut(3, 3, "src1.wav", 0, 0, 10));
        // Starts from an empty fake, so the folder has only the values set here. The free space
        // stays at 40000 however much is written: track 1 needs 36864 and fits, track 2 needs
        // 40960 and does not.
        f.workspace = FakeWorkspace();
        if (c.known)
            f.workspace.setFreeBytes(f.destFolder, c.freeBytes);
        f.workspace.setFragmentSize(f.destFolder, 4096);
        const ImportReport report = f.run(f.request({1, 2, 3}));
        ASSERT_EQ(f.alerts.shown().size(), 1u);
        EXPECT_EQ(f.alerts.shown()[0].title, c.title);
        EXPECT_EQ(f.alerts.shown()[0].message, "folder : " + f.destFolder + "\n" + c.message);
        // An index into the report: 1 is track 2, which lacks space; 0 is track 1, where the query
        // already fails.
        const int failed = c.known ? 1 : 0;  // the track that found too little space
        EXPECT_EQ(report.tracks[static_cast<std::size_t>(failed)].result, TrackResult::Failed);
        // The report repeats the alert's message in full, folder line included.
        EXPECT_EQ(report.tracks[static_cast<std::size_t>(failed)].reason, f.alerts.shown()[0].message);
        EXPECT_EQ(report.tracks[2].result, TrackResult::NotStarted) << "the import stops there";
        EXPECT_EQ(f.trackRuns(1), c.known ? "X1[0,300)" : "missing") << "earlier tracks stay";
        EXPECT_EQ(f.trackRuns(2), "missing");
    }
}

TEST(ImportReplace, EventFarPastItsSourceIsToldOncePerTrack)
{
    // A 42 KB source (21000 samples) under an event of 12 hours, at 22050 Hz.
    constexpr std::uint32_t kRate = 22050;
    // 952,560,000 samples, or 1,905,120,000 bytes of 16-bit audio, which still fits a 32-bit size.
    // Of these 952,539,000 lie past the source; divided by 22050 that gives the 43199.0 seconds in
    // the warning.
    constexpr std::uint32_t kTwelveHours = 12u * 3600u * kRate;
    ImportFixture f;
    f.source(1, 21000);
    f.source(2, 2000);
    f.writeSong(AdlBuilder()
                    .rate(kRate)
                    .cut(1, 1, "src1.wav", 0, 0, kTwelveHours)
                    // Past its source by less than the source's length: no warning.
                    .cut(2, 2, "src2.wav", 0, 0, 3500));
    const ImportReport report = f.run(f.request({1, 2}));
    EXPECT_TRUE(report.allWritten());
    EXPECT_TRUE(f.alerts.shown().empty());
    EXPECT_EQ(std::filesystem::file_size(f.trackPath(1)), 32768u + 2ull * kTwelveHours);
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_EQ(report.warnings[0],
              "Track 1 (tr01.wav): an event runs far past the end of its source; silence was "
              "added: src1.wav 43199.0 seconds");
    EXPECT_EQ(f.trackRuns(2), "X2[0,2000) S1500");
    // Removed so that the next run finds nothing in its way and asks no question.
    std::filesystem::remove(f.trackPath(1));

    // Between A and B only the silence actually written is counted.
    f.writeSong(
        AdlBuilder().rate(kRate).cut(1, 1, "src1.wav", 0, 0, kTwelveHours).locate(20000, 20000 + 2 * kRate));
    // The range holds 44100 samples from position 20000. The source ends at 21000, so 1000 samples
    // are audio and 43100 are silence: 1.95 seconds, shown as 2.0, not the twelve hours of the
    // event.
    const ImportReport ab = f.run(f.request({1}, true));
    EXPECT_EQ(std::filesystem::file_size(f.trackPath(1)), 32768u + 4ull * kRate);
    ASSERT_EQ(ab.warnings.size(), 1u);
    EXPECT_NE(ab.warnings[0].find("src1.wav 2.0 seconds"), std::string::npos) << ab.warnings[0];
}

TEST(ImportReplace, ProgressCoversTheWholeJob)
{
    OverExisting f;
    // Without old files no question comes up, and the job runs through.
    std::filesystem::remove(f.trackPath(1));
    std::filesystem::remove(f.trackPath(3));
    f.run(f.request({1, 3}));
    EXPECT_EQ(f.progress.minimum(), 0.0);
    EXPECT_EQ(f.progress.maximum(), 500.0);  // 300 + 200 samples
    const std::vector<double> values = f.progress.values();
    // front() and back() are undefined on an empty vector, so the test must stop here.
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 0.0);
    EXPECT_EQ(values.back(), 500.0);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(f.progress.texts(), (std::vector<std::string>{"VEK to PC", "VEK to PC"}));
    // "2 of 2" is the place in the request, not the track number, which only the file name shows.
    EXPECT_EQ(f.progress.optional(), "Track 2 of 2 (tr03.wav)");
}

namespace {

// Gives interleaved 16-bit samples. If the file can not be opened the result is empty and `rate`
// keeps its value.
std::vector<std::int16_t> decoded(const std::string& path, int& rate)
{
    // libsndfile wants the format field zeroed before a file is opened for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    rate = info.samplerate;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

// Both formats of one song with silences, overlaps and an A-B cut.
struct BothFormats : ImportFixture {
    BothFormats()
    {
        source(1);
        source(2);
        // On track 1 later entries cover earlier ones: silence to 100, src1 to 700, src2 to 900,
        // silence to 1000, then src2 again to 2500. The last part resumes at source sample 330,
        // which is 30 + (1000 - 700).
        writeSong(AdlBuilder()
                      .rate(48000)
                      .cut(1, 1, "src1.wav", 0, 100, 1500)
                      .cut(2, 1, "src2.wav", 30, 700, 2500)
                      .silence(3, 1, 900, 1000)
                      .cut(4, 2, "src2.wav", 0, 0, 400));
        flacFolder = dir.file("flac");
        std::filesystem::create_directories(flacFolder);
        // The import checks the space of its own destination, so this second folder needs a value
        // too.
        workspace.setFreeBytes(flacFolder, std::uint64_t{1} << 40);
    }
    std::string flacFolder;
};

}  // namespace

TEST(ImportFlac, DecodesToTheSamplesOfTheWavImport)
{
    BothFormats f;
    ASSERT_TRUE(f.run(f.request({1, 2})).allWritten());
    ImportRequest flac = f.request({1, 2});
    flac.destFolder = f.flacFolder;
    flac.format = ImportFormat::Flac;
    const ImportReport report = f.run(flac);
    ASSERT_TRUE(report.allWritten());
    EXPECT_EQ(report.tracks[0].path, f.flacFolder + "/tr01.flac");
    for (int track : {1, 2}) {
        int wavRate = 0, flacRate = 0;
        const std::vector<std::int16_t> wav = decoded(f.trackPath(track), wavRate);
        const std::string flacPath = TrackOutputFile::pathOf(f.flacFolder, track, ImportFormat::Flac);
        const std::vector<std::int16_t> fromFlac = decoded(flacPath, flacRate);
        // Two files that could not be opened would both decode to nothing and compare equal.
        ASSERT_FALSE(wav.empty());
        EXPECT_EQ(fromFlac, wav) << track;
        EXPECT_EQ(flacRate, 48000);
    }
    // Only the two FLAC files: the assembled WAVs are gone.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(f.flacFolder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"tr01.flac", "tr02.flac"}));

    // Over an existing FLAC file the question names it.
    f.alerts.answerNext(2);
    f.run(flac);
    EXPECT_EQ(f.alerts.titles().back(), "Overwrite FLAC files.\nAre you ok?\n");
}

TEST(ImportFlac, SoxReadsTheSameSamples)
{
    // sox is optional on a build machine, so its absence skips the test and does not fail it.
    if (std::system("command -v sox >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "sox is not installed; the FLAC files are not checked with it";
    BothFormats f;
    ASSERT_TRUE(f.run(f.request({1})).allWritten());
    ImportRequest flac = f.request({1});
    flac.destFolder = f.flacFolder;
    flac.format = ImportFormat::Flac;
    ASSERT_TRUE(f.run(flac).allWritten());
    const std::string raw = f.dir.file("tr01.raw");
    // Headerless signed 16-bit little-endian output has the same layout as the sample data of the
    // WAV file, so the two can be compared as bytes.
    const std::string command =
        "sox '" + f.flacFolder + "/tr01.flac' -t raw -e signed-integer -b 16 -L '" + raw + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Bytes wav = readFileBytes(f.trackPath(1));
    // The samples of an imported WAV start at byte 32768 and run to the end of the file.
    EXPECT_EQ(readFileBytes(raw), Bytes(wav.begin() + 32768, wav.end()));
}
