// The seven section readers. A section runs from the first line containing its opening
// tag to the next line containing its closing tag; inside it, lines split into fields
// at runs of tabs and the first field is the keyword. Unknown keywords are passed
// over; a line without any field (empty, or only tabs) makes the file unreadable.

#include "adl/CAdl.h"

#include "adl/AdlEntryLine.h"
#include "adl/AdlText.h"
#include "adl/CAdlTokenizer.h"
#include "adl/SampleRates.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace sonnelo {

using adltext::CopyField;
using adltext::ParseDecimalTo;
using adltext::ParseTcfField;

namespace {

// Splits only at tabs, so a field keeps the spaces inside it.
constexpr const char* kTab = "\t";
// Splits at either character, for the tempo map, whose values may stand apart by spaces as well as
// tabs.
constexpr const char* kSpaceOrTab = " \t";

// The tag may stand anywhere in the line, with other text around it. A search for an opening tag
// does not stop at the closing one, since "</PROJECT>" does not contain "<PROJECT>".
bool Contains(const char* line, const char* tag)
{
    return std::strstr(line, tag) != nullptr;
}

// The text has to equal a table entry exactly. Anything else gives 0 and no error, so a section
// with an unlisted rate still loads.
std::uint16_t SampleRateCode(std::string_view text)
{
    for (const SampleRate& rate : kSampleRates) {
        if (text == rate.adlText)
            return rate.code;
    }
    return 0;
}

// Compares the whole text: "30" gives 5, but "30.0" gives 0 like other unlisted text.
std::uint16_t FrameRateCode(std::string_view text)
{
    if (text == "24")
        return 1;
    if (text == "25")
        return 2;
    if (text == "30")
        return 5;
    return 0;  // "29" is written but not read back
}

// Text after the last line end is not read, so a tag there is not seen.
std::string UnendedLastLineNote(int lineNo)
{
    return " (line " + std::to_string(lineNo) + ", the last, has no line end)";
}

std::string EmptyLineText(const char* openTag)
{
    return std::string("empty line in the ") + openTag + " section";
}

}  // namespace

// Each search starts again at the top, so the sections may come in any order in the file. On
// success the next read gives the line after the tag, and m_lineNo is the tag's line, which the
// readers keep as openLineNo.
bool CAdl::FindLine(const char* tag)
{
    m_lineNo = 0;
    // ReadSectionLine sets m_readStop only when a read fails. Without this reset, a failed Seek
    // would be reported with the reason left by an earlier section.
    m_readStop = ReadStop::EndOfFile;
    if (!m_file.Seek(0))
        return false;
    char line[kLineSize];
    while (ReadSectionLine(line)) {
        if (Contains(line, tag))
            return true;
    }
    return false;
}

// Reads the next line and keeps m_lineNo in step with it. The buffer needs room for kLineSize
// characters. On false, m_readStop tells the Refuse methods why reading ended.
bool CAdl::ReadSectionLine(char* line)
{
    // Taken before the read, since the number of bytes a failed read consumed is what tells the
    // cases below apart.
    const std::int64_t start = m_file.Tell();
    if (ReadLineStrings(line, kLineSize, false)) {
        ++m_lineNo;
        return true;
    }
    // A read that stopped before the end took a full line's worth (too long) or met an
    // error of the system; one that took bytes up to the end was a last line without
    // a line end. Each is a line of its own.
    const std::int64_t stop = m_file.Tell();
    const std::int64_t size = m_file.Size();
    // With a kLineSize of 400 and a file of 5000 bytes, a failed read from 1000 that stops at 1399
    // took 399 bytes and is a LongLine; one that stops at 1010 is a ReadError.
    if (stop >= 0 && size >= 0 && stop < size)
        m_readStop = stop - start >= kLineSize - 1 ? ReadStop::LongLine : ReadStop::ReadError;
    else if (stop > start)
        m_readStop = ReadStop::UnendedLastLine;
    else
        m_readStop = ReadStop::EndOfFile;
    // At a plain end of file there is no further line, so the count stays on the last one read. In
    // the other cases it moves on, so that the message names the line that failed.
    if (m_readStop != ReadStop::EndOfFile)
        ++m_lineNo;
    return false;
}

