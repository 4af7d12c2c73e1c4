#pragma once

#include "analysis/LevelAnalysis.h"

#include <QBrush>
#include <QColor>
#include <QIcon>
#include <QString>

namespace sonnelo::levelcells {

// How every list shows the levels of its files, alike in the Export and the CD lists.

// A file that clips: the colour of its level texts.
inline constexpr QRgb kClipColor = 0xffc01c28;
QBrush clipBrush();
// The warning beside a file that clips.
QIcon clipIcon();
// The tip of a file whose levels could not be measured: "Could not be read: REASON".
QString unreadTip(const FileLevels& levels);

}  // namespace sonnelo::levelcells
