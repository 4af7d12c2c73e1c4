// The one main() of every Qt test binary: one QApplication for the whole run.
#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery runs the binary outside ctest's environment: never look for a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonnelo"));
    // What the application remembers between runs goes to a folder of this run only,
    // never into the user's settings nor into those of a test binary running beside.
    QStandardPaths::setTestModeEnabled(true);
    const QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
    // The song view's peak cache too: a folder of this run, removed at its end.
    const QTemporaryDir cacheFolder;
    qputenv("XDG_CACHE_HOME", cacheFolder.path().toUtf8());
    // Tests open and close windows; only the test that is about quitting quits.
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
