#pragma once

#include <string>
#include <vector>

namespace sonnelo {

struct ExportReport;
struct ExportRequest;
struct ImportReport;

// What the user reads when an import or export ends: one headline, then a line per
// thing that went otherwise than asked. Built without a window so the panels and the
// command line say the same.
struct TransferSummary {
    bool show = false;     // false: the run asked nothing and did nothing; say nothing
    bool problem = false;  // something failed, was cancelled or did not arrive
    std::string headline;
    std::vector<std::string> lines;
    std::string folder;  // where the written files are
};

// "tracks 4–16", "track 5", "tracks 1, 3–5": the numbers in order, runs joined.
std::string trackRange(const std::vector<int>& tracks);

TransferSummary importSummary(const ImportReport& report);
// volumeName: the volume as the user sees it (its display name).
TransferSummary exportSummary(const ExportRequest& request, const ExportReport& report,
                              const std::string& volumeName);

}  // namespace sonnelo
