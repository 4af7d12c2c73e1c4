/*
 * Tests and builds the cue and BIN names of a disc image from the last four characters of a path.
 */
#include "cd/CdImageName.h"

namespace sonnelo::cdimage {

namespace {

bool endsWithCue(const std::string& path)
{
    if (path.size() < 4)
        return false;
    // Only ASCII capitals are folded, so the result does not depend on the locale.
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".cue";
}

}  // namespace

bool isCueName(const std::string& path)
{
    const auto slash = path.rfind('/');
    // "/a/.cue" has a name of 4 characters and is no cue name, so withCueExtension() makes it
    // "/a/.cue.cue".
    const std::size_t nameLength = slash == std::string::npos ? path.size() : path.size() - slash - 1;
    return endsWithCue(path) && nameLength > 4;
}

std::string withCueExtension(const std::string& path)
{
    return isCueName(path) ? path : path + ".cue";
}

std::string binPathFor(const std::string& cuePath)
{
    if (endsWithCue(cuePath))
        return cuePath.substr(0, cuePath.size() - 4) + ".bin";
    return cuePath + ".bin";
}

}  // namespace sonnelo::cdimage
