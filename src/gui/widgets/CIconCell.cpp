/*
 * Draws a row in two passes: the style paints the panel from an option stripped of icon and text,
 * then drawInteriorWithFrame puts those two on top. The layout constants are shared by iconRect,
 * textRect and sizeHint, so a change to the spacing in one has to be matched in the others.
 */
#include "gui/widgets/CIconCell.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace sonnelo {

CIconCell::CIconCell(QObject* parent)
    : QStyledItemDelegate(parent)
{ }

QRect CIconCell::iconRect(const QRect& frame)
{
    // Top-down coordinates: the icon's top edge lies on the frame's top edge.
    return QRect(frame.x() + kMargin, frame.y(), kIconSize, kIconSize);
}

QRect CIconCell::textRect(const QRect& frame, bool hasIcon)
{
    // With an icon, a frame at x 40 and 200 wide gives text from 62, 178 wide; without one, from
    // 43, 197 wide. The right edge stays the frame's own.
    const int start = frame.x() + (hasIcon ? kMargin + kIconSize + kMargin : kMargin);
    return QRect(start, frame.y(), frame.width() - (start - frame.x()), frame.height());
}

void CIconCell::drawInteriorWithFrame(QPainter* painter, const QRect& frame, const QIcon& icon,
                                      const QString& text, const QColor& textColor, const QFont& font)
{
    const bool hasIcon = !icon.isNull();
    // The painter is shared with the rows drawn next, so pen, font and composition mode are put
    // back at the end.
    painter->save();
    if (hasIcon) {
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        icon.paint(painter, iconRect(frame));
    }
    if (!text.isEmpty()) {
        painter->setPen(textColor);
        painter->setFont(font);
        painter->drawText(textRect(frame, hasIcon), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          text);
    }
    painter->restore();
}

void CIconCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Copied before the option is cleared below, as the second pass still needs them.
    const QIcon icon = opt.icon;
    const QString text = opt.text;

    // The style draws the row's background and selection; the cell draws the rest.
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    const QPalette::ColorGroup group =
        (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    const QColor color = opt.palette.color(
        group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text);
    drawInteriorWithFrame(painter, opt.rect, icon, text, color, opt.font);
}

QSize CIconCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool hasIcon = !opt.icon.isNull();
    const QFontMetrics metrics(opt.font);
    const int width =
        (hasIcon ? kMargin + kIconSize + kMargin : kMargin) + metrics.horizontalAdvance(opt.text) + kMargin;
    // The icon sets the least height: a 14 pixel font gives 18, a 20 pixel font gives 22.
    return QSize(width, qMax(kIconSize, metrics.height()) + 2);
}

}  // namespace sonnelo
