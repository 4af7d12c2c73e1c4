#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace sonnelo::test {

// Writes ADL project files for tests, section by section, with chosen events and
// deliberate faults. A fresh builder describes a new recorder song at 44100 Hz: the
// version, project and sequence sections, tracks 1 to 16 named by a space, memories
// 01 IN and 02 OUT at 0, the tempo map and an empty event list, in the writer's order,
// with CR LF line ends.
//
//   AdlBuilder song;
//   song.cut(1, 3, "vek80001.wav", 0, 441000, 882000).silence(2, 3, 882000, 900000);
//   std::string path = song.write(dir.file("Song01.adl"));
class AdlBuilder {
public:
    enum class Section { Version, Project, Sequence, TrackList, MemList, TempoMap, EventList };

    AdlBuilder();

    // Sequence. rate() sets the sample-rate line ("S48000", "S44100", "S22050", else
    // "S<hz>"), the rate index of the times the builder prints, and the start line at 0.
    AdlBuilder& rate(std::uint32_t hz);
    AdlBuilder& sampleRateText(const std::string& text);  // "" drops the line
    AdlBuilder& frameRateText(const std::string& text);   // "" drops the line
    AdlBuilder& destStart(const std::string& tcf);        // "" drops the line
    // The frame mode (1..6) and rate index (1..3) that tcf() and the events print with.
    AdlBuilder& timeFormat(int frameMode, int rateIndex);
    AdlBuilder& title(const std::string& songName);

    // Lists.
    AdlBuilder& clearTracks();
    AdlBuilder& track(int no, const std::string& name);
    AdlBuilder& clearMemories();
    AdlBuilder& memory(int no, const std::string& name, const std::string& tcf);
    // Memories 01 "IN" at a and 02 "OUT" at b (sample counts), replacing the others.
    AdlBuilder& locate(std::uint32_t a, std::uint32_t b);
    // Entries, written in call order. Times are sample counts, printed when the call is
    // made at the time format then set (set rate() / timeFormat() first).
    AdlBuilder& cut(int entryNo, int destCh, const std::string& fileName, std::uint32_t srcSt,
                    std::uint32_t destSt, std::uint32_t destEnd);
    AdlBuilder& silence(int entryNo, int destCh, std::uint32_t destSt, std::uint32_t destEnd);
    // A raw line inside a section, after its usual lines, written as given (add the
    // leading tabs yourself).
    AdlBuilder& line(Section section, const std::string& text);
    // Replaces everything between a section's tags with these raw lines.
    AdlBuilder& lines(Section section, const std::vector<std::string>& texts);

    // Layout.
    AdlBuilder& order(const std::vector<Section>& sections);
    AdlBuilder& omit(Section section);
    AdlBuilder& omitClosingTag(Section section);
    AdlBuilder& lineEnd(const std::string& ending);  // "\r\n" (default), "\n" or "\r"
    AdlBuilder& withoutAdlTags();                    // no "<ADL>" / "</ADL>" lines

    // The TCF of a sample count at the builder's time format.
    std::string tcf(std::uint32_t samples) const;

    std::string text() const;
    // Writes text() to path and returns path.
    std::string write(const std::string& path) const;

    // An entry line as the writer makes it ("\t\t(Entry)\t0001\t(Cut)\tF\t\"...\"\t1\t...").
    static std::string entryLine(int entryNo, int destCh, const std::string& fileName,
                                 const std::string& srcSt, const std::string& destSt,
                                 const std::string& destEnd);
    // A Silence entry line as the writer makes it.
    static std::string silenceLine(int entryNo, int destCh, const std::string& destSt,
                                   const std::string& destEnd);

private:
    std::vector<std::string> sectionLines(Section section) const;

    std::string m_title;
    std::string m_sampleRate;
    std::string m_frameRate;
    std::string m_destStart;
    int m_frameMode;
    int m_rateIndex;
    std::vector<std::string> m_tracks;
    std::vector<std::string> m_memories;
    std::vector<std::string> m_entries;
    std::vector<std::vector<std::string>> m_extra;
    std::vector<std::vector<std::string>> m_replaced;
    std::set<Section> m_replacedSet;
    std::vector<Section> m_order;
    std::set<Section> m_omitted;
    std::set<Section> m_openEnded;
    std::string m_lineEnd;
    bool m_adlTags;
};

}  // namespace sonnelo::test
