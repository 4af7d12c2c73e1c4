/*
 * Words the messages about edit list lines that are not events and about entries beyond the
 * recorder's limit.
 */
#include "adl/AdlLineProblem.h"

#include "adl/CAdl.h"

namespace sonnelo {

std::string AdlLineProblem::text() const
{
    std::string s = "line " + std::to_string(lineNo) + ":";
    if (!entry.empty())
        s += " event " + entry;
    if (track != 0)
        s += std::string(entry.empty() ? " " : ", ") + "track " + std::to_string(track);
    return s + (entry.empty() && track == 0 ? " " : ": ") + what;
}

std::string adlLeftOutText(int leftOut)
{
    if (leftOut <= 0)
        return {};
    return "the edit list holds " + std::to_string(CAdl::kMaxEvents + leftOut) +
           " entries; the recorder plays the first " + std::to_string(CAdl::kMaxEvents) + ", " +
           std::to_string(leftOut) + (leftOut == 1 ? " was" : " were") + " left out";
}

}  // namespace sonnelo
