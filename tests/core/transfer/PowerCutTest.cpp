// Every state a power cut can leave during an export or an import, each checked: the song
// opens, every event names a complete file, nothing that was there before is lost.
#include "adl/CAdl.h"
#include "adl/EditListRecovery.h"
#include "export/ExportLeftovers.h"
#include "import/TrackOutputFile.h"
#include "linux/LocalFileSystem.h"
#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"
#include "support/ExportFixture.h"
#include "support/ImportFixture.h"
#include "support/PowerCutFileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

namespace sonnelo::test {
namespace {

using Renames = PowerCutFileSystem::Renames;
using Tree = PowerCutFileSystem::Tree;

// The tally of one run: states counts each state checked, damaged gets a line for each one whose
// check found a problem.
struct Figures {
    std::size_t states = 0;
    std::vector<std::string> damaged;  // "label: why"
};

// Prints and records the full counts, then fails the test once for each of the first damaged
// states.
void report(const std::string& run, const Figures& figures)
{
    std::printf("power cut: %s: %zu states, %zu damaged\n", run.c_str(), figures.states,
                figures.damaged.size());
    ::testing::Test::RecordProperty(run + " states", static_cast<int>(figures.states));
    ::testing::Test::RecordProperty(run + " damaged", static_cast<int>(figures.damaged.size()));
    // At most five failures are written out, so a broken run with hundreds of bad states stays
    // readable; any damage at all still fails the test.
    for (std::size_t i = 0; i < figures.damaged.size() && i < 5; ++i)
        ADD_FAILURE() << run << ": " << figures.damaged[i];
}

const char* renamesText(Renames renames)
{
    return renames == Renames::Fat ? "FAT" : "atomic renames";
}

// The bytes of a WAV's data chunk, from the file's whole bytes.
std::string dataOfBytes(const std::string& bytes)
{
    // Starts at 12, behind "RIFF", the size and "WAVE", and walks chunk by chunk while a whole
    // 8-byte chunk header is left.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        // Goes through unsigned char because plain char may be signed: a byte of 0xFF would
        // otherwise widen to a negative number and spoil the upper bits.
        const auto le32 = [&bytes](std::size_t p) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[p])) |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[p + 1])) << 8 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[p + 2])) << 16 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[p + 3])) << 24;
        };
        const std::uint32_t size = le32(at + 4);
        // substr stops at the end of the string, so a size larger than the file gives the bytes
        // there are.
        if (bytes.compare(at, 4, "data") == 0)
            return bytes.substr(at + 8, size);
        // Chunks are padded to even length: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1u);
    }
    // A file without a data chunk gives an empty string, just as an empty data chunk does.
    return {};
}

