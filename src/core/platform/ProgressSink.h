#pragma once

#include <string>

namespace sonnelo {

// Where a long operation reports how far it has got. Implementations may be called
// from a worker thread.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;

    // Sets the main line; a null optional leaves the second line as it is.
    virtual void setProgressText(const std::string& text, const std::string* optional) = 0;

    virtual void setProgressRange(double minValue, double maxValue) = 0;

    virtual void setProgressValue(double value) = 0;
    // The job waits for something outside it (another program's lock): the text says
    // what, as the main line with no second line.
    virtual void setWaitText(const std::string& text)
    {
        const std::string none;
        setProgressText(text, &none);
    }
};

}  // namespace sonnelo
