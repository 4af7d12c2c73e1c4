/*
 * Runs two Qt table models, a track list and a wave file list, through their public calls and
 * checks what a table view would show of them. Most track list tests fill a ShownList, act on its
 * list, then read the result back through getItemText, data() and the selection. The selection
 * belongs to the view, not to the lists, so it is passed into each call that asks about it or
 * changes it. Expected orders are written as names joined by spaces, which lets one string
 * comparison check a whole list.
 */
#include "gui/cdwriter/CCdWriterTrackList.h"
#include "gui/cdwriter/CCdWriterWaveFileList.h"

#include <QItemSelectionModel>
#include <QMimeData>
#include <QTableView>
#include <QUrl>

#include <QBrush>
#include <QColor>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace sonnelo;
using Track = CCdWriterTrackList::Column;

namespace {

// A track list of w0 .. w(n-1) shown in a table, as the panel has it.
struct ShownList {
    // The table is a widget, so a QApplication must exist before a ShownList is built.
    explicit ShownList(int n)
    {
        // Setting the model gives the view a new selection model for this list, so selection()
        // must not be used before this line.
        table.setModel(&list);
        table.setSelectionBehavior(QAbstractItemView::SelectRows);
        table.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Track numbers count from 1 while names and paths count from 0: row 2 has number "3",
        // name "w2" and path "/m/w2.wav".
        for (int i = 0; i < n; ++i)
            list.addItem(std::to_string(i + 1), "w" + std::to_string(i), "/m/w" + std::to_string(i) + ".wav",
                         "0m1s");
    }
    // Clears first and then adds row by row, so an empty vector leaves nothing selected.
    void select(const std::vector<int>& rows)
    {
        table.selectionModel()->clearSelection();
        for (int r : rows)
            list.selectItem(selection(), r, true);
    }
    // The view owns the selection model; the reference is good as long as the table lives.
    QItemSelectionModel& selection() const { return *table.selectionModel(); }
    // File names in row order with one space between them; an empty list gives an empty string.
    std::string names() const
    {
        std::string s;
        for (int i = 0; i < list.getItemCount(); ++i)
            s += (i ? " " : "") + list.getItemText(i, Track::FileName);
        return s;
    }
    // The numbers as getItemText gives them. shown(0) reads the same column through data(), so
    // comparing both catches a view that lags behind the list.
    std::string numbers() const
    {
        std::string s;
        for (int i = 0; i < list.getItemCount(); ++i)
            s += (i ? " " : "") + list.getItemText(i, Track::Track);
        return s;
    }
    // What the table shows in a column, row by row.
    std::string shown(int column) const
    {
        std::string s;
        for (int r = 0; r < list.rowCount(); ++r)
            s += (r ? " " : "") + list.data(list.index(r, column)).toString().toStdString();
        return s;
    }

    // Declared before the table so that it is destroyed after it; the view has a live model to the
    // end.
    CCdWriterTrackList list;
    QTableView table;
};

}  // namespace

TEST(CCdWriterTrackList, MovesDeletesAndTheTableFollows)
{
    struct Case {
        const char* what;
        std::vector<int> selected;
        // dest is the row the track has once the move is done. Moving 1 to 3 takes w1 out, leaving
        // w0 w2 w3 w4, and puts it back at row 3: w0 w2 w3 w1 w4.
        int source, dest;  // a move when source >= 0, else a delete of the selection
        const char* order;
        std::vector<int> selectedAfter;
    };
    // After a move, Qt carries the selection with the rows it belongs to.
    const Case cases[] = {
        {"move 3 to 1", {3}, 3, 1, "w0 w3 w1 w2 w4", {1}},
        {"move 1 to 3", {1}, 1, 3, "w0 w2 w3 w1 w4", {3}},
        {"move 0 to 4", {}, 0, 4, "w1 w2 w3 w4 w0", {}},
        {"move onto itself", {2}, 2, 2, "w0 w1 w2 w3 w4", {2}},
        {"delete 1 and 3", {1, 3}, -1, -1, "w0 w2 w4", {}},
        {"delete nothing", {}, -1, -1, "w0 w1 w2 w3 w4", {}},
        {"delete all", {0, 1, 2, 3, 4}, -1, -1, "", {}},
    };
    for (const Case& c : cases) {
        // A new list for each case, so that no case builds on the order or selection another one
        // left.
        ShownList s(5);
        s.select(c.selected);
        if (c.source >= 0)
            s.list.moveItemPosition(c.source, c.dest);
        else
            s.list.deleteSelectedItems(s.selection());
        EXPECT_EQ(s.names(), c.order) << c.what;
        // Numbers follow the row, not the track: after deleting rows 1 and 3 the three tracks left
        // read "1 2 3", not "1 3 5".
        std::string expected;
        for (int i = 0; i < s.list.getItemCount(); ++i)
            expected += (i ? " " : "") + std::to_string(i + 1);
        EXPECT_EQ(s.numbers(), expected) << c.what;
        EXPECT_EQ(s.shown(0), expected) << c.what;  // the table sees the new numbers at once
        EXPECT_EQ(s.shown(1), c.order) << c.what;
        EXPECT_EQ(s.list.selectedRows(s.selection()), c.selectedAfter) << c.what;
    }
}

