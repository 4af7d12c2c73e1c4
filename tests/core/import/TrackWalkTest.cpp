/*
 * Checks how a track is put together from its edit events: the order of entries, the position
 * where the file ends, and the pieces of audio and silence up to there. The tests follow the order
 * the code needs: a CTrackSearch is built from the events, searchFileEndPos() gives the file end,
 * and walkTrack() hands pieces to a callback until that end. Hand-written cases pin down single
 * rules. Random songs then check that walks finish, that pieces join without gaps, and that each
 * sample agrees with TimelineModel.
 */
#include "import/TrackWalk.h"
#include "support/TimelineModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace sonnelo;

namespace {

// The source name carries the entry number, so each entry has a file of its own; the track
// defaults to 1.
TimelineEvent cut(std::uint16_t entry, std::uint32_t st, std::uint32_t end, std::uint32_t src = 0,
                  std::uint8_t ch = 1)
{
    TimelineEvent e;
    e.entryNo = entry;
    e.destCh = ch;
    e.eventType = TimelineEvent::kCut;
    e.destSt = st;
    e.destEnd = end;
    e.srcSt = src;
    e.srcFileName = "src" + std::to_string(entry) + ".wav";
    return e;
}

TimelineEvent silence(std::uint16_t entry, std::uint32_t st, std::uint32_t end, std::uint8_t ch = 1)
{
    // Differs from a cut only in its type; it keeps a source name that must not be played.
    TimelineEvent e = cut(entry, st, end, 0, ch);
    e.eventType = TimelineEvent::kSilence;
    return e;
}

std::uint32_t fileEndOf(const CTrackSearch& search, std::uint16_t track = 1)
{
    // The search answers through two output arguments; only the sample position is used here.
    EVENTPOS end;
    CTimeCode fileEnd;
    search.searchFileEndPos(track, end, fileEnd);
    return fileEnd.m_word;
}

// Renders a walk as runs: "S100" for 100 samples of silence, "E1[0,200)" for source
// samples 0..199 of the event with entry number 1, joined by spaces.
std::string render(const CTrackSearch& search, std::uint16_t track = 1, TrackWalkEnd* endOut = nullptr)
{
    std::ostringstream out;
    std::uint32_t expectedPos = 0;
    const std::uint32_t fileEnd = fileEndOf(search, track);
    TrackWalkEnd end = walkTrack(search, track, fileEnd, [&](const TrackPiece& p) {
        // Checked inside the callback, so every test that renders a walk also proves that its
        // pieces are contiguous.
        EXPECT_EQ(p.songPos, expectedPos) << "pieces must follow each other";
        expectedPos = p.songPos + p.length;
        // The stream position is 0 only before the first piece, which therefore gets no space in
        // front.
        if (out.tellp() > 0)
            out << ' ';
        if (p.kind == TrackPiece::Kind::Silence)
            out << 'S' << p.length;
        else
            out << 'E' << search.events()[p.eventIndex].entryNo << '[' << p.srcPos << ','
                << p.srcPos + p.length << ')';
        // true asks for the next piece; false would stop the walk.
        return true;
    });
    if (endOut)
        *endOut = end;
    return out.str();
}

}  // namespace

TEST(EntryOrder, AscendingEntryNumbersLastOfRepeatsAndPadding)
{
    std::vector<TimelineEvent> events = {cut(3, 0, 1), cut(1, 0, 1), cut(2, 0, 1), cut(1, 0, 1),
                                         cut(0, 0, 1)};
    // Entry 1 occurs at indexes 1 and 3 and the last one counts, so the order starts with 3, then
    // 2 for entry 2 and 0 for entry 3. Entry 0 is not picked, and the two slots left over are
    // filled with index 0.
    EXPECT_EQ(CTrackSearch::buildEntryOrder(events), (std::vector<std::int32_t>{3, 2, 0, 0, 0}));
    EXPECT_TRUE(CTrackSearch::buildEntryOrder({}).empty());
    std::vector<TimelineEvent> zeros = {cut(0, 0, 1), cut(0, 0, 1)};
    EXPECT_EQ(CTrackSearch::buildEntryOrder(zeros), (std::vector<std::int32_t>{0, 0}));
}

