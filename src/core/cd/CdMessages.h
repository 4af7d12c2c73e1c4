#pragma once

#include "platform/Alerts.h"
#include "platform/DiscRecording.h"

#include <cstdint>
#include <string>
#include <vector>

// The texts of the drive and medium panel, the burn and erase progress, and the
// results of a burn, an erase or an image write.
namespace sonnelo::cdtext {

constexpr const char* kEraseDescription = "Erase disc data..";

// driveBusyText() is the drives' own text: platform/DiscRecording.h.

// The medium's type as shown: one of the known type texts, else "Unknown".
std::string mediumType(const MediaInfo& info);

// "BLANK", "Appendable", "Overwritable", tested in that order, or empty; empty too for
// an unknown type.
std::string mediumState(const MediaInfo& info);

// Erase is offered only for a known type that is not blank and that the drive can
// blank (a written CD-RW or DVD-RW), never for a disc that cannot be erased.
bool eraseAllowed(const MediaInfo& info);

// The drive's name for the panels; empty when there is no drive.
std::string driveName(const DiscDrive* drive);

// "Erase the disc in NAME?" / "Everything on it will be lost.", "Cancel" (default) and "OK".
AlertSpec eraseQuestion(const std::string& driveName);

// One line for a progress dialog: the phase, and the track while writing.
std::string progressText(const DiscProgress& progress);

constexpr const char* kPadShortButton = "Pad with silence to 4 seconds";

// What was asked of the drive, for the text of its result.
struct DiscJob {
    bool image = false;            // the image drive, else a disc
    bool simulate = false;         // a dry run: the laser off, or the image checked and not written
    std::uint64_t imageBytes = 0;  // the image's BIN file, for a simulated image
    // "Track N (NAME) was padded with silence to 4 seconds.", one per padded track.
    std::vector<std::string> paddedTracks = std::vector<std::string>();
};

// The alert when a burn or an image write ends. A simulation says that nothing was
// written (a simulated image: "The image would take 612 MB; nothing was written.");
// a success names every track that was padded, one a line.
AlertSpec burnResult(const Result& result, const DiscJob& job);

// The refusal of short tracks as a question: the refusal's lines, "Cancel" (default)
// and "Pad with silence to 4 seconds".
AlertSpec shortTrackQuestion(const std::string& refusal, std::size_t shortCount);

// The alert when an erase ends.
AlertSpec eraseResult(const Result& result);

}  // namespace sonnelo::cdtext
