#include "cli/CliAlerts.h"

#include <algorithm>
#include <vector>

namespace sonnelo::cli {

CliAlerts::CliAlerts(bool answerYes, std::FILE* out, bool answerConvert)
    : m_answerYes(answerYes)
    , m_answerConvert(answerConvert)
    , m_out(out)
{ }

std::string CliAlerts::oneLine(const std::string& text)
{
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;  // CR LF is one break
        line += (c == '\r' || c == '\n') ? ' ' : c;
    }
    // A title that ends in a break would leave a trailing space before the colon.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

int CliAlerts::show(const AlertSpec& alert)
{
    ++m_count;
    int answer = alert.defaultButton;
    const bool question = alert.buttons.size() > 1;
    if (question && (m_answerYes || m_answerConvert)) {
        // The answer that goes ahead: "Convert" only with --convert; with --yes "OK", or
        // "Replace All" of the one overwrite question.
        std::vector<const char*> goAhead;
        if (m_answerConvert)
            goAhead.push_back("Convert");
        if (m_answerYes) {
            goAhead.push_back("OK");
            goAhead.push_back("Replace All");
        }
        for (const char* yes : goAhead) {
            auto ok = std::find(alert.buttons.begin(), alert.buttons.end(), yes);
            if (ok != alert.buttons.end()) {
                answer = static_cast<int>(ok - alert.buttons.begin());
                break;
            }
        }
    }
    if (!question)
        ++m_errorCount;
    if (m_beforeWrite)
        m_beforeWrite();
    std::string line = "sonnelo-cli: " + oneLine(alert.title);
    if (!alert.message.empty())
        line += ": " + oneLine(alert.message);
    if (question && answer >= 0 && static_cast<std::size_t>(answer) < alert.buttons.size())
        line += " [" + alert.buttons[static_cast<std::size_t>(answer)] + "]";
    std::fprintf(m_out, "%s\n", line.c_str());
    std::fflush(m_out);
    return answer;
}

}  // namespace sonnelo::cli
