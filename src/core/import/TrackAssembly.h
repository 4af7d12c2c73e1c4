#pragma once

#include "import/CTrackSearch.h"
#include "import/TrackSampleSink.h"
#include "import/TrackWalk.h"
#include "recorder/RecorderSong.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sonnelo {

class FileSystem;
class ProgressSink;

// The stretch of the song a track file holds.
struct TrackWindow {
    std::uint32_t start = 0;  // song position of output sample 0
    std::uint32_t end = 0;    // song position just past the last output sample
};

// Lays the pieces of one track's walk into its output (the track's file, or memory),
// as far as the window reaches: sources copied, gaps silent, samples written reported
// as they land.
class TrackAssembly {
public:
    TrackAssembly(FileSystem& fs, const RecorderSong& song, const CTrackSearch& search, TrackSampleSink& out,
                  TrackWindow window, ProgressSink& progress, std::uint64_t progressBase,
                  const std::atomic<bool>& cancel)
        : m_fs(fs)
        , m_song(song)
        , m_search(search)
        , m_out(out)
        , m_window(window)
        , m_progress(progress)
        , m_progressBase(progressBase)
        , m_cancelFlg(cancel)
    { }

    // The walk's sink: false ends the walk (window done, failure or cancel).
    bool writePiece(const TrackPiece& piece);

    const std::string& failure() const { return m_strFailure; }
    bool sourced() const { return m_sourcedFlg; }
    // Silence laid down past the end of sources whose events run far past them (more
    // silence than the source holds audio), in samples, by source file name.
    const std::map<std::string, std::uint64_t>& farPastSilence() const { return m_farPastSilence; }
    // Events whose source in-point lies at or past their source's end: they play silence.
    struct PastEndStart {
        std::uint32_t entryNo = 0;
        std::string source;
        std::uint32_t inPoint = 0;        // the event's first source sample
        std::uint64_t sourceSamples = 0;  // what the source holds
        std::uint64_t silence = 0;        // samples of the window it plays
    };
    const std::vector<PastEndStart>& pastEndStarts() const { return m_pastEndStarts; }
    // Samples laid into the output so far.
    std::uint64_t written() const { return m_written; }

private:
    // Why the event's source cannot play ("" = it can), once per source file.
    std::string sourceProblem(const TimelineEvent& e, std::string& path);
    // Song positions [from, to) of the piece, in chunks; false on failure or cancel.
    bool writeRange(const TrackPiece& piece, const std::string& srcPath, std::uint32_t from,
                    std::uint32_t to);
    // Counts the silence [from, to) of a Copy piece gets past its source's end, when its
    // event runs far past that source.
    void noteFarPast(const TrackPiece& piece, const std::string& srcPath, std::uint32_t from,
                     std::uint32_t to);
    // True, with the piece's silence counted, when its event starts past its source's end.
    bool notePastEndStart(const TrackPiece& piece, const std::string& srcPath, std::uint32_t from,
                          std::uint32_t to);

    FileSystem& m_fs;
    const RecorderSong& m_song;
    const CTrackSearch& m_search;
    TrackSampleSink& m_out;
    TrackWindow m_window;
    ProgressSink& m_progress;
    std::uint64_t m_progressBase;
    const std::atomic<bool>& m_cancelFlg;
    std::map<std::string, std::string> m_sourceProblems;   // source path -> why it cannot play
    std::map<std::string, std::uint64_t> m_sourceSamples;  // source path -> samples it holds
    std::map<std::string, std::uint64_t> m_farPastSilence;
    std::vector<PastEndStart> m_pastEndStarts;  // in the order the walk meets them
    std::string m_strFailure;
    bool m_sourcedFlg = false;  // a sample inside the window comes from a source
    std::uint64_t m_written = 0;
};

// The window of a track as the import cuts it: from song position 0 (or A) to the
// track's file end (or B), empty when it takes no source sample. fileEnd is the track's.
TrackWindow importWindow(const CTrackSearch& search, std::uint16_t track, std::uint32_t fileEnd, bool abMode,
                         std::uint32_t locateA, std::uint32_t locateB);

}  // namespace sonnelo
