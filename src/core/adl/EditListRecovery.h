#pragma once

#include "platform/FileSystem.h"

#include <string>

namespace sonnelo::editlist {

std::string pathToRead(const FileSystem& fs, const std::string& adlPath);

}  // namespace sonnelo::editlist
