/*
 * Checks how layoutSong turns a song's list of events into lanes of blocks that do not overlap,
 * and that the lanes agree with what an import of the same song writes. Small builders make events
 * and songs by hand, and two renderers turn a lane into a string, so a mismatch shows as readable
 * text. The table cases look at track 1 alone, and two further tests cover tracks that play
 * nothing, the locate range, unread lines and the source list. The last test writes random songs
 * to disk, reads them back and compares the lanes with the imported tracks.
 */
#include "analysis/LaneLayout.h"

#include "import/SongTimeline.h"
#include "support/ImportFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

// With no file name the source is named after the entry, so in the table cases the name in a block
// tells which entry won: cut(2, ...) plays "src2.wav".
TimelineEvent cut(std::uint16_t entry, std::uint8_t track, std::uint32_t st, std::uint32_t end,
                  std::uint32_t src = 0, const std::string& file = "")
{
    TimelineEvent e;
    e.entryNo = entry;
    e.destCh = track;
    e.destSt = st;
    e.destEnd = end;
    e.srcSt = src;
    e.srcFileName = file.empty() ? "src" + std::to_string(entry) + ".wav" : file;
    return e;
}

// Built on cut, so it still carries a source file name; the event type is what marks it as silent.
TimelineEvent silence(std::uint16_t entry, std::uint8_t track, std::uint32_t st, std::uint32_t end)
{
    TimelineEvent e = cut(entry, track, st, end);
    e.eventType = TimelineEvent::kSilence;
    return e;
}

// "E1 src1.wav@0 [100,300)" per block, joined by " | ".
std::string blocksOf(const Lane& lane)
{
    std::ostringstream out;
    for (const LaneBlock& b : lane.blocks) {
        // The position is 0 until the first block is written, so the separator goes between blocks
        // and not in front of the first.
        if (out.tellp() > 0)
            out << " | ";
        out << 'E' << b.entryNo << ' ' << b.sourceFile << '@' << b.sourceIn << " [" << b.destIn << ','
            << b.destOut << ')';
    }
    return out.str();
}

SongTimeline songOf(std::vector<TimelineEvent> events, std::uint32_t a = 0, std::uint32_t b = 0)
{
    SongTimeline song;
    song.events = std::move(events);
    song.locateA = a;
    song.locateB = b;
    return song;
}

// A lane drawn as ImportFixture::trackRuns shows the imported file: gaps "S<n>", blocks
// "X<id>[from,to)" with id the digit of the source "src<id>.wav", runs of one source
// that carry straight on merged.
std::string runsOf(const Lane& lane)
{
    std::vector<std::tuple<int, std::uint32_t, std::uint32_t>> runs;  // id (0 silence), from, count
    // Adds a run or lengthens the last one. After X1[100,400), 50 more from 400 give X1[100,450),
    // while 50 from 500 start a new run. Gaps join whatever their start, which is passed as 0.
    auto add = [&](int id, std::uint32_t from, std::uint32_t count) {
        // Blocks that touch leave a gap of 0. Kept, it would print as "S0" and stand between two
        // runs of one source that ought to merge.
        if (count == 0)
            return;
        if (!runs.empty()) {
            auto& [lastId, lastFrom, lastCount] = runs.back();
            if (lastId == id && (id == 0 || lastFrom + lastCount == from)) {
                lastCount += count;
                return;
            }
        }
        runs.emplace_back(id, from, count);
    };
    std::uint32_t pos = 0;
    for (const LaneBlock& b : lane.blocks) {
        // Unsigned subtraction: it relies on the blocks being in order and not overlapping. A
        // block that began before the last one ended would wrap round to a huge gap and fail the
        // comparison.
        add(0, 0, b.destIn - pos);
        // Reads the single digit after "src", so the sources must be numbered 1 to 9; 0 already
        // stands for silence.
        add(b.sourceFile[3] - '0', b.sourceIn, b.destOut - b.destIn);
        pos = b.destOut;
    }
    // Silence after the last block up to the lane's end; nothing is added when the lane ends with
    // that block.
    add(0, 0, lane.end - pos);
    std::ostringstream out;
    for (auto [id, from, count] : runs) {
        if (out.tellp() > 0)
            out << ' ';
        if (id == 0)
            out << 'S' << count;
        else
            out << 'X' << id << '[' << from << ',' << from + count << ')';
    }
    return out.str();
}

}  // namespace