// Names the line counted last, so call it before reading on. It always returns false, which lets a
// reader refuse and return in one statement.
bool CAdl::RefuseLine(const std::string& what)
{
    m_strErrorReason = "line " + std::to_string(m_lineNo) + ": " + what;
    return false;
}

bool CAdl::RefuseUnreadLine()
{
    // The 399 is written out here while ReadSectionLine tests kLineSize - 1, so a change of
    // kLineSize has to be carried over to this text.
    return RefuseLine(m_readStop == ReadStop::LongLine ? "longer than 399 characters" : "could not be read");
}

// Call it right after a failed FindLine, because it relies on the m_readStop and m_lineNo that
// search left behind.
bool CAdl::RefuseMissingSection(const char* openTag)
{
    // The search broke off before the end, so the section may still follow. The bad line is
    // reported instead, and m_missingSectionFlg is not set.
    if (m_readStop == ReadStop::LongLine || m_readStop == ReadStop::ReadError)
        return RefuseUnreadLine();
    m_missingSectionFlg = true;
    // Only the recorder writes these two; a list from another system has neither.
    const bool recorderOnly =
        std::strcmp(openTag, "<MEMLIST>") == 0 || std::strcmp(openTag, "<TEMPO_MAP>") == 0;
    // For example "not a recorder edit list: no <MEMLIST> section", but just "no <PROJECT>
    // section" for a section that other systems write too.
    m_strErrorReason =
        std::string(recorderOnly ? "not a recorder edit list: " : "") + "no " + openTag + " section";
    if (m_readStop == ReadStop::UnendedLastLine)
        m_strErrorReason += UnendedLastLineNote(m_lineNo);
    return false;
}

// The opening line's number is passed in because m_lineNo has moved on with the reads since.
// m_missingSectionFlg stays as it was, since the section does exist.
bool CAdl::RefuseUnclosedSection(const char* openTag, int openLineNo, const char* closeTag)
{
    if (m_readStop == ReadStop::LongLine || m_readStop == ReadStop::ReadError)
        return RefuseUnreadLine();
    m_strErrorReason = std::string("the ") + openTag + " section of line " + std::to_string(openLineNo) +
                       " has no " + closeTag;
    if (m_readStop == ReadStop::UnendedLastLine)
        m_strErrorReason += UnendedLastLineNote(m_lineNo);
    return false;
}

// Puts a broader reason in place of the section reader's where one fits, and otherwise leaves that
// reason alone. The search for <ADL> moves the file position and changes m_lineNo and m_readStop,
// so nothing may depend on them afterwards.
void CAdl::ExplainMissingSection()
{
    // Tested first, because an empty file has no <ADL> line either and would get the less exact
    // message.
    if (m_file.Size() == 0)
        m_strErrorReason = "the file is empty";
    else if (m_missingSectionFlg && !FindLine("<ADL>"))
        m_strErrorReason = "not an ADL file (no <ADL> line)";
}

// Checks only that the section is opened and closed. Its lines are not split or stored, so
// m_version keeps its initial values and an empty line is no error here.
bool CAdl::AdlGetVersion()
{
    m_version = _VERSION();
    if (!FindLine("<VERSION>"))
        return RefuseMissingSection("<VERSION>");
    const int openLineNo = m_lineNo;
    char line[kLineSize];
    while (ReadSectionLine(line)) {
        if (Contains(line, "</VERSION>"))
            return true;
    }
    return RefuseUnclosedSection("<VERSION>", openLineNo, "</VERSION>");
}

