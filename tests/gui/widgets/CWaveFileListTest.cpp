/*
 * Checks the texts that wave file items make from their numbers, then the table model that holds
 * such items. Model tests add or insert rows, call reloadData() to make them visible, and read
 * cells back through index().data(), mostly with the column() helper. Levels measured later arrive
 * through setLevels(), which fills cells of rows already shown, without a reload. Signal spies
 * check how the model tells its views about each change.
 */
#include "gui/widgets/CWaveFileList.h"

#include <QBrush>
#include <QColor>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdint>

using sonnelo::CWaveFileItem;
using sonnelo::CWaveFileList;

// ---- item texts --------------------------------------------------------------------

struct RateCase {
    std::int32_t hz;
    const char* text;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RateCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RateCase& c, std::ostream* os)
{
    *os << c.hz << " Hz";
}
class WaveItemRate : public ::testing::TestWithParam<RateCase> { };
TEST_P(WaveItemRate, ShowsKilohertzWithTwoDecimals)
{
    EXPECT_EQ(CWaveFileItem::formatFS(GetParam().hz), GetParam().text);
}
// The rate is divided by 1000 and keeps its trailing zeros, so 44100 gives "44.10kHz"; zero is
// formatted like any other rate.
INSTANTIATE_TEST_SUITE_P(Rates, WaveItemRate,
                         ::testing::Values(RateCase{44100, "44.10kHz"}, RateCase{22050, "22.05kHz"},
                                           RateCase{48000, "48.00kHz"}, RateCase{96000, "96.00kHz"},
                                           RateCase{88200, "88.20kHz"}, RateCase{0, "0.00kHz"}));

struct SizeCase {
    std::uint64_t bytes;
    const char* text;
};
void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.bytes << " bytes";
}
class WaveItemSize : public ::testing::TestWithParam<SizeCase> { };
TEST_P(WaveItemSize, ShowsWholeKibibytesPlusOne)
{
    // The text is bytes / 1024, rounded down, plus one: 1023 gives 0 + 1, and 1024 gives 1 + 1. An
    // exact multiple therefore still shows one more than its kibibytes.
    EXPECT_EQ(CWaveFileItem::formatSIZE(GetParam().bytes), GetParam().text);
}
// 0xFFFFFFFF is the last 32-bit length: 4194303 + 1. A length of 2^32 + 100 cut to 32 bits would
// be 100 and show "1KB", so the cases past that limit prove the full 64 bits are used.
INSTANTIATE_TEST_SUITE_P(Sizes, WaveItemSize,
                         ::testing::Values(SizeCase{0, "1KB"}, SizeCase{1023, "1KB"}, SizeCase{1024, "2KB"},
                                           SizeCase{2048, "3KB"}, SizeCase{0xFFFFFFFFull, "4194304KB"},
                                           // Beyond 32 bits the real length counts.
                                           SizeCase{(1ull << 32) + 100, "4194305KB"},
                                           SizeCase{(1ull << 33), "8388609KB"}));

TEST(WaveItem, MakesEveryTextOnceFromItsParameters)
{
    auto item = CWaveFileItem::waveItemWithParam("tr01.wav", 44100, 24, 2, 1024);
    EXPECT_EQ(item->getFileName(), "tr01.wav");
    EXPECT_EQ(item->getFS(), "44.10kHz");
    EXPECT_EQ(item->getBIT(), "24bit");
    EXPECT_EQ(item->getCH(), "2");
    EXPECT_EQ(item->getSIZE(), "2KB");
    EXPECT_EQ(CWaveFileItem::formatBIT(16), "16bit");
    EXPECT_EQ(CWaveFileItem::formatCH(1), "1");
    // The setter stores the text as given, with no number formatting.
    item->setFS("x");
    EXPECT_EQ(item->getFS(), "x");
}

// ---- the table model ---------------------------------------------------------------

namespace {

// Returns the display texts of one column from top to bottom. It goes by rowCount(), so rows added
// since the last reload are not included.
QStringList column(const CWaveFileList& list, const char* identifier)
{
    QStringList texts;
    const int col = CWaveFileList::columnOfIdentifier(QString::fromLatin1(identifier));
    for (int r = 0; r < list.rowCount(); ++r)
        texts << list.index(r, col).data().toString();
    return texts;
}

}  // namespace