TEST(EntryOrder, MatchesTheQuadraticDefinition)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<TimelineEvent> events;
        const int n = static_cast<int>(rng() % 12);
        // Six possible numbers for up to 11 events make repeats and zeros common; a count of 0
        // tests the empty list.
        for (int i = 0; i < n; ++i)
            events.push_back(cut(static_cast<std::uint16_t>(rng() % 6), 0, 1));
        // The definition: repeatedly the smallest entry above the previous pick.
        std::vector<std::int32_t> expected(events.size(), -1);
        std::uint32_t max = 0;
        for (auto& e : events)
            max = std::max<std::uint32_t>(max, e.entryNo);
        // Starting at 0 with a strict comparison is what keeps entry 0 from being picked.
        std::uint32_t previous = 0;
        for (std::size_t p = 0; p < events.size(); ++p) {
            std::uint32_t best = max;
            std::int32_t chosen = 0;
            for (std::size_t i = 0; i < events.size(); ++i) {
                // The <= lets a later event with the same number replace an earlier one, so the
                // last of the repeats wins.
                if (previous < events[i].entryNo && events[i].entryNo <= best) {
                    best = events[i].entryNo;
                    chosen = static_cast<std::int32_t>(i);
                }
            }
            // Once nothing lies above the previous pick, `chosen` stays 0 and `best` stays at the
            // maximum, so all further slots become 0 as well.
            expected[p] = chosen;
            previous = best;
        }
        EXPECT_EQ(CTrackSearch::buildEntryOrder(events), expected);
    }
}

struct FileEndCase {
    const char* name;
    std::vector<TimelineEvent> events;
    std::uint32_t fileEnd;
};

class FileEnd : public ::testing::TestWithParam<FileEndCase> { };

TEST_P(FileEnd, Search)
{
    CTrackSearch search(GetParam().events);
    EXPECT_EQ(fileEndOf(search), GetParam().fileEnd);
}

// In SilenceSpanningPullsBack the audio would end at 100, but the silence from 50 to 200 covers
// that end, so the file stops at 50. A silence that starts after the audio changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileEnd,
    ::testing::Values(FileEndCase{"OneEvent", {cut(1, 0, 100)}, 100},
                      FileEndCase{"FurthestEnd", {cut(1, 0, 50), cut(2, 30, 100)}, 100},
                      FileEndCase{"SilenceSpanningPullsBack", {cut(1, 0, 100), silence(2, 50, 200)}, 50},
                      FileEndCase{"SilenceAfterDoesNotExtend", {cut(1, 0, 100), silence(2, 150, 200)}, 100},
                      FileEndCase{"OtherTracksIgnored", {cut(1, 0, 100), cut(2, 0, 900, 0, 2)}, 100},
                      FileEndCase{"CoveredBySilenceFromZero", {cut(1, 0, 100), silence(2, 0, 200)}, 0},
                      FileEndCase{
                          "EmptyEventsLeftOut", {cut(1, 0, 100), cut(2, 500, 500), cut(3, 700, 600)}, 100},
                      FileEndCase{"NoEvents", {}, 0}),
    [](const auto& info) { return info.param.name; });

struct WalkCase {
    const char* name;
    std::vector<TimelineEvent> events;
    const char* expected;
};

class Walk : public ::testing::TestWithParam<WalkCase> { };

TEST_P(Walk, AssemblesTrack)
{
    CTrackSearch search(GetParam().events);
    TrackWalkEnd end;
    EXPECT_EQ(render(search, 1, &end), GetParam().expected);
    EXPECT_EQ(end, TrackWalkEnd::Complete);
}

