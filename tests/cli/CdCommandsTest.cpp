/*
 * Runs the CD commands inside the test process and checks their exit status, their messages, the
 * image files on disk and the requests that reach a drive. CdCli puts a scripted drive service in
 * front of the real image drive, so scripted drives take the first indexes and the disc image the
 * one after them. A test sets up the fake, calls run, then reads the caught text and the fake's
 * records. Status 0 is success, 1 a refusal or a failed operation, 2 wrong usage, 130 a cancel and
 * -1 a command that is not handled here.
 */
#include "cli/CdCommands.h"
#include "linux/CompositeDiscRecording.h"
#include "cd/CueBinDiscRecording.h"
#include "linux/LocalFileSystem.h"
#include "support/FakeDiscRecording.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>

using namespace sonnelo;
using sonnelo::test::FakeDiscRecording;
using sonnelo::test::WavBuilder;

namespace {

// One CD-audio sector: 588 stereo frames of 4 bytes make 2352 bytes, and 75 sectors play in one
// second, since 75 * 588 = 44100.
constexpr std::uint64_t kBlock = 2352;
constexpr std::size_t kSectorFrames = 588;
// 300 sectors at 75 a second, which is 176400 frames. A file of this length passes the length rule
// without --pad-short.
constexpr std::size_t kFourSeconds = 300 * kSectorFrames;  // the shortest CD track, in frames

// One command line run: the real composite of a scripted "real" service and the image
// drive, with stdout and stderr caught.
class CdCli {
public:
    CdCli()
    {
        auto fake = std::make_unique<FakeDiscRecording>();
        // Taken before the move below, after which the composite owns the fake; the pointer is
        // good for as long as m_disc lives.
        m_fake = fake.get();
        m_fake->m_measureFilesFlg = true;
        std::vector<std::unique_ptr<DiscRecording>> parts;
        // The order of the parts fixes the drive numbers: with two scripted drives they are 0 and
        // 1, and the disc image is 2.
        parts.push_back(std::move(fake));
        parts.push_back(std::make_unique<CueBinDiscRecording>());
        m_disc = std::make_unique<CompositeDiscRecording>(std::move(parts));
    }

    FakeDiscRecording& fake() { return *m_fake; }
    // The flag belongs to the whole object and run does not reset it, so once set it also counts
    // for later runs.
    std::atomic<bool>& cancel() { return m_cancelFlg; }

    // Each call replaces the text of the one before, so a test has to check out() and err() before
    // it runs the next command.
    int run(const std::string& command, const std::vector<std::string>& args, bool terminal = false)
    {
        char* outBuf = nullptr;
        char* errBuf = nullptr;
        std::size_t outLen = 0;
        std::size_t errLen = 0;
        FILE* out = ::open_memstream(&outBuf, &outLen);
        FILE* err = ::open_memstream(&errBuf, &errLen);
        const int status = cli::runCdCommand(command, args, *m_disc, m_fs, out, err, m_cancelFlg, terminal);
        // open_memstream fills in the buffer and its length when the stream is flushed or closed,
        // so both are closed before the text is copied. The buffers are allocated with malloc and
        // belong to the caller, hence the free calls.
        std::fclose(out);
        std::fclose(err);
        m_out.assign(outBuf, outLen);
        m_err.assign(errBuf, errLen);
        std::free(outBuf);
        std::free(errBuf);
        return status;
    }