TEST(CCdWriterTrackList, SelectionQueries)
{
    ShownList s(5);
    s.select({2});
    // The two directions differ: the previous search includes the row it starts from, the next
    // search begins one row after it.
    EXPECT_EQ(s.list.getPrevSelectedItemPosition(s.selection(), 2), 2);   // the position itself first
    EXPECT_EQ(s.list.getNextSelectedItemPosition(s.selection(), 2), -1);  // only 3 and beyond
    s.select({1, 3});
    struct Case {
        int at, next, prev;
    };
    // With rows 1 and 3 selected, going forward from -1 gives 1, then 3, then -1, so a loop can
    // pass back the row it just got. Going backward it must pass that row minus 1: from 3 it gets
    // 3 again, from 2 it gets 1, from 0 it gets -1.
    const Case cases[] = {{-1, 1, -1}, {0, 1, -1}, {1, 3, 1}, {2, 3, 1}, {3, -1, 3}, {4, -1, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(s.list.getNextSelectedItemPosition(s.selection(), c.at), c.next) << c.at;
        EXPECT_EQ(s.list.getPrevSelectedItemPosition(s.selection(), c.at), c.prev) << c.at;
    }
    EXPECT_EQ(s.list.getFirstSelectedItemPosition(s.selection()), 1);
    EXPECT_EQ(s.list.getLastSelectedItemPosition(s.selection()), 3);

    s.list.deselectItem(s.selection(), 1);
    EXPECT_EQ(s.list.getFirstSelectedItemPosition(s.selection()), 3);
    s.list.selectItem(s.selection(), 0, false);  // replaces the selection
    EXPECT_EQ(s.list.selectedRows(s.selection()), (std::vector<int>{0}));
    s.list.selectItem(s.selection(), 7, true);  // past the end: nothing
    s.list.deselectItem(s.selection(), -1);
    EXPECT_EQ(s.list.selectedRows(s.selection()), (std::vector<int>{0}));

    // One selected cell, as a click without row selection gives it, selects its row.
    s.table.selectionModel()->select(s.list.index(4, 2), QItemSelectionModel::ClearAndSelect);
    // Only the cell in column 2 is selected, so a query that asked Qt whether the whole row is
    // selected would find nothing here.
    EXPECT_EQ(s.list.getFirstSelectedItemPosition(s.selection()), 4);
}

TEST(CCdWriterTrackList, SelectionOfAnotherModelFindsNothing)
{
    CCdWriterTrackList list;
    list.addItem("1", "a.wav", "/m/a.wav", "0m1s");
    CCdWriterTrackList other;
    other.addItem("1", "b.wav", "/m/b.wav", "0m1s");
    QItemSelectionModel selection(&other);
    list.selectItem(selection, 0, false);  // not this list's selection: nothing
    EXPECT_FALSE(selection.hasSelection());
    // Row 0 exists in both lists, so matching by row number alone would report it. The queries
    // have to tell whose model the selection belongs to.
    selection.select(other.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(list.getFirstSelectedItemPosition(selection), -1);
    EXPECT_EQ(list.getLastSelectedItemPosition(selection), -1);
    EXPECT_EQ(list.getPrevSelectedItemPosition(selection, 0), -1);
}

TEST(CCdWriterTrackList, LevelsShowOnEveryTrackOfTheirFileAndAClipIsFlagged)
{
    ShownList s(3);
    s.list.addItem("4", "w0", "/m/w0.wav", "0m1s");  // the same file again
    // Each path is listed once, in the order of its first track, though two tracks play w0.
    EXPECT_EQ(s.list.unmeasuredPaths(), (std::vector<std::string>{"/m/w0.wav", "/m/w1.wav", "/m/w2.wav"}));
    // Created after the list is filled, so it counts just the signals that setTrackLevels causes.
    QSignalSpy changed(&s.list, &CCdWriterTrackList::dataChanged);

    FileLevels loud;
    loud.path = "/m/w0.wav";
    loud.measured = true;
    loud.rate = 44100;
    loud.channels = 2;
    // The tooltips below show how these are read: sample peak -0.004, true peak 0.61, loudness
    // -9.84, range 4.3, and near the end one run with its position. That position is divided by
    // the rate alone, not by the channels: 44100 * 75 at 44100 is 75 seconds, shown as 1:15.
    loud.figures = LevelFigures{-0.004, 0.61, -9.84, 4.3, true, 1, 44100 * 75};
    s.list.setTrackLevels(loud);
    EXPECT_EQ(changed.count(), 2);  // tracks 1 and 4
    FileLevels unread;
    unread.path = "/m/w1.wav";
    unread.reason = "it is a FIFO, not a regular file";
    s.list.setTrackLevels(unread);
    // A result that carries just a reason also takes its path off this list, so a file that can't
    // be read isn't asked for over and over.
    EXPECT_EQ(s.list.unmeasuredPaths(), std::vector<std::string>{"/m/w2.wav"});

    const auto cell = [&s](int row, Track column, int role = Qt::DisplayRole) {
        return s.list.data(s.list.index(row, static_cast<int>(column)), role);
    };
    for (int row : {0, 3}) {
        // Plain rounding of -0.004 to one decimal would print "-0.0"; the cell has to show zero
        // without the sign. The tooltip, with two decimals, has to do the same.
        EXPECT_EQ(cell(row, Track::Peak).toString(), "0.0") << row;
        EXPECT_EQ(cell(row, Track::Loudness).toString(), "-9.8") << row;
        EXPECT_TRUE(s.list.clipsOnCd(row));
        EXPECT_TRUE(cell(row, Track::Peak, Qt::DecorationRole).isValid());
        EXPECT_EQ(cell(row, Track::Peak, Qt::ForegroundRole).value<QBrush>().color(),
                  QColor(CCdWriterTrackList::kClipColor));
    }
    EXPECT_EQ(cell(0, Track::Peak, Qt::ToolTipRole).toString(),
              "Clips on the CD: 1 run of 3 or more full-scale samples in a row, the first at 1:15\n"
              "Sample peak on the CD: 0.00 dBFS, true peak 0.61 dBTP");
    EXPECT_EQ(cell(0, Track::Loudness, Qt::ToolTipRole).toString(),
              "Integrated loudness on the CD: -9.8 LUFS, loudness range 4.3 LU");
    // Three states can be told apart: "?" for a file that could not be read, with the reason as
    // tooltip, an empty cell for one with no result yet, and a figure for a measured one.
    EXPECT_EQ(cell(1, Track::Peak).toString(), "?");
    EXPECT_EQ(cell(1, Track::Loudness, Qt::ToolTipRole).toString(),
              "Could not be read: it is a FIFO, not a regular file");
    EXPECT_FALSE(s.list.clipsOnCd(1));
    EXPECT_EQ(cell(2, Track::Peak).toString(), "");
    EXPECT_EQ(s.list.headerData(static_cast<int>(Track::Loudness), Qt::Horizontal).toString(), "LUFS");

    // A file taken off the list is measured again when it comes back; one still on it is not.
    s.list.deleteItem(3);
    // Row 0 still plays /m/w0.wav, so its levels must outlive the deleted row 3.
    EXPECT_TRUE(s.list.clipsOnCd(0));
    s.list.deleteItem(0);
    s.list.addItem("3", "w0", "/m/w0.wav", "0m1s");
    // Deleting row 0 removed the last track of w0, and its levels with it. Added again it stands
    // at the end, after w2; w1 keeps its failed result and stays out.
    EXPECT_EQ(s.list.unmeasuredPaths(), (std::vector<std::string>{"/m/w2.wav", "/m/w0.wav"}));
    s.list.deleteAllItems();
    s.list.addItem("1", "w1", "/m/w1.wav", "0m1s");
    // Emptying the list forgets failed results too, so w1 gets a new try.
    EXPECT_EQ(s.list.unmeasuredPaths(), std::vector<std::string>{"/m/w1.wav"});
}

TEST(CCdWriterTrackList, ColumnsAndPreGaps)
{
    ShownList s(1);
    // An assert, since the loop below indexes both arrays and the model up to column 7.
    ASSERT_EQ(s.list.columnCount(), 8);
    // In column order. The header gives the identifier under UserRole and columnOfIdentifier turns
    // it back into the same column, so the two must be changed together.
    const char* identifiers[] = {"track",    "fileName", "time", "preGap",
                                 "filePath", "title",    "peak", "loudness"};
    // A new track starts with a pre-gap of 2 and a title made from its file name.
    const char* cells[] = {"1", "w0", "0m1s", "2", "/m/w0.wav", "w0", "", ""};  // levels: once measured
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(s.list.headerData(c, Qt::Horizontal, Qt::UserRole).toString().toStdString(),
                  identifiers[c]);
        EXPECT_EQ(CCdWriterTrackList::columnOfIdentifier(identifiers[c]), c);
        EXPECT_EQ(s.list.data(s.list.index(0, c)).toString().toStdString(), cells[c]);
    }
    EXPECT_EQ(s.list.getItemText(0, Track::PreGap), "");  // read through getPreGapString

    // Only the low 16 bits count: 65537 - 65536 leaves 1, while 65535 below still fits. These
    // setters don't apply the limit of 99 that editing in the table has.
    s.list.setPreGapString("65537", 0);
    EXPECT_EQ(s.list.getPreGapValue(0), 1);
    EXPECT_EQ(s.list.getPreGapString(0), "1");
    s.list.setPreGapValue(65535, 0);
    EXPECT_EQ(s.list.data(s.list.index(0, 3)).toString(), "65535");
    s.list.setPreGapString("", 0);
    EXPECT_EQ(s.list.getPreGapValue(0), 0);
    // Rows out of range: nothing, and no text.
    s.list.setPreGapValue(9, 3);
    EXPECT_EQ(s.list.getPreGapValue(3), 0);
    EXPECT_EQ(s.list.getPreGapString(-1), "");
}

TEST(CCdWriterWaveFileList, ItemsAndSelection)
{
    CCdWriterWaveFileList list;
    QTableView table;
    table.setModel(&list);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::ExtendedSelection);
    QItemSelectionModel& selection = *table.selectionModel();
    using Wave = CCdWriterWaveFileList::Column;
    list.addItem("b.wav");
    // Goes in front and pushes b.wav to row 1. With two items, position 9 is refused rather than
    // moved to the end, so c.wav follows b.wav.
    list.insertItem("a.wav", 0);
    list.insertItem("z.wav", 9);  // outside 0..count: nothing
    list.addItem("c.wav");
    ASSERT_EQ(list.getItemCount(), 3);
    EXPECT_EQ(list.getItemText(0, Wave::FileName), "a.wav");
    EXPECT_EQ(list.getItemText(3, Wave::FileName), "");
    EXPECT_EQ(list.data(list.index(2, 0)).toString(), "c.wav");

    EXPECT_EQ(list.getFirstSelectedItemPosition(selection), -1);
    EXPECT_EQ(list.getSelectedCount(selection), 0);
    list.selectItem(selection, 0, false);
    list.selectItem(selection, 2, true);
    EXPECT_EQ(list.getFirstSelectedItemPosition(selection), 0);
    EXPECT_EQ(list.getNextSelectedItemPosition(selection, 0), 2);
    EXPECT_EQ(list.getNextSelectedItemPosition(selection, 2), -1);
    EXPECT_EQ(list.getSelectedCount(selection), 2);

    list.deleteAllItems();
    EXPECT_EQ(list.getItemCount(), 0);
    // The selection model drops rows when its model reports them gone, so this also checks that
    // deleteAllItems tells the view.
    EXPECT_EQ(list.getSelectedCount(selection), 0);
    EXPECT_EQ(list.rowCount(), 0);
}