// In EarliestTakeOverWins entry 3 starts at 30 and hides entry 2 throughout; at 90 entry 1 goes on
// from its sample 90, not from where it was cut. In LaterSilenceOverridesCut entry 6 is first
// heard at 1047, 97 samples after its start, so its source begins at 24 + 97 = 121.
INSTANTIATE_TEST_SUITE_P(
    Cases, Walk,
    ::testing::Values(
        WalkCase{"SingleEvent", {cut(1, 0, 100)}, "E1[0,100)"},
        WalkCase{"LeadingSilence", {cut(1, 100, 300)}, "S100 E1[0,200)"},
        WalkCase{"Gap", {cut(1, 0, 100), cut(2, 200, 300)}, "E1[0,100) S100 E2[0,100)"},
        WalkCase{"LaterEntryTakesOver", {cut(1, 0, 500), cut(2, 300, 1000)}, "E1[0,300) E2[0,700)"},
        WalkCase{"EarlierEntryCarriesOn", {cut(2, 0, 500), cut(1, 300, 1000)}, "E2[0,500) E1[200,700)"},
        WalkCase{"TakeOverThenCarryOn", {cut(1, 0, 50), cut(2, 30, 100)}, "E1[0,30) E2[0,70)"},
        WalkCase{"EarliestTakeOverWins",
                 {cut(1, 0, 100), cut(2, 50, 80), cut(3, 30, 90)},
                 "E1[0,30) E3[0,60) E1[90,100)"},
        WalkCase{"SilenceOverCut", {cut(1, 0, 300), silence(2, 100, 200)}, "E1[0,100) S100 E1[200,300)"},
        WalkCase{"SourceStartOffset", {cut(1, 10, 20, 5000)}, "S10 E1[5000,5010)"},
        WalkCase{"OtherTrackIgnored", {cut(1, 0, 10), cut(2, 5, 50, 0, 3)}, "E1[0,10)"},
        // An event that plays nothing would make the end search cut at it for ever.
        WalkCase{"EmptyEventInside", {cut(1, 0, 100), cut(2, 50, 50)}, "E1[0,100)"},
        // A Silence event that pulled the file end back does not carry the file past it.
        // (The entry-0 event leaves a slot that repeats the first event at the end.)
        WalkCase{"EndsAtPulledBackFileEnd",
                 {cut(2, 721, 847, 79), silence(7, 746, 1047), cut(5, 352, 746, 29), silence(0, 770, 807)},
                 "S352 E5[29,423) S101"},
        WalkCase{"LaterSilenceOverridesCut",
                 {cut(5, 352, 746, 29), cut(6, 950, 1316, 24), silence(7, 746, 1047)},
                 "S352 E5[29,423) S301 E6[121,390)"}),
    [](const auto& info) { return info.param.name; });