// The old values are dropped before the search, so a missing section leaves none of an earlier
// file's. If a later line is refused, the fields read before it stay set.
bool CAdl::AdlGetProject()
{
    m_project = _PROJECT();
    if (!FindLine("<PROJECT>"))
        return RefuseMissingSection("<PROJECT>");
    const int openLineNo = m_lineNo;
    char line[kLineSize];
    while (ReadSectionLine(line)) {
        // Tested before the line is split, so a line holding the closing tag ends the section
        // whatever else is on it.
        if (Contains(line, "</PROJECT>"))
            return true;
        CAdlTokenizer fields(line);
        const std::string_view keyword = fields.NextField();
        if (keyword.empty())
            return RefuseLine(EmptyLineText("<PROJECT>"));
        const std::string_view value = fields.NextField();
        // A keyword without a value is accepted and leaves its field as it was.
        if (value.empty())
            continue;
        if (keyword == "(PROJ_TITLE)")
            CopyField(m_project.title, value);
        else if (keyword == "(PROJ_ORIGINATOR)")
            CopyField(m_project.originator, value);
        else if (keyword == "(PROJ_CREATE_DATE)")
            CopyField(m_project.createDate, value);
        else if (keyword == "(PROJ_NOTES)")
            CopyField(m_project.notes, value);
        else if (keyword == "(PROJ_CLIENT_DATA)")
            CopyField(m_project.clientData, value);
    }
    return RefuseUnclosedSection("<PROJECT>", openLineNo, "</PROJECT>");
}

// Run this before AdlGetEventList, which takes the song's sample rate from m_sequence.
bool CAdl::AdlGetSequence()
{
    m_sequence = _SEQUENCE();
    // Has to follow the reset above, which would overwrite the cleared time code.
    adltext::ClearTimeCode(m_sequence.destStart);
    if (!FindLine("<SEQUENCE>"))
        return RefuseMissingSection("<SEQUENCE>");
    const int openLineNo = m_lineNo;
    char line[kLineSize];
    while (ReadSectionLine(line)) {
        if (Contains(line, "</SEQUENCE>"))
            return true;
        CAdlTokenizer fields(line);
        const std::string_view keyword = fields.NextField();
        if (keyword.empty())
            return RefuseLine(EmptyLineText("<SEQUENCE>"));
        const std::string_view value = fields.NextField();
        if (value.empty())
            continue;
        // Unlisted rates become 0 rather than an error. The two flags are set only by the exact
        // text "TRUE"; "True" or "1" gives false.
        if (keyword == "(SEQ_TITLE)")
            CopyField(m_sequence.title, value);
        else if (keyword == "(SEQ_DESCRIPT)")
            CopyField(m_sequence.descript, value);
        else if (keyword == "(SEQ_SAMPLE_RATE)")
            m_sequence.sampleRate = SampleRateCode(value);
        else if (keyword == "(SEQ_SAMP_RATE_FACTOR)")
            m_sequence.sampRateFactor = ParseDecimalTo<std::uint16_t>(value);
        else if (keyword == "(SEQ_FRAME_RATE)")
            m_sequence.frameRate = FrameRateCode(value);
        else if (keyword == "(SEQ_ADL_LEVEL)")
            m_sequence.adlLevel = ParseDecimalTo<std::uint16_t>(value);
        else if (keyword == "(SEQ_CLEAN)")
            m_sequence.clean = value == "TRUE";
        else if (keyword == "(SEQ_SORT)")
            m_sequence.sort = ParseDecimalTo<std::uint16_t>(value);
        else if (keyword == "(SEQ_MULTICHAN)")
            m_sequence.multiChan = value == "TRUE";
        else if (keyword == "(SEQ_DEST_START)")
            ParseTcfField(m_sequence.destStart, value);
    }
    return RefuseUnclosedSection("<SEQUENCE>", openLineNo, "</SEQUENCE>");
}

