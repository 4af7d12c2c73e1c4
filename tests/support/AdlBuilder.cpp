/*
 * Collects the parts of an ADL file through chained setters and joins them into text on request.
 * Tracks, memories and entries are stored as finished lines, with their times printed at the
 * moment of the call, so the time format must be set before them. Tags, section order and line
 * ends are applied only in text(), so those settings may come at any point before it. Numbers,
 * duplicates and overlaps go unchecked, which lets a test describe a faulty file.
 */
#include "support/AdlBuilder.h"

#include "timecode/CTimeCode.h"

#include <fstream>
#include <stdexcept>

namespace sonnelo::test {

namespace {

// The switch has no default, so a compiler can warn when a new Section lacks a tag. The empty
// result is for values outside the enum.
const char* TagName(AdlBuilder::Section section)
{
    switch (section) {
    case AdlBuilder::Section::Version:
        return "VERSION";
    case AdlBuilder::Section::Project:
        return "PROJECT";
    case AdlBuilder::Section::Sequence:
        return "SEQUENCE";
    case AdlBuilder::Section::TrackList:
        return "TRACKLIST";
    case AdlBuilder::Section::MemList:
        return "MEMLIST";
    case AdlBuilder::Section::TempoMap:
        return "TEMPO_MAP";
    case AdlBuilder::Section::EventList:
        return "EVENT_LIST";
    }
    return "";
}

// Pads with zeros on the left: 1 at width 4 gives "0001". Longer numbers are not cut, and negative
// ones are left unpadded.
std::string Padded(int value, int width)
{
    std::string digits = std::to_string(value);
    if (value >= 0 && static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

}  // namespace

// m_extra and m_replaced hold one slot per Section, indexed by the enum's value. A new section
// needs both sizes raised, or the indexing runs past the end.
AdlBuilder::AdlBuilder()
    : m_title("Song01")
    , m_sampleRate("S44100")
    , m_frameRate("25")
    , m_destStart("00.00.00.00|0000")
    , m_frameMode(2)
    , m_rateIndex(2)
    , m_extra(7)
    , m_replaced(7)
    , m_order{Section::Version, Section::Project,  Section::Sequence, Section::TrackList,
              Section::MemList, Section::TempoMap, Section::EventList}
    , m_lineEnd("\r\n")
    , m_adlTags(true)
{
    for (int t = 1; t <= 16; ++t)
        track(t, " ");
    // tcf() reads the frame mode and rate index, which the initializers have already set.
    locate(0, 0);
}

AdlBuilder& AdlBuilder::rate(std::uint32_t hz)
{
    switch (hz) {
    case 48000:
        m_sampleRate = "S48000";
        m_rateIndex = 3;
        break;
    case 44100:
        m_sampleRate = "S44100";
        m_rateIndex = 2;
        break;
    case 22050:
        m_sampleRate = "S22050";
        m_rateIndex = 1;
        break;
    // Other rates print their own number but keep rate index 2, so 32000 gives "S32000" with times
    // reckoned as for 44100.
    default:
        m_sampleRate = "S" + std::to_string(hz);
        m_rateIndex = 2;
        break;
    }
    // This must follow the new rate index, which tcf() uses. It also replaces an earlier
    // destStart(), so call that after rate(). Memories and entries already stored keep their old
    // text.
    m_destStart = tcf(0);
    return *this;
}

// Changes only the printed line, not the rate index, so the header can be made to disagree with
// the times.
AdlBuilder& AdlBuilder::sampleRateText(const std::string& text)
{
    m_sampleRate = text;
    return *this;
}

AdlBuilder& AdlBuilder::frameRateText(const std::string& text)
{
    m_frameRate = text;
    return *this;
}

AdlBuilder& AdlBuilder::destStart(const std::string& tcf)
{
    m_destStart = tcf;
    return *this;
}

// Unlike rate(), this leaves the start line and the sample-rate line as they are.
AdlBuilder& AdlBuilder::timeFormat(int frameMode, int rateIndex)
{
    m_frameMode = frameMode;
    m_rateIndex = rateIndex;
    return *this;
}

AdlBuilder& AdlBuilder::title(const std::string& songName)
{
    m_title = songName;
    return *this;
}

AdlBuilder& AdlBuilder::clearTracks()
{
    m_tracks.clear();
    return *this;
}

// Appends without looking for the same number: track(1, "Vox") on a fresh builder gives two lines
// for track 1. Call clearTracks() first for an exact list.
AdlBuilder& AdlBuilder::track(int no, const std::string& name)
{
    m_tracks.push_back("\t\t(Track)\t" + std::to_string(no) + "\t\"" + name + "\"");
    return *this;
}

AdlBuilder& AdlBuilder::clearMemories()
{
    m_memories.clear();
    return *this;
}

// The time is taken as text and stored verbatim, so a malformed one can be written too.
AdlBuilder& AdlBuilder::memory(int no, const std::string& name, const std::string& tcf)
{
    m_memories.push_back("\t\t(Memory)\t" + Padded(no, 2) + "\t\"" + name + "\"\t" + tcf);
    return *this;
}

AdlBuilder& AdlBuilder::locate(std::uint32_t a, std::uint32_t b)
{
    clearMemories();
    memory(1, "IN", tcf(a));
    return memory(2, "OUT", tcf(b));
}

// The times are ready text here, so a test can pass the result to line() with a time that cut()
// would never print.
std::string AdlBuilder::entryLine(int entryNo, int destCh, const std::string& fileName,
                                  const std::string& srcSt, const std::string& destSt,
                                  const std::string& destEnd)
{
    return "\t\t(Entry)\t" + Padded(entryNo, 4) + "\t(Cut)\tF\t\"" + fileName + "\"\t1\t" +
           std::to_string(destCh) + "\t" + srcSt + "\t" + destSt + "\t" + destEnd + "\t_";
}

AdlBuilder& AdlBuilder::cut(int entryNo, int destCh, const std::string& fileName, std::uint32_t srcSt,
                            std::uint32_t destSt, std::uint32_t destEnd)
{
    m_entries.push_back(entryLine(entryNo, destCh, fileName, tcf(srcSt), tcf(destSt), tcf(destEnd)));
    return *this;
}

AdlBuilder& AdlBuilder::silence(int entryNo, int destCh, std::uint32_t destSt, std::uint32_t destEnd)
{
    m_entries.push_back(silenceLine(entryNo, destCh, tcf(destSt), tcf(destEnd)));
    return *this;
}

// A silence has no file name and no source start, so its channel follows the kind directly.
std::string AdlBuilder::silenceLine(int entryNo, int destCh, const std::string& destSt,
                                    const std::string& destEnd)
{
    return "\t\t(Entry)\t" + Padded(entryNo, 4) + "\t(Silence)\t" + std::to_string(destCh) + "\t" + destSt +
           "\t" + destEnd + "\t_";
}

AdlBuilder& AdlBuilder::line(Section section, const std::string& text)
{
    m_extra[static_cast<std::size_t>(section)].push_back(text);
    return *this;
}

// The set records that a replacement was made, so an empty list means an empty section rather than
// the usual lines.
AdlBuilder& AdlBuilder::lines(Section section, const std::vector<std::string>& texts)
{
    m_replaced[static_cast<std::size_t>(section)] = texts;
    m_replacedSet.insert(section);
    return *this;
}

// The list is the whole layout: a section left out is not written, and one named twice is written
// twice.
AdlBuilder& AdlBuilder::order(const std::vector<Section>& sections)
{
    m_order = sections;
    return *this;
}

AdlBuilder& AdlBuilder::omit(Section section)
{
    m_omitted.insert(section);
    return *this;
}

AdlBuilder& AdlBuilder::omitClosingTag(Section section)
{
    m_openEnded.insert(section);
    return *this;
}

AdlBuilder& AdlBuilder::lineEnd(const std::string& ending)
{
    m_lineEnd = ending;
    return *this;
}

AdlBuilder& AdlBuilder::withoutAdlTags()
{
    m_adlTags = false;
    return *this;
}

std::string AdlBuilder::tcf(std::uint32_t samples) const
{
    CTimeCode tc;
    tc.SetWord(samples, static_cast<std::uint8_t>(m_frameMode), static_cast<std::uint8_t>(m_rateIndex));
    // The extra zeroed byte keeps the text terminated even if only kTcfLength characters are
    // filled in.
    char buffer[CTimeCode::kTcfLength + 1] = {};
    tc.GetTcf(buffer);
    return buffer;
}

std::vector<std::string> AdlBuilder::sectionLines(Section section) const
{
    // A replacement wins over everything else, including lines added with line(), whichever call
    // came first.
    if (m_replacedSet.count(section))
        return m_replaced[static_cast<std::size_t>(section)];
    std::vector<std::string> lines;
    switch (section) {
    case Section::Version:
        break;
    case Section::Project:
        lines = {"\t\t(PROJ_TITLE)\t\"" + m_title + "\"", "\t\t(PROJ_ORIGINATOR)\t\"TALMER CO.\"",
                 "\t\t(PROJ_CREATE_DATE)\t2024-01-01", "\t\t(PROJ_NOTE)\t\" \"",
                 "\t\t(PROJ_CLIENT_DATA)\t\" \""};
        break;
    case Section::Sequence:
        if (!m_sampleRate.empty())
            lines.push_back("\t\t(SEQ_SAMPLE_RATE)\t" + m_sampleRate);
        if (!m_frameRate.empty())
            lines.push_back("\t\t(SEQ_FRAME_RATE)\t" + m_frameRate);
        lines.push_back("\t\t(SEQ_ADL_LEVEL)\t1");
        lines.push_back("\t\t(SEQ_CLEAN)\tFALSE");
        if (!m_destStart.empty())
            lines.push_back("\t\t(SEQ_DEST_START)\t" + m_destStart);
        break;
    case Section::TrackList:
        lines = m_tracks;
        break;
    case Section::MemList:
        lines = m_memories;
        break;
    case Section::TempoMap:
        lines = {"\t\t(Offset)\t2", "\t\t(Signature)\t0001Bar\t4/4Beat",
                 "\t\t(Tempo)\t0001Bar\t1Beat\t120.0BPS"};
        break;
    case Section::EventList:
        lines = m_entries;
        break;
    }
    // Extras go last, in call order. For Version, which has no usual lines, they are the whole
    // content.
    const auto& extra = m_extra[static_cast<std::size_t>(section)];
    lines.insert(lines.end(), extra.begin(), extra.end());
    return lines;
}

std::string AdlBuilder::text() const
{
    std::string out;
    if (m_adlTags)
        out += "<ADL>" + m_lineEnd;
    for (Section section : m_order) {
        if (m_omitted.count(section))
            continue;
        const std::string tag = TagName(section);
        out += "\t<" + tag + ">" + m_lineEnd;
        for (const std::string& l : sectionLines(section))
            out += l + m_lineEnd;
        // Without its closing tag, a section runs straight into the next opening tag or the end of
        // the text.
        if (!m_openEnded.count(section))
            out += "\t</" + tag + ">" + m_lineEnd;
    }
    if (m_adlTags)
        out += "</ADL>" + m_lineEnd;
    return out;
}

std::string AdlBuilder::write(const std::string& path) const
{
    // Binary mode keeps the chosen line ends byte for byte on systems that translate them in text
    // mode.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = text();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk may show only now. Testing the stream afterwards
    // catches that as well as a file that never opened.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace sonnelo::test
