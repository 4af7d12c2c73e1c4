/*
 * Keeps a list of tracks in order and checks what moving, deleting and inserting do to the rows
 * and to their number texts. The lists are read back through getItemText, joined into one string
 * so that a whole order can be compared at once. Positions count from 0 while the shown numbers
 * count from 1. The last test covers the row selection helpers, which work on plain vectors of row
 * indexes and a row count, apart from the list.
 */
#include "cd/CdTrackOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sonnelo;

namespace {

// w0 .. w(n-1), numbered 1 .. n.
CdTrackOrder listOf(int n)
{
    // Position i holds the name w(i) and the number i + 1, so a name always tells where its row
    // started.
    CdTrackOrder order;
    for (int i = 0; i < n; ++i)
        order.addItem(std::to_string(i + 1), "w" + std::to_string(i), "/m/w" + std::to_string(i) + ".wav",
                      "0m1s");
    return order;
}

// Joins the name column, sub-index 1, with spaces; an empty list gives an empty string.
std::string names(const CdTrackOrder& order)
{
    std::string s;
    for (int i = 0; i < order.getItemCount(); ++i)
        s += (i ? " " : "") + order.getItemText(i, 1);
    return s;
}

// Joins the number column, sub-index 0, in the same way.
std::string numbers(const CdTrackOrder& order)
{
    std::string s;
    for (int i = 0; i < order.getItemCount(); ++i)
        s += (i ? " " : "") + order.getItemText(i, 0);
    return s;
}

}  // namespace

TEST(CdTrackOrder, MovesRenumberTheRangeTheyCross)
{
    struct Case {
        int source, dest;
        const char* order;
    };
    // The destination is the row's final position, not the gap to insert before: 1 to 3 leaves w1
    // at position 3, after w2 and w3 have moved up.
    const Case cases[] = {
        {3, 1, "w0 w3 w1 w2 w4"}, {1, 3, "w0 w2 w3 w1 w4"}, {0, 4, "w1 w2 w3 w4 w0"},
        {4, 0, "w4 w0 w1 w2 w3"}, {2, 2, "w0 w1 w2 w3 w4"},
    };
    for (const Case& c : cases) {
        CdTrackOrder order = listOf(5);
        // Spoil every number, so only the renumbered range is "%d" of position + 1.
        for (int i = 0; i < 5; ++i)
            order.item(i)->setTrack("x");
        EXPECT_TRUE(order.moveItemPosition(c.source, c.dest));
        EXPECT_EQ(names(order), c.order) << c.source << "->" << c.dest;
        // Moving 3 to 1 rewrites positions 1 to 3 as "2", "3", "4" and leaves "x" at 0 and 4. A
        // move onto itself still counts as a range of one: 2 to 2 writes "3" at position 2.
        const int lo = std::min(c.source, c.dest);
        const int hi = std::max(c.source, c.dest);
        for (int p = 0; p < 5; ++p)
            EXPECT_EQ(order.getItemText(p, 0), p >= lo && p <= hi ? std::to_string(p + 1) : "x")
                << c.source << "->" << c.dest << " at " << p;
    }
}

TEST(CdTrackOrder, MoveOutOfRangeChangesNothing)
{
    CdTrackOrder order = listOf(3);
    EXPECT_FALSE(order.moveItemPosition(-1, 0));
    // A move to the count is refused, whereas an insert at the count appends.
    EXPECT_FALSE(order.moveItemPosition(0, 3));
    EXPECT_FALSE(order.moveItemPosition(3, 0));
    EXPECT_EQ(names(order), "w0 w1 w2");
}

TEST(CdTrackOrder, DeletesHitTheChosenItemsAndRenumber)
{
    struct Case {
        std::vector<int> rows;
        const char* order;
    };
    // The rows mean positions before anything is deleted. Removing 1 and then 3 one after the
    // other would hit w4, because the rows above have moved down by then; the result must lose w1
    // and w3.
    const Case cases[] = {
        {{1, 3}, "w0 w2 w4"},           {{3, 1}, "w0 w2 w4"},  // any order
        {{1, 1, 3, 9, -1}, "w0 w2 w4"},                        // repeats and rows out of range ignored
        {{0, 1, 2, 3, 4}, ""},          {{}, "w0 w1 w2 w3 w4"}, {{4}, "w0 w1 w2 w3"},
    };
    for (const Case& c : cases) {
        CdTrackOrder order = listOf(5);
        order.deleteItems(c.rows);
        EXPECT_EQ(names(order), c.order);
        std::string expected;
        for (int i = 0; i < order.getItemCount(); ++i)
            expected += (i ? " " : "") + std::to_string(i + 1);
        // After a delete the whole list runs from 1 without gaps, even where the deleted rows lay
        // apart.
        EXPECT_EQ(numbers(order), expected);
    }
}