// A slot belongs to a line's place in the section, not to the track number. If the second line has
// an unknown keyword, slot 1 stays in its initial state and the third line fills slot 2.
bool CAdl::AdlGetTrackList()
{
    for (_TRACK& track : m_track)
        track = _TRACK();
    if (!FindLine("<TRACKLIST>"))
        return RefuseMissingSection("<TRACKLIST>");
    const int openLineNo = m_lineNo;
    char line[kLineSize];
    // One slot per line, whatever the line holds.
    for (_TRACK& track : m_track) {
        if (!ReadSectionLine(line))
            return RefuseUnclosedSection("<TRACKLIST>", openLineNo, "</TRACKLIST>");
        if (Contains(line, "</TRACKLIST>"))
            return true;
        CAdlTokenizer fields(line);
        const std::string_view keyword = fields.NextField();
        if (keyword.empty())
            return RefuseLine(EmptyLineText("<TRACKLIST>"));
        if (keyword != "(Track)")
            continue;
        const std::string_view number = fields.NextField();
        const std::string_view name = fields.NextField();
        // Stricter than the memory list, which skips an incomplete line instead of refusing the
        // file.
        if (number.empty() || name.empty())
            return RefuseLine("(Track) line without number or name");
        track.no = ParseDecimalTo<std::uint16_t>(number);
        CopyField(track.name, name);
    }
    // The line after the 64th ends the list, whatever it holds.
    return ReadSectionLine(line) || RefuseUnclosedSection("<TRACKLIST>", openLineNo, "</TRACKLIST>");
}

// Unlike the track list, slots are filled without gaps: only a complete (Memory) line takes one,
// and the stored number does not decide which.
bool CAdl::AdlGetMemList()
{
    for (_MEMORY& memory : m_memory) {
        memory = _MEMORY();
        adltext::ClearTimeCode(memory.locateTime);
    }
    if (!FindLine("<MEMLIST>"))
        return RefuseMissingSection("<MEMLIST>");
    const int openLineNo = m_lineNo;
    char line[kLineSize];
    int slot = 0;
    while (ReadSectionLine(line)) {
        // The slot test comes before m_memory is indexed, which keeps the index in range. Once all
        // slots are filled, whatever line comes next ends the list, but there has to be one.
        if (Contains(line, "</MEMLIST>") || slot >= kMaxMemories)
            return true;
        CAdlTokenizer fields(line);
        const std::string_view keyword = fields.NextField();
        if (keyword.empty())
            return RefuseLine(EmptyLineText("<MEMLIST>"));
        if (keyword != "(Memory)")
            continue;
        const std::string_view number = fields.NextField();
        const std::string_view name = fields.NextField();
        const std::string_view time = fields.NextField();
        if (number.empty() || name.empty() || time.empty())
            continue;  // the slot stays cleared for the next memory line
        _MEMORY& memory = m_memory[slot++];
        memory.no = ParseDecimalTo<std::uint16_t>(number);
        CopyField(memory.name, name);
        ParseTcfField(memory.locateTime, time);
    }
    return RefuseUnclosedSection("<MEMLIST>", openLineNo, "</MEMLIST>");
}

// The keyword ends at a tab, but the values after it may be split at spaces too, so this reader
// picks the separators for each value.
bool CAdl::AdlGetTempoMap()
{
    m_tempoMap = _TEMPOMAP();
    if (!FindLine("<TEMPO_MAP>"))
        return RefuseMissingSection("<TEMPO_MAP>");
    const int openLineNo = m_lineNo;
    char line[kLineSize];
    while (ReadSectionLine(line)) {
        if (Contains(line, "</TEMPO_MAP>"))
            return true;
        CAdlTokenizer fields(line);
        const std::string_view keyword = fields.NextField();
        if (keyword.empty())
            return RefuseLine(EmptyLineText("<TEMPO_MAP>"));
        // Read before the keyword is looked at, since each of the known keywords starts with such
        // a value. For "(Signature)", tab, "0", tab, "4/4 Beat", this is "0" and the rest is read
        // up to the next tab.
        const std::string_view first = fields.Next(kSpaceOrTab);
        if (first.empty())
            continue;
        if (keyword == "(Offset)") {
            m_tempoMap.offset = ParseDecimalTo<std::uint16_t>(first);
        } else if (keyword == "(Signature)") {
            // The signature itself may hold spaces ("4/4 Beat").
            const std::string_view second = fields.Next(kTab);
            // A signature without its second part clears both and ends the section as read: the
            // lines after it are not looked at, and no closing tag is needed.
            if (second.empty()) {
                CopyField(m_tempoMap.signature[0], {});
                CopyField(m_tempoMap.signature[1], {});
                return true;
            }
            CopyField(m_tempoMap.signature[0], first);
            CopyField(m_tempoMap.signature[1], second);
        } else if (keyword == "(Tempo)") {
            const std::string_view second = fields.Next(kSpaceOrTab);
            const std::string_view third = fields.Next(kSpaceOrTab);
            if (second.empty() || third.empty()) {
                // Clears what an earlier (Tempo) line may have stored, so a refused map does not
                // keep old tempo values.
                for (auto& text : m_tempoMap.tempo)
                    CopyField(text, {});
                return RefuseLine("(Tempo) line with fewer than three values");
            }
            CopyField(m_tempoMap.tempo[0], first);
            CopyField(m_tempoMap.tempo[1], second);
            CopyField(m_tempoMap.tempo[2], third);
        }
    }
    return RefuseUnclosedSection("<TEMPO_MAP>", openLineNo, "</TEMPO_MAP>");
}

