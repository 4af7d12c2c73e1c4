#pragma once

// Our side and its floor or peer measured in turns: one round runs every side once
// (A, B, A, B, ...), and each side's median speaks for it. A slower or faster spell of a
// busy machine then falls on all sides alike instead of on whichever ran during it.

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sonnelo::bench {

// One side: a timed run gives its milliseconds, or a negative number when it failed. Work
// that must not be timed (removing earlier output, syncing the disk) is done inside the
// run but outside its clock.
struct Side {
    std::string name;
    std::function<double()> run;
};

class Turns {
public:
    // Ours first, the reference last.
    explicit Turns(std::vector<Side> sides)
        : m_sides(std::move(sides))
        , m_times(m_sides.size())
    { }

    // One round: every side once, in order. False when a side failed (see failed()).
    bool round()
    {
        m_last.assign(m_sides.size(), 0.0);
        for (std::size_t i = 0; i < m_sides.size(); ++i) {
            const double ms = m_sides[i].run();
            if (ms < 0) {
                m_failed = m_sides[i].name;
                return false;
            }
            m_last[i] = ms;
            m_times[i].add(ms);
        }
        return true;
    }

    // Google Benchmark's loop, one round per iteration; the iteration's time is the
    // first side's, and the counters give every side's median and each side's ratio to
    // the reference.
    void run(benchmark::State& state)
    {
        for (auto _ : state) {
            if (!round()) {
                state.SkipWithError((m_failed + " failed").c_str());
                break;
            }
            state.SetIterationTime(m_last.front() / 1000.0);
        }
        for (std::size_t i = 0; i < m_sides.size(); ++i) {
            state.counters[m_sides[i].name + "_ms"] = median(i);
            if (i + 1 < m_sides.size() && median(m_sides.size() - 1) > 0)
                state.counters[m_sides[i].name + "_ratio"] = median(i) / median(m_sides.size() - 1);
        }
    }

    double median(std::size_t side) const { return m_times[side].median(); }
    double referenceMedian() const { return median(m_sides.size() - 1); }
    std::size_t rounds() const { return m_times.empty() ? 0 : m_times.front().count(); }
    const std::string& failed() const { return m_failed; }

private:
    std::vector<Side> m_sides;
    std::vector<RunTimes> m_times;
    std::vector<double> m_last;
    std::string m_failed;
};

}  // namespace sonnelo::bench