TEST(CWaveFileListTest, ColumnsAreFoundByIdentifier)
{
    CWaveFileList list;
    list.addItem("tr03.wav", 48000, 16, 1, 5000, "48000 Hz 16-bit mono WAV");
    list.reloadData();
    // Ties the model to the table of cases below: a new column needs a case there too.
    ASSERT_EQ(list.columnCount(), 8);
    struct Case {
        const char* identifier;
        const char* text;
    } cases[] = {{"FileName", "tr03.wav"}, {"FS", "48.00kHz"},
                 {"BIT", "16bit"},         {"CH", "1"},
                 {"SIZE", "5KB"},          {"Format", "48000 Hz 16-bit mono WAV"},
                 {"Length", ""},           {"Peak", ""}};  // until measured
    for (const Case& c : cases) {
        const int col = CWaveFileList::columnOfIdentifier(c.identifier);
        // Stops the test on an unknown identifier, since -1 would make the cell lookups below
        // meaningless.
        ASSERT_GE(col, 0) << c.identifier;
        EXPECT_EQ(CWaveFileList::columnIdentifier(col), c.identifier);
        EXPECT_EQ(list.index(0, col).data().toString(), c.text) << c.identifier;
        // The header carries the identifier under UserRole, apart from any title it displays.
        EXPECT_EQ(list.headerData(col, Qt::Horizontal, Qt::UserRole).toString(), c.identifier);
    }
    EXPECT_EQ(CWaveFileList::columnOfIdentifier("nope"), -1);
    EXPECT_FALSE(list.index(0, 0).data(Qt::DecorationRole).isValid());
}