TEST(CCdWriterTrackList, TitleIsTheFileNameAndIsEditedInPlace)
{
    CCdWriterTrackList list;
    list.addItem("1", "01 Intro.flac", "/m/01 Intro.flac", "0m1s");
    list.addItem("2", "mix.final.wav", "/m/mix.final.wav", "0m1s");
    using Track = CCdWriterTrackList::Column;
    // A plain QModelIndex names a row, not a track, so it is used just until the move below; after
    // that the title is looked up by its new row.
    const QModelIndex title = list.index(0, static_cast<int>(Track::Title));
    EXPECT_EQ(list.getItemText(0, Track::Title), "01 Intro");
    // Only the part after the last dot is cut off, so dots inside the name stay.
    EXPECT_EQ(list.getItemText(1, Track::Title), "mix.final");
    EXPECT_EQ(list.headerData(static_cast<int>(Track::Title), Qt::Horizontal).toString(), "Title");

    // Only the title and the pre-gap are editable.
    EXPECT_TRUE(list.flags(title) & Qt::ItemIsEditable);
    for (int c = 0; c < static_cast<int>(Track::Title); ++c)
        EXPECT_EQ(bool(list.flags(list.index(0, c)) & Qt::ItemIsEditable),
                  c == static_cast<int>(Track::PreGap))
            << c;
    // The editor opens with this value, so it must be the present title and not an empty text.
    EXPECT_EQ(list.data(title, Qt::EditRole).toString(), "01 Intro");
    EXPECT_TRUE(list.setData(title, QStringLiteral("Ouverture \u00e9t\u00e9")));
    EXPECT_EQ(list.getItemText(0, Track::Title), "Ouverture \u00e9t\u00e9");
    // A refused edit returns false and leaves the cell as it was.
    EXPECT_FALSE(list.setData(list.index(0, static_cast<int>(Track::FileName)), QStringLiteral("x")));
    EXPECT_EQ(list.getItemText(0, Track::FileName), "01 Intro.flac");

    // The title moves with its track.
    list.moveItemPosition(0, 1);
    // The edited title is kept with the track; it is not made again from the file name when rows
    // move.
    EXPECT_EQ(list.getItemText(1, Track::Title), "Ouverture \u00e9t\u00e9");
}

