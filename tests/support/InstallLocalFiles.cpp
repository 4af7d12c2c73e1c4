// Linked into every test program: the formats reach files through the installed file
// layer, which is the machine's own unless a test installs a fake for a scope.
#include "linux/LocalFileSystem.h"

namespace {

const bool s_installed = [] {
    sonnelo::FileSystem::setCurrent(&sonnelo::LocalFileSystem::instance());
    return true;
}();

}  // namespace
