#pragma once

#include "platform/Alerts.h"

#include <mutex>
#include <vector>

namespace sonnelo {

struct TransferSummary;

// The alerts of one import or export run, for the box the run ends with: a question
// goes to the user at once, a notice (one button) is held until the run is over. So a
// failure is said once: in the summary when there is one, else in its own box.
class HeldAlerts : public Alerts {
public:
    explicit HeldAlerts(Alerts& user)
        : m_user(user)
    { }

    // Any thread, as the run's alerts are.
    int show(const AlertSpec& alert) override;

    // After the run, on the UI thread: with a summary on show, the held notices become
    // its lines (its box a warning), except those whose words it already says; without
    // one, each is shown in turn.
    void deliver(TransferSummary& summary);
    void showHeld();

private:
    Alerts& m_user;
    std::mutex m_mutex;
    std::vector<AlertSpec> m_held;
};

}  // namespace sonnelo
