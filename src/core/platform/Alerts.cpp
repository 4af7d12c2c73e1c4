#include "platform/Alerts.h"

namespace sonnelo {

void Alerts::inform(const std::string& title, const std::string& message)
{
    show(AlertSpec{title, message, {"OK"}, 0});
}

void Alerts::warn(const std::string& title, const std::string& message)
{
    show(AlertSpec{title, message, {"OK"}, 0, AlertIcon::Warning});
}

bool Alerts::confirm(const std::string& title, const std::string& message)
{
    return show(AlertSpec{title, message, {"Cancel", "OK"}, 0, AlertIcon::Question}) == 1;
}

}  // namespace sonnelo
