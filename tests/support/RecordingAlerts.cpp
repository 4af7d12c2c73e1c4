/*
 * Keeps the alerts shown and the answers still to give under one mutex, so one thread may show an
 * alert while another reads the record. Queued answers are used up in the order they were added,
 * and the readers return copies.
 */
#include "support/RecordingAlerts.h"

namespace sonnelo::test {

int RecordingAlerts::show(const AlertSpec& alert)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shown.push_back(alert);
    if (m_answers.empty())
        return alert.defaultButton;
    // A queued index is returned as it is, without checking it against the alert's buttons.
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void RecordingAlerts::answerNext(int buttonIndex)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(buttonIndex);
}

std::vector<AlertSpec> RecordingAlerts::shown() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shown;
}

std::vector<std::string> RecordingAlerts::titles() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> titles;
    for (const auto& a : m_shown)
        titles.push_back(a.title);
    return titles;
}

void RecordingAlerts::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shown.clear();
    m_answers.clear();
}

}  // namespace sonnelo::test
