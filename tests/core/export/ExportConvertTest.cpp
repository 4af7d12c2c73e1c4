/*
 * Runs whole exports against a temporary song folder and checks what happens to source files that
 * the recorder cannot take as they are. A typical test writes tones with libsndfile, queues the
 * answers to the questions, runs the job, then reads back the alerts, the recorder files and the
 * events in the song's edit list. Answers must be queued before the run and in the order of the
 * questions, the conversion before the song. Later tests convert several files together, and
 * cancel, spoil a source or throw during the run, to see that no partial file stays behind.
 */
#include "support/ExportFixture.h"

#include "adl/CAdl.h"
#include "audio/AudioSource.h"
#include "audio/ConversionPool.h"
#include "audio/ConversionText.h"
#include "platform/Job.h"
#include "recorder/RecorderSong.h"
#include "support/FaultyFileSystem.h"
#include "wave/CWave.h"

#include "../audio/SndFileFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sonnelo;
using namespace sonnelo::test;
namespace fs = std::filesystem;

namespace {

// The values are button indexes. The conversion box lists its buttons as "Cancel", "Convert", so 1
// accepts and 0, which is also its default button, declines.
constexpr int kOk = 1;  // "OK" of the song question, "Convert" of the conversion question
constexpr int kCancel = 0;
constexpr double kToneHz = 1000.0;
const char* const kOverwrite = "Overwrite this song?";

// A half-second 1 kHz sine in the file's own format, at the given libsndfile format.
void writeTone(const std::string& path, int sfFormat, int rate, int channels = 1)
{
    // Half a second at any rate, so a tone exported to a 48000 Hz song should come out as 24000
    // samples: 22050 from a 44100 Hz file, 11025 from a 22050 Hz one.
    const std::size_t frames = static_cast<std::size_t>(rate / 2);
    // An ASSERT in a helper leaves only the helper. The calling test goes on after a failed write,
    // though it is already marked as failed.
    ASSERT_TRUE(
        writeFloatFrames(path, sfFormat, rate, channels, sineFloats(frames, channels, kToneHz, rate, 0.5)));
}

// EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns void.
AudioFormat formatOf(const std::string& path)
{
    AudioSource source;
    EXPECT_TRUE(source.open(path)) << path;
    return source.format();
}

// The buffer is sized from the length the file declares, then cut to the frames that were really
// read. A file shorter than its header says therefore shows up as a wrong size in the caller, not
// as trailing zeros.
std::vector<std::int16_t> samplesOf(const std::string& path)
{
    AudioSource source;
    EXPECT_TRUE(source.open(path)) << path;
    std::vector<std::int16_t> samples(source.format().frames * source.format().channels);
    samples.resize(source.read(samples.data(), source.format().frames) * source.format().channels);
    return samples;
}

// Zero counts as positive, so a sample that lands exactly on the axis does not count twice: -3, 0,
// 5 is one crossing, and so is 3, 0, -2. The samples must be mono, since interleaved channels
// would be compared with each other.
int zeroCrossings(const std::vector<std::int16_t>& samples)
{
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    return crossings;
}

// Reads the edit list from disk, so it sees what the export saved and not what the job held in
// memory. The index counts events from 0. A missing event fails the test and gives 0, so the index
// is not used out of range.
std::uint32_t eventEnd(const ExportFixture& f, int index)
{
    CAdl adl;
    EXPECT_TRUE(adl.OpenFile(RecorderSong(f.volumeFolder, "Song01").adlPath().c_str(), true));
    EXPECT_GT(adl.GetEventCount(), index);
    return adl.GetEventCount() > index ? adl.GetEventDestEnd(index).GetTotalWord() : 0;
}

// One source file and the song rate it meets. The expected outcome is given by hand in the last
// field, so the table itself states the rule for what is converted.
struct ConvertCase {
    const char* name;
    const char* fileName;
    int sfFormat;
    int rate;
    std::uint32_t songRate;
    bool converts;  // false: copied as it is, bit for bit
};

// GoogleTest finds this overload by the type's namespace and shows the case by name. Without it, a
// failure would print the raw bytes of the struct.
void PrintTo(const ConvertCase& c, std::ostream* os)
{
    *os << c.name;
}

class Convert : public ::testing::TestWithParam<ConvertCase> { };

}  // namespace

