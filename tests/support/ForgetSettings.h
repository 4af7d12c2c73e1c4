#pragma once

#include "gui/shell/Settings.h"

#include <QSettings>

namespace sonnelo::test {

// Empties what the application remembers between runs (in the test run's own settings
// folder, see QtTestMain), so a test starts as on a first run.
inline void forgetSettings()
{
    QSettings(QString::fromLatin1(settings::kOrganisation), QString::fromLatin1(settings::kApplication))
        .clear();
}

}  // namespace sonnelo::test
