#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace sonnelo::test {

// One event of an edit list, as sample counts on the song's timeline.
struct ModelEvent {
    bool silence = false;
    int entryNo = 0;
    int track = 0;
    std::string source;  // a Cut's file name in the song folder
    std::uint32_t srcSt = 0;
    std::uint32_t destSt = 0;
    std::uint32_t destEnd = 0;  // exclusive
};

// The song positions a track's import file holds: output sample 0 is position start.
struct ModelWindow {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t length() const { return end - start; }
};

// What an edit list plays, worked out from what the list means and nothing of the import
// engine, for tests that compare the engine against it:
//
// - On track t at song position p the covering events are those of t with
//   destSt <= p < destEnd; the one with the highest entry number plays. A Cut plays
//   sample srcSt + (p - destSt) of its source, silence past the source's end; a Silence,
//   or no event at all, plays silence. Entry numbers are taken to be unique.
// - The track ends (a whole-song import's file runs from 0 to there) where its events,
//   taken by ascending entry number, leave it: a Cut that ends at or past the end so far
//   moves the end to its own end; a Silence that spans the end so far (starts at or
//   before it, ends at or after it) pulls the end back to its start. An event that ends
//   where it starts plays nothing and is left out. Past the end nothing but silence plays.
// - An A-B import runs from A to B, cut at the track's end (silence lies beyond it).
class EditListModel {
public:
    // A source's samples; the model reads silence past the last one.
    void addSource(const std::string& name, std::vector<std::int16_t> samples);
    void addEvent(const ModelEvent& event);

    const std::vector<ModelEvent>& events() const { return m_events; }

    std::uint32_t trackEnd(int track) const;
    ModelWindow window(int track, bool ab, std::uint32_t a, std::uint32_t b) const;
    // For each output sample of the window, the event that plays there (null: none).
    std::vector<const ModelEvent*> playing(int track, ModelWindow window) const;
    std::vector<std::int16_t> play(int track, ModelWindow window) const;
    // The sample a Cut plays at song position p (silence past its source's end).
    std::int16_t sampleOf(const ModelEvent& cut, std::uint32_t p) const;
    std::size_t sourceLength(const std::string& name) const;

private:
    std::vector<const ModelEvent*> byEntry(int track) const;

    std::vector<ModelEvent> m_events;
    std::map<std::string, std::vector<std::int16_t>> m_sources;
};

// A random small song for differential tests, reproducible from its generator: a few
// tracks among the 16, each with Cut and Silence events that overlap at random, over a
// few mono sources whose samples say which source and where (ImportFixture::sampleOf),
// at 48000, 44100 or 22050 Hz, imported whole or between random locate points.
struct RandomSong {
    std::uint32_t rate = 44100;
    std::map<int, std::uint32_t> sources;  // source id (file "src<id>.wav") -> samples
    std::vector<ModelEvent> events;        // in the order of the edit list's lines
    std::vector<int> tracks;               // the tracks the user chooses, ascending
    bool ab = false;
    std::uint32_t locateA = 0;
    std::uint32_t locateB = 0;

    static RandomSong generate(std::mt19937& rng);
    static std::string sourceName(int id) { return "src" + std::to_string(id) + ".wav"; }
    // The next free source id and entry number, for events added to a generated song.
    int nextSourceId() const;
    int nextEntryNo() const;
    // The song as text, for a failure's message.
    std::string describe() const;
};

}  // namespace sonnelo::test
