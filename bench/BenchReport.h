#pragma once

// The lines `make bench` gathers into its table, one per measured operation:
//   BENCH<TAB>operation<TAB>size<TAB>our ms<TAB>reference ms (or -)<TAB>reference
// The reference is a floor or a peer measured in the same run ("-" when there is none).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace sonnelo::bench {

inline void reportRow(const std::string& operation, const std::string& size, double oursMs,
                      double referenceMs, const std::string& reference)
{
    if (referenceMs > 0)
        std::printf("BENCH\t%s\t%s\t%.1f\t%.1f\t%s\n", operation.c_str(), size.c_str(), oursMs, referenceMs,
                    reference.c_str());
    else
        std::printf("BENCH\t%s\t%s\t%.1f\t-\t-\n", operation.c_str(), size.c_str(), oursMs);
    std::fflush(stdout);
}

// Milliseconds of each run of one operation; the median speaks for them.
class RunTimes {
public:
    void add(double ms) { m_ms.push_back(ms); }
    std::size_t count() const { return m_ms.size(); }
    double median() const
    {
        if (m_ms.empty())
            return 0.0;
        std::vector<double> v = m_ms;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

private:
    std::vector<double> m_ms;
};

inline double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace sonnelo::bench