std::string asText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Splits the edit list into lines and keeps those with "(Entry)", so header lines may differ
// between two versions without counting as a loss.
std::vector<std::string> entryLinesOf(const std::string& adl)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < adl.size()) {
        std::size_t end = adl.find('\n', at);
        // The last line may lack its newline; it then runs to the end of the text.
        if (end == std::string::npos)
            end = adl.size();
        std::string line = adl.substr(at, end - at);
        // Drops the carriage return, so a line compares equal whichever line ending it was stored
        // with.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find("(Entry)") != std::string::npos)
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// What is wrong with the song as the volume now holds it ("" when nothing): it opens from
// the edit list a reader takes, every event's file holds what it should (a file the song
// had before unchanged, a new one the samples of its track), and every previous event and
// file is still there.
std::string songProblem(const RecorderSong& song, const std::string& sourceFolder, const Tree& before,
                        const std::string& songPrefix)
{
    // Reads through the real file system, not the recording layer: the state to check has been
    // laid out on the disk.
    FileSystem& fs = LocalFileSystem::instance();
    // May be our temporary when the cut fell inside a FAT rename; that counts as an intact song.
    const std::string adlPath = editlist::pathToRead(fs, song.adlPath());
    CAdl adl(nullptr, &fs);
    if (!adl.OpenFile(adlPath.c_str(), true))
        return "the song does not open: " + adl.GetErrorReason();
    // The text is read a second time in raw form, because the check for lost events compares whole
    // lines and not parsed events.
    std::string text;
    {
        const ResultOf<std::unique_ptr<File>> file = fs.openFile(adlPath, OpenMode::Read);
        if (file) {
            text.resize(file.value()->size().value());
            (void)file.value()->readAt(0, text.data(), text.size());
        }
    }
    for (int i = 0; i < adl.GetEventCount(); ++i) {
        // Events that do not refer to a file have nothing on the volume to check.
        if (adl.GetEventSrcType(i) != CAdl::kSourceFile)
            continue;
        const std::string name = adl.GetEventSrcFileName(i);
        const std::string path = song.file(name);
        if (!fs.isRegularFile(path))
            return "event " + std::to_string(i) + " names a missing file " + name;
        const std::string bytes = asText(readFileBytes(path));
        // Tree keys are relative to the volume, so "vek80001.wav" is looked up as
        // "Song01/vek80001.wav".
        const auto old = before.find(songPrefix + name);
        if (old != before.end()) {
            // A file known from before must match byte for byte, header included.
            if (old->second != bytes)
                return "the song's file " + name + " changed";
            continue;
        }
        // A new file is compared by its samples alone, since the export gives it a header layout
        // of its own. The event's destination channel says which source track it came from.
        const std::string track = layout::trackFilePath(sourceFolder, adl.GetEventDestCh(i));
        if (dataOfBytes(bytes) != asText(ExportFixture::dataOf(track)))
            return "event " + std::to_string(i) + ": " + name + " does not hold its track's samples";
    }
    // Before, the song's edit list and files; each still there as it was.
    const auto adlBefore = before.find(songPrefix + RecorderSong::adlFileName(song.name()));
    // A song that did not exist before has no old events to look for. Otherwise each old line must
    // turn up somewhere; the order is not checked.
    if (adlBefore != before.end()) {
        const std::vector<std::string> now = entryLinesOf(text);
        for (const std::string& line : entryLinesOf(*adlBefore->second))
            if (std::find(now.begin(), now.end(), line) == now.end())
                return "a previous event is lost: " + line;
    }
    for (const auto& [path, bytes] : before) {
        // Entries without bytes and entries outside the song's folder are passed over.
        if (!bytes || path.compare(0, songPrefix.size(), songPrefix) != 0)
            continue;
        const std::string name = path.substr(songPrefix.size());
        // Files in subfolders and hidden names are not compared, and the edit list is meant to
        // change: its lines were checked above.
        if (name.find('/') != std::string::npos || name == RecorderSong::adlFileName(song.name()) ||
            name[0] == '.')
            continue;
        if (!fs.isRegularFile(song.file(name)) || asText(readFileBytes(song.file(name))) != *bytes)
            return "the song's file " + name + " is lost or changed";
    }
    return {};
}

// Puts each state on the volume and checks it.
template <typename Check>
Figures checkStates(const PowerCutFileSystem& cuts, const std::string& root, Check check)
{
    Figures figures;
    for (const PowerCutFileSystem::State& state : cuts.states()) {
        ++figures.states;
        // Laid out anew before each check, since a check may itself change the volume: one puts
        // track files back, another removes leftovers.
        PowerCutFileSystem::put(root, state.tree);
        const std::string problem = check(state);
        if (!problem.empty())
            figures.damaged.push_back(state.label + ": " + problem);
    }
    return figures;
}

// Runs each test below once with atomic renames and once with FAT ones.
class PowerCut : public ::testing::TestWithParam<Renames> { };

TEST_P(PowerCut, ExportIntoAnExistingSongLeavesTheSongWholeAtEveryCut)
{
    ExportFixture f;
    f.song("Song01", AdlBuilder().cut(1, 1, "vek80001.wav", 0, 0, 1500));
    std::vector<std::int16_t> old(1500, 77);
    WavBuilder().fmt(1, 44100, 16).data(WavBuilder::pcm16(old)).write(f.songFile("vek80001.wav"));
    f.trackFile(2, 1200);
    f.trackFile(3, 900);

    // Made once the old song is complete, so the recorded history holds the export and nothing of
    // the setup.
    PowerCutFileSystem cuts(f.volumeFolder, GetParam());
    Tree before;
    {
        FileSystem::ScopedCurrent installed(cuts);
        before = cuts.before();
        f.alerts.answerNext(1);  // "OK" to the question
        const ExportReport done = f.run(f.request({2, 3}));
        ASSERT_TRUE(done.allCopied()) << ::testing::PrintToString(f.alerts.titles());
    }
    const RecorderSong song(f.volumeFolder, "Song01");
    const Figures figures = checkStates(cuts, f.volumeFolder, [&](const PowerCutFileSystem::State&) {
        return songProblem(song, f.sourceFolder, before, "Song01/");
    });
    report(std::string("export into a song, ") + renamesText(GetParam()), figures);
    // Keeps the test from passing on nothing: with no recorded states there would be no damage
    // either.
    EXPECT_GT(figures.states, 10u);
}

TEST_P(PowerCut, NewSongExportLeavesNoSongOrAWholeOneAtEveryCut)
{
    ExportFixture f;
    f.trackFile(1, 1000);
    f.trackFile(2, 800);

    PowerCutFileSystem cuts(f.volumeFolder, GetParam());
    Tree before;
    {
        FileSystem::ScopedCurrent installed(cuts);
        before = cuts.before();
        f.alerts.answerNext(1);  // "OK" to the question
        const ExportReport done = f.run(f.request({1, 2}));
        ASSERT_TRUE(done.songCreated) << ::testing::PrintToString(f.alerts.titles());
        ASSERT_TRUE(done.allCopied());
    }
    const RecorderSong song(f.volumeFolder, "Song01");
    // Counted for the printed line only; how many states need the cleanup is no condition for
    // passing.
    std::size_t cleanedUp = 0;
    Figures figures = checkStates(cuts, f.volumeFolder, [&](const PowerCutFileSystem::State&) -> std::string {
        FileSystem& fs = LocalFileSystem::instance();
        const std::vector<std::string> songs = layout::listSongs(fs, f.volumeFolder);
        // A song that is listed has to be complete. before holds no Song01, so each file it names
        // is judged by its track's samples.
        if (std::find(songs.begin(), songs.end(), "Song01") != songs.end()) {
            if (!fs.isDirectory(song.mixFolder()))
                return "the song has no 2mix folder";
            return songProblem(song, f.sourceFolder, before, "Song01/");
        }
        // No song: what is left of a hidden one is the next export's to remove.
        if (leftovers::removeFromVolume(fs, f.volumeFolder) > 0)
            ++cleanedUp;
        // Returns at the first entry found: after the cleanup the volume must be empty.
        for (const std::filesystem::directory_entry& entry :
             std::filesystem::directory_iterator(f.volumeFolder))
            return "left behind: " + entry.path().filename().string();
        return {};
    });
    std::printf(
        "power cut: new song, %s: %zu states with hidden leftovers (a new song, a probe) the next export removes\n",
        renamesText(GetParam()), cleanedUp);
    report(std::string("new song, ") + renamesText(GetParam()), figures);
    EXPECT_GT(figures.states, 10u);
}

TEST_P(PowerCut, ImportKeepsThePreviousTrackFileOrTheNewOneAtEveryCut)
{
    // Track 1 replaces an earlier import's file, track 2 is new.
    ImportFixture f;
    f.source(1, 3000);
    f.source(2, 2500);
    f.writeSong(AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 3000).cut(2, 2, "src2.wav", 0, 0, 2500));
    // 500 samples of the value 5, so the earlier file differs from the 3000-sample track that
    // replaces it.
    std::vector<std::int16_t> old(500, 5);
    WavBuilder().fmt(1, 44100, 16).data(WavBuilder::pcm16(old)).write(f.trackPath(1));
    const std::string oldBytes = asText(readFileBytes(f.trackPath(1)));

    PowerCutFileSystem cuts(f.destFolder, GetParam());
    {
        FileSystem::ScopedCurrent installed(cuts);
        f.alerts.answerNext(0);  // "Replace All"
        const ImportReport done = f.run(f.request({1, 2}));
        ASSERT_TRUE(done.allWritten());
    }
    // The finished run supplies the expected bytes of both new files.
    const Tree after = cuts.after();
    const std::string new1 = *after.at("tr01.wav");
    const std::string new2 = *after.at("tr02.wav");
    // If old and new were equal, the check below could not tell them apart and would prove
    // nothing.
    ASSERT_NE(new1, oldBytes);
    const Figures figures =
        checkStates(cuts, f.destFolder, [&](const PowerCutFileSystem::State&) -> std::string {
            // What the next import of the folder does first.
            TrackOutputFile::restoreMissing(f.destFolder, &LocalFileSystem::instance());
            // Track 1 had a file before the import, so after the repair there must be one, old or
            // new.
            if (!std::filesystem::exists(f.trackPath(1)))
                return "no tr01.wav";
            const std::string bytes1 = asText(readFileBytes(f.trackPath(1)));
            if (bytes1 != oldBytes && bytes1 != new1)
                return "tr01.wav is neither the old nor the new";
            // Track 2 is new: it may be missing, but a file under its final name must be complete.
            if (std::filesystem::exists(f.trackPath(2)) && asText(readFileBytes(f.trackPath(2))) != new2)
                return "tr02.wav is there but not whole";
            return {};
        });
    report(std::string("import, ") + renamesText(GetParam()), figures);
    EXPECT_GT(figures.states, 10u);
}

// Gives the two runs readable names, ending in Fat and Atomic, in place of numbers.
INSTANTIATE_TEST_SUITE_P(Renames, PowerCut, ::testing::Values(Renames::Atomic, Renames::Fat),
                         [](const ::testing::TestParamInfo<Renames>& info) {
                             return std::string(info.param == Renames::Fat ? "Fat" : "Atomic");
                         });

}  // namespace
}  // namespace sonnelo::test
