/*
 * Burns CUE/BIN disc images into temporary folders and compares them with byte positions and sheet
 * texts worked out by hand and, where installed, with what cdrdao and cuebreakpoints read from
 * them. The usual path is writeTrack for a sample file of predictable values, writeImage for the
 * burn, then readText with sampleAt and allZero on the .bin. Positions are whole sectors, so a
 * track that ends inside one is followed by zeros to its end. Pre-gaps are counted in sectors too,
 * and of the first one only the part above 150 is stored. The cancel and failure tests list the
 * folder afterwards, so a leftover file fails them.
 */
#include "cd/CueBinDiscRecording.h"
#include "cd/CueSheet.h"
#include "cd/PcmSectorReader.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

using namespace sonnelo;

namespace {

// Bytes of an audio sector: 588 stereo frames of 4 bytes. 75 sectors hold 44100 frames, one
// second, which is why pre-gaps below are multiples of 75.
constexpr std::uint64_t kSector = 2352;

// A raw sample file: a 44-byte header, then stereo frames whose left sample is
// (base + frame) and right sample its negation, little-endian.
AudioTrack writeTrack(const std::string& path, std::int16_t base, std::uint64_t frames,
                      std::uint64_t extraBytes = 0)
{
    std::ofstream out(path, std::ios::binary);
    // Filler, not a real WAV header: the image can come out right only by the offset and length of
    // the returned AudioTrack, not by parsing the file.
    const std::string header(44, 'h');
    out.write(header.data(), 44);
    for (std::uint64_t f = 0; f < frames; ++f) {
        // The cast of f wraps above 32767. The five-second tracks of 220500 frames do wrap, but
        // their tests look at positions and not at sample values; the tests that read samples stay
        // far below the limit.
        const std::int16_t left = static_cast<std::int16_t>(base + static_cast<std::int16_t>(f));
        const std::int16_t right = static_cast<std::int16_t>(-left);
        // Split by hand, low byte first, so the file is the same on a host of either byte order. A
        // left sample of 1000 (0x03E8) gives E8 03, its right one of -1000 (0xFC18) gives 18 FC.
        const unsigned char b[4] = {
            static_cast<unsigned char>(left & 0xFF), static_cast<unsigned char>((left >> 8) & 0xFF),
            static_cast<unsigned char>(right & 0xFF), static_cast<unsigned char>((right >> 8) & 0xFF)};
        out.write(reinterpret_cast<const char*>(b), 4);
    }
    const std::string tail(extraBytes, 'T');  // bytes after the data chunk: never in the image
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    // The length leaves the tail out: 5883 frames declare 23532 bytes even when 500 more follow in
    // the file.
    return AudioTrack{path, 44, frames * 4};
}

// A file that cannot be opened reads as an empty string, so a comparison with the expected content
// fails instead of the test crashing.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The offset is in bytes, not frames, and offset + 1 must lie inside bin. Each byte passes through
// unsigned char because a signed char of 0x80 or more would be sign-extended and its ones would
// overwrite the high byte.
std::int16_t sampleAt(const std::string& bin, std::uint64_t offset)
{
    return static_cast<std::int16_t>(static_cast<unsigned char>(bin[offset]) |
                                     (static_cast<unsigned char>(bin[offset + 1]) << 8));
}

// The range is half open, from included and to not, and an empty one counts as zero. Nothing
// checks to against the size, so the callers assert the size of the image first.
bool allZero(const std::string& bin, std::uint64_t from, std::uint64_t to)
{
    for (std::uint64_t i = from; i < to; ++i)
        if (bin[i] != 0)
            return false;
    return true;
}

// The flag is fixed before the burn begins and cannot change during it, so cancelled = true stands
// for a cancel that is already there when the burn starts.
Result writeImage(const std::vector<DiscTrack>& tracks, const std::string& cue, bool cancelled = false)
{
    CueBinDiscRecording image;
    const std::atomic<bool> cancel{cancelled};
    return image.burn(0, BurnRequest{tracks, cue}, cancel);
}

}  // namespace

