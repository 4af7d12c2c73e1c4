#include "platform/Alerts.h"

namespace sonnelo {

void Alerts::inform(const std::string& title, const std::string& message)
{
    show(AlertSpec{title, message, {"OK"}, 0});
}

bool Alerts::confirm(const std::string& title, const std::string& message)
{
    return show(AlertSpec{title, message, {"Cancel", "OK"}, 0}) == 1;
}

}  // namespace sonnelo
