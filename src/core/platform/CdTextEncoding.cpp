/*
 * Converts UTF-8 to Latin-1 one sequence at a time, so each character, valid or not, leaves a
 * single byte. Control characters become spaces and what Latin-1 lacks becomes a question mark.
 */
#include "platform/CdTextEncoding.h"

namespace sonnelo::cdtext {

namespace {

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte that cannot lead.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out: they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

}  // namespace

std::string latin1Of(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = sequenceLength(lead);
        bool valid = length > 0 && i + length <= utf8.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        if (!valid) {
            out += '?';
            // Only one byte is skipped, so a valid character right after a broken sequence is
            // still read.
            ++i;
            continue;
        }
        if (length == 1) {
            out += lead < 0x20 || lead == 0x7F ? ' ' : static_cast<char>(lead);
        } else if (length == 2) {
            // 0xC3 0xA9 gives 3 << 6 | 0x29 = 0xE9.
            const unsigned code = (lead & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            out += code <= 0xFF ? (code < 0xA0 ? ' ' : static_cast<char>(code)) : '?';
        } else {
            out += '?';
        }
        i += length;
    }
    return out;
}

}  // namespace sonnelo::cdtext
