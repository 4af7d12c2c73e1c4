#pragma once

#include <string>

namespace sonnelo::cdtext {

// A UTF-8 text as CD-TEXT's character code 0x00 (ISO-8859-1) holds it: characters up to
// U+00FF as their one byte, any other character, and any byte that is not valid UTF-8,
// as '?'. Control characters become blanks: a player shows them as nothing sensible.
std::string latin1Of(const std::string& utf8);

}  // namespace sonnelo::cdtext
