// The writer: sections appended to a file being created, and lines inserted into the
// lists of an existing file. The recorder reads these bytes, so every line is fixed:
// one tab before section lines, two before content lines, single tabs between fields,
// CR LF at the end.

#include "adl/CAdl.h"

#include "adl/AdlText.h"
#include "adl/CAdlTokenizer.h"
#include "adl/SampleRates.h"
#include "platform/Alerts.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace sonnelo {

using adltext::FieldText;
using adltext::TcfText;

namespace {

// Formats one line; the patterns are fixed texts and every value goes in through a
// conversion, so text from a file never acts as a format.
std::string Format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(&text[0], text.size(), pattern, args);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(args);
    return text;
}

const char* BoolText(bool value)
{
    return value ? "TRUE" : "FALSE";
}

const char* FrameRateText(std::uint16_t code)
{
    switch (code) {
    case 1:
        return "24";
    case 2:
        return "25";
    case 3:
        return "29";
    case 5:
        return "30";
    default:
        return nullptr;
    }
}

const char* EventTypeText(std::uint16_t code)
{
    switch (code) {
    case CAdl::kEventSilence:
        return "(Silence)";
    case CAdl::kEventAux:
        return "(Aux)";
    case CAdl::kEventVid:
        return "(Vid)";
    case CAdl::kEventAlt:
        return "(Alt)";
    default:
        return "(Cut)";
    }
}

bool ValidFrameMode(std::uint8_t mode)
{
    return mode >= 1 && mode <= 6;
}

bool ValidRateIndex(std::uint8_t index)
{
    return index >= 1 && index <= 3;
}

// The frame mode written times take: the sequence start's; failing that (a sequence
// without a start line) the mode of its frame-rate line; failing that 25 fps.
std::uint8_t EventFrameMode(const CAdl::_SEQUENCE& sequence)
{
    if (ValidFrameMode(sequence.destStart.m_frameMode))
        return sequence.destStart.m_frameMode;
    switch (sequence.frameRate) {
    case 1:
        return 1;
    case 5:
        return 5;
    default:
        return 2;
    }
}

// Any valid rate index gives back the same count when read; the song's own rate is
// the natural one.
std::uint8_t EventRateIndex(const CAdl::_SEQUENCE& sequence)
{
    const SampleRate* rate = sampleRateOfCode(sequence.sampleRate);
    return rate && rate->timeRateIndex != 0 ? rate->timeRateIndex : 2;
}

}  // namespace

// ---- Editing primitives ----

bool CAdl::ReplaceRange(std::int64_t from, std::int64_t to, const std::string& text)
{
    if (!m_file.IsWritable())
        return false;
    const std::int64_t end = m_file.Size();
    if (end < 0 || from < 0 || from > to || to > end)
        return false;
    return m_created ? ReplaceInBuiltFile(from, to, end, text) : ReplaceWholeFile(from, to, text);
}

bool CAdl::ReplaceWholeFile(std::int64_t from, std::int64_t to, const std::string& text)
{
    // An existing song's file: the whole new file goes in place of the old one, so the
    // folder holds one or the other complete, whatever happens on the way.
    std::string bytes;
    bool ok = m_file.ReadAll(bytes);
    if (ok) {
        bytes.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), text);
        ok = m_file.ReplaceContent(bytes);
    }
    m_file.ClearFailure();
    if (!ok) {
        m_file.SeekEnd();
        m_savedPos = static_cast<std::uint32_t>(m_file.Tell());
        return false;
    }
    m_file.Seek(static_cast<std::int64_t>(bytes.size()));
    m_savedPos = static_cast<std::uint32_t>(m_file.Tell());
    return true;
}

bool CAdl::ReplaceInBuiltFile(std::int64_t from, std::int64_t to, std::int64_t end, const std::string& text)
{
    // A file being created lives under a temporary name until CloseFile, so its bytes
    // are edited in place; it is pushed to the device once, when it is closed.
    // Everything from `from` to the end: what the failure path puts back.
    std::string saved(static_cast<std::size_t>(end - from), '\0');
    m_file.Seek(from);
    if (m_file.Read(&saved[0], saved.size()) != saved.size()) {
        m_file.ClearFailure();
        m_file.SeekEnd();
        return false;
    }

    std::string block = text;
    block.append(saved, static_cast<std::size_t>(to - from), std::string::npos);
    const std::int64_t newEnd = from + static_cast<std::int64_t>(block.size());

    m_file.Seek(from);
    bool ok = m_file.Write(block.data(), block.size()) == block.size();
    if (ok && newEnd < end)
        ok = m_file.Truncate(newEnd);

    if (!ok) {
        // Put the old bytes back where they were and cut the file to its old length;
        // writing below the old end needs no new space.
        m_file.ClearFailure();
        m_file.Seek(from);
        m_file.Write(saved.data(), saved.size());
        m_file.Truncate(end);
        m_file.ClearFailure();
        m_file.SeekEnd();
        m_savedPos = static_cast<std::uint32_t>(m_file.Tell());
        return false;
    }
    m_file.Seek(newEnd);
    m_savedPos = static_cast<std::uint32_t>(m_file.Tell());
    return true;
}