    const std::string& out() const { return m_out; }
    const std::string& err() const { return m_err; }

private:
    FakeDiscRecording* m_fake = nullptr;
    std::unique_ptr<DiscRecording> m_disc;
    LocalFileSystem m_fs;
    std::atomic<bool> m_cancelFlg{false};
    std::string m_out;
    std::string m_err;
};

// At 75 blocks a second the default is 79 minutes, 57 seconds and 74 blocks, ample for the short
// files used here; a test of the size rule passes its own figure.
MediaInfo blankCdr(std::uint32_t freeBlocks = 359849)
{
    MediaInfo media;
    media.type = "CDR";
    media.blank = true;
    media.freeBlocks = freeBlocks;
    return media;
}

// freeBlocks keeps its default, which the drives command prints as 0.
MediaInfo writtenCdrw()
{
    MediaInfo media;
    media.type = "CDRW";
    media.overwritable = true;
    media.erasable = true;
    return media;
}

// A CD-audio WAV file whose frames count up from base (left) and down (right).
std::string writeWav(const test::TempDir& dir, const std::string& name, std::int16_t base, std::size_t frames)
{
    std::vector<std::int16_t> samples;
    for (std::size_t f = 0; f < frames; ++f) {
        // The counter wraps at 16 bits, so frame 32768 counts as -32768. Tests that check a late
        // frame cast in the same way: frame 178164 from base 100 gives 100 - 18444 = -18344.
        samples.push_back(static_cast<std::int16_t>(base + static_cast<std::int16_t>(f)));
        samples.push_back(static_cast<std::int16_t>(-base - static_cast<std::int16_t>(f)));
    }
    const std::string path = dir.file(name);
    WavBuilder()
        .fmt(2, 44100, 16)
        .chunk("LIST", test::Bytes(8, 'i'))
        .data(WavBuilder::pcm16(samples))
        .write(path);
    return path;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(CdCommands, OtherCommandsAreNotTheirs)
{
    CdCli cli;
    // -1 tells the caller that the command belongs elsewhere; it is distinct from the statuses 0,
    // 1, 2 and 130 of the commands handled here.
    EXPECT_EQ(cli.run("import", {}), -1);
    EXPECT_EQ(cli.run("volumes", {}), -1);
}

TEST(CdCommands, DrivesListsEveryDriveWithItsMedium)
{
    CdCli cli;
    cli.fake().addDrive("ACME", "Burner 1", blankCdr());
    cli.fake().addDrive("ACME", "Burner 2", writtenCdrw());
    // A problem with one device goes to stderr and does not spoil the list: the status stays 0 and
    // stdout holds only the tab-separated lines.
    cli.fake().m_strDrivesProblem = "No CD drive can be used: /dev/sr2 cannot be opened (permission denied).";
    EXPECT_EQ(cli.run("drives", {}), 0);
    // The columns are index, name, medium, state and free blocks. The image drive's 360000 blocks
    // are 80 minutes: 80 * 60 * 75.
    EXPECT_EQ(cli.out(), "0\tACME Burner 1\tCDR\tBLANK\t359849\n"
                         "1\tACME Burner 2\tCDRW\tOverwritable\t0\n"
                         "2\tDisc image (CUE/BIN)\tCDR\tBLANK\t360000\n");
    EXPECT_TRUE(contains(cli.err(), "permission denied"));
    EXPECT_EQ(cli.run("drives", {"extra"}), 2);
}

TEST(CdCommands, DrivesListsADriveThatCannotBeAskedWithTheReason)
{
    CdCli cli;
    cli.fake().addDrive("ACME", "Burner", blankCdr());
    // addDrive was given a blank CD-R, but a drive that cannot answer is listed as Unknown with an
    // empty state and 0 blocks, so a stale medium is not shown.
    cli.fake().m_arrayDrive[0].mediaProblem = "The drive /dev/sr0 is busy with another operation.";
    EXPECT_EQ(cli.run("drives", {}), 0);
    EXPECT_EQ(cli.out(), "0\tACME Burner\tUnknown\t\t0\n"
                         "1\tDisc image (CUE/BIN)\tCDR\tBLANK\t360000\n");
    EXPECT_TRUE(contains(cli.err(), "The drive /dev/sr0 is busy with another operation.")) << cli.err();
}

TEST(CdCommands, ImageOfTheFilesWithTheirPreGaps)
{
    test::TempDir dir;
    // 303 whole sectors and one frame more, so the track takes 304 sectors and the last of them
    // holds 587 frames of padding.
    const std::size_t aFrames = kFourSeconds + 588 * 3 + 1;
    const std::string a = writeWav(dir, "a.wav", 100, aFrames);
    const std::string b = writeWav(dir, "b.WAV", 5000, kFourSeconds + 588 * 2);
    CdCli cli;
    const std::string cue = dir.file("disc.cue");
    ASSERT_EQ(cli.run("cd-image", {cue, a, b}), 0) << cli.err();
    EXPECT_EQ(cli.out(), "The disc image was written.\n");

    // Track 1 from the first byte; track 2 after its 2 s of silence.
    const test::Bytes bin = test::readFileBytes(dir.file("disc.bin"));
    // Sector 454, which the sheet below writes as 00:06:04, since 454 = 6 * 75 + 4. The silence
    // begins at sector 304, or 00:04:04.
    const std::size_t t2 = (304 + 150) * kBlock;
    ASSERT_EQ(bin.size(), t2 + 302 * kBlock);
    EXPECT_EQ(static_cast<std::int16_t>(test::le16At(bin, 0)), 100);
    EXPECT_EQ(static_cast<std::int16_t>(test::le16At(bin, 2)), -100);
    EXPECT_EQ(static_cast<std::int16_t>(test::le16At(bin, (aFrames - 1) * 4)),
              static_cast<std::int16_t>(100 + static_cast<std::int16_t>(aFrames - 1)));
    EXPECT_EQ(test::le16At(bin, aFrames * 4), 0);  // padding of track 1's last sector
    EXPECT_EQ(test::le16At(bin, t2 - 2), 0);
    EXPECT_EQ(static_cast<std::int16_t>(test::le16At(bin, t2)), 5000);
    std::ifstream in(cue);
    const std::string sheet((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each track titled by its file name.
    EXPECT_EQ(sheet, "FILE \"disc.bin\" BINARY\n"
                     "  TRACK 01 AUDIO\n    TITLE \"a\"\n    INDEX 01 00:00:00\n"
                     "  TRACK 02 AUDIO\n    TITLE \"b\"\n    INDEX 00 00:04:04\n    INDEX 01 00:06:04\n");

    // The sheet is also read by cdrdao where that is installed; elsewhere this check is passed
    // over. The cd is needed because the sheet names disc.bin without a folder.
    if (std::system("command -v cdrdao >/dev/null 2>&1") == 0) {
        const std::string check =
            "cd '" + dir.path().string() + "' && cdrdao show-toc disc.cue >/dev/null 2>&1";
        EXPECT_EQ(std::system(check.c_str()), 0);
    }

    // --pregap 0: the tracks follow one another.
    ASSERT_EQ(cli.run("cd-image", {"--pregap", "0", "--yes", cue, a, b}), 0) << cli.err();
    EXPECT_EQ(test::readFileBytes(dir.file("disc.bin")).size(), (304 + 302) * kBlock);
}

TEST(CdCommands, AnExistingImageIsReplacedOnlyWithYes)
{
    test::TempDir dir;
    const std::string a = writeWav(dir, "a.wav", 1, kFourSeconds);
    const std::string cue = dir.file("disc.cue");
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // command looks for the file.
    std::ofstream(cue) << "mine";
    CdCli cli;
    // Only the sheet exists, and that is enough for the refusal. Its old text must be intact
    // afterwards, and no disc.bin may be left beside it.
    EXPECT_EQ(cli.run("cd-image", {cue, a}), 1);
    EXPECT_TRUE(contains(cli.err(), "already exists")) << cli.err();
    EXPECT_TRUE(contains(cli.err(), "[Cancel]"));
    EXPECT_EQ(test::readFileBytes(cue), test::Bytes({'m', 'i', 'n', 'e'}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("disc.bin")));
    EXPECT_EQ(cli.run("cd-image", {"--yes", cue, a}), 0) << cli.err();
    // 300 sectors: the default pre-gap of 150 is not stored in the file for the first track.
    EXPECT_EQ(test::readFileBytes(dir.file("disc.bin")).size(), 300 * kBlock);
}

TEST(CdCommands, BurnAsksAndGoesAheadOnlyWithYes)
{
    test::TempDir dir;
    const std::string a = writeWav(dir, "a.wav", 1, kFourSeconds);
    const std::string b = writeWav(dir, "b.wav", 2, kFourSeconds * 2);
    CdCli cli;
    cli.fake().addDrive("ACME", "Burner", blankCdr());

    // Without --yes the question is printed and answered with [Cancel], and the run ends with 1
    // before any burn is started.
    EXPECT_EQ(cli.run("burn", {a, b}), 1);
    EXPECT_TRUE(contains(cli.err(), "Burn 2 tracks to the disc in ACME Burner?")) << cli.err();
    EXPECT_TRUE(contains(cli.err(), "[Cancel]"));
    EXPECT_TRUE(contains(cli.err(), "use --yes"));
    EXPECT_TRUE(cli.fake().m_burns.empty());

    ASSERT_EQ(cli.run("burn", {"--yes", "--pregap", "3", a, b}), 0) << cli.err();
    EXPECT_EQ(cli.out(), "The disc was written.\n");
    ASSERT_EQ(cli.fake().m_burns.size(), 1u);
    // The request is what the command handed to the drive, so the checks below cover how files and
    // options were turned into tracks.
    const BurnRequest& request = cli.fake().m_burns[0].second;
    EXPECT_EQ(cli.fake().m_burns[0].first, 0);
    ASSERT_EQ(request.tracks.size(), 2u);
    EXPECT_EQ(request.tracks[0].audio.filePath, a);
    EXPECT_EQ(request.tracks[1].audio.filePath, b);
    // 352800 frames of 4 bytes are 1411200 bytes. The WAV header and the LIST chunk are not
    // counted.
    EXPECT_EQ(request.tracks[1].audio.dataBytes, kFourSeconds * 2 * 4);
    EXPECT_EQ(request.tracks[1].audio.silenceBytes, 0u);
    // 3 seconds at 75 blocks a second. In a burn request track 1 carries its full pre-gap like the
    // others, whereas an image file leaves the first 150 blocks of it out.
    EXPECT_EQ(request.tracks[0].preGapBlocks, 225u);
    EXPECT_EQ(request.tracks[1].preGapBlocks, 225u);
}

TEST(CdCommands, SimulateAndCdTextReachTheBurn)
{
    test::TempDir dir;
    const std::string a = writeWav(dir, "01 Intro.wav", 1, kFourSeconds);
    CdCli cli;
    cli.fake().addDrive("ACME", "Burner", blankCdr());
    // A simulation leaves the disc as it was: it asks nothing, and says that nothing was written.
    ASSERT_EQ(cli.run("burn", {"--simulate", "--title", "Album \u00e9t\u00e9", "--performer", "Band", a}), 0)
        << cli.err();
    EXPECT_EQ(cli.out(),
              "The simulated burn finished; the laser was off and nothing was written to the disc.\n");
    ASSERT_EQ(cli.fake().m_burns.size(), 1u);
    // Read before the next run, which adds a record and may move the earlier ones.
    const BurnRequest& request = cli.fake().m_burns[0].second;
    EXPECT_TRUE(request.simulate);
    EXPECT_EQ(request.title, "Album \u00e9t\u00e9");
    EXPECT_EQ(request.performer, "Band");
    // The track's title is its file name without folder and extension; --title sets the album's
    // title only.
    EXPECT_EQ(request.tracks[0].title, "01 Intro");

    ASSERT_EQ(cli.run("burn", {"--yes", a}), 0) << cli.err();
    // The fake records simulated burns too, so the real one is its second record.
    EXPECT_FALSE(cli.fake().m_burns[1].second.simulate);
    EXPECT_EQ(cli.out(), "The disc was written.\n");

    // A failed simulation must still say that the disc is untouched, and then give the drive's
    // reason.
    cli.fake().m_burnResult = Result::failure("No disc");
    EXPECT_EQ(cli.run("burn", {"--simulate", a}), 1);
    EXPECT_TRUE(contains(cli.err(), "The simulated burn failed; nothing was written to the disc: No disc"))
        << cli.err();
}

TEST(CdCommands, ASimulatedImageWritesNoFile)
{
    test::TempDir dir;
    const std::string a = writeWav(dir, "a.wav", 1, kFourSeconds * 2);
    CdCli cli;
    const std::string cue = dir.file("disc.cue");
    // 600 * 2352 = 1411200 bytes, which is 1.4 in decimal megabytes; in units of 1048576 bytes it
    // would read 1.3.
    ASSERT_EQ(cli.run("cd-image", {"--simulate", cue, a}), 0) << cli.err();
    // 600 sectors of 2352 bytes.
    EXPECT_EQ(cli.out(), "The image would take 1.4 MB; nothing was written.\n");
    EXPECT_FALSE(std::filesystem::exists(cue));
    EXPECT_FALSE(std::filesystem::exists(dir.file("disc.bin")));

    // The cue sheet cannot hold a double quote: refused before anything is written.
    EXPECT_EQ(cli.run("cd-image", {"--title", "say \"hi\"", cue, a}), 1);
    EXPECT_TRUE(contains(cli.err(), "cannot contain a double quote or a line break")) << cli.err();
    EXPECT_FALSE(std::filesystem::exists(cue));

    // Neither the simulation nor the refused run left a file, so this run needs no --yes.
    ASSERT_EQ(cli.run("cd-image", {"--title", "Album", "--performer", "Band", cue, a}), 0) << cli.err();
    const test::Bytes sheet = test::readFileBytes(cue);
    // Position 0 is required: the album's title and performer are the first lines of the sheet,
    // ahead of the FILE line.
    EXPECT_EQ(std::string(sheet.begin(), sheet.end()).find("TITLE \"Album\"\nPERFORMER \"Band\"\n"), 0u);
}

TEST(CdCommands, AnImageWithATrackUnderFourSecondsNeedsPadShort)
{
    test::TempDir dir;
    const std::string a = writeWav(dir, "a.wav", 100, kFourSeconds);
    // 110250 frames are 187.5 sectors, so the samples end in the middle of a sector and the
    // silence has to begin right there, not at the next sector.
    const std::size_t introFrames = 44100 * 5 / 2;  // 2.5 s
    const std::string intro = writeWav(dir, "intro.wav", 7, introFrames);
    const std::string c = writeWav(dir, "c.wav", 900, kFourSeconds);
    CdCli cli;
    const std::string cue = dir.file("disc.cue");

    // Refused with the track named, for a real image and a simulated one alike.
    for (const bool simulate : {false, true}) {
        std::vector<std::string> args = {"--pregap", "3", cue, a, intro, c};
        if (simulate)
            args.insert(args.begin(), "--simulate");
        EXPECT_EQ(cli.run("cd-image", args), 1);
        EXPECT_EQ(cli.out(), "");
        // The whole text is compared, so no second message may appear. Tracks are counted from 1,
        // and the file is named without its folder.
        EXPECT_EQ(
            cli.err(),
            "sonnelo-cli: Track 2 (intro.wav) lasts 2.5 seconds; a CD track must last at least 4 seconds.\n"
            "sonnelo-cli: nothing written (use --pad-short to pad short tracks with silence to 4 seconds)\n");
        EXPECT_FALSE(std::filesystem::exists(cue));
        EXPECT_FALSE(std::filesystem::exists(dir.file("disc.bin")));
    }

    ASSERT_EQ(cli.run("cd-image", {"--pad-short", "--pregap", "3", cue, a, intro, c}), 0) << cli.err();
    EXPECT_EQ(cli.out(), "The disc image was written.\n"
                         "Track 2 (intro.wav) was padded with silence to 4 seconds.\n");
    // Track 1 (1 s of its 3 s pre-gap stored), track 2 after 3 s: its 2.5 s of samples,
    // then zeros to exactly 4 s; track 3 after 3 s.
    const test::Bytes bin = test::readFileBytes(dir.file("disc.bin"));
    // Of the first pre-gap's 225 sectors the image leaves out 150, so 75 remain. Track 2 then
    // starts at sector 600, or 00:08:00, and track 3 at sector 1125, or 00:15:00, as the sheet
    // below says.
    const std::size_t t2 = (75 + 300 + 225) * kBlock;
    const std::size_t t3 = t2 + (300 + 225) * kBlock;
    ASSERT_EQ(bin.size(), t3 + 300 * kBlock);
    EXPECT_EQ(static_cast<std::int16_t>(test::le16At(bin, t2)), 7);
    EXPECT_EQ(static_cast<std::int16_t>(test::le16At(bin, t2 + (introFrames - 1) * 4)),
              static_cast<std::int16_t>(7 + static_cast<std::int16_t>(introFrames - 1)));
    // The range covers the padding of track 2 and the pre-gap of track 3 in one go: 112.5 + 225
    // sectors of zeros.
    EXPECT_TRUE(std::all_of(bin.begin() + static_cast<std::ptrdiff_t>(t2 + introFrames * 4),
                            bin.begin() + static_cast<std::ptrdiff_t>(t3),
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(static_cast<std::int16_t>(test::le16At(bin, t3)), 900);
    std::ifstream in(cue);
    const std::string sheet((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(sheet, "FILE \"disc.bin\" BINARY\n"
                     "  TRACK 01 AUDIO\n    TITLE \"a\"\n    INDEX 00 00:00:00\n    INDEX 01 00:01:00\n"
                     "  TRACK 02 AUDIO\n    TITLE \"intro\"\n    INDEX 00 00:05:00\n    INDEX 01 00:08:00\n"
                     "  TRACK 03 AUDIO\n    TITLE \"c\"\n    INDEX 00 00:12:00\n    INDEX 01 00:15:00\n");
    if (std::system("command -v cdrdao >/dev/null 2>&1") == 0) {
        // cdrdao's check refuses an unpadded track: "Length is shorter than 4 seconds.", status 1.
        const std::string check = "cd '" + dir.path().string() + "' && cdrdao toc-info disc.cue 2>&1";
        // popen is used because the tool's words are checked as well as its status; 2>&1 joins its
        // stderr to them. The pipe is read to its end before pclose, so the tool is not cut off
        // while it still writes, and 0 from pclose means it exited with 0.
        FILE* pipe = ::popen(check.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string said;
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            said.append(chunk, n);
        EXPECT_EQ(::pclose(pipe), 0) << said;
        EXPECT_FALSE(contains(said, "shorter than 4 seconds")) << said;
        EXPECT_TRUE(contains(said, "3 tracks")) << said;
    }
}

TEST(CdCommands, ABurnWithATrackUnderFourSecondsNeedsPadShort)
{
    CdCli cli;
    cli.fake().addDrive("ACME", "Burner", blankCdr());
    // The fake is told the names with their sample data in bytes, so no WAV file has to be on disk
    // for this test.
    cli.fake().addAudioFile("/m/long.wav", 300 * kBlock);
    // 4 blocks last 4 / 75 = 0.053 seconds. That is below the one decimal the message shows, so
    // the text says less than 0.1 and not 0.0.
    cli.fake().addAudioFile("/m/blip.wav", 4 * kBlock);
    EXPECT_EQ(cli.run("burn", {"--yes", "/m/long.wav", "/m/blip.wav"}), 1);
    EXPECT_TRUE(contains(cli.err(),
                         "Track 2 (blip.wav) lasts less than 0.1 seconds; a CD track must last at least "
                         "4 seconds."))
        << cli.err();
    EXPECT_TRUE(contains(cli.err(), "use --pad-short")) << cli.err();
    EXPECT_TRUE(cli.fake().m_burns.empty());

    ASSERT_EQ(cli.run("burn", {"--yes", "--pad-short", "/m/long.wav", "/m/blip.wav"}), 0) << cli.err();
    EXPECT_EQ(cli.out(), "The disc was written.\nTrack 2 (blip.wav) was padded with silence to 4 seconds.\n");
    ASSERT_EQ(cli.fake().m_burns.size(), 1u);
    const BurnRequest& request = cli.fake().m_burns[0].second;
    // Exactly 300 blocks is long enough, so --pad-short adds nothing to this track.
    EXPECT_EQ(request.tracks[0].audio.silenceBytes, 0u);
    EXPECT_EQ(request.tracks[1].audio.dataBytes, 4 * kBlock);
    // 296 blocks, or 696192 bytes, bring the track to 300. The silence is counted apart from
    // dataBytes, which still gives what the file itself holds.
    EXPECT_EQ(request.tracks[1].audio.silenceBytes, (300 - 4) * kBlock);
    EXPECT_EQ(request.tracks[1].preGapBlocks, 150u);  // the pre-gap stays as it was
}

TEST(CdCommands, TheImageNameEndsInCueInAnyCase)
{
    test::TempDir dir;
    const std::string a = writeWav(dir, "a.wav", 1, kFourSeconds);
    CdCli cli;
    // Each accepted name has its own stem, so a .bin written for one case cannot satisfy the check
    // of the next. A bare .cue has no stem and is refused, as is a name with .cue anywhere but at
    // its end.
    const struct {
        const char* name;
        bool accepted;
        const char* bin;
    } cases[] = {
        {"o.Cue", true, "o.bin"}, {"p.CUE", true, "p.bin"}, {"q.cue", true, "q.bin"},
        {".cue", false, ".bin"},  {"r.bin", false, ""},     {"s.cue.txt", false, ""},
    };
    for (const auto& c : cases) {
        const std::string cue = dir.file(c.name);
        // A bad name is wrong usage and gives 2, unlike the 1 for an image that already exists.
        EXPECT_EQ(cli.run("cd-image", {cue, a}), c.accepted ? 0 : 2) << c.name << ": " << cli.err();
        EXPECT_EQ(std::filesystem::exists(cue), c.accepted) << c.name;
        if (c.accepted)
            EXPECT_TRUE(std::filesystem::exists(dir.file(c.bin))) << c.name;
        else
            EXPECT_TRUE(contains(cli.err(), "the image's name must end in .cue: " + cue)) << cli.err();
    }
}

TEST(CdCommands, TrackRulesOfThePanel)
{
    CdCli cli;
    // 1000 blocks last 13.3 seconds, which the messages show as 0:13.
    cli.fake().addDrive("ACME", "Small", blankCdr(1000));
    // More than a signed 32-bit number holds (2147483647), so the size rule has to work with
    // unsigned or wider counts to accept a burn on this drive.
    cli.fake().addDrive("ACME", "Big", blankCdr(4000000000u));
    cli.fake().addAudioFile("/m/750.wav", 750 * kBlock);
    cli.fake().addAudioFile("/m/75.wav", 75 * kBlock);
    cli.fake().addAudioFile("/m/4s.wav", 300 * kBlock);

    const struct {
        std::vector<std::string> args;
        const char* alert;
    } cases[] = {
        // 975 blocks fit 1000; the second file's 300 more do not. Both figures are said.
        {{"--yes", "/m/750.wav", "/m/75.wav"},
         "sonnelo-cli: Total write size are too large.: The tracks take 0:17, the disc holds 0:13.\n"},
        // Added with 2 s, then measured with the real pre-gap: 750 + 4 * 75 > 1000.
        {{"--yes", "--pregap", "4", "/m/750.wav"},
         "sonnelo-cli: Total write size are too large.: The tracks take 0:14, the disc holds 0:13.\n"},
        {{"--yes", "/m/750.wav", "/m/gone.wav"},
         "sonnelo-cli: Source file for track 2 was not found, or could not be imported. Filename was /m/gone.wav"},
    };
    // These runs name no drive and so go to drive 0. The count of one burn checked after the loop
    // shows that none of the refused runs reached it.
    for (const auto& c : cases) {
        EXPECT_EQ(cli.run("burn", c.args), 1);
        EXPECT_TRUE(contains(cli.err(), c.alert)) << cli.err();
    }
    EXPECT_EQ(cli.run("burn", {"--yes", "--pregap", "2", "/m/750.wav"}), 0) << cli.err();  // 900 fits
    ASSERT_EQ(cli.fake().m_burns.size(), 1u);

    // Drive 1 is needed because 99 tracks of 300 + 150 blocks come to 44550, far over the 1000 of
    // drive 0. With this much space only the number of tracks can stop the burn.
    std::vector<std::string> hundred = {"--yes", "--drive", "1"};
    for (int i = 0; i < 100; ++i)
        hundred.push_back("/m/4s.wav");
    EXPECT_EQ(cli.run("burn", hundred), 1);
    EXPECT_TRUE(contains(cli.err(), "sonnelo-cli: Track over flow.")) << cli.err();
    // Leaves 99 tracks, the most an audio CD can hold.
    hundred.pop_back();
    EXPECT_EQ(cli.run("burn", hundred), 0) << cli.err();
    EXPECT_EQ(cli.fake().m_burns.back().second.tracks.size(), 99u);
}

TEST(CdCommands, OnlyMonoAndStereoFilesAreTracks)
{
    test::TempDir dir;
    const std::string six = dir.file("six.wav");
    // 1200 bytes are 100 frames of six 16-bit channels. That is also far too short for a track,
    // but the message must be about the channels.
    WavBuilder().fmt(6, 44100, 16).data(WavBuilder::pattern(1200)).write(six);
    CdCli cli;
    cli.fake().addDrive("ACME", "Burner", blankCdr());
    EXPECT_EQ(cli.run("burn", {"--yes", six}), 1);
    EXPECT_TRUE(contains(
        cli.err(),
        "Source file for track 1 (six.wav) could not be read: 6 channels; a CD track takes mono or stereo"))
        << cli.err();
    EXPECT_TRUE(cli.fake().m_burns.empty());

    // A mono file at another rate is a track, converted while it is written.
    const std::string mono = dir.file("mono.wav");
    // 5 seconds of 48000 frames with 2 bytes each. At the CD rate that is 220500 frames, so
    // frames() gives the length after conversion and not the file's own 240000.
    WavBuilder().fmt(1, 48000, 16).data(WavBuilder::pattern(48000 * 2 * 5)).write(mono);
    EXPECT_EQ(cli.run("burn", {"--yes", mono}), 0) << cli.err();
    ASSERT_EQ(cli.fake().m_burns.size(), 1u);
    const AudioTrack& track = cli.fake().m_burns[0].second.tracks[0].audio;
    EXPECT_TRUE(track.converts);
    EXPECT_EQ(track.frames(), 44100u * 5);
}

TEST(CdCommands, CdImageNamesWhyAFileCannotBeATrack)
{
    test::TempDir dir;
    // One sector is far under 4 seconds, yet the case that uses this file expects only the message
    // about six.wav: a file that cannot be read is told before a track that is too short.
    const std::string good = writeWav(dir, "a.wav", 1, 588);
    const std::string fifo = dir.file("fifo.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string six = dir.file("six.wav");
    WavBuilder().fmt(6, 48000, 16).data(WavBuilder::pattern(1200)).write(six);
    const std::string cut = dir.file("cut.wav");
    // The header of a plain PCM file takes 44 bytes, so a cut at 40 falls inside it.
    WavBuilder().fmt(2, 44100, 16).data(WavBuilder::pattern(4000)).truncate(40).write(cut);
    const std::string empty = dir.file("empty.wav");
    test::writeFileBytes(empty, {});
    const struct {
        std::vector<std::string> files;
        std::string alert;
    } cases[] = {
        // A FIFO with no writer is refused at once, never waited on.
        {{fifo},
         "sonnelo-cli: Source file for track 1 (fifo.wav) could not be read: it is a FIFO, not a "
         "regular file\n"},
        {{good, six},
         "sonnelo-cli: Source file for track 2 (six.wav) could not be read: 6 channels; a CD track takes mono "
         "or stereo\n"},
        {{cut},
         "sonnelo-cli: Source file for track 1 (cut.wav) could not be read: the header is cut short\n"},
        {{empty},
         "sonnelo-cli: Source file for track 1 (empty.wav) could not be read: no audio, the file is "
         "empty\n"},
        {{dir.file("gone.wav")},
         "sonnelo-cli: Source file for track 1 was not found, or could not be imported. "
         "Filename was " +
             dir.file("gone.wav") + "\n"},
    };
    // The cases share one image name. Each of them is refused, so neither the sheet nor its .bin
    // may appear at any point.
    const std::string cue = dir.file("disc.cue");
    for (const auto& c : cases) {
        CdCli cli;
        std::vector<std::string> args = {cue};
        args.insert(args.end(), c.files.begin(), c.files.end());
        EXPECT_EQ(cli.run("cd-image", args), 1) << c.alert;
        EXPECT_EQ(cli.err(), c.alert);
        EXPECT_EQ(cli.out(), "");
        EXPECT_FALSE(std::filesystem::exists(cue));
        EXPECT_FALSE(std::filesystem::exists(dir.file("disc.bin")));
    }
}

TEST(CdCommands, BurnResultsFailureAndCancel)
{
    CdCli cli;
    cli.fake().addDrive("ACME", "Burner", blankCdr());
    cli.fake().addAudioFile("/m/a.wav", 300 * kBlock);

    // The drive's own reason has to reach the user behind the general message.
    cli.fake().m_burnResult = Result::failure("SCSI error on write");
    EXPECT_EQ(cli.run("burn", {"--yes", "/m/a.wav"}), 1);
    EXPECT_TRUE(contains(cli.err(), "The disc could not be written: SCSI error on write")) << cli.err();

    // Ctrl-C reaches the running burn through the cancel flag.
    cli.fake().m_duringOperation = [](const std::atomic<bool>& cancel) -> std::optional<Result> {
        if (cancel.load())
            return Result::cancelled();
        return std::nullopt;
    };
    // Set before the run, so the burn finds it at its first look. The SCSI failure is still
    // scripted as well, and the cancel must win over it: 130 is 128 + 2, the status shells give a
    // program ended by Ctrl-C.
    cli.cancel().store(true);
    EXPECT_EQ(cli.run("burn", {"--yes", "/m/a.wav"}), 130);
    EXPECT_TRUE(contains(cli.err(), "The burn was cancelled.")) << cli.err();
}

TEST(CdCommands, ProgressShowsThePhaseOnATerminal)
{
    CdCli cli;
    cli.fake().addDrive("ACME", "Burner", blankCdr());
    cli.fake().addAudioFile("/m/a.wav", 300 * kBlock);
    FakeDiscRecording& fake = cli.fake();
    // The hook keeps a reference to the fake, which is part of cli and so outlives the run.
    fake.m_duringOperation = [&fake](const std::atomic<bool>&) -> std::optional<Result> {
        DiscProgress p;
        p.phase = DiscProgress::Phase::Writing;
        p.track = 1;
        p.trackCount = 1;
        p.percent = 50;
        p.canCancel = true;
        fake.setProgress(p);
        // Holds the phase for 400 ms so that the command's display has time to pick it up. Without
        // the wait the reset below would follow at once and the phase could pass unseen.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        fake.setProgress(DiscProgress{});
        return std::nullopt;
    };
    EXPECT_EQ(cli.run("burn", {"--yes", "/m/a.wav"}, true), 0);
    EXPECT_TRUE(contains(cli.err(), "Writing track 1 of 1")) << cli.err();
    EXPECT_TRUE(contains(cli.err(), " 50%")) << cli.err();
}

TEST(CdCommands, EraseOnlyErasableDiscsAndOnlyWithYes)
{
    CdCli cli;
    cli.fake().addDrive("ACME", "Burner", blankCdr());
    cli.fake().addDrive("ACME", "Rewriter", writtenCdrw());

    // With no --drive the command takes drive 0. --yes answers the question but does not lift the
    // check of the medium.
    EXPECT_EQ(cli.run("erase", {"--yes"}), 1);  // a blank CD-R
    EXPECT_TRUE(contains(cli.err(), "cannot be erased (CDR, BLANK)")) << cli.err();
    EXPECT_EQ(cli.run("erase", {"--drive", "2", "--yes"}), 1);  // the image drive
    EXPECT_TRUE(cli.fake().m_erases.empty());

    // This disc can be erased, so the missing --yes is the only thing that stops the run.
    EXPECT_EQ(cli.run("erase", {"--drive", "1"}), 1);
    EXPECT_TRUE(
        contains(cli.err(), "Erase the disc in ACME Rewriter?: Everything on it will be lost. [Cancel]"))
        << cli.err();
    EXPECT_TRUE(cli.fake().m_erases.empty());

    EXPECT_EQ(cli.run("erase", {"--drive", "1", "--yes"}), 0) << cli.err();
    EXPECT_EQ(cli.out(), "The disc was erased.\n");
    // The fake is given the same index as the command line, because its drives come first in the
    // composite.
    EXPECT_EQ(cli.fake().m_erases, std::vector<int>{1});

    // Once the operation itself fails the status is 1, and the drive's words follow the general
    // message.
    cli.fake().m_eraseResult = Result::failure("Drive reports error");
    EXPECT_EQ(cli.run("erase", {"--drive", "1", "--yes"}), 1);
    EXPECT_TRUE(contains(cli.err(), "The disc could not be erased: Drive reports error")) << cli.err();
}

TEST(CdCommands, Eject)
{
    CdCli cli;
    cli.fake().addDrive("ACME", "Burner", blankCdr());
    EXPECT_EQ(cli.run("eject", {}), 0);
    EXPECT_EQ(cli.fake().m_ejects, std::vector<int>{0});
    cli.fake().m_ejectResult = Result::failure("Tray is locked");
    EXPECT_EQ(cli.run("eject", {"--drive", "0"}), 1);
    EXPECT_TRUE(contains(cli.err(), "Tray is locked"));
    // A failure that carries no reason must still tell the user something, so the message names
    // the drive instead.
    cli.fake().m_ejectResult = Result::failure("");
    EXPECT_EQ(cli.run("eject", {"--drive", "0"}), 1);
    EXPECT_TRUE(contains(cli.err(), "sonnelo-cli: the disc in ACME Burner was not ejected")) << cli.err();
    // Only one drive is scripted here, so index 1 is the disc image. It must give some reason, but
    // its wording is left open.
    EXPECT_EQ(cli.run("eject", {"--drive", "1"}), 1);  // the image drive has no disc
    EXPECT_NE(cli.err(), "");
    // 7 is a well-formed index without a drive, which is a failure with status 1; a malformed one
    // such as -1 is wrong usage and gives 2.
    EXPECT_EQ(cli.run("eject", {"--drive", "7"}), 1);
    EXPECT_TRUE(contains(cli.err(), "there is no drive 7"));
}

TEST(CdCommands, UsageErrors)
{
    CdCli cli;
    // One scripted drive makes index 1 the disc image, which the table expects burn to turn away
    // with a pointer to cd-image.
    cli.fake().addDrive("ACME", "Burner", blankCdr());
    // The files named here are not registered with the fake, and the error text is compared whole,
    // so the arguments have to be judged before a file is looked at. 65536 is one over the largest
    // pre-gap. An option that follows --pregap or --title is not taken as its value, so even
    // --help after --title reports the missing text.
    const struct {
        const char* command;
        std::vector<std::string> args;
        const char* problem;  // the line is "sonnelo-cli: COMMAND: PROBLEM; see sonnelo-cli --help"
    } cases[] = {
        {"burn", {}, "missing FILE"},
        {"burn", {"--pregap", "x", "/m/a.wav"}, "--pregap needs whole seconds from 0 to 65535"},
        {"burn", {"--pregap", "65536", "/m/a.wav"}, "--pregap needs whole seconds from 0 to 65535"},
        {"burn", {"--pregap"}, "--pregap needs whole seconds from 0 to 65535"},
        {"burn", {"--pregap", "--yes", "/m/a.wav"}, "--pregap needs whole seconds from 0 to 65535"},
        {"burn", {"--pregap=", "/m/a.wav"}, "--pregap needs whole seconds from 0 to 65535"},
        {"burn", {"--drive", "-1", "/m/a.wav"}, "--drive needs a drive index (see sonnelo-cli drives)"},
        {"burn", {"--fast", "/m/a.wav"}, "unknown option --fast"},
        {"burn", {"-f", "/m/a.wav"}, "unknown option -f"},
        {"burn", {"--yes=no", "/m/a.wav"}, "--yes takes no value"},
        {"burn",
         {"--drive", "1", "/m/a.wav"},
         "drive 1 is the disc image: write it with cd-image OUT.cue FILE..."},
        {"cd-image", {}, "missing OUT.cue and FILE"},
        {"cd-image", {"/tmp/out.cue"}, "missing FILE"},
        {"cd-image", {"/tmp/out.bin", "/m/a.wav"}, "the image's name must end in .cue: /tmp/out.bin"},
        {"cd-image", {"--drive", "0", "/tmp/out.cue", "/m/a.wav"}, "unknown option --drive"},
        {"eject", {"--yes"}, "unknown option --yes"},
        {"burn", {"/m/a.wav", "--title"}, "--title needs a text"},
        {"burn", {"--title", "--help", "/m/a.wav"}, "--title needs a text"},
        {"cd-image", {"/tmp/out.cue", "/m/a.wav", "--performer"}, "--performer needs a text"},
        {"erase", {"--simulate"}, "unknown option --simulate"},
        {"erase", {"file"}, "unexpected argument file"},
        {"drives", {"--drive", "0"}, "unknown option --drive"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cli.run(c.command, c.args), 2) << c.problem;
        EXPECT_EQ(cli.err(),
                  std::string("sonnelo-cli: ") + c.command + ": " + c.problem + "; see sonnelo-cli --help\n");
        EXPECT_EQ(cli.out(), "");
    }
    // Checked once for the whole table, as the same fake served all the cases.
    EXPECT_TRUE(cli.fake().m_burns.empty());
}

TEST(CdCommands, HelpPrintsTheCommandsUsageAndDoesNothing)
{
    CdCli cli;
    cli.fake().addDrive("ACME", "Burner", blankCdr());
    // Each command also gets a file name. drives and erase refuse such an argument otherwise, so
    // the request for help has to win over the check of the arguments.
    for (const char* command : {"drives", "cd-image", "burn", "erase", "eject"}) {
        for (const char* help : {"--help", "-h"}) {
            EXPECT_EQ(cli.run(command, {"/m/a.wav", help}), 0) << command;
            // rfind with position 0 can match only at the very start, so the output has to begin
            // with this command's own usage.
            EXPECT_EQ(cli.out().rfind(std::string("usage:\n  sonnelo-cli ") + command + " ", 0), 0u)
                << cli.out();
            EXPECT_EQ(cli.err(), "");
        }
    }
    EXPECT_TRUE(cli.fake().m_burns.empty());
    EXPECT_TRUE(cli.fake().m_erases.empty());
}

// A value that begins with "--" is never the value of the option before it, so a
// forgotten one is told; after "=" it is.
TEST(CdCommands, ATextThatBeginsWithTwoDashesIsGivenAfterEquals)
{
    test::TempDir dir;
    // Both files last one sector, hence --pad-short in the command below.
    const std::string a = writeWav(dir, "01 Intro.wav", 1, 588);
    const std::string dashed = writeWav(dir, "--02.wav", 1, 588);
    CdCli cli;
    cli.fake().addDrive("ACME", "Burner", blankCdr());
    // -x- is taken after a space because it begins with a single dash, whereas --Live-- needs the
    // equals sign. The lone -- ends the options, and the arguments after it are files.
    ASSERT_EQ(
        cli.run("burn", {"--yes", "--pad-short", "--title=--Live--", "--performer", "-x-", "--pregap=0", "--", a, dashed}),
        0)
        << cli.err();
    ASSERT_EQ(cli.fake().m_burns.size(), 1u);
    const BurnRequest& request = cli.fake().m_burns[0].second;
    EXPECT_EQ(request.title, "--Live--");
    EXPECT_EQ(request.performer, "-x-");
    ASSERT_EQ(request.tracks.size(), 2u);
    // The title is made from the file name alone, and its leading dashes are kept.
    EXPECT_EQ(request.tracks[1].title, "--02");
    // A pre-gap of 0 is a value in its own right and is not replaced by the default of 150 blocks.
    EXPECT_EQ(request.tracks[1].preGapBlocks, 0u);
}