TEST(CCdWriterTrackList, PreGapIsEditedInPlaceWithinNinetyNineSeconds)
{
    ShownList s(1);
    const QModelIndex preGap = s.list.index(0, static_cast<int>(Track::PreGap));
    // An int rather than a text: Qt's default delegate opens a spin box for it.
    EXPECT_EQ(s.list.data(preGap, Qt::EditRole), QVariant(2));
    // The cases run in order on one track, so a refused value shows the seconds of the case
    // before: 100 and -1 leave 99, "x" leaves 12. A text that reads as a number is taken.
    const struct {
        QVariant value;
        bool taken;
        int seconds;
    } cases[] = {{0, true, 0},
                 {99, true, 99},
                 {100, false, 99},
                 {-1, false, 99},
                 {QStringLiteral("12"), true, 12},
                 {QStringLiteral("x"), false, 12}};
    for (const auto& c : cases) {
        EXPECT_EQ(s.list.setData(preGap, c.value), c.taken) << c.value.toString().toStdString();
        EXPECT_EQ(s.list.getPreGapValue(0), c.seconds) << c.value.toString().toStdString();
    }
    EXPECT_EQ(s.list.getPreGapString(0), "12");
}

TEST(CCdWriterTrackList, FileNameShowsItsPathAsTooltip)
{
    ShownList s(2);
    EXPECT_EQ(s.list.data(s.list.index(1, static_cast<int>(Track::FileName)), Qt::ToolTipRole).toString(),
              "/m/w1.wav");
    // An invalid value means no tooltip at all, so the path appears on the file name but not on
    // the time.
    EXPECT_FALSE(s.list.data(s.list.index(1, static_cast<int>(Track::Time)), Qt::ToolTipRole).isValid());
}

