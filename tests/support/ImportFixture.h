#pragma once

#include "import/ImportJob.h"
#include "support/AdlBuilder.h"
#include "support/FakeWorkspace.h"
#include "support/RecordingAlerts.h"
#include "support/RecordingProgressSink.h"
#include "support/RefusingFileSystem.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <atomic>
#include <filesystem>
#include <string>

namespace sonnelo::test {

// A recorder volume with one song in a temporary folder, source files whose every
// sample says which source it is and where in it (id << 12 | index), and a computer
// folder to import into.
class ImportFixture {
public:
    ImportFixture();

    // A mono 16-bit source "src<id>.wav" of n samples; id 1..7.
    void source(int id, std::uint32_t samples = 2000, std::uint16_t bits = 16, std::uint16_t channels = 1);
    // Writes the song's ADL file from the builder.
    void writeSong(const AdlBuilder& song);

    ImportRequest request(std::initializer_list<int> tracks, bool ab = false) const;
    ImportReport run(const ImportRequest& request);

    // The samples of an imported track as runs: "S100" silence, "X1[0,200)" samples 0..199
    // of source 1, joined by spaces; "missing" when there is no file.
    std::string trackRuns(int track) const;
    std::string trackPath(int track) const;

    static std::int16_t sampleOf(int id, std::uint32_t index);

    TempDir dir;
    std::string volumeFolder;
    std::string songName = "Song01";
    std::string destFolder;
    RefusingFileSystem fs;    // the local one unless a removal is refused
    FakeWorkspace workspace;  // a terabyte free in the destination folder
    RecordingAlerts alerts;
    RecordingProgressSink progress;
    std::atomic<bool> cancel{false};
};

}  // namespace sonnelo::test
