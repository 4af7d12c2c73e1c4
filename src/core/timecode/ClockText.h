#pragma once

#include <cstdint>
#include <string>

namespace sonnelo {

// A length in whole seconds as minutes and seconds: "0:00", "3:07", "61:40". The one
// form every short length the product shows takes (CD tracks, analysed files, the
// export question).
std::string minutesSecondsText(std::uint64_t seconds);

}  // namespace sonnelo