// An entry that cannot be read does not refuse the file: it is noted in m_lineProblems and reading
// goes on. Only a missing or unclosed section, an unreadable line or one without fields does.
bool CAdl::AdlGetEventList()
{
    m_event.clear();
    m_lineProblems.clear();
    m_nLeftOutEntries = 0;
    if (!FindLine("<EVENT_LIST>"))
        return RefuseMissingSection("<EVENT_LIST>");
    const int openLineNo = m_lineNo;
    // Room for as many entries as the file can hold (an entry line has 70 bytes or
    // more), so the list is not copied as it grows.
    const std::int64_t size = m_file.Size();
    // A file of 7000 bytes gets room for 7000 / 70 + 1 = 101 entries. The cap keeps a huge file
    // from reserving more than the list may hold, and an empty file or unknown size reserves
    // nothing.
    if (size > 0)
        m_event.reserve(static_cast<std::size_t>(std::min<std::int64_t>(kMaxEvents, size / 70 + 1)));
    const SampleRate* songRate = sampleRateOfCode(m_sequence.sampleRate);
    // Without a known song rate, entries are read with index 0.
    const std::uint8_t songRateIndex = songRate ? songRate->timeRateIndex : 0;
    // Counts lines of every kind, not just entries, because a single line after a full list is
    // enough to end it.
    int linesPastLimit = 0;
    char line[kLineSize];
    while (ReadSectionLine(line)) {
        if (Contains(line, "</EVENT_LIST>"))
            return true;
        CAdlTokenizer fields(line);
        const std::string_view keyword = fields.NextField();
        // Stands before the check for empty lines, so past the limit such a line no longer refuses
        // the file. The line is already split by then, so that left-out entries can be told from
        // other lines.
        if (GetEventCount() >= kMaxEvents) {
            // The recorder plays the first 5000 entries; the rest are only counted.
            ++linesPastLimit;
            if (keyword == "(Entry)")
                ++m_nLeftOutEntries;
            continue;
        }
        if (keyword.empty())
            return RefuseLine(EmptyLineText("<EVENT_LIST>"));
        if (keyword != "(Entry)")
            continue;
        _EVENT event;
        AdlLineProblem problem;
        if (readEntryLine(line, songRateIndex, event, problem)) {
            m_event.push_back(event);
        } else {
            // readEntryLine is not given the line number, so it is added here.
            problem.lineNo = m_lineNo;
            m_lineProblems.push_back(std::move(problem));
        }
    }
    // A full list needs no closing line after it: any line ends it.
    if (linesPastLimit > 0)
        return true;
    // Also reached with a full list if the file ends right after its last entry, since no further
    // line was there to end it.
    return RefuseUnclosedSection("<EVENT_LIST>", openLineNo, "</EVENT_LIST>");
}

}  // namespace sonnelo