TEST(CdTrackOrder, DeleteOneAndInsert)
{
    CdTrackOrder order = listOf(4);
    EXPECT_TRUE(order.deleteItem(1));
    EXPECT_EQ(names(order), "w0 w2 w3");
    EXPECT_EQ(numbers(order), "1 2 3");
    EXPECT_FALSE(order.deleteItem(3));

    EXPECT_TRUE(order.insertItem("9", "new", "/m/new.wav", "1m0s", 3));  // at the count: appends
    // The list has 4 rows by now, so 4 would be the last valid position and 5 is refused. A
    // refused insert leaves the list as it was.
    EXPECT_FALSE(order.insertItem("9", "bad", "/m/bad.wav", "1m0s", 5));
    EXPECT_FALSE(order.insertItem("9", "bad", "/m/bad.wav", "1m0s", -1));
    EXPECT_EQ(names(order), "w0 w2 w3 new");
    EXPECT_EQ(order.getItemText(3, 0), "9");  // the caller's number, as given
}

TEST(CdTrackOrder, ItemTextsBySubIndex)
{
    CdTrackOrder order;
    order.addItem("1", "a.wav", "/m/a.wav", "1m5s");
    EXPECT_EQ(order.getItemText(0, 0), "1");
    EXPECT_EQ(order.getItemText(0, 1), "a.wav");
    EXPECT_EQ(order.getItemText(0, 2), "1m5s");
    EXPECT_EQ(order.getItemText(0, 3), "");  // the pre-gap is not a text of the list
    EXPECT_EQ(order.getItemText(0, 4), "/m/a.wav");
    EXPECT_EQ(order.getItemText(0, 5), "");
    // A row past the end gives an empty text, as an unknown sub-index does.
    EXPECT_EQ(order.getItemText(1, 0), "");
}

TEST(CCdWriterTrackItem, PreGapTexts)
{
    CCdWriterTrackItem item("1", "a.wav", "/m/a.wav", "0m1s");
    EXPECT_EQ(item.getPreGapValue(), 2);
    EXPECT_EQ(item.getPreGap(), "2");
    struct Case {
        const char* text;
        std::uint16_t value;
    };
    // Reading stops at the first character that is not a digit, and the low 16 bits are kept:
    // 65536 becomes 0 and 65537 becomes 1. The longest number is first held to 2147483647, which
    // is 0x7FFFFFFF, so its low 16 bits are 65535.
    const Case cases[] = {{"", 0},      {"12", 12},   {"12a4", 12},          {"x5", 0}, {"65535", 65535},
                          {"65536", 0}, {"65537", 1}, {"99999999999", 65535}};  // held to 2147483647
    for (const Case& c : cases) {
        item.setPreGapString(c.text);
        EXPECT_EQ(item.getPreGapValue(), c.value) << c.text;
        // The text is made from the stored number, not kept as typed: "12a4" reads back as "12"
        // and an empty text as "0".
        EXPECT_EQ(item.getPreGap(), std::to_string(c.value)) << c.text;
    }
}

TEST(CdRows, SelectionQueriesAreBoundedByTheRowCount)
{
    const std::vector<int> rows = {4, 2, 7, 2};  // 7 lies past a count of 6
    const int count = 6;
    // Normalizing sorts the rows, drops the repeated 2 and drops 7, which the count rules out.
    EXPECT_EQ(cdrows::normalized(rows, count), (std::vector<int>{2, 4}));
    EXPECT_EQ(cdrows::first(rows, count), 2);
    EXPECT_EQ(cdrows::last(rows, count), 4);
    struct Case {
        int at, next, prev;
    };
    // The two directions differ at the start row: next looks strictly after it, while prev may
    // return the row itself. From 2, next gives 4 and prev gives 2. Starting next at -1 finds the
    // first selected row, and -1 as a result means there is none.
    const Case cases[] = {{-1, 2, -1}, {0, 2, -1}, {2, 4, 2}, {3, 4, 2}, {4, -1, 4}, {5, -1, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(cdrows::next(rows, c.at, count), c.next) << c.at;
        EXPECT_EQ(cdrows::prev(rows, c.at, count), c.prev) << c.at;
    }
    EXPECT_EQ(cdrows::first({}, count), -1);
    EXPECT_EQ(cdrows::last({}, count), -1);
    EXPECT_EQ(cdrows::first({0}, 0), -1);
}