TEST(CWaveFileListTest, MeasuredLevelsShowAndAClippingFileIsFlagged)
{
    CWaveFileList list;
    list.addItem("tr01.wav", 44100, 16, 1, 100);
    list.addItem("tr02.wav", 44100, 16, 1, 100);
    list.addItem("tr03.wav", 44100, 16, 1, 100);
    list.reloadData();
    // Created after the reload, so it counts only what setLevels() emits.
    QSignalSpy changed(&list, &CWaveFileList::dataChanged);

    sonnelo::FileLevels clean;
    clean.path = "/music/tr01.wav";
    clean.measured = true;
    // 187 seconds and 5 frames: the length is cut to whole seconds, 3:07.
    clean.frames = 44100 * 187 + 5;
    clean.rate = 44100;
    clean.figures.samplePeakDb = -3.04;
    list.setLevels(clean);
    // The copy keeps the frames and rate, which is why this row shows 3:07 as well.
    sonnelo::FileLevels clipped = clean;
    clipped.path = "/music/tr02.wav";
    clipped.figures.samplePeakDb = 0.0;
    clipped.figures.clips = true;
    clipped.figures.clipRuns = 2;
    // Frame 44100 * 12 at 44100 Hz is second 12, the "0:12" in the tooltip.
    clipped.figures.firstClipFrame = 44100 * 12;
    list.setLevels(clipped);
    sonnelo::FileLevels unread;
    unread.path = "/music/tr03.wav";
    // With a reason and no measurement, the peak shows "?" and the length stays empty.
    unread.reason = "the header is cut short";
    list.setLevels(unread);
    sonnelo::FileLevels stranger = clean;
    stranger.path = "/music/other.wav";
    // Rows were added by bare file name while levels carry a full path; no row is called
    // other.wav, so this changes nothing.
    list.setLevels(stranger);
    EXPECT_EQ(changed.count(), 3);  // one row each; the stranger has none

    EXPECT_EQ(column(list, "Length"), (QStringList{"3:07", "3:07", ""}));
    EXPECT_EQ(column(list, "Peak"), (QStringList{"-3.0 dBFS", "0.0 dBFS", "?"}));
    const int peak = CWaveFileList::columnOfIdentifier("Peak");
    EXPECT_FALSE(list.clips(0));
    EXPECT_TRUE(list.clips(1));
    EXPECT_FALSE(list.index(0, 0).data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(list.index(0, peak).data(Qt::ToolTipRole).isValid());
    // The clip mark sits in the first column, while its explanation and colour sit in the peak
    // column.
    EXPECT_TRUE(list.index(1, 0).data(Qt::DecorationRole).isValid());
    EXPECT_EQ(list.index(1, peak).data(Qt::ToolTipRole).toString(),
              "Clips: 2 runs of 3 or more full-scale samples in a row, the first at 0:12");
    EXPECT_EQ(list.index(1, peak).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(CWaveFileList::kClipColor));
    EXPECT_EQ(list.index(2, peak).data(Qt::ToolTipRole).toString(),
              "Could not be read: the header is cut short");

    // Another folder's list starts unmeasured.
    list.deleteAllItems();
    // Uses the name of the clipping file on purpose: levels kept by name across the clear would
    // show up here as "0.0 dBFS".
    list.addItem("tr02.wav", 44100, 16, 1, 100);
    list.reloadData();
    EXPECT_EQ(column(list, "Peak"), QStringList{""});
    EXPECT_FALSE(list.clips(0));
}

TEST(CWaveFileListTest, NewRowsShowOnlyAfterReload)
{
    CWaveFileList list;
    QSignalSpy inserted(&list, &CWaveFileList::rowsInserted);
    QSignalSpy reset(&list, &CWaveFileList::modelReset);
    list.addItem("tr01.wav", 44100, 16, 1, 100);
    list.insertItem("tr02.wav", 44100, 16, 1, 100, 1);
    EXPECT_EQ(list.rowCount(), 0);
    // countItem() includes rows still waiting for a reload; rowCount() gives only what views may
    // see.
    EXPECT_EQ(list.countItem(), 2);
    EXPECT_EQ(inserted.count(), 0);
    list.reloadData();
    // Told as inserted rows, the way the CD lists tell theirs; no reset.
    ASSERT_EQ(inserted.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row, so both rows arrive in a
    // single signal.
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(column(list, "FileName"), QStringList({"tr01.wav", "tr02.wav"}));

    list.addItem("tr03.wav", 44100, 16, 1, 100);
    EXPECT_EQ(list.rowCount(), 2);
    list.reloadData();
    EXPECT_EQ(list.rowCount(), 3);
}

TEST(CWaveFileListTest, DeleteAllItemsEmptiesTheTableAtOnce)
{
    CWaveFileList list;
    list.addItem("tr01.wav", 44100, 16, 1, 100);
    list.reloadData();
    // Created after the reload, so the one reset counted comes from deleteAllItems(), which needs
    // no reloadData() to take effect.
    QSignalSpy reset(&list, &CWaveFileList::modelReset);
    list.deleteAllItems();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.countItem(), 0);
    EXPECT_FALSE(list.index(0, 0).isValid());
}

TEST(CWaveFileListTest, InsertAtZeroPutsTheNewRowFirst)
{
    CWaveFileList list;
    list.addItem("b.wav", 44100, 16, 1, 100);
    list.addItem("c.wav", 44100, 16, 1, 100);
    // The last argument is the row index; the 0 before it is the size in bytes.
    list.insertItem("a.wav", 22050, 24, 2, 0, 0);
    list.reloadData();
    EXPECT_EQ(column(list, "FileName"), QStringList({"a.wav", "b.wav", "c.wav"}));
    // Rate and channels are checked as well, to show that the whole row moved and not just its
    // name.
    EXPECT_EQ(column(list, "FS"), QStringList({"22.05kHz", "44.10kHz", "44.10kHz"}));
    EXPECT_EQ(column(list, "CH"), QStringList({"2", "1", "1"}));

    // The export panel's order: clear, insert at 0, 1, 2 ..., reload.
    list.deleteAllItems();
    // Each index equals the current item count, so every insert lands at the end.
    for (int i = 0; i < 3; ++i)
        list.insertItem("tr0" + std::to_string(i + 1) + ".wav", 48000, 16, 1, 0, i);
    list.reloadData();
    EXPECT_EQ(column(list, "FileName"), QStringList({"tr01.wav", "tr02.wav", "tr03.wav"}));

    // An index past the end appends instead of writing out of bounds.
    list.insertItem("tr09.wav", 48000, 16, 1, 0, 99);
    // A negative index also appends rather than going to the front: tr09.wav takes row 3 and
    // tr00.wav row 4.
    list.insertItem("tr00.wav", 48000, 16, 1, 0, -5);
    list.reloadData();
    EXPECT_EQ(column(list, "FileName").last(), "tr00.wav");
    EXPECT_EQ(list.rowCount(), 5);
}

TEST(CWaveFileListTest, LargeFileShowsItsRealSize)
{
    CWaveFileList list;
    // Follows a length beyond 32 bits through addItem() to the cell, where the earlier size cases
    // test the formatter alone.
    list.addItem("big.wav", 48000, 24, 2, (1ull << 32) + 100);
    list.reloadData();
    EXPECT_EQ(column(list, "SIZE"), QStringList({"4194305KB"}));
}
