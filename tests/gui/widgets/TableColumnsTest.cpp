#include "gui/widgets/TableColumns.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

using namespace sonnelo;

namespace {

enum Column { Name, Kind, Path, Last, kColumns };

// A table of a name, a short column with a long title, a path that yields, and a last
// column, laid out at a viewport width.
struct FittedTable {
    QStandardItemModel model{0, kColumns};
    QTableView table;

    FittedTable()
    {
        model.setHorizontalHeaderLabels({"Name", "The kind of it", "Path", "Last"});
        for (const char* name : {"A long name of a take that goes on and on.wav", "short.wav"}) {
            model.appendRow({new QStandardItem(QString::fromLatin1(name)), new QStandardItem("a"),
                             new QStandardItem(QStringLiteral("/home/someone/Music/Takes of the summer/") +
                                               QString::fromLatin1(name)),
                             new QStandardItem("x")});
        }
        table.setModel(&model);
        table.setWordWrap(false);
        table.setShowGrid(false);  // a grid line would add a pixel to every text
        fitColumnsToWidth(table, {Name}, {Path});
        table.resize(900, 300);
        table.show();
        QApplication::processEvents();
    }

    void setViewportWidth(int width)
    {
        table.resize(table.width() + width - table.viewport()->width(), table.height());
        QApplication::processEvents();
        QApplication::processEvents();
    }
    int width(int column) const { return table.columnWidth(column); }
    int title(int column) const { return table.horizontalHeader()->sectionSizeHint(column); }
    int text(int column) const { return table.sizeHintForIndex(model.index(0, column)).width(); }
    int least() const { return table.horizontalHeader()->minimumSectionSize(); }
};

}  // namespace

// Too narrow a table: the path gives way first, beyond its title, then the other
// titles down to their texts, and the name last.
TEST(TableColumns, TheYieldingColumnGivesWayBeforeTitlesAreCutAndNamesShrink)
{
    FittedTable t;
    const int name = t.text(Name);
    ASSERT_GT(t.text(Path), t.title(Path));
    ASSERT_LT(t.text(Kind), t.title(Kind));

    // Room for every title and the name: the path is cut to its title.
    t.setViewportWidth(name + t.title(Kind) + t.title(Path) + t.title(Last));
    EXPECT_EQ(t.width(Name), name);
    EXPECT_GE(t.width(Kind), t.title(Kind));
    EXPECT_GE(t.width(Path), t.title(Path));
    EXPECT_LT(t.width(Path), t.text(Path));

    // Less: the path goes below its title; the other titles stay whole.
    t.setViewportWidth(name + t.title(Kind) + t.least() + 6 + t.title(Last));
    EXPECT_EQ(t.width(Name), name);
    EXPECT_EQ(t.width(Kind), t.title(Kind));
    EXPECT_EQ(t.width(Path), t.least() + 6);

    // Less still: the short column's title is cut to its text, the name still whole.
    t.setViewportWidth(name + 3 * t.least() + t.title(Last));
    EXPECT_EQ(t.width(Name), name);
    EXPECT_LT(t.width(Kind), t.title(Kind));
    EXPECT_EQ(t.width(Path), t.least());

    // Only then does the name shrink, and nothing scrolls sideways at any width.
    t.setViewportWidth(name + 3 * t.least() - 10);
    EXPECT_EQ(t.width(Name), name - 10);
    EXPECT_FALSE(t.table.horizontalScrollBar()->isVisible());
}

// A cell whose text changes (a level filled in, a title edited) widens its column, and
// narrows it again when the widest text goes.
TEST(TableColumns, AChangedCellWidensAndNarrowsItsColumn)
{
    FittedTable t;
    t.setViewportWidth(2000);
    const int kind = t.width(Kind);
    ASSERT_EQ(kind, t.title(Kind));

    const QString wide = QStringLiteral("a kind of it that is wider than its title");
    t.model.item(1, Kind)->setText(wide);
    QApplication::processEvents();
    EXPECT_EQ(t.width(Kind), t.table.sizeHintForIndex(t.model.index(1, Kind)).width());
    EXPECT_GT(t.width(Kind), kind);

    const int name = t.width(Name);
    t.model.item(0, Name)->setText(QStringLiteral("x.wav"));
    QApplication::processEvents();
    EXPECT_EQ(t.width(Name), t.table.sizeHintForIndex(t.model.index(1, Name)).width()) << "short.wav's width";
    EXPECT_LT(t.width(Name), name);

    t.model.item(1, Kind)->setText(QStringLiteral("b"));
    QApplication::processEvents();
    EXPECT_EQ(t.width(Kind), kind);
}