CAdl::ListScan CAdl::ScanList(const char* openTag, const char* closeTag, const char* keyword)
{
    ListScan scan;
    char line[kLineSize];
    if (!FindLine(openTag)) {
        // No list: the line goes before the first closing line, if any, numbered 0.
        if (SearchStrings(closeTag, false))
            scan.closing = m_file.Tell();
        return scan;
    }
    scan.opened = true;
    for (;;) {
        const std::int64_t start = m_file.Tell();
        if (!ReadLineStrings(line, kLineSize, false))
            break;
        if (std::strstr(line, closeTag) != nullptr) {
            scan.closing = start;
            break;
        }
        if (keyword == nullptr)
            continue;
        // Every numbered line of the list counts, also past comments and other lines.
        CAdlTokenizer fields(line);
        if (fields.NextField() == keyword) {
            const long long number = adltext::ParseDecimal(fields.NextField());
            if (number > scan.maxNo)
                scan.maxNo = number;
        }
    }
    return scan;
}

bool CAdl::InsertInList(const char* openTag, const char* closeTag, const std::string& line)
{
    const ListScan scan = ScanList(openTag, closeTag, nullptr);
    const std::int64_t at = scan.closing >= 0 ? scan.closing : m_file.Size();
    return ReplaceRange(at, at, line);
}

bool CAdl::CreateSection(const char* tag, const char* openLine, const char* closeLine)
{
    if (!m_file.IsOpen())
        return false;
    if (SearchStrings(tag, false))
        return true;  // already there
    const std::int64_t end = m_file.Size();
    return ReplaceRange(end, end, std::string(openLine) + closeLine);
}

bool CAdl::WriteSection(const char* tag, const char* openLine, const char* closeLine, const std::string& body)
{
    if (!m_file.IsOpen())
        return false;
    // The scan starts where the previous append stopped: the end of a file being built.
    char line[kLineSize];
    while (ReadLineStrings(line, kLineSize, false)) {
        if (std::strstr(line, tag) != nullptr) {
            // An existing section: the lines follow its opening line.
            const std::int64_t at = m_file.Tell();
            return ReplaceRange(at, at, body);
        }
    }
    const std::int64_t end = m_file.Size();
    return ReplaceRange(end, end, std::string(openLine) + body + closeLine);
}

void CAdl::ShowErrorA()
{
    if (m_pAlerts != nullptr)
        m_pAlerts->inform("Error A");
}

// ---- Section appends ----

bool CAdl::CreateVersion()
{
    return CreateSection("<VERSION>", "\t<VERSION>\r\n", "\t</VERSION>\r\n");
}

bool CAdl::CreateTrackList()
{
    return CreateSection("<TRACKLIST>", "\t<TRACKLIST>\r\n", "\t</TRACKLIST>\r\n");
}

bool CAdl::CreateMemList()
{
    return CreateSection("<MEMLIST>", "\t<MEMLIST>\r\n", "\t</MEMLIST>\r\n");
}

bool CAdl::CreateTempoMap()
{
    return CreateSection("<TEMPO_MAP>", "\t<TEMPO_MAP>\r\n", "\t</TEMPO_MAP>\r\n");
}

bool CAdl::CreateEventList()
{
    return CreateSection("<EVENT_LIST>", "\t<EVENT_LIST>\r\n", "\t</EVENT_LIST>\r\n");
}