// Follows one file from the question to the samples: the wording, the file size, the header, the
// report, the event length and finally the sound.
TEST_P(Convert, ConvertedFileHasTheExactLengthAndTheTone)
{
    const ConvertCase& c = GetParam();
    ExportFixture f;
    f.song("Song01", AdlBuilder().rate(c.songRate));
    const std::string source = f.sourceFolder + "/" + c.fileName;
    writeTone(source, c.sfFormat, c.rate);
    const AudioFormat input = formatOf(source);
    // Taken from the source before the run, and every length below is measured against it. 24000
    // frames at 48000 Hz become 22050 for a 44100 Hz song; at equal rates the count stays the
    // same.
    const std::uint64_t frames = convertedFrames(input.frames, input.rate, c.songRate);

    // A file that needs no conversion brings no conversion question. An answer queued for it would
    // be taken by the song question instead and shift the order.
    if (c.converts)
        f.alerts.answerNext(kOk);
    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({1}));
    ASSERT_TRUE(report.allCopied());
    std::vector<std::string> titles{kOverwrite};
    if (c.converts)
        titles.insert(titles.begin(), ExportJob::kConvertTitle);
    ASSERT_EQ(f.alerts.titles(), titles);
    if (c.converts) {
        EXPECT_EQ(f.alerts.shown()[0].message, conversionText(c.fileName, input, AudioTarget{c.songRate, 1}));
        EXPECT_EQ(f.alerts.shown()[0].buttons, (std::vector<std::string>{"Cancel", "Convert"}));
        EXPECT_EQ(f.alerts.shown()[0].defaultButton, 0);
    }

    const std::string copy = f.songFile("vek80001.wav");
    // The size must be exact, with nothing after the data: the header up to kDataBodyOffset and 2
    // bytes per mono sample, so 24000 frames take 48000 bytes of data.
    EXPECT_EQ(fs::file_size(copy), CWave::kDataBodyOffset + 2 * frames);
    CWave wave;
    ASSERT_TRUE(wave.OpenFile(copy, true));
    std::uint16_t channels = 0, bits = 0;
    std::uint32_t rate = 0;
    ASSERT_TRUE(wave.GetFormat(channels, bits, rate));
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(rate, c.songRate);
    EXPECT_EQ(wave.GetChunkSize(CWave::kKindData), 2 * frames);
    wave.CloseFile();
    EXPECT_EQ(report.tracks[0].dataBytes, 2 * frames);
    // The event must cover the converted length. The source's own 22050 frames would cut a
    // 24000-sample file short.
    EXPECT_EQ(eventEnd(f, 0), frames);

    const std::vector<std::int16_t> samples = samplesOf(copy);
    ASSERT_EQ(samples.size(), frames);
    if (!c.converts) {
        // Compares the data alone, because the recorder file gets a header of its own that need
        // not equal the source's.
        EXPECT_EQ(ExportFixture::dataOf(copy), ExportFixture::dataOf(source)) << "copied byte for byte";
    } else {
        // Half a second of 1 kHz crosses zero about a thousand times, at any rate.
        EXPECT_NEAR(zeroCrossings(samples), 1000, 4);
        // The tone was written at level 0.5, which is 16384 of 32768 steps. The margin of 200
        // leaves room for dither and filter ripple, but not for a changed gain.
        std::int16_t peak = 0;
        for (std::int16_t s : samples)
            peak = std::max<std::int16_t>(peak, static_cast<std::int16_t>(std::abs(s)));
        EXPECT_NEAR(peak, 16384, 200) << "the level is kept";
    }
}

TEST_P(Convert, DeclinedSaysNothingMoreAndWritesNothing)
{
    const ConvertCase& c = GetParam();
    ExportFixture f;
    f.song("Song01", AdlBuilder().rate(c.songRate));
    writeTone(f.sourceFolder + "/" + c.fileName, c.sfFormat, c.rate);
    // One answer only. It goes to whichever question comes first: the conversion for files that
    // need one, the song for the file that can be copied.
    f.alerts.answerNext(kCancel);
    const ExportReport report = f.run(f.request({1}));
    EXPECT_FALSE(report.checksPassed);
    // The report keeps the two refusals apart: conversionDeclined for the conversion question,
    // declined for the song's.
    EXPECT_EQ(report.conversionDeclined, c.converts);
    EXPECT_FALSE(fs::exists(f.songFile("vek80001.wav")));
    EXPECT_TRUE(f.entryLines().empty());
    if (!c.converts) {
        // Nothing to convert, nothing asked about it: the one question is the song's.
        EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{kOverwrite}));
        EXPECT_TRUE(report.declined);
        return;
    }
    // The question named the file; the user's Cancel needs no box of its own.
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{ExportJob::kConvertTitle}));
    EXPECT_EQ(f.alerts.shown()[0].message.rfind(std::string(c.fileName) + ": ", 0), 0u);
}