// The image poses as a single drive holding a blank disc, so code written for real drives can ask
// it the same questions. Its capacity follows from 80 minutes * 60 seconds * 75 sectors = 360000
// blocks.
TEST(CueBinDisc, IsAnEightyMinuteBlankCdR)
{
    CueBinDiscRecording image;
    const std::vector<DiscDrive> drives = image.drives();
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].name(), "Disc image (CUE/BIN)");
    EXPECT_TRUE(drives[0].isImage);
    const MediaInfo media = image.mediaInfo(0).value();
    EXPECT_EQ(media.type, "CDR");
    EXPECT_TRUE(media.blank);
    EXPECT_FALSE(media.erasable);
    EXPECT_EQ(media.freeBlocks, 360000u);
    // Eject and erase have to report failure here, not pass as a success that did nothing.
    EXPECT_FALSE(image.eject(0).ok());
    const std::atomic<bool> cancel{false};
    EXPECT_FALSE(image.erase(0, cancel).ok());
}

TEST(CueBinDisc, BinPathSitsBesideTheCue)
{
    EXPECT_EQ(CueBinDiscRecording::binPathFor("/a/disc.cue"), "/a/disc.bin");
    EXPECT_EQ(CueBinDiscRecording::binPathFor("/a/disc.CUE"), "/a/disc.bin");
    EXPECT_EQ(CueBinDiscRecording::binPathFor("/a/disc"), "/a/disc.bin");
    EXPECT_EQ(CueBinDiscRecording::binPathFor("/a/.cue"), "/a/.bin");
}

TEST(CueBinDisc, CueSheetPutsPreGapsBeforeTheirTracks)
{
    // Every track here lasts one second, so the times can be added up by hand. In the first case
    // track 1 fills second 0, the 75 sectors of pre-gap fill second 1 (INDEX 00 at 00:01:00),
    // track 2 starts at 00:02:00 and track 3, without a gap, at 00:03:00. INDEX 00 appears only
    // where a gap is stored.
    const struct {
        std::vector<std::uint32_t> preGaps;
        const char* cue;
    } cases[] = {
        // The disc's own 2 s before track 1 are not stored.
        {{150, 75, 0},
         "FILE \"d.bin\" BINARY\n"
         "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n    INDEX 00 00:01:00\n    INDEX 01 00:02:00\n"
         "  TRACK 03 AUDIO\n    INDEX 01 00:03:00\n"},
        // A first pre-gap of 5 s stores its 3 s beyond the disc's 2; none at all stores nothing.
        {{375, 0},
         "FILE \"d.bin\" BINARY\n"
         "  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:03:00\n"
         "  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n"},
        {{0}, "FILE \"d.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"},
    };
    for (const auto& c : cases) {
        std::vector<DiscTrack> tracks;
        // The layout works from lengths alone, so the path "x" needs no file behind it.
        for (std::uint32_t gap : c.preGaps)
            tracks.push_back(DiscTrack{AudioTrack{"x", 0, 75 * kSector}, gap});
        EXPECT_EQ(CueSheet::text("d.bin", CueSheet::layout(tracks)), c.cue);
    }
    // The last field counts sectors from 0 to 74, so 75 carries into the seconds: 75 * 61 + 3 =
    // 4578 sectors are 1 minute, 1 second and 3 sectors.
    EXPECT_EQ(CueSheet::msf(0), "00:00:00");
    EXPECT_EQ(CueSheet::msf(74), "00:00:74");
    EXPECT_EQ(CueSheet::msf(75 * 61 + 3), "01:01:03");
    EXPECT_EQ(CueSheet::msf(360000), "80:00:00");
}