bool CAdl::WriteProject(const _PROJECT& project, unsigned short mask)
{
    std::string body;
    if (mask & kProjTitle)
        body += Format("\t\t(PROJ_TITLE)\t\"%s\"\r\n", FieldText(project.title).c_str());
    if (mask & kProjOriginator)
        body += Format("\t\t(PROJ_ORIGINATOR)\t\"%s\"\r\n", FieldText(project.originator).c_str());
    if (mask & kProjCreateDate)
        body += Format("\t\t(PROJ_CREATE_DATE)\t%s\r\n", FieldText(project.createDate).c_str());
    // "(PROJ_NOTE)" is the recorder's spelling, although "(PROJ_NOTES)" is what is read.
    if (mask & kProjNotes)
        body += Format("\t\t(PROJ_NOTE)\t\"%s\"\r\n", FieldText(project.notes).c_str());
    if (mask & kProjClientData)
        body += Format("\t\t(PROJ_CLIENT_DATA)\t\"%s\"\r\n", FieldText(project.clientData).c_str());
    return WriteSection("<PROJECT>", "\t<PROJECT>\r\n", "\t</PROJECT>\r\n", body);
}

bool CAdl::WriteSequence(const _SEQUENCE& sequence, unsigned short mask)
{
    std::string body;
    if (mask & kSeqTitle)
        body += Format("\t\t(SEQ_TITLE)\t%s\r\n", FieldText(sequence.title).c_str());
    if (mask & kSeqDescript)
        body += Format("\t\t(SEQ_DESCRIPT)\t%s\r\n", FieldText(sequence.descript).c_str());
    // A rate or frame rate without a text gets no line rather than a wrong one.
    if (const SampleRate* rate = sampleRateOfCode(sequence.sampleRate); (mask & kSeqSampleRate) && rate)
        body += Format("\t\t(SEQ_SAMPLE_RATE)\t%s\r\n", rate->adlText);
    // "(SEQ_)" as the recorder writes it; the reader knows "(SEQ_SAMP_RATE_FACTOR)".
    if (mask & kSeqSampRateFactor)
        body += Format("\t\t(SEQ_)\t%d\r\n", sequence.sampRateFactor);
    if ((mask & kSeqFrameRate) && FrameRateText(sequence.frameRate) != nullptr)
        body += Format("\t\t(SEQ_FRAME_RATE)\t%s\r\n", FrameRateText(sequence.frameRate));
    if (mask & kSeqAdlLevel)
        body += Format("\t\t(SEQ_ADL_LEVEL)\t%d\r\n", sequence.adlLevel);
    if (mask & kSeqClean)
        body += Format("\t\t(SEQ_CLEAN)\t%s\r\n", BoolText(sequence.clean));
    if (mask & kSeqSort)
        body += Format("\t\t(SEQ_SORT)\t%d\r\n", sequence.sort);
    if (mask & kSeqMultiChan)
        body += Format("\t\t(SEQ_MULTICHAN)\t%s\r\n", BoolText(sequence.multiChan));
    if (mask & kSeqDestStart)
        body += Format("\t\t(SEQ_DEST_START)\t%s\r\n", TcfText(sequence.destStart).c_str());
    return WriteSection("<SEQUENCE>", "\t<SEQUENCE>\r\n", "\t</SEQUENCE>\r\n", body);
}

bool CAdl::WriteTempoMap(const _TEMPOMAP& tempoMap, unsigned short mask)
{
    std::string body;
    if (mask & kTempoOffset)
        body += Format("\t\t(Offset)\t%d\r\n", tempoMap.offset);
    if (mask & kTempoSignature)
        body += Format("\t\t(Signature)\t%s\t%s\r\n", FieldText(tempoMap.signature[0]).c_str(),
                       FieldText(tempoMap.signature[1]).c_str());
    if (mask & kTempoTempo)
        body += Format("\t\t(Tempo)\t%s\t%s\t%s\r\n", FieldText(tempoMap.tempo[0]).c_str(),
                       FieldText(tempoMap.tempo[1]).c_str(), FieldText(tempoMap.tempo[2]).c_str());
    return WriteSection("<TEMPO_MAP>", "\t<TEMPO_MAP>\r\n", "\t</TEMPO_MAP>\r\n", body);
}

// ---- Insertions ----

bool CAdl::AddTrack(_TRACK& track)
{
    const std::string line = Format("\t\t(Track)\t%d\t\"%s\"\r\n", track.no, FieldText(track.name).c_str());
    if (!InsertInList("<TRACKLIST>", "</TRACKLIST>", line))
        return false;
    return AdlGetTrackList();
}

