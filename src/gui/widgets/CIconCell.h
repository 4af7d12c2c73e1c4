#pragma once

#include <QStyledItemDelegate>

namespace sonnelo {

// Draws a folder tree row as a 16 by 16 icon 3 pixels from the left edge, with the
// name 3 pixels after it (22 from the edge), or the name alone 3 pixels from the edge
// when the row has no icon. The icon comes from the model's decoration, the name from
// its display text.
class CIconCell : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kIconSize = 16;
    static constexpr int kMargin = 3;

    explicit CIconCell(QObject* parent = nullptr);

    // Where the icon and the text of a row with the given frame are drawn.
    static QRect iconRect(const QRect& frame);
    static QRect textRect(const QRect& frame, bool hasIcon);

    // Draws the icon (when not null) and the text into the frame.
    static void drawInteriorWithFrame(QPainter* painter, const QRect& frame, const QIcon& icon,
                                      const QString& text, const QColor& textColor, const QFont& font);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace sonnelo
