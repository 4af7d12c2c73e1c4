#pragma once

#include <string>

// Path text only: nothing here touches the disk.
namespace sonnelo::fileio {

// The folder part of a path ("." when it has none) and the last name.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

}  // namespace sonnelo::fileio
