#include "platform/CdTextEncoding.h"

#include <gtest/gtest.h>

using namespace sonnelo;

TEST(CdTextEncoding, Latin1OfUtf8)
{
    const struct {
        const char* utf8;
        const char* latin1;
    } cases[] = {
        {"", ""},
        {"Plain ASCII 123", "Plain ASCII 123"},
        {"\u00e9t\u00e9 \u00fc\u00df\u00ff", "\xe9t\xe9 \xfc\xdf\xff"},  // Latin-1: one byte each
        {"\u0152uvre \u20ac5", "?uvre ?5"},                              // beyond Latin-1
        {"\xf0\x9f\x8e\xb8 solo", "? solo"},                             // a four-byte character
        {"bad \xff byte", "bad ? byte"},                                 // not UTF-8
        {"cut \xc3", "cut ?"},                                           // a sequence cut short
        {"tab\there\x7f", "tab here "},                                  // controls are blanks
        {"\xc2\x85next", " next"},                                       // a C1 control too
    };
    for (const auto& c : cases)
        EXPECT_EQ(cdtext::latin1Of(c.utf8), c.latin1) << c.utf8;
}
