/*
 * Proposes a name for a new song and judges names typed by hand. The typed-name functions walk the
 * text with characterLength, so limits count characters while cuts fall on byte positions between
 * them. checkTypedSongName gives the usable part of a text, typedNameRefusal the reason for a
 * hint, and isAcceptedNewSongName adds the reserved name to the same rules.
 */
#include "export/SongName.h"

#include "recorder/RecorderLayout.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace sonnelo::songname {

namespace {

// Bytes of the UTF-8 character that starts at text[at]; a stray byte counts as one.
std::size_t characterLength(const std::string& text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t n = 1;
    if (lead >= 0xF0)
        n = 4;
    else if (lead >= 0xE0)
        n = 3;
    else if (lead >= 0xC0)
        n = 2;
    std::size_t len = 1;
    // Counts only continuation bytes that are present, so a sequence cut off by the end of the
    // text or by another character gives a shorter length, and at least 1. "é" (C3 A9) gives 2.
    while (len < n && at + len < text.size() && (static_cast<unsigned char>(text[at + len]) & 0xC0) == 0x80)
        ++len;
    return len;
}

bool isAllowed(char c)
{
    // strchr also finds the terminating null of the set, so a null character has to be ruled out
    // first.
    return c != '\0' && std::strchr(layout::kSongNameCharacters, c) != nullptr;
}

}  // namespace

bool offersNewSongEntry(int songCount)
{
    return songCount <= layout::kMaxSongsForProposal;
}

std::string proposeNewSongName(const std::vector<std::string>& items)
{
    const int n = static_cast<int>(items.size());
    char name[32];
    std::snprintf(name, sizeof name, "Song%02d", n);
    int k = 1;
    for (int i = 0; i < n;) {
        if (items[static_cast<std::size_t>(i)] == name) {
            std::snprintf(name, sizeof name, "Song%02d-%02d", n, k);
            ++k;
            // The new candidate may equal an item already passed, so the search starts over. With
            // three items including "Song03" and "Song03-01", the name goes from "Song03" to
            // "Song03-01" to "Song03-02", which then passes all three.
            i = 0;
        } else {
            ++i;
        }
    }
    return name;
}

TypedNameCheck checkTypedSongName(const std::string& text)
{
    TypedNameCheck check;
    std::size_t at = 0;
    for (std::size_t count = 0; at < text.size() && count < layout::kMaxSongNameLength; ++count)
        at += characterLength(text, at);
    check.lengthCut = text.substr(0, at);

    // Only the cut text is searched, so a bad 17th character is not reported here. "abéd" gives
    // refused "é" and kept "ab".
    for (std::size_t i = 0; i < check.lengthCut.size();) {
        const std::size_t len = characterLength(check.lengthCut, i);
        if (len != 1 || !isAllowed(check.lengthCut[i])) {
            check.refused = check.lengthCut.substr(i, len);
            check.kept = check.lengthCut.substr(0, i);
            return check;
        }
        i += len;
    }
    check.kept = check.lengthCut;
    return check;
}

std::string refusedCharacterTitle(const std::string& character)
{
    return "Can't use this character.\r\ncharacter : \"" + character + "\"";
}

TypedNameRefusal typedNameRefusal(const std::string& text)
{
    TypedNameRefusal refusal;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const std::size_t len = characterLength(text, i);
        // Keeps the first bad character but goes on, since count must cover the whole text for
        // tooLong.
        if (refusal.character.empty() && (len != 1 || !isAllowed(text[i])))
            refusal.character = text.substr(i, len);
        i += len;
    }
    refusal.tooLong = count > layout::kMaxSongNameLength;
    return refusal;
}

std::string refusalHint(const TypedNameRefusal& refusal)
{
    if (!refusal.character.empty())
        return "Not allowed: \"" + refusal.character + "\" \u2014 use letters, digits, + - _";
    if (refusal.tooLong)
        return "Too long: at most " + std::to_string(layout::kMaxSongNameLength) + " characters";
    return {};
}

bool followsTypedNameRules(const std::string& name)
{
    const TypedNameCheck check = checkTypedSongName(name);
    // An unchanged lengthCut means nothing was cut, so the name has at most 16 characters.
    return !name.empty() && check.lengthCut == name && check.refused.empty();
}

bool isAcceptedNewSongName(const std::string& name)
{
    if (!followsTypedNameRules(name))
        return false;
    if (name.size() != 3)
        return true;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return !(lower(name[0]) == 'c' && lower(name[1]) == 'h' && lower(name[2]) == 'k');
}

bool staysInVolume(const std::string& name)
{
    return layout::isPlainFileName(name);
}

}  // namespace sonnelo::songname
