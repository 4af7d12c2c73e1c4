#pragma once

// Header only, for Qt test binaries: the support library itself has no Qt.

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace sonnelo::test {

// The one QApplication of a Qt test binary, made before the first test and removed
// after the last. Register it once per binary:
//   static auto* const env = ::testing::AddGlobalTestEnvironment(new QtTestApplication);
class QtTestApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QApplication::instance())
            return;
        static int argc = 1;
        static char name[] = "sonnelo-test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Sonnelo"));
        // Tests open and close windows; only the test that is about quitting quits.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

}  // namespace sonnelo::test