// The sectors of the expected image: track 1 in 0 to 10, the last one mostly padding, the pre-gap
// of track 2 in 11 to 85, track 2 in 86 to 89 and track 3 in 90. That makes 91 sectors, or 214032
// bytes.
TEST(CueBinDisc, ImageHoldsEverySampleWhereTheLayoutPutsIt)
{
    test::TempDir dir;
    // Track 1: 10 sectors and 3 frames (padded); track 2 after 1 s of pre-gap; track 3 right after.
    const AudioTrack t1 = writeTrack(dir.file("a.wav"), 1000, 10 * 588 + 3, 500);
    const AudioTrack t2 = writeTrack(dir.file("b.wav"), 2000, 588 * 4);
    const AudioTrack t3 = writeTrack(dir.file("c.wav"), 3000, 1);
    const std::string cue = dir.file("disc.cue");
    // The first pre-gap of 150 is wholly the disc's own, so the image begins with the first sample
    // of track 1.
    const Result result = writeImage({{t1, 150}, {t2, 75}, {t3, 0}}, cue);
    ASSERT_TRUE(result.ok()) << result.reason();

    const std::string bin = readText(dir.file("disc.bin"));
    const std::uint64_t t2Start = (11 + 75) * kSector;
    const std::uint64_t t3Start = t2Start + 4 * kSector;
    // This has to be an ASSERT: the reads below index the string without a bounds check, and a
    // short image would send them past its end.
    ASSERT_EQ(bin.size(), t3Start + kSector);
    EXPECT_EQ(sampleAt(bin, 0), 1000);                                  // track 1, first left sample
    EXPECT_EQ(sampleAt(bin, 2), -1000);                                 // and its right sample
    // Frame 5882 counted from 0, at byte 23528, holds 1000 + 5882 = 6882. One frame later the
    // padding begins.
    EXPECT_EQ(sampleAt(bin, (10 * 588 + 2) * 4), 1000 + 10 * 588 + 2);  // its last frame
    EXPECT_TRUE(allZero(bin, (10 * 588 + 3) * 4, 11 * kSector));  // padding, not the bytes after the data
    EXPECT_TRUE(allZero(bin, 11 * kSector, t2Start));             // track 2's pre-gap
    EXPECT_EQ(sampleAt(bin, t2Start), 2000);
    // Frame 100 of track 2, moved on by 2 bytes to the right sample: the negation of 2000 + 100.
    EXPECT_EQ(sampleAt(bin, t2Start + 100 * 4 + 2), -2100);
    EXPECT_EQ(sampleAt(bin, t3Start), 3000);
    // Track 3 is a single frame, so 4 bytes of sound are followed by 2348 zeros.
    EXPECT_TRUE(allZero(bin, t3Start + 4, bin.size()));

    // Compares the sheet with what CueSheet gives for the same tracks; whether that text is right
    // is the matter of the pre-gap test above. FILE carries the bare name of the .bin, without its
    // folder.
    EXPECT_EQ(readText(cue), CueSheet::text("disc.bin", CueSheet::layout({{t1, 150}, {t2, 75}, {t3, 0}})));
    EXPECT_FALSE(std::filesystem::exists(dir.file("disc.bin.part")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("disc.cue.part")));
}

// Of 375 sectors the disc itself supplies 150, so 225 are stored as zeros and the track starts at
// byte 225 * 2352 = 529200.
TEST(CueBinDisc, ALongFirstPreGapStoresOnlyItsExcess)
{
    test::TempDir dir;
    const AudioTrack t1 = writeTrack(dir.file("a.wav"), 7, 588);
    ASSERT_TRUE(writeImage({{t1, 375}}, dir.file("d.cue")).ok());
    const std::string bin = readText(dir.file("d.bin"));
    ASSERT_EQ(bin.size(), (225 + 1) * kSector);
    EXPECT_TRUE(allZero(bin, 0, 225 * kSector));
    EXPECT_EQ(sampleAt(bin, 225 * kSector), 7);
}

