// ADL project files of the largest size the reader takes: opening one with 5000 entries,
// opening it and adding one event, and adding 100 events to it as an export of many
// tracks would (each insertion writes the whole new file aside, syncs it, renames it over
// the old one and reads the whole event list again).

#include "adl/CAdl.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using sonnelo::CAdl;

namespace {

// Builds a whole project in memory: fixed sections up to the event list, then one (Entry) line per
// event, then the closing tags. Lines end in CR LF, written out here because the file is later
// opened in binary mode.
std::string Song(int entries)
{
    std::string text =
        "<ADL>\r\n\t<VERSION>\r\n\t</VERSION>\r\n\t<PROJECT>\r\n\t\t(PROJ_TITLE)\t\"Bench\"\r\n\t</PROJECT>\r\n"
        "\t<SEQUENCE>\r\n\t\t(SEQ_SAMPLE_RATE)\tS44100\r\n\t\t(SEQ_FRAME_RATE)\t25\r\n"
        "\t\t(SEQ_DEST_START)\t00.00.00.00|0000\r\n\t</SEQUENCE>\r\n\t<TRACKLIST>\r\n";
    // Sixteen tracks, matching the channels 1 to 16 that the entries below and BenchEvent cycle
    // through.
    for (int t = 1; t <= 16; ++t)
        text += "\t\t(Track)\t" + std::to_string(t) + "\t\" \"\r\n";
    text += "\t</TRACKLIST>\r\n\t<MEMLIST>\r\n\t\t(Memory)\t01\t\"IN\"\t00.00.00.00|0000\r\n"
            "\t\t(Memory)\t02\t\"OUT\"\t00.00.00.00|0000\r\n\t</MEMLIST>\r\n"
            "\t<TEMPO_MAP>\r\n\t\t(Offset)\t2\r\n\t</TEMPO_MAP>\r\n\t<EVENT_LIST>\r\n";
    char line[200];
    for (int i = 1; i <= entries; ++i) {
        // Entry 49 gets channel 1 + 49 % 16 = 2 and the times 49 and 54 s; entry 50 starts again
        // at 0 and 5 s. The modulus of 50 keeps the seconds field below 60 for any count.
        std::snprintf(
            line, sizeof line,
            "\t\t(Entry)\t%04d\t(Cut)\tF\t\"vek8%04d.wav\"\t1\t%d\t00.00.00.00|0000\t00.00.%02d.00|0000"
            "\t00.00.%02d.00|0000\t_\r\n",
            i, i, 1 + i % 16, i % 50, i % 50 + 5);
        text += line;
    }
    return text + "\t</EVENT_LIST>\r\n</ADL>\r\n";
}

// Owns the song on disk for one benchmark call: written on construction, removed on destruction.
// The process id in the name keeps two bench programs running at once off each other's file.
class SongFile {
public:
    SongFile()
        : m_path((std::filesystem::temp_directory_path() /
                  ("sonnelo-bench-" + std::to_string(::getpid()) + ".adl"))
                     .string())
        , m_text(Song(CAdl::kMaxEvents))
    {
        Reset();
    }
    ~SongFile() { std::remove(m_path.c_str()); }

    // Puts back the unmodified song from the text kept in memory, so events added by an earlier
    // iteration are gone. The stream closes on return, before the file is opened again.
    void Reset() const
    {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
    }
    const char* Path() const { return m_path.c_str(); }

private:
    std::string m_path;
    std::string m_text;
};

// Filled across every call of a benchmark function, so the medians also take in the runs Google
// Benchmark makes to settle its iteration count.
sonnelo::bench::RunTimes g_openMs;
sonnelo::bench::RunTimes g_addMs;
sonnelo::bench::RunTimes g_openAddOneMs;

// File names carry on after the song's 5000 entries: i = 0 gives vek85001.wav and i = 99 gives
// vek85100.wav, so none repeats one already listed.
CAdl::_EVENT BenchEvent(int i)
{
    CAdl::_EVENT event;
    event.eventType = CAdl::kEventCut;
    event.srcType = CAdl::kSourceFile;
    std::snprintf(event.srcFileName, sizeof event.srcFileName, "vek8%04d.wav", 5001 + i);
    event.destCh = static_cast<std::uint8_t>(1 + i % 16);
    event.destEnd.SetWord(441000, 2, 2);
    return event;
}

void BM_OpenFile5000Entries(benchmark::State& state)
{
    SongFile song;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CAdl adl;
        // The count is checked too, so a song read only in part is not timed as a full one.
        if (!adl.OpenFile(song.Path(), true) || adl.GetEventCount() != CAdl::kMaxEvents) {
            state.SkipWithError("the song did not open with 5000 entries");
            break;
        }
        // Uses a value from the last event, so the compiler can't drop the read as unused.
        benchmark::DoNotOptimize(adl.GetEventDestEnd(CAdl::kMaxEvents - 1));
        g_openMs.add(sonnelo::bench::msSince(start));
    }
}
BENCHMARK(BM_OpenFile5000Entries)->Unit(benchmark::kMillisecond);

void BM_OpenAndAddOneEventTo5000Entries(benchmark::State& state)
{
    SongFile song;
    for (auto _ : state) {
        state.PauseTiming();
        // Rewritten outside both clocks; without it the song would grow by one event per
        // iteration.
        song.Reset();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        CAdl adl;
        CAdl::_EVENT event = BenchEvent(0);
        if (!adl.OpenFile(song.Path(), false) || !adl.AddEvent(event)) {
            state.SkipWithError("the song did not open or take the event");
            break;
        }
        // Closed before the time is taken, so closing counts in the result.
        adl.CloseFile();
        g_openAddOneMs.add(sonnelo::bench::msSince(start));
    }
}
BENCHMARK(BM_OpenAndAddOneEventTo5000Entries)->Unit(benchmark::kMillisecond);

void BM_Add100EventsTo5000Entries(benchmark::State& state)
{
    SongFile song;
    constexpr int kAdds = 100;
    for (auto _ : state) {
        state.PauseTiming();
        song.Reset();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        CAdl adl;
        if (!adl.OpenFile(song.Path(), false)) {
            state.SkipWithError("the song did not open");
            break;
        }
        for (int i = 0; i < kAdds; ++i) {
            CAdl::_EVENT event = BenchEvent(i);
            if (!adl.AddEvent(event)) {
                state.SkipWithError("AddEvent failed");
                break;
            }
        }
        adl.CloseFile();
        g_addMs.add(sonnelo::bench::msSince(start));
    }
    // Seconds per AddEvent, printed next to the time of the whole run.
    state.counters["per_AddEvent"] = benchmark::Counter(kAdds, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}
// The per_AddEvent figure spreads the whole iteration, opening and closing included, over the 100
// adds. It rests on CPU time, as real time isn't asked for here, while g_addMs holds elapsed time.
BENCHMARK(BM_Add100EventsTo5000Entries)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows; whatever is left stops the program before
    // anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A reference of 0 prints as "-". A benchmark left out by a filter still gets its row, with a
    // median of 0.0.
    sonnelo::bench::reportRow("ADL open", "5000 entries", g_openMs.median(), 0, "");
    sonnelo::bench::reportRow("ADL open + add one event", "5000 entries", g_openAddOneMs.median(), 0, "");
    sonnelo::bench::reportRow("ADL add 100 events", "5000 entries", g_addMs.median(), 0, "");
    return 0;
}
