/*
 * Orders names in two stages: naturalCompare walks both names in step, by digit run or single
 * byte, and naturalLess settles its ties by plain byte order. Both sorts go through naturalLess,
 * so only identical names tie and std::sort, which is not stable, still gives one order of names.
 */
#include "platform/FileSystem.h"

#include <algorithm>

namespace sonnelo {

namespace {

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

unsigned char fold(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Compares a and b under the file-manager rules alone: <0, 0 or >0.
int naturalCompare(const std::string& a, const std::string& b)
{
    std::size_t i = 0, j = 0;
    const std::size_t n = a.size(), m = b.size();
    while (i < n && j < m) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (isDigit(ca) && isDigit(cb)) {
            // Digit runs compare by value: drop leading zeros, then the longer run is
            // larger, then digit by digit. No conversion, so no run is too long.
            std::size_t ea = i, eb = j;
            while (ea < n && isDigit(static_cast<unsigned char>(a[ea])))
                ++ea;
            while (eb < m && isDigit(static_cast<unsigned char>(b[eb])))
                ++eb;
            std::size_t za = i, zb = j;
            while (za < ea && a[za] == '0')
                ++za;
            while (zb < eb && b[zb] == '0')
                ++zb;
            // "007" against "12" leaves lengths 1 and 2, so 7 comes first; a run of only zeros
            // leaves length 0 and equals any other such run.
            const std::size_t la = ea - za, lb = eb - zb;
            if (la != lb)
                return la < lb ? -1 : 1;
            for (std::size_t k = 0; k < la; ++k) {
                if (a[za + k] != b[zb + k])
                    return a[za + k] < b[zb + k] ? -1 : 1;
            }
            // Equal runs can differ in length, as "01" and "1" do, so each index moves to its own
            // run's end.
            i = ea;
            j = eb;
            continue;
        }
        const unsigned char fa = fold(ca), fb = fold(cb);
        if (fa != fb)
            return fa < fb ? -1 : 1;
        ++i;
        ++j;
    }
    // The name with text left over sorts later: "Song" comes before "Song2".
    if (i < n)
        return 1;
    if (j < m)
        return -1;
    return 0;
}

}  // namespace

bool naturalLess(const std::string& a, const std::string& b)
{
    const int c = naturalCompare(a, b);
    if (c != 0)
        return c < 0;
    return a < b;
}

void sortNatural(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end(), naturalLess);
}

void sortNatural(std::vector<FsEntry>& entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const FsEntry& x, const FsEntry& y) { return naturalLess(x.name, y.name); });
}

}  // namespace sonnelo
