/*
 * Checks the sentences of the export question: how track numbers, times and the tracks played over
 * are worded. The first two tests pin the track list and the time on their own. The last one
 * checks the whole sentence, where both forms appear again next to the song name and the singular
 * or plural wording.
 */
#include "export/ExportQuestion.h"

#include <gtest/gtest.h>

using namespace sonnelo::exportquestion;

TEST(ExportQuestion, TrackNumbersAsRangesAndAList)
{
    // Three or more neighbours become a range and two stay separate: 4, 5, 6 gives 4–6, while 9,
    // 10 is written out. The last item is joined by "and", whether it is a number or a range.
    const struct {
        std::vector<int> tracks;
        const char* text;
    } cases[] = {
        {{3}, "track 3"},
        {{1, 2}, "tracks 1 and 2"},
        {{1, 2, 3}, "tracks 1\u20133"},
        {{1, 2, 3, 4}, "tracks 1\u20134"},
        {{1, 3}, "tracks 1 and 3"},
        {{1, 3, 5}, "tracks 1, 3 and 5"},
        {{1, 2, 3, 5}, "tracks 1\u20133 and 5"},
        {{1, 3, 4}, "tracks 1, 3 and 4"},
        {{2, 4, 5, 6, 9, 10, 16}, "tracks 2, 4\u20136, 9, 10 and 16"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trackNumbersText(c.tracks), c.text) << c.text;
}

TEST(ExportQuestion, MinutesAndSeconds)
{
    EXPECT_EQ(minutesSecondsText(0), "0:00");
    EXPECT_EQ(minutesSecondsText(187), "3:07");
    // Minutes run on past the hour: 3700 = 61 * 60 + 40.
    EXPECT_EQ(minutesSecondsText(3700), "61:40");
}

TEST(ExportQuestion, SaysWhatIsAddedAndWhereItPlays)
{
    // The arguments are the song, the tracks added, the start in seconds and the tracks that
    // already hold something.
    EXPECT_EQ(addedTracksText("Band", {1, 2, 3, 4}, 0, {1, 2, 3, 4, 6}),
              "4 tracks are added to Band; their events start at 0:00 and play over what tracks 1\u20134 "
              "hold there.");
    EXPECT_EQ(
        addedTracksText("Song01", {3}, 0, {3}),
        "1 track is added to Song01; its event starts at 0:00 and plays over what track 3 holds there.");
    EXPECT_EQ(addedTracksText("Take_2", {1, 3, 5}, 75, {1, 2, 3, 4, 5}),
              "3 tracks are added to Take_2; their events start at 1:15 and play over what tracks 1, 3 and 5 "
              "hold there.");
    // Only the tracks that hold something are played over.
    EXPECT_EQ(addedTracksText("Band", {1, 2, 5}, 0, {1, 2, 3, 4}),
              "3 tracks are added to Band; their events start at 0:00 and play over what tracks 1 and 2 hold "
              "there.");
    EXPECT_EQ(
        addedTracksText("Band", {4, 5}, 0, {1, 2, 4}),
        "2 tracks are added to Band; their events start at 0:00 and play over what track 4 holds there.");
    EXPECT_EQ(addedTracksText("Band", {5, 6}, 0, {1, 2}),
              "2 tracks are added to Band; their events start at 0:00, on tracks that hold nothing yet.");
    EXPECT_EQ(addedTracksText("Band", {9}, 0, {}),
              "1 track is added to Band; its event starts at 0:00, on a track that holds nothing yet.");
}
