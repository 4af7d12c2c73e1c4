// Writes a recorder song for the end-to-end test: SONG_FOLDER/<name>.adl with Cut
// events on tracks 1 and 2 and their mono 16-bit 48 kHz sources, every sample known.
#include "support/AdlBuilder.h"
#include "support/ToolArgs.h"
#include "support/WavBuilder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace sonnelo::test;

int main(int argc, char* argv[])
{
    const char* usage = "e2e_make_song SONG_FOLDER";
    if (const int status = checkToolArgs(argc, argv, usage); status >= 0)
        return status;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::string song = folder.filename().string();
    std::filesystem::create_directories(folder);

    for (int take = 1; take <= 2; ++take) {
        std::vector<std::int16_t> samples;
        for (int i = 0; i < 48000; ++i)
            samples.push_back(static_cast<std::int16_t>((take << 12) | (i & 0xFFF)));
        WavBuilder()
            .fmt(1, 48000, 16)
            .data(WavBuilder::pcm16(samples))
            .write((folder / ("take" + std::to_string(take) + ".wav")).string());
    }
    AdlBuilder adl;
    adl.rate(48000).title(song);
    adl.cut(1, 1, "take1.wav", 0, 0, 48000);         // track 1: the whole first take
    adl.cut(2, 2, "take2.wav", 1000, 24000, 60000);  // track 2: after half a second of silence
    adl.cut(3, 2, "take1.wav", 0, 40000, 44000);     // a later entry that takes over
    adl.locate(12000, 50000);
    adl.write((folder / (song + ".adl")).string());
    return 0;
}
