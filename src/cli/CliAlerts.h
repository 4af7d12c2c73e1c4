#pragma once

#include "platform/Alerts.h"

#include <cstdio>
#include <functional>

namespace sonnelo::cli {

// Alerts on the command line: one line on stderr per alert. A question gets its
// default answer, or "OK" ("Replace All" where that is offered) when the user said --yes;
// the export's conversion question is answered "Convert" only with --convert, never by --yes.
class CliAlerts : public Alerts {
public:
    CliAlerts(bool answerYes, std::FILE* out, bool answerConvert = false);

    int show(const AlertSpec& alert) override;

    // Called before a line is written, so a progress bar can clear its line.
    void setBeforeWrite(std::function<void()> fn) { m_beforeWrite = std::move(fn); }
    int count() const { return m_count; }
    int errorCount() const { return m_errorCount; }

    // The text of an alert on one line: CR LF and line breaks become spaces.
    static std::string oneLine(const std::string& text);

private:
    bool m_answerYes;
    bool m_answerConvert;
    std::FILE* m_out;
    std::function<void()> m_beforeWrite;
    int m_count = 0;
    int m_errorCount = 0;
};

}  // namespace sonnelo::cli
