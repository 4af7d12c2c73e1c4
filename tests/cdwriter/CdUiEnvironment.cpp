/*
 * Registers one Qt application environment with GoogleTest during static initialisation.
 */
#include "support/QtTestApplication.h"

namespace {

auto* const g_qtApp = ::testing::AddGlobalTestEnvironment(new sonnelo::test::QtTestApplication);

}  // namespace
