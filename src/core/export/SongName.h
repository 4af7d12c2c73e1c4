#pragma once

#include <string>
#include <vector>

// The names of recorder songs the export may create: the name it proposes for a new
// song, and the rules for a name typed by hand.
namespace sonnelo::songname {

// The song list's entry that stands for a new song while the list is open.
constexpr const char* kNewSongEntry = "---:(New Song)";

// Whether the list of songCount songs still gets the new-song entry (at most 98).
bool offersNewSongEntry(int songCount);

// The proposed name for a list whose items, the new-song entry included, are items:
// "Song%02d" with the item count, or the first of "Song%02d-01", "Song%02d-02", ...
// that no item carries (exact, case-sensitive comparison).
std::string proposeNewSongName(const std::vector<std::string>& items);

// What the typed-name rules make of a text (UTF-8). A character is one code point.
struct TypedNameCheck {
    std::string lengthCut;  // the text cut to its first 16 characters
    std::string refused;    // the first character outside the allowed set; "" when none
    std::string kept;       // the characters of lengthCut before the refused one
};
TypedNameCheck checkTypedSongName(const std::string& text);

// The title of the alert for a refused character.
std::string refusedCharacterTitle(const std::string& character);

// Why a name being typed is refused: the first character outside the allowed set,
// else whether it has more than 16 characters. Neither: the name may stand.
struct TypedNameRefusal {
    std::string character;  // "" when every character is allowed
    bool tooLong = false;
    bool refused() const { return !character.empty() || tooLong; }
};
TypedNameRefusal typedNameRefusal(const std::string& text);

// The line under the song box that says why the last keys were refused:
// "Not allowed: "é" — use letters, digits, + - _" or "Too long: at most 16 characters";
// "" when nothing was refused.
std::string refusalHint(const TypedNameRefusal& refusal);

// True when every character is allowed and there are 1 to 16 of them.
bool followsTypedNameRules(const std::string& name);

// A name a new song may take: it follows the typed-name rules and is not "chk" in any
// letter case (the volume's writability probe uses that folder; a song of that name
// would make every later export "Protected").
bool isAcceptedNewSongName(const std::string& name);

// A song name names one folder inside the volume folder: not empty, no "/", not "."
// or "..".
bool staysInVolume(const std::string& name);

}  // namespace sonnelo::songname
