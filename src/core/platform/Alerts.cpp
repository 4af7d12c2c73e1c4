/*
 * Builds the standard alerts on top of show(), which a derived class supplies; each call blocks
 * until show() returns.
 */
#include "platform/Alerts.h"

namespace sonnelo {

void Alerts::inform(const std::string& title, const std::string& message, AlertKind kind)
{
    show(AlertSpec{title, message, {"OK"}, 0, kind});
}

void Alerts::notify(const std::string& title, const std::string& message)
{
    inform(title, message, AlertKind::Information);
}

void Alerts::warn(const std::string& title, const std::string& message)
{
    show(AlertSpec{title, message, {"OK"}, 0, AlertKind::Warning});
}

bool Alerts::confirm(const std::string& title, const std::string& message)
{
    // show() returns the button's index: Cancel is 0 and OK is 1, so reordering the buttons would
    // invert the answer.
    return show(AlertSpec{title, message, {"Cancel", "OK"}, 0, AlertKind::Question}) == 1;
}

}  // namespace sonnelo