TEST(CCdWriterTrackList, DraggedRowsMoveAsABlockAndKeepTheSelection)
{
    struct Case {
        std::vector<int> rows;
        // Counted in the list as it stands before the dragged rows are taken out.
        int row;  // the drop between rows; -1 with onRow: on that row
        int onRow;
        const char* names;
        std::vector<int> selected;
    };
    // Dragged rows above the drop shift it up. For {0, 4} dropped at 2, taking out w0 and w4
    // leaves w1 w2 w3; one of them stood above row 2, so the block goes in at 1: w1 w0 w4 w2 w3,
    // with rows 1 and 2 selected. Dropping {1} on row 3 lands at 2 in the same way.
    const Case cases[] = {
        {{0, 2}, 5, -1, "w1 w3 w4 w0 w2", {3, 4}},   // to the end
        {{0, 2}, -1, -1, "w1 w3 w4 w0 w2", {3, 4}},  // on the empty part: the end too
        {{3, 4}, 0, -1, "w3 w4 w0 w1 w2", {0, 1}},  {{0, 4}, 2, -1, "w1 w0 w4 w2 w3", {1, 2}},
        {{1}, -1, 3, "w0 w2 w1 w3 w4", {2}},        // on a row: before it
        {{1, 2}, 2, -1, "w0 w1 w2 w3 w4", {1, 2}},  // onto itself
    };
    for (const Case& c : cases) {
        ShownList s(5);
        s.select(c.rows);
        QModelIndexList indexes;
        for (int r : c.rows)
            indexes.push_back(s.list.index(r, 0));
        // mimeData hands its result over to the caller, who has to delete it.
        std::unique_ptr<QMimeData> data(s.list.mimeData(indexes));
        // Qt reports a drop on a row as row -1 with that row as parent, and one on the empty part
        // as -1 with an invalid parent.
        const QModelIndex parent = c.onRow >= 0 ? s.list.index(c.onRow, 0) : QModelIndex();
        ASSERT_TRUE(s.list.canDropMimeData(data.get(), Qt::CopyAction, c.row, 0, parent));
        // The list moves the rows itself under a copy action. After a move action a Qt view would
        // go on to remove the dragged rows.
        EXPECT_TRUE(s.list.dropMimeData(data.get(), Qt::CopyAction, c.row, 0, parent));
        EXPECT_EQ(s.names(), c.names) << c.names;
        EXPECT_EQ(s.list.selectedRows(s.selection()), c.selected) << c.names;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(s.list.getItemText(i, Track::Track), std::to_string(i + 1)) << c.names;
    }
}

