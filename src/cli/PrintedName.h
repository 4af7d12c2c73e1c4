#pragma once

#include <string>

namespace sonnelo::cli {

// A name as `songs` and `volumes` print it: as it is, unless it holds a control
// character or a backslash, begins with a double quote, or begins or ends with a space.
// Then it stands in double quotes with C escapes ("\n", "\t", "\r", "\\", "\"", else
// "\x" and two hex digits), so that one name is one line and a tab still separates.
std::string printedName(const std::string& name);

}  // namespace sonnelo::cli