struct LayoutCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<TimelineEvent> events;
    const char* track1;
};

class LaneLayoutCases : public ::testing::TestWithParam<LayoutCase> { };

// Lanes are indexed from 0 and tracks from 1, so lanes[0] is track 1.
TEST_P(LaneLayoutCases, BlocksOfTrackOne)
{
    const SongLayout layout = layoutSong(songOf(GetParam().events));
    EXPECT_EQ(blocksOf(layout.lanes[0]), GetParam().track1);
}

// Ranges are half-open, and the entry that comes later wins where two overlap. What is left of a
// covered block keeps its place in the source: entry 1 over [0,1000) with [300,500) covered goes
// on at 500 from source position 500, not from 0. A silence takes its range away and leaves no
// block of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaneLayoutCases,
    ::testing::Values(
        LayoutCase{"GapStaysEmpty",
                   {cut(1, 1, 100, 300, 5), cut(2, 1, 500, 600)},
                   "E1 src1.wav@5 [100,300) | E2 src2.wav@0 [500,600)"},
        LayoutCase{"LaterEntryCoversTheMiddleOfAnEarlier",
                   {cut(1, 1, 0, 1000), cut(2, 1, 300, 500, 40)},
                   "E1 src1.wav@0 [0,300) | E2 src2.wav@40 [300,500) | E1 src1.wav@500 [500,1000)"},
        LayoutCase{"LaterEntryCoversAnEarlierWhole",
                   {cut(1, 1, 200, 300), cut(2, 1, 0, 1000)},
                   "E2 src2.wav@0 [0,1000)"},
        LayoutCase{"OverlapOfTheTail",
                   {cut(1, 1, 0, 500), cut(2, 1, 400, 900)},
                   "E1 src1.wav@0 [0,400) | E2 src2.wav@0 [400,900)"},
        LayoutCase{"SilenceEventCutsAHole",
                   {cut(1, 1, 0, 1000), silence(2, 1, 200, 400)},
                   "E1 src1.wav@0 [0,200) | E1 src1.wav@400 [400,1000)"},
        LayoutCase{"SilenceOverTheEndPullsTheFileEndBack",
                   {cut(1, 1, 0, 1000), silence(2, 1, 600, 2000)},
                   "E1 src1.wav@0 [0,600)"},
        LayoutCase{
            "OtherTracksStayOnTheirLanes", {cut(1, 2, 0, 1000), cut(2, 1, 50, 60)}, "E2 src2.wav@0 [50,60)"},
        LayoutCase{"EventThatPlaysNothingIsNoBlock",
                   {cut(1, 1, 0, 100), cut(2, 1, 500, 500)},
                   "E1 src1.wav@0 [0,100)"}),
    [](const auto& info) { return info.param.name; });

// Track 1 ends at 1000, before A. Track 3 plays from 5000 to 6000 and so overlaps the range for
// its first 500.
TEST(LaneLayout, TracksThatPlayNothingAndTheLocateRange)
{
    const SongLayout layout = layoutSong(songOf({cut(1, 1, 0, 1000), cut(2, 2, 0, 100), silence(3, 2, 0, 100),
                                                 cut(4, 3, 5000, 6000), silence(5, 4, 0, 50)},
                                                2000, 5500));
    EXPECT_FALSE(layout.lanes[0].playsNothing);
    EXPECT_TRUE(layout.lanes[1].playsNothing) << "a Silence covers its only Cut";
    EXPECT_TRUE(layout.lanes[1].blocks.empty());
    EXPECT_FALSE(layout.lanes[2].playsNothing);
    EXPECT_TRUE(layout.lanes[3].playsNothing) << "only a Silence";
    EXPECT_TRUE(layout.lanes[15].playsNothing) << "no event";
    // Between A (2000) and B (5500) only track 3 plays.
    EXPECT_TRUE(layout.lanes[0].playsNothingAB);
    EXPECT_FALSE(layout.lanes[2].playsNothingAB);
    // The song ends with its latest lane, here track 3, while each lane keeps its own end.
    EXPECT_EQ(layout.songEnd, 6000u);
    EXPECT_EQ(layout.lanes[0].end, 1000u);
    EXPECT_EQ(layout.locateA, 2000u);
    EXPECT_EQ(layout.locateB, 5500u);

    // A before B or not at all: no range plays.
    const SongLayout reversed = layoutSong(songOf({cut(1, 1, 0, 1000)}, 500, 100));
    // The track plays at both 100 and 500, so it is the order of the points that empties the
    // range.
    EXPECT_TRUE(reversed.lanes[0].playsNothingAB);
}

