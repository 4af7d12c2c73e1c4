// The "(Entry)" lines of the event list. The recorder plays only what it can read, so
// a line with a field that is not what the format allows is left out whole, with its
// reason, rather than read as a guess (a rejected time as 0, a channel by its low bits).

#include "adl/AdlEntryLine.h"

#include "adl/AdlText.h"
#include "adl/CAdlTokenizer.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace sonnelo {

using adltext::CopyField;
using adltext::ParseDecimal;
using adltext::ParseTcfField;

namespace {

std::uint16_t EventTypeCode(std::string_view text)
{
    if (text == "(Cut)")
        return CAdl::kEventCut;
    if (text == "(Silence)")
        return CAdl::kEventSilence;
    if (text == "(Aux)")
        return CAdl::kEventAux;
    if (text == "(Vid)")
        return CAdl::kEventVid;
    if (text == "(Alt)")
        return CAdl::kEventAlt;
    return 0;
}

std::uint16_t SourceTypeCode(std::string_view text)
{
    if (text == "F")
        return CAdl::kSourceFile;
    if (text == "T")
        return CAdl::kSourceTape;
    return 0;
}

// A status is one character: 1 R, 2 E, 3 D, 4 X, 5 M, 6 _; 0 for anything else.
std::uint16_t StatusCode(std::string_view text)
{
    static constexpr std::string_view kCodes = "REDXM_";
    if (text.size() != 1)
        return 0;
    const std::size_t at = kCodes.find(text[0]);
    return at == std::string_view::npos ? 0 : static_cast<std::uint16_t>(at + 1);
}

// A name written between double quotes gives the bare name: the field without its
// first character, cut at its last double quote. A field without any double quote is
// taken whole.
std::string_view SourceFileName(std::string_view field)
{
    if (field.find('"') == std::string_view::npos)
        return field;
    field.remove_prefix(1);
    const std::size_t lastQuote = field.rfind('"');
    if (lastQuote != std::string_view::npos)
        field = field.substr(0, lastQuote);
    return field;
}

bool AllDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Collects what is wrong with one entry line, field by field, into the problem.
class EntryCheck {
public:
    explicit EntryCheck(AdlLineProblem& problem)
        : m_problem(problem)
    { }

    bool ok() const { return m_problem.what.empty(); }

    void add(const std::string& what)
    {
        if (!m_problem.what.empty())
            m_problem.what += "; ";
        m_problem.what += what;
    }

    // The next field; a line that ends before it is told once, by the first field it lacks.
    std::string_view next(CAdlTokenizer& fields, const char* name)
    {
        const std::string_view field = fields.NextField();
        if (field.empty() && !m_missingFlg) {
            m_missingFlg = true;
            add(std::string("missing ") + name);
        }
        return field;
    }

    // A decimal number from min to max, told otherwise. A missing field was told already.
    bool number(std::string_view field, const char* name, long long min, long long max, long long& value)
    {
        if (field.empty())
            return false;
        if (!AllDigits(field)) {
            add(std::string("bad ") + name + " " + std::string(field));
            return false;
        }
        value = ParseDecimal(field);
        if (value < min || value > max) {
            add(std::string(name) + " " + std::string(field) + " is outside " + std::to_string(min) + " to " +
                std::to_string(max));
            return false;
        }
        return true;
    }

    // A code that must be one of the format's texts (code 0: none of them).
    void known(std::string_view field, const char* name, std::uint16_t code)
    {
        if (!field.empty() && code == 0)
            add(std::string("unknown ") + name + " " + std::string(field));
    }

    // A TCF, parsed into tc as the recorder reads it, then held to the format: the
    // 16-character form, a count that fits in 32 bits, the song's rate.
    void time(std::string_view field, std::uint8_t songRateIndex, CTimeCode& tc)
    {
        if (field.empty())
            return;
        ParseTcfField(tc, field);
        const std::string text(field);
        if (!CTimeCode::IsTcfForm(text.c_str())) {
            add("bad timecode " + text);
            return;
        }
        constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
        if (CTimeCode::TcfWideCount(text.c_str()) > kLargest) {
            add("timecode " + text + " is out of range: past " + std::to_string(kLargest) + " samples");
            return;
        }
        if (songRateIndex >= 1 && songRateIndex <= 3 && tc.m_rateIndex != songRateIndex)
            add("timecode " + text + " is at " + std::to_string(CTimeCode::FS_WORD[tc.m_rateIndex - 1]) +
                " Hz, the song at " + std::to_string(CTimeCode::FS_WORD[songRateIndex - 1]) + " Hz");
    }

private:
    AdlLineProblem& m_problem;
    bool m_missingFlg = false;
};

}  // namespace

bool readEntryLine(const char* line, std::uint8_t songRateIndex, CAdl::_EVENT& event, AdlLineProblem& problem)
{
    problem = AdlLineProblem{};
    EntryCheck check(problem);
    CAdlTokenizer fields(line);
    fields.NextField();  // "(Entry)"

    const std::string_view number = check.next(fields, "entry number");
    long long value = 0;
    if (AllDigits(number))
        problem.entry = std::string(number);
    if (check.number(number, "entry number", 0, CAdl::kMaxNumber, value))
        event.entryNo = static_cast<std::uint16_t>(value);

    const std::string_view type = check.next(fields, "event type");
    event.eventType = EventTypeCode(type);
    check.known(type, "event type", event.eventType);

    if (event.eventType == CAdl::kEventSilence) {
        // No source: destination channel, start, end and status follow the type.
        event.srcType = CAdl::kSourceNone;
        CopyField(event.srcFileName, {});
        event.srcCh = 0;
        event.srcSt.SetWord(0, 5, 2);
    } else {
        const std::string_view srcType = check.next(fields, "source type");
        event.srcType = SourceTypeCode(srcType);
        check.known(srcType, "source type", event.srcType);
        const std::string_view fileName = check.next(fields, "source file name");
        CopyField(event.srcFileName, SourceFileName(fileName));
        if (check.number(check.next(fields, "source channel"), "source channel", 0, 255, value))
            event.srcCh = static_cast<std::uint8_t>(value);
    }
    if (check.number(check.next(fields, "track"), "track", 1, 16, value)) {
        event.destCh = static_cast<std::uint8_t>(value);
        problem.track = event.destCh;
    }
    if (event.eventType != CAdl::kEventSilence)
        check.time(check.next(fields, "source start"), songRateIndex, event.srcSt);
    check.time(check.next(fields, "destination start"), songRateIndex, event.destSt);
    check.time(check.next(fields, "destination end"), songRateIndex, event.destEnd);
    const std::string_view status = check.next(fields, "status");
    event.status = StatusCode(status);
    check.known(status, "status", event.status);
    // Fields after the status are passed over.
    return check.ok();
}

}  // namespace sonnelo