TEST(CueBinDisc, CdrdaoReadsTheImageWithTheListsTrackStartsAndPreGaps)
{
    // The shell's "command -v" exits with a non-zero status when it finds no such program. The
    // test is then skipped, not failed, so the suite also runs on machines without it.
    if (std::system("command -v cdrdao >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "cdrdao is not installed: the image is not checked by an independent reader";
    test::TempDir dir;
    // Tracks of 5 s (cdrdao warns below 4 s); pre-gaps of 3 s (1 s stored), 2 s and none.
    const AudioTrack t1 = writeTrack(dir.file("a.wav"), 1, 5 * 44100);
    const AudioTrack t2 = writeTrack(dir.file("b.wav"), 2, 5 * 44100 + 17);
    const AudioTrack t3 = writeTrack(dir.file("c.wav"), 3, 5 * 44100);
    // The space in the name puts the quotes of the sheet's FILE line to use, as well as those of
    // the shell command.
    ASSERT_TRUE(writeImage({{t1, 225}, {t2, 150}, {t3, 0}}, dir.file("my disc.cue")).ok());

    // cdrdao finds FILE in the current folder.
    const std::string command = "cd '" + dir.path().string() + "' && cdrdao show-toc 'my disc.cue' 2>&1";
    // The command sends stderr into the same pipe, so the output printed with a failed check also
    // holds cdrdao's own complaints.
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    // fread gives 0 at the end of the output, which ends the loop. The pipe is read to its end
    // before pclose, because closing it early could break off a program that is still writing.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // pclose returns the wait status of the shell, which is 0 only if the command exited normally
    // with 0.
    ASSERT_EQ(::pclose(pipe), 0) << output;

    // Positions count from the program start (after the disc's 2 s), as on a burned disc.
    std::vector<std::pair<std::string, int>> marks;
    // Takes the keyword and the sector count in brackets: "START 00:01:00( 75)" becomes ("START",
    // 75). The time before the bracket has to be there but is not kept.
    const std::regex mark(R"((PREGAP|START) +\d+:\d+:\d+\( *(\d+)\))");
    // The default-constructed iterator is the end mark. The matches refer into output, which
    // therefore has to stay unchanged while the loop runs.
    for (std::sregex_iterator it(output.begin(), output.end(), mark), end; it != end; ++it)
        marks.emplace_back((*it)[1], std::stoi((*it)[2]));
    // Worked out, track 2 starts at 600 and track 3 at 976. Track 2 has 17 frames beyond its 375
    // sectors, which take up a whole further one, hence 376. Track 3 has no pre-gap and so no
    // PREGAP line.
    const std::vector<std::pair<std::string, int>> expected = {
        {"PREGAP", 75},
        {"START", 75},  // track 1: 1 s beyond the disc's 2
        {"PREGAP", 150},
        {"START", 75 + 375 + 150},        // track 2: 2 s after track 1's 5 s
        {"START", 75 + 375 + 150 + 376},  // track 3: right after track 2 (5 s and a bit)
    };
    EXPECT_EQ(marks, expected) << output;
    EXPECT_NE(output.find("TOC TYPE: CD_DA"), std::string::npos) << output;
}

TEST(CueBinDisc, CuetoolsFindTheSameBreakpoints)
{
    if (std::system("command -v cuebreakpoints >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "cuetools are not installed: the cue sheet is not checked by an independent reader";
    test::TempDir dir;
    // The same lengths and pre-gaps as in the cdrdao test, so both programs have to find the same
    // layout.
    const AudioTrack t1 = writeTrack(dir.file("a.wav"), 1, 5 * 44100);
    const AudioTrack t2 = writeTrack(dir.file("b.wav"), 2, 5 * 44100 + 17);
    const AudioTrack t3 = writeTrack(dir.file("c.wav"), 3, 5 * 44100);
    ASSERT_TRUE(writeImage({{t1, 225}, {t2, 150}, {t3, 0}}, dir.file("d.cue")).ok());
    // Every index of the sheet as m:ss.ff from the BIN file's start: track 1 index 1 after
    // its stored second, track 2's pre-gap and start, track 3's start.
    const std::string command = "cuebreakpoints --split-gaps '" + dir.file("d.cue") + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[1024];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    ASSERT_EQ(::pclose(pipe), 0);
    // The digits after the point are sectors, not hundredths. Track 1 starts after 1 s and ends at
    // 6 s, 2 s of pre-gap lead to 8 s, and 5 s and one sector of track 2 lead to 13.01, which is
    // the 976 sectors cdrdao has to report.
    EXPECT_EQ(output, "0:01.00\n0:06.00\n0:08.00\n0:13.01\n");
}

TEST(CueBinDisc, CancelLeavesNothingAndKeepsAnEarlierImage)
{
    test::TempDir dir;
    const AudioTrack t1 = writeTrack(dir.file("a.wav"), 1, 588);
    // Both streams are temporaries, closed at the end of their statement, so the old files are
    // complete on disk before the burn starts.
    std::ofstream(dir.file("d.cue")) << "old cue";
    std::ofstream(dir.file("d.bin")) << "old bin";
    const Result result = writeImage({{t1, 150}}, dir.file("d.cue"), true);
    // A cancel is a state of its own, apart from failure: the failure tests below require
    // wasCancelled to be false.
    EXPECT_TRUE(result.wasCancelled());
    EXPECT_EQ(readText(dir.file("d.cue")), "old cue");
    EXPECT_EQ(readText(dir.file("d.bin")), "old bin");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so the names are sorted before they are compared with
    // a fixed list.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.wav", "d.bin", "d.cue"})) << "no temporary file stays";
}

// A temporary counts as the image's own when its name is a dot, the name of the .cue or .bin, a
// dot, exactly six letters or digits, and .tmp. What departs from that has to survive, even beside
// the same image.
TEST(CueBinDisc, AnImageRemovesTheTemporariesAKilledOneLeftOfItsNamesOnly)
{
    test::TempDir dir;
    const AudioTrack t1 = writeTrack(dir.file("a.wav"), 1, 588);
    const std::vector<std::string> ours = {".d.cue.Ab12Cd.tmp", ".d.bin.Zz99yy.tmp", ".d.bin.000000.tmp"};
    // Each name misses the pattern in one way: another ending, another image's name, no leading
    // dot, five characters instead of six, and a hyphen among the six.
    const std::vector<std::string> others = {".d.bin.keep", ".e.bin.Ab12Cd.tmp", "d.bin.Ab12Cd.tmp",
                                             ".d.bin.Ab12C.tmp", ".d.bin.Ab1-Cd.tmp"};
    for (const std::string& name : ours)
        std::ofstream(dir.file(name)) << "left by a killed image";
    for (const std::string& name : others)
        std::ofstream(dir.file(name)) << "not ours";
    ASSERT_TRUE(writeImage({{t1, 150}}, dir.file("d.cue")).ok());
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    // The folder has to hold all the foreign files, the source and the new pair; a deleted foreign
    // file shows up here just as a surviving temporary does.
    std::vector<std::string> expected = others;
    expected.insert(expected.end(), {"a.wav", "d.bin", "d.cue"});
    std::sort(left.begin(), left.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

// Opening a link for writing would follow it and overwrite the file it points to. The burn has to
// put new files in the place of the links, so the names become regular files and the targets keep
// their content.
TEST(CueBinDisc, AnImageReplacesLinksAtItsNamesNotTheirTargets)
{
    test::TempDir dir;
    const AudioTrack t1 = writeTrack(dir.file("a.wav"), 1, 588);
    std::ofstream(dir.file("keep.cue")) << "kept cue";
    std::ofstream(dir.file("keep.bin")) << "kept bin";
    std::filesystem::create_symlink(dir.file("keep.cue"), dir.file("d.cue"));
    std::filesystem::create_symlink(dir.file("keep.bin"), dir.file("d.bin"));
    ASSERT_TRUE(writeImage({{t1, 150}}, dir.file("d.cue")).ok());
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("d.cue")));
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("d.bin")));
    EXPECT_EQ(readText(dir.file("keep.cue")), "kept cue");
    EXPECT_EQ(readText(dir.file("keep.bin")), "kept bin");
    // Shows that the new sheet really arrived under the name of the former link.
    EXPECT_NE(readText(dir.file("d.cue")).find("d.bin"), std::string::npos);
}

TEST(CueBinDisc, SpecialFilesAsTrackInputsAreRefusedAtOnce)
{
    test::TempDir dir;
    test::SpecialFiles special(dir, ".wav");
    std::vector<test::SpecialFiles::Entry> inputs = special.entries();
    // Opening /dev/null for reading normally succeeds, so its refusal has to rest on the kind of
    // file and not on a failed open.
    inputs.push_back({"character device", "/dev/null"});
    for (const auto& input : inputs) {
        PcmSectorReader reader(input.path, 44, 4 * 588);
        EXPECT_FALSE(reader.open()) << input.kind;
        // rfind with position 0 can match only at the start, so this requires the message to begin
        // with the text and the path.
        EXPECT_EQ(reader.error().rfind("Cannot open " + input.path + ": ", 0), 0u) << reader.error();
        const Result result = writeImage({{AudioTrack{input.path, 44, 4 * 588}, 150}}, dir.file("d.cue"));
        // Neither ok nor cancelled leaves only a real failure.
        EXPECT_FALSE(result.ok() || result.wasCancelled()) << input.kind;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("d.cue")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("d.bin")));
}

TEST(CueBinDisc, FailuresSayWhyAndLeaveNothing)
{
    test::TempDir dir;
    const AudioTrack good = writeTrack(dir.file("a.wav"), 1, 588);
    const AudioTrack gone{dir.file("gone.wav"), 44, 4000};
    // Declares 12352 bytes of data where the file holds 2352, so the shortage is met only when the
    // reading gets that far.
    const AudioTrack truncated{good.filePath, 44, good.dataBytes + 10000};  // the file ends early

    const struct {
        std::vector<DiscTrack> tracks;
        std::string cue;
        const char* reasonPart;
    } cases[] = {
        {{{good, 150}, {gone, 150}}, dir.file("d.cue"), "gone.wav"},
        {{{truncated, 150}}, dir.file("d.cue"), "ends before"},
        {{{good, 150}}, dir.file("no/such/folder/d.cue"), "no/such/folder"},
        {{{good, 150}}, dir.file("say \"hi\".cue"), "double quote"},
        {{}, dir.file("d.cue"), "no tracks"},
        {{{good, 150}}, "", "No file"},
        // 80 minutes and one block more.
        {{{AudioTrack{dir.file("gone.wav"), 44, 360001 * kSector}, 150}}, dir.file("d.cue"), "360000"},
    };
    // Each row has to fail for its own reason. In the last one gone.wav does not exist, so a
    // reason with 360000 in it means that the length was checked before the file was opened. In
    // the first a good track stands ahead of the bad one, and still nothing may remain.
    for (const auto& c : cases) {
        const Result result = writeImage(c.tracks, c.cue);
        EXPECT_FALSE(result.ok() || result.wasCancelled()) << c.reasonPart;
        EXPECT_NE(result.reason().find(c.reasonPart), std::string::npos) << result.reason();
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"a.wav"});
}

TEST(CueBinDisc, OnlyDriveZeroExists)
{
    CueBinDiscRecording image;
    const std::atomic<bool> cancel{false};
    // The request is empty as well, yet the reason is the drive: the drive number is checked
    // before the tracks.
    EXPECT_EQ(image.burn(1, BurnRequest{}, cancel).reason(), "There is no drive 1.");
    // Asking about an unknown drive is not an error here: value() is present, with an empty type.
    EXPECT_EQ(image.mediaInfo(1).value().type, "");
}
