#pragma once

#include "platform/Alerts.h"

#include <deque>
#include <mutex>
#include <vector>

namespace sonnelo::test {

// Scripted Alerts for tests: records every alert and answers from a queue of button
// indices, or with the alert's default button once the queue is empty.
class RecordingAlerts : public Alerts {
public:
    int show(const AlertSpec& alert) override;

    void answerNext(int buttonIndex);
    std::vector<AlertSpec> shown() const;
    std::vector<std::string> titles() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<AlertSpec> m_shown;
    std::deque<int> m_answers;
};

}  // namespace sonnelo::test
