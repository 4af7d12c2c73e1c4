/*
 * Checks the rules for song names: which name is proposed for a new song, how typed text is cut
 * and refused, which names are accepted for a new song, and which ones stay inside the volume.
 * Most tests walk a table and print the failing input. Proposals are made from the list as it is
 * shown, with the new-song entry at its end, so the helpers build that list first.
 */
#include "export/SongName.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace sonnelo::songname;

namespace {

// The song list as it stands while open: the songs and the new-song entry last.
std::vector<std::string> openList(std::vector<std::string> songs)
{
    // The entry counts towards the proposed number: an empty volume gives a list of one line and
    // so Song01, three songs give four lines and Song04.
    songs.push_back(kNewSongEntry);
    return songs;
}

std::vector<std::string> numberedSongs(int n)
{
    std::vector<std::string> songs;
    for (int i = 1; i <= n; ++i) {
        // The names start with Take so that they never clash with a proposed Song name; the number
        // then comes from the count alone. Take098 and its terminator fit the buffer easily.
        char name[16];
        std::snprintf(name, sizeof name, "Take%03d", i);
        songs.push_back(name);
    }
    return songs;
}

}  // namespace

TEST(SongName, ProposedNames)
{
    // The count picks the number, and suffixes follow only if that name is taken. Song01, Song02
    // and Song04 make four lines with the entry, Song04 is taken, so Song04-01 is proposed. One
    // more song makes five lines, and Song05 is free.
    struct Case {
        std::vector<std::string> songs;
        const char* proposed;
    } cases[] = {
        {{}, "Song01"},
        {{"Song01", "Song02", "Song03"}, "Song04"},
        {{"Song01", "Song02", "Song04"}, "Song04-01"},
        {{"Song01", "Song02", "Song04", "Song04-01"}, "Song05"},
        // Each taken name restarts the search with the next suffix.
        {{"Song03-01", "Song03"}, "Song03-02"},
        {{"Song04-02", "Song04", "Song04-01"}, "Song04-03"},
        {{"Song04-01", "Song04-03", "Song04"}, "Song04-02"},
        // Exact, case-sensitive comparison.
        {{"song02", "SONG02"}, "Song03"},
        {{"Song02"}, "Song02-01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proposeNewSongName(openList(c.songs)), c.proposed) << ::testing::PrintToString(c.songs);
}

TEST(SongName, NinetyEightSongsStillGetTheEntry)
{
    EXPECT_TRUE(offersNewSongEntry(0));
    EXPECT_TRUE(offersNewSongEntry(98));
    // At 99 songs the entry is no longer offered, though a proposal for such a list still works,
    // as Song100 below shows.
    EXPECT_FALSE(offersNewSongEntry(99));
    EXPECT_EQ(proposeNewSongName(openList(numberedSongs(98))), "Song99");
    // Three digits where the count needs them.
    EXPECT_EQ(proposeNewSongName(openList(numberedSongs(99))), "Song100");
}

TEST(SongName, TypedNames)
{
    // The text is first cut to 16 characters, then searched for the first refused one, and kept is
    // what stands before it: "My Song" is not cut, is refused at the space and keeps "My". The
    // literals with the three-byte character are split because a hex escape would otherwise
    // swallow the letters a to f that follow it.
    struct Case {
        const char* text;
        const char* lengthCut;
        const char* refused;
        const char* kept;
    } cases[] = {
        {"Take_2+mix-B", "Take_2+mix-B", "", "Take_2+mix-B"},
        {"My Song", "My Song", " ", "My"},
        {"abcdefghijklmnopqrst", "abcdefghijklmnop", "", "abcdefghijklmnop"},
        {"abcdefghijklmnop", "abcdefghijklmnop", "", "abcdefghijklmnop"},
        // A refused character past the 16th is cut away, never alerted.
        {"abcdefghijklmnopq r", "abcdefghijklmnop", "", "abcdefghijklmnop"},
        {"", "", "", ""},
        {" lead", " lead", " ", ""},
        {"a/b", "a/b", "/", "a"},
        {".", ".", ".", ""},
        {"Song.01", "Song.01", ".", "Song"},
        // A character is a whole UTF-8 sequence, counted once.
        {"Caf\xC3\xA9", "Caf\xC3\xA9", "\xC3\xA9", "Caf"},
        {"\xE2\x82\xAC"
         "abcdefghijklmnopq",
         "\xE2\x82\xAC"
         "abcdefghijklmno",
         "\xE2\x82\xAC", ""},
    };
    for (const Case& c : cases) {
        const TypedNameCheck check = checkTypedSongName(c.text);
        EXPECT_EQ(check.lengthCut, c.lengthCut) << c.text;
        EXPECT_EQ(check.refused, c.refused) << c.text;
        EXPECT_EQ(check.kept, c.kept) << c.text;
    }
}

TEST(SongName, RefusedCharacterTitle)
{
    EXPECT_EQ(refusedCharacterTitle(" "), "Can't use this character.\r\ncharacter : \" \"");
    // The character goes in literally, never as a format.
    EXPECT_EQ(refusedCharacterTitle("%"), "Can't use this character.\r\ncharacter : \"%\"");
}

TEST(SongName, NewSongNames)
{
    // The reserved word is refused in any mix of case, but only as the whole name: chk1 and ch
    // pass. The last name has 17 characters, one over the limit.
    struct Case {
        const char* name;
        bool accepted;
    } cases[] = {
        {"Song04", true}, {"Take_2+mix-B", true}, {"chk", false}, {"CHK", false},
        {"cHk", false},   {"chk1", true},         {"ch", true},   {"", false},
        {".", false},     {"..", false},          {"a b", false}, {"abcdefghijklmnopq", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAcceptedNewSongName(c.name), c.accepted) << c.name;
}

TEST(SongName, NamesStayInTheVolume)
{
    EXPECT_TRUE(staysInVolume("Song01"));
    // This check is looser than the one for new names: a space is fine here, while a slash, a dot
    // name or an empty name is not.
    EXPECT_TRUE(staysInVolume("My Song"));
    EXPECT_FALSE(staysInVolume(""));
    EXPECT_FALSE(staysInVolume("."));
    EXPECT_FALSE(staysInVolume(".."));
    EXPECT_FALSE(staysInVolume("../x"));
    EXPECT_FALSE(staysInVolume("a/b"));
}

TEST(SongName, RefusalOfANameBeingTyped)
{
    struct Case {
        const char* text;
        const char* character;
        bool tooLong;
        const char* hint;
    } cases[] = {
        {"", "", false, ""},
        {"Take_2+mix-B", "", false, ""},
        {"abcdefghijklmnop", "", false, ""},
        {"abcdefghijklmnopq", "", true, "Too long: at most 16 characters"},
        {"My Song", " ", false, "Not allowed: \" \" \xE2\x80\x94 use letters, digits, + - _"},
        {"Caf\xC3\xA9", "\xC3\xA9", false,
         "Not allowed: \"\xC3\xA9\" \xE2\x80\x94 use letters, digits, + - _"},
        // Sixteen characters with a two-byte one among them are not too long.
        {"abcdefghijklmno\xC3\xA9", "\xC3\xA9", false,
         "Not allowed: \"\xC3\xA9\" \xE2\x80\x94 use letters, digits, + - _"},
        // The refused character is named before the length.
        {"a#cdefghijklmnopqrs", "#", true, "Not allowed: \"#\" \xE2\x80\x94 use letters, digits, + - _"},
    };
    for (const Case& c : cases) {
        const TypedNameRefusal refusal = typedNameRefusal(c.text);
        EXPECT_EQ(refusal.character, c.character) << c.text;
        EXPECT_EQ(refusal.tooLong, c.tooLong) << c.text;
        // The first character of the expected string is zero when no character is refused, so this
        // expects a refusal for either reason, or for both at once.
        EXPECT_EQ(refusal.refused(), *c.character || c.tooLong) << c.text;
        EXPECT_EQ(refusalHint(refusal), c.hint) << c.text;
    }
}