TEST(LaneLayout, UnreadLinesGoToTheirTrackAndSourcesAreListedOnce)
{
    SongTimeline song = songOf({cut(1, 1, 0, 10, 0, "vek80010.wav"), cut(2, 2, 0, 10, 0, "vek80002.wav"),
                                cut(3, 3, 0, 10, 0, "vek80010.wav")});
    song.lineProblems = {AdlLineProblem{47, "0004", 2, "bad timecode 00.0x.00.12/0960"},
                         AdlLineProblem{48, "", 0, "no entry number"},
                         AdlLineProblem{49, "0006", 2, "unknown event kind"}};
    const SongLayout layout = layoutSong(song);
    ASSERT_EQ(layout.lanes[1].unreadLines.size(), 2u);
    EXPECT_EQ(layout.lanes[1].unreadLines[0].lineNo, 47);
    EXPECT_EQ(layout.lanes[1].unreadLines[1].lineNo, 49);
    EXPECT_TRUE(layout.lanes[0].unreadLines.empty());
    ASSERT_EQ(layout.unplacedLines.size(), 1u);
    EXPECT_EQ(layout.unplacedLines[0].lineNo, 48);
    // Sorted by name, not by first use: vek80010.wav is used first and twice, yet comes last and
    // once.
    EXPECT_EQ(layout.sourceFiles(), (std::vector<std::string>{"vek80002.wav", "vek80010.wav"}));
}

// What the lanes show is what the import writes: random songs on three tracks, some
// events overlapping, covered, repeated or silent, imported whole and compared run by run.
TEST(LaneLayout, LanesMatchTheImportedTracksOfRandomSongs)
{
    // The seed is fixed, so each run tests the same songs and a failing round can be repeated.
    std::mt19937 gen(11);
    for (int round = 0; round < 12; ++round) {
        // A new fixture for each round, so that a track imported in one round is not taken for the
        // result of the next.
        ImportFixture f;
        for (int id = 1; id <= 4; ++id)
            f.source(id, 4000);
        AdlBuilder adl;
        SongTimeline song;
        const int events = 1 + static_cast<int>(gen() % 9);
        for (int i = 0; i < events; ++i) {
            // Up to nine events share six entry numbers, so numbers repeat and come out of order.
            const int entry = 1 + static_cast<int>(gen() % 6);
            const int track = 1 + static_cast<int>(gen() % 3);
            const std::uint32_t st = gen() % 2500;
            // At least 1 long, so no random event is empty. A cut reads at most to source position
            // 999 + 1200 = 2199, below the 4000 passed for each source.
            const std::uint32_t end = st + 1 + gen() % 1200;
            if (gen() % 5 == 0) {
                adl.silence(entry, track, st, end);
                song.events.push_back(
                    silence(static_cast<std::uint16_t>(entry), static_cast<std::uint8_t>(track), st, end));
            } else {
                const int id = 1 + static_cast<int>(gen() % 4);
                const std::uint32_t src = gen() % 1000;
                const std::string file = "src" + std::to_string(id) + ".wav";
                adl.cut(entry, track, file, src, st, end);
                song.events.push_back(cut(static_cast<std::uint16_t>(entry), static_cast<std::uint8_t>(track),
                                          st, end, src, file));
            }
        }
        // The song must be on disk before it is loaded. The layout is made from the events read
        // back, so the lanes and the import both start from the written song.
        f.writeSong(adl);
        SongTimeline read;
        ASSERT_TRUE(loadSongTimeline(RecorderSong(f.volumeFolder, f.songName).adlPath(), read));
        const SongLayout layout = layoutSong(read);
        f.run(f.request({1, 2, 3}));
        for (int track = 1; track <= 3; ++track) {
            const Lane& lane = layout.lanes[static_cast<std::size_t>(track - 1)];
            // A lane that plays nothing must have no imported track at all, rather than one full
            // of silence. The others are compared as merged runs, so it does not matter where
            // either side splits a stretch that carries straight on.
            if (lane.playsNothing)
                EXPECT_EQ(f.trackRuns(track), "missing") << "round " << round << " track " << track;
            else
                EXPECT_EQ(runsOf(lane), f.trackRuns(track)) << "round " << round << " track " << track;
        }
    }
}
