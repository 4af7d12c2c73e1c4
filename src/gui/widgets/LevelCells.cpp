/*
 * Supplies the shared colour, icon and tip for file levels; the icon follows the application's
 * style, so a QApplication must exist.
 */
#include "gui/widgets/LevelCells.h"

#include <QApplication>
#include <QStyle>

namespace sonnelo::levelcells {

QBrush clipBrush()
{
    return QBrush(QColor(kClipColor));
}

QIcon clipIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
}

QString unreadTip(const FileLevels& levels)
{
    return QString::fromStdString("Could not be read: " + levels.reason);
}

}  // namespace sonnelo::levelcells
