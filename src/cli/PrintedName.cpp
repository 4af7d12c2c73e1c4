/*
 * Decides whether a name can be printed bare and, if not, builds its quoted and escaped form byte
 * by byte.
 */
#include "cli/PrintedName.h"

#include <cstdio>

namespace sonnelo::cli {

namespace {

bool isControl(unsigned char c)
{
    // c is unsigned, so the bytes of UTF-8 text from 0x80 up are not negative and do not count as
    // controls.
    return c < 0x20 || c == 0x7f;
}

bool needsQuotes(const std::string& name)
{
    if (name.empty())
        return false;
    // A double quote matters only in front: a"b is printed bare, but a leading one would look like
    // the start of a quoted name.
    if (name.front() == ' ' || name.back() == ' ' || name.front() == '"')
        return true;
    for (unsigned char c : name)
        if (isControl(c) || c == '\\')
            return true;
    return false;
}

}  // namespace

std::string printedName(const std::string& name)
{
    if (!needsQuotes(name))
        return name;
    std::string out = "\"";
    for (unsigned char c : name) {
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        default:
            if (isControl(c)) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

}  // namespace sonnelo::cli