bool CAdl::AddMemory(_MEMORY& memory)
{
    const ListScan scan = ScanList("<MEMLIST>", "</MEMLIST>", "(Memory)");
    const long long number = scan.opened ? scan.maxNo + 1 : 0;
    if (number > kMaxNumber)
        return false;  // would not fit the record's 16-bit number
    const std::string line = Format("\t\t(Memory)\t%02d\t\"%s\"\t%s\r\n", static_cast<int>(number),
                                    FieldText(memory.name).c_str(), TcfText(memory.locateTime).c_str());
    const std::int64_t at = scan.closing >= 0 ? scan.closing : m_file.Size();
    if (!ReplaceRange(at, at, line))
        return false;
    return AdlGetMemList();
}

bool CAdl::AddEvent(_EVENT& event)
{
    const std::uint8_t mode = EventFrameMode(m_sequence);
    // A time at another rate than the song's is a line the reader refuses: the song's
    // rate wins where a timecode can show it.
    const SampleRate* songRate = sampleRateOfCode(m_sequence.sampleRate);
    const std::uint8_t songRateIndex = songRate ? songRate->timeRateIndex : 0;
    for (CTimeCode* tc : {&event.srcSt, &event.destSt, &event.destEnd}) {
        tc->m_frameMode = mode;
        if (songRateIndex != 0)
            tc->m_rateIndex = songRateIndex;
        else if (!ValidRateIndex(tc->m_rateIndex))
            tc->m_rateIndex = EventRateIndex(m_sequence);
    }

    const ListScan scan = ScanList("<EVENT_LIST>", "</EVENT_LIST>", "(Entry)");
    const long long number = scan.opened ? scan.maxNo + 1 : 0;
    bool ok = false;
    m_strErrorReason.clear();
    if (number > kMaxNumber) {
        m_strErrorReason =
            "the event list is full (entry number " + std::to_string(kMaxNumber) + " is taken)";
    } else {
        const std::string line =
            Format("\t\t(Entry)\t%04d\t%s\t%s\t\"%s\"\t1\t%d\t%s\t%s\t%s\t_\r\n", static_cast<int>(number),
                   EventTypeText(event.eventType), event.srcType == kSourceTape ? "T" : "F",
                   FieldText(event.srcFileName).c_str(), event.destCh, TcfText(event.srcSt).c_str(),
                   TcfText(event.destSt).c_str(), TcfText(event.destEnd).c_str());
        const std::int64_t at = scan.closing >= 0 ? scan.closing : m_file.Size();
        ok = ReplaceRange(at, at, line);
        if (!ok) {
            const Result& why = m_file.LastFailure();
            m_strErrorReason = !why.ok() ? why.reason() : "the file could not be changed";
        }
    }
    if (!ok)
        ShowErrorA();
    // The list in memory follows the file, changed or not.
    const bool reread = AdlGetEventList();
    return ok && reread;
}

bool CAdl::DeleteAllEvent()
{
    m_event.clear();
    if (!m_file.IsOpen())
        return false;
    if (!FindLine("<EVENT_LIST>"))
        return true;  // no list, no entries

    // Only the entry lines between the opening and the closing line go; other lines of
    // the list (comments) and everything outside it stay byte for byte.
    const std::int64_t listStart = m_file.Tell();
    struct Span {
        std::int64_t start;
        std::int64_t end;
    };
    std::vector<Span> entries;
    std::int64_t listEnd = listStart;
    char line[kLineSize];
    for (;;) {
        const std::int64_t start = m_file.Tell();
        listEnd = start;
        if (!ReadLineStrings(line, kLineSize, false))
            break;
        if (std::strstr(line, "</EVENT_LIST>") != nullptr)
            break;
        CAdlTokenizer fields(line);
        if (fields.NextField() == "(Entry)")
            entries.push_back({start, m_file.Tell()});
    }
    if (entries.empty())
        return true;

    std::string region(static_cast<std::size_t>(listEnd - listStart), '\0');
    m_file.Seek(listStart);
    if (m_file.Read(&region[0], region.size()) != region.size()) {
        m_file.ClearFailure();
        return false;
    }
    std::string kept;
    std::int64_t cursor = listStart;
    for (const Span& entry : entries) {
        kept.append(region, static_cast<std::size_t>(cursor - listStart),
                    static_cast<std::size_t>(entry.start - cursor));
        cursor = entry.end;
    }
    kept.append(region, static_cast<std::size_t>(cursor - listStart), std::string::npos);
    return ReplaceRange(listStart, listEnd, kept);
}

}  // namespace sonnelo
