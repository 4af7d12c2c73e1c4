#pragma once

#include <string>
#include <vector>

namespace sonnelo {

// What an alert is about; the window shows the matching standard icon, the command
// line ignores it.
enum class AlertKind {
    Warning,      // something failed or was refused
    Question,     // the user decides how to go on
    Information,  // a plain notice, such as a finished job
};

// One modal alert: the title is the message text, the message the line below it.
struct AlertSpec {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;  // one to three, in display order
    int defaultButton = 0;             // index into buttons
    AlertKind kind = AlertKind::Warning;
};

// The application's alert facility. show() may be called from any thread; it blocks
// until the user has answered and returns the index of the button pressed.
class Alerts {
public:
    virtual ~Alerts() = default;

    virtual int show(const AlertSpec& alert) = 0;

    // A message with the one button "OK"; a warning unless told otherwise.
    void inform(const std::string& title, const std::string& message = std::string(),
                AlertKind kind = AlertKind::Warning);

    // A notice of success with the one button "OK".
    void notify(const std::string& title, const std::string& message = std::string());

    // A failure, with the one button "OK" and a warning icon.
    void warn(const std::string& title, const std::string& message = std::string());

    // A question with "Cancel" (the default) and "OK"; true when the answer is OK.
    bool confirm(const std::string& title, const std::string& message);
};

}  // namespace sonnelo