TEST(CCdWriterTrackList, DropsOfSourcesAndFilesGoToThePanelAndMovesNever)
{
    ShownList s(2);
    QStringList sources, files;
    // No drop below gives -9, so a signal that was not sent shows up as a wrong row.
    int sourceRow = -9, fileRow = -9;
    // Without a receiver object the lambda runs directly inside dropMimeData, so names and row can
    // be checked right after the call.
    QObject::connect(&s.list, &CCdWriterTrackList::sourcesDropped, [&](const QStringList& names, int row) {
        sources = names;
        sourceRow = row;
    });
    QObject::connect(&s.list, &CCdWriterTrackList::filesDropped, [&](const QStringList& paths, int row) {
        files = paths;
        fileRow = row;
    });
    CCdWriterWaveFileList waves;
    waves.addItem("a.wav");
    waves.addItem("b \u00e9.flac");
    waves.addItem("c.wav");
    // Row 2 comes first and row 1 twice, through two of its cells. The names must still arrive in
    // list order and once each: b, then c.
    std::unique_ptr<QMimeData> fromSources(
        waves.mimeData({waves.index(2, 0), waves.index(1, 1), waves.index(1, 0)}));
    EXPECT_TRUE(s.list.dropMimeData(fromSources.get(), Qt::CopyAction, 1, 0, QModelIndex()));
    EXPECT_EQ(sources, (QStringList{QStringLiteral("b \u00e9.flac"), QStringLiteral("c.wav")}));
    EXPECT_EQ(sourceRow, 1);

    QMimeData fromFileManager;
    // Only local files are passed on, so the web address is left out. The text file gets through:
    // the list doesn't judge by the extension.
    fromFileManager.setUrls({QUrl::fromLocalFile(QStringLiteral("/music/x.wav")),
                             QUrl(QStringLiteral("https://example.com/y.wav")),
                             QUrl::fromLocalFile(QStringLiteral("/music/notes.txt"))});
    // A move would let the file manager delete what it dropped.
    EXPECT_FALSE(s.list.canDropMimeData(&fromFileManager, Qt::MoveAction, -1, -1, QModelIndex()));
    // A drop on a cell in column 2 of row 0; the row comes from the parent, whatever the column.
    EXPECT_TRUE(s.list.dropMimeData(&fromFileManager, Qt::CopyAction, -1, -1, s.list.index(0, 2)));
    EXPECT_EQ(files, (QStringList{QStringLiteral("/music/x.wav"), QStringLiteral("/music/notes.txt")}));
    EXPECT_EQ(fileRow, 0);

    QMimeData text;
    text.setText(QStringLiteral("hello"));
    EXPECT_FALSE(s.list.dropMimeData(&text, Qt::CopyAction, 0, 0, QModelIndex()));
    // The drops of sources and files only sent signals. Adding the tracks is up to whoever
    // receives them, so the list still has its two.
    EXPECT_EQ(s.names(), "w0 w1");
}
