#pragma once

#include "export/ExportJob.h"
#include "support/AdlBuilder.h"
#include "support/FakeWorkspace.h"
#include "support/RecordingAlerts.h"
#include "support/RecordingProgressSink.h"
#include "support/RefusingFileSystem.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <atomic>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace sonnelo::test {

// Records what the export asks of the panel, in order: "list:<song>", "name:<song>".
class RecordingListener : public ExportListener {
public:
    void songListChanged(const std::string& newSong) override { add("list:" + newSong); }
    void songNameSet(const std::string& name) override { add("name:" + name); }
    std::vector<std::string> calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

private:
    void add(std::string call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// A progress sink that runs a hook when a track's copy is announced ("Track 2 of 3 (tr02.wav)"), and
// one on every value it is given (during a copy: after every block).
class HookedProgressSink : public RecordingProgressSink {
public:
    std::function<void(const std::string& track)> onTrack;
    std::function<void(double value)> onValue;
    void setProgressText(const std::string& text, const std::string* optional) override
    {
        RecordingProgressSink::setProgressText(text, optional);
        if (optional && onTrack)
            onTrack(*optional);
    }
    void setProgressValue(double value) override
    {
        RecordingProgressSink::setProgressValue(value);
        if (onValue)
            onValue(value);
    }
};

// A recorder volume "REC" (no songs yet) and a computer folder "pc" of track files,
// each sample of which says its track and its place (track << 12 | index).
class ExportFixture {
public:
    ExportFixture();

    // Track file "tr%02d.wav" (or name) of n samples in the computer folder.
    std::string trackFile(int track, std::uint32_t samples = 2000, std::uint32_t rate = 44100,
                          std::uint16_t bits = 16, std::uint16_t channels = 1, const std::string& name = "");
    // A song folder with its ADL file (the builder's title set to the song).
    void song(const std::string& name, AdlBuilder adl = AdlBuilder());

    ExportRequest request(std::initializer_list<int> tracks, const std::string& songName = "Song01") const;
    ExportReport run(const ExportRequest& request);

    std::string songFolder(const std::string& songName = "Song01") const;
    std::string songFile(const std::string& file, const std::string& songName = "Song01") const;
    std::string adlText(const std::string& songName = "Song01") const;
    // The "(Entry)" lines of the song's ADL file, without their line ends.
    std::vector<std::string> entryLines(const std::string& songName = "Song01") const;
    // The sample bytes of a WAV file: everything after its "data" chunk header.
    static Bytes dataOf(const std::string& path);
    static std::int16_t sampleOf(int track, std::uint32_t index);

    // Bytes the space check counts for tracks of these sample counts going into an
    // existing song whose ADL file has adlBytes (the builder's default song unless
    // given), on a volume of that allocation unit: whole units per file.
    static std::uint64_t neededFor(std::initializer_list<std::uint32_t> samples, std::uint64_t adlBytes = 0,
                                   std::uint64_t unit = 4096);

    TempDir dir;
    std::string volumeFolder;
    std::string sourceFolder;
    RefusingFileSystem fs;  // the local one unless a removal is refused
    FakeWorkspace workspace;
    RecordingAlerts alerts;
    HookedProgressSink progress;
    RecordingListener listener;
    std::atomic<bool> cancel{false};
};

}  // namespace sonnelo::test
