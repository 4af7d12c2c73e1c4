/*
 * Alerts are split by button count: one that offers a choice goes straight to the user, the rest
 * are queued and settled after the run. The queue is emptied by swapping it into a local vector,
 * so the mutex is not held while boxes are shown or the summary grows, and nothing is delivered
 * twice.
 */
#include "gui/shell/HeldAlerts.h"

#include "transfer/TransferSummary.h"

#include <algorithm>

namespace sonnelo {

int HeldAlerts::show(const AlertSpec& alert)
{
    // An alert with an empty button list is held as well.
    if (alert.buttons.size() > 1)
        return m_user.show(alert);
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_held.push_back(alert);
    return alert.defaultButton;
}

void HeldAlerts::deliver(TransferSummary& summary)
{
    if (!summary.show) {
        showHeld();
        return;
    }
    std::vector<AlertSpec> held;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        held.swap(m_held);
    }
    const auto said = [&summary](const std::string& words) {
        return !words.empty() &&
               std::any_of(summary.lines.begin(), summary.lines.end(), [&words](const std::string& line) {
                   return line.find(words) != std::string::npos;
               });
    };
    // Added lines count for the next check: of two held notices with the same message, the second
    // is dropped.
    for (const AlertSpec& alert : held) {
        // A track's failure the summary already gives with its reason, or the volume
        // gone, which it names too.
        if (said(alert.message) || (alert.message.empty() && said(alert.title)))
            continue;
        summary.problem = true;
        summary.lines.push_back(alert.title);
        if (!alert.message.empty())
            summary.lines.push_back(alert.message);
    }
}

void HeldAlerts::showHeld()
{
    std::vector<AlertSpec> held;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        held.swap(m_held);
    }
    for (const AlertSpec& alert : held)
        m_user.show(alert);
}

}  // namespace sonnelo
