#pragma once

#include "platform/ProgressSink.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace sonnelo::cli {

// A one-line progress bar on a terminal: the second progress line (the track), the
// percent of the range and the throughput. Prints nothing when not on a terminal.
// The jobs report every copied block; the bar redraws a new value at most once per
// redraw interval, and always a new text or range, the end of a range and the last
// value before its line ends.
class CliProgress : public ProgressSink {
public:
    static constexpr std::chrono::milliseconds kRedrawInterval{200};

    // bytesPerUnit turns progress values into bytes for the throughput.
    CliProgress(std::FILE* out, bool enabled, double bytesPerUnit,
                std::chrono::milliseconds redrawInterval = kRedrawInterval);

    void setProgressText(const std::string& text, const std::string* optional) override;
    void setProgressRange(double minValue, double maxValue) override;
    void setProgressValue(double value) override;
    // Said once on its own line, on a terminal or not: the job waits, not hangs.
    void setWaitText(const std::string& text) override;

    // Ends the bar's line so that other output starts on a fresh one.
    void clearLine();

private:
    void draw();

    std::FILE* m_out;
    bool m_enabled;
    double m_bytesPerUnit;
    std::chrono::milliseconds m_redrawInterval;
    std::chrono::steady_clock::time_point m_lastDraw;
    bool m_pendingFlg = false;  // a value came in that is not drawn yet
    std::string m_strWaitSaid;  // the wait text last printed
    std::string m_strLabel;
    double m_min = 0;
    double m_max = 0;
    double m_value = 0;
    double m_doneBefore = 0;  // units of earlier ranges, for the throughput
    std::chrono::steady_clock::time_point m_start;
    bool m_lineOpen = false;
};

}  // namespace sonnelo::cli