TEST(Walk, EveryRandomSongEnds)
{
    // Overlaps, silences, repeated and zero entry numbers, empty events: every walk
    // must end, and its pieces must tile the timeline without gaps.
    std::mt19937 rng(20261218);
    int completes = 0;
    // Counts walks by the numeric value of their TrackWalkEnd.
    int ends[4] = {0, 0, 0, 0};
    for (int round = 0; round < 4000; ++round) {
        std::vector<TimelineEvent> events;
        const int n = 1 + static_cast<int>(rng() % 10);
        for (int i = 0; i < n; ++i) {
            std::uint32_t st = rng() % 1000;
            // At least one event in eight is made empty on purpose.
            std::uint32_t len = rng() % 8 == 0 ? 0 : rng() % 400;
            auto entry = static_cast<std::uint16_t>(rng() % 8);
            TimelineEvent e =
                rng() % 4 == 0 ? silence(entry, st, st + len) : cut(entry, st, st + len, rng() % 100);
            e.destCh = static_cast<std::uint8_t>(1 + rng() % 2);
            events.push_back(e);
        }
        CTrackSearch search(events);
        for (std::uint16_t track : {1, 2}) {
            const std::uint32_t fileEnd = fileEndOf(search, track);
            // A file end of 0 means the track has nothing to write, so there is no walk to check.
            if (fileEnd == 0)
                continue;
            std::uint64_t pieces = 0;
            std::uint32_t next = 0;
            TrackWalkEnd end = walkTrack(search, track, fileEnd, [&](const TrackPiece& p) {
                EXPECT_EQ(p.songPos, next);
                next = p.songPos + p.length;
                EXPECT_LE(next, fileEnd);
                // Refusing the 100000th piece turns a walk that would go on for ever into a
                // Stopped result, which the assertion below reports.
                return ++pieces < 100000;
            });
            ASSERT_NE(end, TrackWalkEnd::Stopped) << "walk did not end, round " << round;
            ++ends[static_cast<int>(end)];
            if (end == TrackWalkEnd::Complete) {
                // Complete must mean that the last piece ends exactly at the file end, not merely
                // that the pieces ran out.
                EXPECT_EQ(next, fileEnd) << "round " << round;
                ++completes;
            }
        }
    }
    // Guards against a run in which every track was skipped.
    EXPECT_GT(completes, 0);
    // Without empty events the whole-song walk never stops early on these songs.
    EXPECT_EQ(ends[static_cast<int>(TrackWalkEnd::NothingToPlay)], 0);
    EXPECT_EQ(ends[static_cast<int>(TrackWalkEnd::Overlap)], 0);
}

TEST(Walk, LaysEverySampleWhereTheEditListPutsIt)
{
    // Distinct entry numbers, so the edit list alone says what plays where: the walk
    // must give the same sample at every position of the file, and past the file's end
    // the edit list must play nothing but silence.
    std::mt19937 rng(99);
    for (int round = 0; round < 3000; ++round) {
        std::vector<TimelineEvent> events;
        std::vector<std::uint16_t> entries = {1, 2, 3, 4, 5, 6, 7, 8};
        std::shuffle(entries.begin(), entries.end(), rng);
        const int n = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < n; ++i) {
            const std::uint32_t st = rng() % 40;
            const std::uint32_t end = st + 1 + rng() % 30;
            // Sources start 1000 apart and events last at most 30 samples, so no two events share
            // a source position and the number alone tells which event was played.
            events.push_back(rng() % 3 == 0 ? silence(entries[i], st, end)
                                            : cut(entries[i], st, end, 1000u * (i + 1)));
        }
        const CTrackSearch search(events);
        const test::TimelineModel model(events);
        const std::uint32_t fileEnd = fileEndOf(search);
        // -2 marks a position that no piece filled; source positions are not negative, so a hole
        // can not pass for audio.
        std::vector<std::int64_t> walked(fileEnd, -2);
        // With a file end of 0 there is no walk, and the loop below then demands that the model is
        // silent everywhere.
        if (fileEnd > 0) {
            const TrackWalkEnd end = walkTrack(search, 1, fileEnd, [&](const TrackPiece& p) {
                for (std::uint32_t k = 0; k < p.length; ++k) {
                    walked[p.songPos + k] =
                        p.kind == TrackPiece::Kind::Silence ? test::TimelineModel::kSilence : p.srcPos + k;
                }
                return true;
            });
            ASSERT_EQ(end, TrackWalkEnd::Complete) << "round " << round;
        }
        // The latest possible end is 39 + 1 + 29 = 69, so 80 positions cover each song and some
        // silence after it.
        for (std::uint32_t pos = 0; pos < 80; ++pos) {
            const std::int64_t expected = model.sampleAt(1, pos);
            const std::int64_t got = pos < fileEnd ? walked[pos] : test::TimelineModel::kSilence;
            ASSERT_EQ(got, expected) << "round " << round << ", position " << pos;
        }
    }
}
