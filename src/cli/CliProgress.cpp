/*
 * Draws a progress line that overwrites itself, and prints wait messages on lines of their own.
 * Setters store the new state and call draw, which does nothing when disabled; values arriving too
 * soon after the last draw are only marked pending. clearLine draws a pending value before ending
 * the line.
 */
#include "cli/CliProgress.h"

namespace sonnelo::cli {

CliProgress::CliProgress(std::FILE* out, bool enabled, double bytesPerUnit,
                         std::chrono::milliseconds redrawInterval)
    : m_out(out)
    , m_enabled(enabled)
    , m_bytesPerUnit(bytesPerUnit)
    , m_redrawInterval(redrawInterval)
    , m_start(std::chrono::steady_clock::now())
{ }

void CliProgress::setProgressText(const std::string& text, const std::string* optional)
{
    m_strLabel = optional ? *optional : text;
    draw();
}

void CliProgress::setWaitText(const std::string& text)
{
    if (text == m_strWaitSaid)
        return;
    m_strWaitSaid = text;
    clearLine();
    std::fprintf(m_out, "sonnelo-cli: %s\n", text.c_str());
    std::fflush(m_out);
}

void CliProgress::setProgressRange(double minValue, double maxValue)
{
    // Must run before the range is overwritten: after 100 units of one range, 25 into the next
    // counts as 125 for throughput, while the percent starts afresh.
    m_doneBefore += m_value - m_min;
    m_min = minValue;
    m_max = maxValue;
    m_value = minValue;
    draw();
}

void CliProgress::setProgressValue(double value)
{
    m_value = value;
    if (!m_enabled)
        return;
    const bool atEnd = value >= m_max;
    // The end of the range skips the interval check, so it is drawn at once.
    if (!atEnd && m_lineOpen && std::chrono::steady_clock::now() - m_lastDraw < m_redrawInterval) {
        m_pendingFlg = true;
        return;
    }
    draw();
}

void CliProgress::draw()
{
    if (!m_enabled)
        return;
    const double span = m_max - m_min;
    // An empty range shows 0 percent instead of dividing by zero.
    const int percent = span > 0 ? static_cast<int>((m_value - m_min) * 100.0 / span) : 0;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    const double bytes = (m_doneBefore + m_value - m_min) * m_bytesPerUnit;
    // Shows no rate for the first 50 ms, when the tiny divisor would give wild figures.
    const double mbPerSecond = seconds > 0.05 ? bytes / seconds / 1e6 : 0.0;
    std::fprintf(m_out, "\r%-10s %3d%% %8.1f MB/s", m_strLabel.c_str(), percent, mbPerSecond);
    std::fflush(m_out);
    m_lineOpen = true;
    m_pendingFlg = false;
    m_lastDraw = std::chrono::steady_clock::now();
}

void CliProgress::clearLine()
{
    if (m_pendingFlg)
        draw();
    if (m_lineOpen) {
        std::fprintf(m_out, "\n");
        std::fflush(m_out);
        m_lineOpen = false;
    }
}

}  // namespace sonnelo::cli