// Only a 16-bit WAV file at the song's rate goes in untouched. Flac16SameRate has the right rate
// and depth and still converts because of its container, Wav24SameRate because of its depth.
// TR01.FLAC checks that a name in capitals is found as track 1.
INSTANTIATE_TEST_SUITE_P(
    Table, Convert,
    ::testing::Values(
        ConvertCase{"Wav24From44100", "tr01.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 48000, true},
        ConvertCase{"Wav24SameRate", "tr01.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 48000, true},
        ConvertCase{"FloatWav", "tr01.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 48000, true},
        ConvertCase{"Flac16SameRate", "tr01.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 48000, true},
        ConvertCase{"Flac24From44100", "TR01.FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 44100, 48000, true},
        ConvertCase{"Aiff16From44100", "tr01.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 48000, true},
        ConvertCase{"Aiff24To44100", "tr01.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 48000, 44100, true},
        ConvertCase{"Wav16From44100", "tr01.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 48000, true},
        ConvertCase{"Wav16From22050", "tr01.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 48000, true},
        ConvertCase{"Wav16AtTheSongRate", "tr01.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 48000, false}),
    [](const ::testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.name); });

TEST(ExportConvert, OneQuestionListsEveryFileToConvertInTrackOrder)
{
    ExportFixture f;
    f.song("Song01", AdlBuilder().rate(48000));
    // Each of the two files to convert needs it for its own reasons, and the one between them
    // needs none. The list must therefore skip tr02 while keeping the order of the others.
    writeTone(f.sourceFolder + "/tr01.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100);
    writeTone(f.sourceFolder + "/tr02.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000);  // goes as it is
    writeTone(f.sourceFolder + "/tr03.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050);
    f.alerts.answerNext(kOk);
    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({1, 2, 3}));
    ASSERT_TRUE(report.allCopied());
    const AudioTarget target{48000, 1};
    // The first check ties the message to conversionText, one line per file. The second spells the
    // text out, so a mistake inside conversionText cannot pass by appearing on both sides.
    EXPECT_EQ(f.alerts.shown()[0].message,
              conversionText("tr01.wav", formatOf(f.sourceFolder + "/tr01.wav"), target) + "\n" +
                  conversionText("tr03.flac", formatOf(f.sourceFolder + "/tr03.flac"), target));
    EXPECT_EQ(
        f.alerts.shown()[0].message,
        "tr01.wav: 44100 Hz 24-bit \u2192 48000 Hz 16-bit\ntr03.flac: 22050 Hz 16-bit \u2192 48000 Hz 16-bit");
    EXPECT_EQ(f.entryLines().size(), 3u);
    // The sources hold 24000 and 11025 samples, and both events must end at 24000: half a second
    // at the song's rate.
    EXPECT_EQ(eventEnd(f, 1), 24000u);
    EXPECT_EQ(eventEnd(f, 2), 24000u);
}

// A file that cannot be used stops the run before anything is asked about the others, even though
// tr01 alone would have raised the conversion question. The two queued answers stay unused.
TEST(ExportConvert, StereoIsRefusedWithoutAQuestion)
{
    ExportFixture f;
    f.song("Song01", AdlBuilder().rate(48000));
    writeTone(f.sourceFolder + "/tr01.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100);
    writeTone(f.sourceFolder + "/tr05.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2);
    f.alerts.answerNext(kOk);
    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({1, 5}));
    EXPECT_FALSE(report.checksPassed);
    EXPECT_EQ(f.alerts.titles(), (std::vector<std::string>{"Wave file not acceptable!"}));
    EXPECT_EQ(f.alerts.shown()[0].message, "tr05.wav: 2 channels, the recorder takes mono");
}

TEST(ExportConvert, NewSongAtARateTheRecorderDoesNotTakeBecomes48000)
{
    ExportFixture f;
    writeTone(f.sourceFolder + "/tr01.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000);
    f.alerts.answerNext(kOk);
    f.alerts.answerNext(kOk);
    // No song was made in the fixture beforehand. The name in the request is what the export
    // creates, and its rate has to be chosen from the file.
    const ExportReport report = f.run(f.request({1}, "Song01"));
    ASSERT_TRUE(report.allCopied());
    EXPECT_TRUE(report.songCreated);
    // The conversion is asked about before the song is made, which is why declining it below can
    // leave no folder behind.
    EXPECT_EQ(f.alerts.titles(),
              (std::vector<std::string>{ExportJob::kConvertTitle, "Create new song. Are you ok?"}));
    EXPECT_EQ(f.alerts.shown()[0].message,
              "The new song takes 48000 Hz.\ntr01.wav: 96000 Hz 24-bit \u2192 48000 Hz 16-bit");
    EXPECT_NE(f.adlText().find("\t\t(SEQ_SAMPLE_RATE)\tS48000\r\n"), std::string::npos);
    EXPECT_EQ(eventEnd(f, 0), 24000u);
    // Half a second is 24000 samples of 2 bytes, so the 48000 here counts bytes and is not the
    // sample rate.
    EXPECT_EQ(fs::file_size(f.songFile("vek80001.wav")), CWave::kDataBodyOffset + 48000u);

    // Declined, the song is not made and the question was the one box.
    ExportFixture g;
    writeTone(g.sourceFolder + "/tr01.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000);
    // No answer is queued in this fixture, and the run is expected to end as declined.
    const ExportReport declined = g.run(g.request({1}, "Song01"));
    EXPECT_FALSE(declined.songCreated);
    EXPECT_TRUE(declined.conversionDeclined);
    EXPECT_EQ(g.alerts.titles(), (std::vector<std::string>{ExportJob::kConvertTitle}));
    EXPECT_FALSE(fs::exists(g.songFolder("Song01")));
}

TEST(ExportConvert, FreeSpaceCountsTheConvertedSize)
{
    // 22050 frames at 22050 Hz become 48000 frames: the need is that of 48000 samples.
    for (const bool enough : {false, true}) {
        ExportFixture f;
        f.song("Song01", AdlBuilder().rate(48000));
        // One second of 24-bit mono at 22050 Hz is 66150 bytes, while the converted file needs
        // 96000 for its data. A check that went by the source's size would ask for too little.
        ASSERT_TRUE(writeFloatFrames(f.sourceFolder + "/tr01.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 22050, 1,
                                     sineFloats(22050, 1, kToneHz, 22050, 0.5)));
        const std::uint64_t need = ExportFixture::neededFor(
            {48000}, fs::file_size(RecorderSong(f.volumeFolder, "Song01").adlPath()));
        // Tests both sides of the limit: exactly the needed bytes must be enough, and one byte
        // less must be refused.
        f.workspace.setFreeBytes(f.volumeFolder, enough ? need : need - 1);
        f.alerts.answerNext(kOk);
        f.alerts.answerNext(kOk);
        const ExportReport report = f.run(f.request({1}));
        EXPECT_EQ(report.allCopied(), enough);
        if (!enough) {
            EXPECT_EQ(f.alerts.titles().size(), 1u) << "refused before the question";
        }
    }
}

TEST(ExportConvert, CancelMidConversionLeavesNoFileAndNoEvent)
{
    ExportFixture f;
    f.song("Song01", AdlBuilder().rate(48000));
    // Ten seconds of sound, which make 480000 samples or 960000 bytes, so the export has many
    // blocks still to do when the first progress arrives.
    ASSERT_TRUE(writeFloatFrames(f.sourceFolder + "/tr01.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 1,
                                 sineFloats(441000, 1, kToneHz, 44100, 0.5)));
    f.alerts.answerNext(kOk);
    f.alerts.answerNext(kOk);
    std::vector<double> values;
    // Cancels on the first value above zero. A report of 0 may come before any data is written,
    // and cancelling there would not reach the conversion.
    f.progress.onValue = [&f, &values](double value) {
        values.push_back(value);
        if (value > 0)
            f.cancel = true;
    };
    const ExportReport report = f.run(f.request({1}));
    EXPECT_TRUE(report.cancelled);
    EXPECT_FALSE(fs::exists(f.songFile("vek80001.wav")));
    const fs::path adl = RecorderSong(f.volumeFolder, "Song01").adlPath();
    // The iterator also lists names that start with a dot, so a hidden partial copy would be
    // caught here as well as a finished recorder file.
    for (const auto& e : fs::directory_iterator(f.songFolder()))
        EXPECT_EQ(e.path().filename(), adl.filename()) << "nothing else is left";
    EXPECT_TRUE(f.entryLines().empty());
    // Stops the test if no progress came at all, since back() on an empty vector is undefined.
    ASSERT_FALSE(values.empty());
    EXPECT_LT(values.back(), 2.0 * 480000) << "stopped at a block, long before the end";
}

namespace {

// Asks the shell whether the command exists. The test that uses it is skipped without sox, not
// failed.
bool haveSox()
{
    return std::system("command -v sox >/dev/null 2>&1") == 0;
}

// The output of a shell command, "" when it fails.
std::string commandOutput(const std::string& command)
{
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    // Longer lines arrive in pieces of up to 255 characters and are joined again, so the buffer
    // size does not limit the output.
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe))
        out += buf;
    // Closing the pipe waits for the command and gives its exit status. Output that was read from
    // a command that then failed is thrown away.
    return ::pclose(pipe) == 0 ? out : std::string();
}

}  // namespace

TEST(ExportConvert, SoxReadsTheRecorderFileAndAgreesWithItsOwnConversion)
{
    if (!haveSox())
        GTEST_SKIP() << "sox is not installed";
    ExportFixture f;
    f.song("Song01", AdlBuilder().rate(48000));
    const std::string source = f.sourceFolder + "/tr01.wav";
    writeTone(source, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100);
    f.alerts.answerNext(kOk);
    f.alerts.answerNext(kOk);
    ASSERT_TRUE(f.run(f.request({1})).allCopied());
    const std::string copy = f.songFile("vek80001.wav");
    // The expected text keeps the line break that sox prints, because commandOutput does not trim
    // it.
    EXPECT_EQ(commandOutput("sox --i -s '" + copy + "'"), "24000\n");
    EXPECT_EQ(commandOutput("sox --i -r '" + copy + "'"), "48000\n");

    // sox's own very-high-quality conversion of the same file: the two differ by about
    // their dither, nowhere by more than a few steps.
    const std::string soxOut = f.dir.file("sox.wav");
    ASSERT_EQ(std::system(("sox -q '" + source + "' -b 16 '" + soxOut + "' rate -v 48000 dither").c_str()),
              0);
    const std::vector<std::int16_t> ours = samplesOf(copy);
    const std::vector<std::int16_t> theirs = samplesOf(soxOut);
    // Must hold before the loop, which uses one index for both vectors.
    ASSERT_EQ(ours.size(), theirs.size());
    double sum = 0;
    int worst = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        // The difference of two 16-bit samples can reach 65535. It fits an int but its square does
        // not, hence the cast to double before multiplying.
        const int d = ours[i] - theirs[i];
        sum += double(d) * d;
        worst = std::max(worst, std::abs(d));
    }
    // The limits also catch a shift in time. At 48000 Hz this tone moves by up to about 2100 steps
    // between neighbouring samples, so an offset of a single sample would go far beyond a worst
    // difference of 8.
    EXPECT_LT(std::sqrt(sum / ours.size()), 2.0);
    EXPECT_LE(worst, 8);
}

namespace {

// The samples a file gives converted alone on this thread: what the recorder file holds.
std::vector<std::int16_t> convertedAlone(const std::string& path, std::uint32_t rate)
{
    // Runs convertFile directly, with a sink that accepts everything and no cancel flag. The
    // comparison relies on a conversion giving the same samples each time it is run. The target is
    // mono, so the count of frames is also the count of samples.
    std::vector<std::int16_t> out;
    const ConversionOutcome outcome = convertFile(
        ConversionJob{path, AudioTarget{rate, 1}, false},
        [&](const std::int16_t* frames, std::size_t count) {
            out.insert(out.end(), frames, frames + count);
            return true;
        },
        nullptr);
    EXPECT_EQ(outcome.state, ConversionState::Finished) << outcome.message;
    return out;
}

// Four files to convert around one that goes as it is, long enough for many blocks.
void writeMixedTracks(const ExportFixture& f)
{
    // The lengths differ on purpose: 3 seconds, half a second, about 2, 2 and half a second, so
    // the conversions do not end in track order. The 44103 frames of tr03 make 96006.53 at 48000
    // Hz, which tests the rounding of the length.
    const std::string d = f.sourceFolder;
    ASSERT_TRUE(writeFloatFrames(d + "/tr01.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 1,
                                 sineFloats(44100 * 3, 1, kToneHz, 44100, 0.5)));
    writeTone(d + "/tr02.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000);
    ASSERT_TRUE(writeFloatFrames(d + "/tr03.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1,
                                 sineFloats(22050 * 2 + 3, 1, 440, 22050, 0.25)));
    ASSERT_TRUE(writeFloatFrames(d + "/tr04.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 96000, 1,
                                 sineFloats(96000 * 2, 1, 3000, 96000, 0.5)));
    writeTone(d + "/tr05.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000);
}

}  // namespace

TEST(ExportConvert, FilesConvertedSeveralAtOnceHoldWhatEachGivesAlone)
{
    ExportFixture f;
    f.song("Song01", AdlBuilder().rate(48000));
    writeMixedTracks(f);
    f.alerts.answerNext(kOk);
    f.alerts.answerNext(kOk);
    const ExportReport report = f.run(f.request({1, 2, 3, 4, 5}));
    ASSERT_TRUE(report.allCopied());
    // Indexed by track number minus one. The FLAC name is the reason the list cannot be built from
    // the number alone.
    const char* const sources[] = {"tr01.wav", "tr02.wav", "tr03.flac", "tr04.wav", "tr05.wav"};
    for (int t = 1; t <= 5; ++t) {
        // Recorder files are named in track order, as when each is made in turn.
        const std::string file = f.songFile("vek8000" + std::to_string(t) + ".wav");
        const std::vector<std::int16_t> expected =
            convertedAlone(f.sourceFolder + "/" + sources[t - 1], 48000);
        // tr02 is only copied by the export, yet it is compared in the same way: converting a
        // 16-bit file at its own rate must give back its samples unchanged.
        EXPECT_EQ(samplesOf(file), expected) << file;
        EXPECT_EQ(eventEnd(f, t - 1), expected.size()) << t;
    }
    EXPECT_EQ(f.entryLines().size(), 5u);
}

TEST(ExportConvert, AFileThatFailsBesideOthersIsNamedAndTheOthersGoIn)
{
    ExportFixture f;
    f.song("Song01", AdlBuilder().rate(48000));
    writeMixedTracks(f);
    f.alerts.answerNext(kOk);
    f.alerts.answerNext(kOk);
    // After the checks, before the conversions: tr03 is no audio file any more.
    bool spoilt = false;
    // Progress is used as the hook to change the file between the job's checks and its reading.
    // The flag makes it happen once, so later progress calls do not touch the file again.
    f.progress.onValue = [&](double) {
        if (spoilt)
            return;
        spoilt = true;
        std::FILE* file = std::fopen((f.sourceFolder + "/tr03.flac").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("no sound", file);
        std::fclose(file);
    };
    const ExportReport report = f.run(f.request({1, 2, 3, 4, 5}));
    ASSERT_EQ(report.tracks.size(), 5u);
    // Results stay in request order, so index 2 is track 3, however the conversions finish. The
    // files on both sides of it must still be copied.
    EXPECT_EQ(report.tracks[2].result, TrackExport::SourceUnreadable);
    for (int i : {0, 1, 3, 4})
        EXPECT_EQ(report.tracks[i].result, TrackExport::Copied) << i;
    EXPECT_EQ(f.entryLines().size(), 4u);
    const std::vector<std::string> titles = f.alerts.titles();
    ASSERT_FALSE(titles.empty());
    // The questions come first in the list of titles, so the failure is looked for at the end.
    EXPECT_EQ(titles.back(), "Can not open wave file !");
    EXPECT_NE(f.alerts.shown().back().message.find("tr03.flac"), std::string::npos)
        << f.alerts.shown().back().message;
    // Nothing hidden is left beside the four recorder files and the ADL file.
    int files = 0;
    for (const auto& e : fs::directory_iterator(f.songFolder()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 5);
}

TEST(ExportConvert, ACancelStopsEveryConversionAndLeavesNoFile)
{
    ExportFixture f;
    f.song("Song01", AdlBuilder().rate(48000));
    // Ten minutes each at a low rate: small files that make much output, so the
    // conversions still run when the first progress arrives, however fast the machine.
    constexpr int kSourceRate = 8000;
    // Each source has 4800000 samples and would grow to 28800000, or 57.6 million bytes. The three
    // together would make 172.8 million bytes, and the limit at the end of the test is half of
    // that.
    constexpr double kMinutes = 10;
    for (const char* name : {"tr01.wav", "tr02.wav", "tr03.wav"})
        ASSERT_TRUE(writeFloatFrames(f.sourceFolder + "/" + name, SF_FORMAT_WAV | SF_FORMAT_PCM_24,
                                     kSourceRate, 1,
                                     sineFloats(kSourceRate * 60 * kMinutes, 1, kToneHz, kSourceRate, 0.5)));
    f.alerts.answerNext(kOk);
    f.alerts.answerNext(kOk);
    std::vector<double> values;
    // One shared flag has to stop all the conversions, whichever of them caused the progress
    // report.
    f.progress.onValue = [&f, &values](double value) {
        values.push_back(value);
        if (value > 0)
            f.cancel = true;
    };
    const ExportReport report = f.run(f.request({1, 2, 3}));
    EXPECT_TRUE(report.cancelled);
    const fs::path adl = RecorderSong(f.volumeFolder, "Song01").adlPath();
    for (const auto& e : fs::directory_iterator(f.songFolder()))
        EXPECT_EQ(e.path().filename(), adl.filename()) << "nothing else is left";
    EXPECT_TRUE(f.entryLines().empty());
    ASSERT_FALSE(values.empty());
    // The bytes the conversions had made when they stopped: far from the whole.
    EXPECT_LT(values.back(), 3.0 * 48000 * 60 * kMinutes * 2 / 2)
        << "stopped at a block, long before the end";
}

// Memory runs out inside a conversion, on the pool's worker: the export ends at its
// edge with "Out of memory." and leaves the song as it was, no hidden copy beside it.
TEST(ExportConvert, OutOfMemoryInsideAConversionEndsTheRunCleanly)
{
    int thrown = 0;
    // Moves the failure through the run: write 1, then 4, then 7 and so on, each time with a fresh
    // song. The point where memory runs out thus falls at different stages of the export.
    for (int n = 1; n < 60; n += 3) {
        ExportFixture f;
        f.song("Song01", AdlBuilder().rate(48000));
        const std::string adlBefore = f.adlText();
        for (const char* name : {"tr01.wav", "tr02.wav"})
            writeTone(f.sourceFolder + "/" + name, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100);
        f.alerts.answerNext(kOk);
        f.alerts.answerNext(kOk);
        ExportReport report;
        int seen = 0;
        {
            // The braces end the fault before the checks below read the song, and the number of
            // writes is taken while it is still in place.
            ScopedFault fault(Op::Write, 0, 0);
            FaultInjection::throwNth(Op::Write, n);
            JobContext context{f.cancel, f.progress, f.alerts};
            // The job is run through runJobAtEdge, so the exception is expected to end as a report
            // and an alert box and not to reach the test.
            report = runJobAtEdge(engineJob<ExportJob, ExportRequest>(f.fs, f.workspace), f.request({1, 2}),
                                  context);
            seen = FaultInjection::callsSeen(Op::Write);
        }
        // The run made fewer writes than n, so nothing was thrown this time. A larger n would not
        // be reached either, and the sweep ends.
        if (seen < n)
            break;
        ++thrown;
        const std::string context = "write #" + std::to_string(n);
        EXPECT_FALSE(report.allCopied()) << context;
        ASSERT_FALSE(f.alerts.titles().empty()) << context;
        EXPECT_EQ(f.alerts.titles().back(), "Out of memory.") << context;
        for (const auto& e : fs::directory_iterator(f.songFolder()))
            EXPECT_EQ(e.path().filename().string()[0] == '.', false) << context << ": " << e.path();
        // With no entry added, the edit list must be the same text as before. If one track had
        // already gone in when memory ran out, the text may differ, so it is compared only in the
        // first case.
        if (f.entryLines().empty()) {
            EXPECT_EQ(f.adlText(), adlBefore) << context;
        }
    }
    // Guards against a sweep that proves nothing: at least the failures at writes 1 and 4 must
    // really have happened.
    EXPECT_GT(thrown, 1);
}
