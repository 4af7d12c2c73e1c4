#include "cd/CdImageName.h"

#include <gtest/gtest.h>

using namespace sonnelo;

// The one rule of the window's save dialog and of `cd-image OUT.cue`.
TEST(CdImageName, CueInAnyCaseWithANameBeforeIt)
{
    const struct {
        const char* path;
        bool cueName;
        const char* kept;  // what the window makes of the chosen name
        const char* bin;
    } cases[] = {
        {"/out/disc.cue", true, "/out/disc.cue", "/out/disc.bin"},
        {"/out/o.Cue", true, "/out/o.Cue", "/out/o.bin"},
        {"/out/DISC.CUE", true, "/out/DISC.CUE", "/out/DISC.bin"},
        {"disc.cUe", true, "disc.cUe", "disc.bin"},
        {"/out/disc", false, "/out/disc.cue", "/out/disc.bin"},
        {"/out/disc.bin", false, "/out/disc.bin.cue", "/out/disc.bin.bin"},
        {"/out/disc.cue.txt", false, "/out/disc.cue.txt.cue", "/out/disc.cue.txt.bin"},
        {"/out/disccue", false, "/out/disccue.cue", "/out/disccue.bin"},
        // Nothing before ".cue": no name of its own.
        {"/out/.cue", false, "/out/.cue.cue", "/out/.bin"},
        {".CUE", false, ".CUE.cue", ".bin"},
        {"cue", false, "cue.cue", "cue.bin"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cdimage::isCueName(c.path), c.cueName) << c.path;
        EXPECT_EQ(cdimage::withCueExtension(c.path), c.kept) << c.path;
        EXPECT_EQ(cdimage::binPathFor(c.path), c.bin) << c.path;
    }
}
