/*
 * Checks where a cell puts its icon and its name, first as computed rectangles and then as pixels.
 * For the pixels, drawRow paints one row into an image and looks for the outermost red and dark
 * points, which must agree with the computed offsets.
 */
#include "gui/widgets/CIconCell.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

using sonnelo::CIconCell;

// The icon sits 3 pixels in. The name starts at 22 with an icon and at 3 without, and its width
// shrinks by the same amount: 200 - 22 = 178.
TEST(CIconCell, IconAndTextOffsets)
{
    struct Case {
        QRect frame;
        bool hasIcon;
        QRect text;
    } cases[] = {
        {QRect(0, 0, 200, 18), true, QRect(22, 0, 178, 18)},
        {QRect(0, 0, 200, 18), false, QRect(3, 0, 197, 18)},
        {QRect(40, 36, 120, 20), true, QRect(62, 36, 98, 20)},
        {QRect(40, 36, 120, 20), false, QRect(43, 36, 117, 20)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CIconCell::textRect(c.frame, c.hasIcon), c.text) << c.frame.x() << "," << c.hasIcon;
        EXPECT_EQ(CIconCell::iconRect(c.frame), QRect(c.frame.x() + 3, c.frame.y(), 16, 16));
    }
}

namespace {

// Draws one row into a white image and returns the columns that hold ink of the colour.
struct Drawn {
    // A value of -1 means that the colour was not found.
    int firstRed = -1, lastRed = -1, topRed = -1, bottomRed = -1;
    int firstDark = -1;
};

Drawn drawRow(const QRect& frame, bool withIcon)
{
    QImage image(240, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        CIconCell::drawInteriorWithFrame(&painter, frame, withIcon ? QIcon(red) : QIcon(),
                                         QStringLiteral("Song"), Qt::black, QFont());
    }
    Drawn d;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The icon must match exactly. Text just has to be dark, since smoothed letter edges
            // are not pure black.
            if (c == QColor(Qt::red)) {
                if (d.firstRed < 0 || x < d.firstRed)
                    d.firstRed = x;
                d.lastRed = qMax(d.lastRed, x);
                if (d.topRed < 0)
                    d.topRed = y;
                d.bottomRed = y;
            } else if (c.lightness() < 128 && (d.firstDark < 0 || x < d.firstDark)) {
                d.firstDark = x;
            }
        }
    }
    return d;
}

}  // namespace

TEST(CIconCell, DrawsTheIconThenTheNameAtTheirOffsets)
{
    // From x = 10 the icon covers 13 to 28 and the text area starts at 32. The letter may leave a
    // small gap, so its first ink is allowed within four columns.
    const QRect frame(10, 4, 200, 20);
    const Drawn with = drawRow(frame, true);
    EXPECT_EQ(with.firstRed, 13);
    EXPECT_EQ(with.lastRed, 28);
    EXPECT_EQ(with.topRed, 4);
    EXPECT_EQ(with.bottomRed, 19);
    ASSERT_GE(with.firstDark, 0);
    EXPECT_GE(with.firstDark, 32);
    EXPECT_LT(with.firstDark, 36);

    const Drawn without = drawRow(frame, false);
    EXPECT_EQ(without.firstRed, -1);
    ASSERT_GE(without.firstDark, 0);
    EXPECT_GE(without.firstDark, 13);
    EXPECT_LT(without.firstDark, 17);
}
