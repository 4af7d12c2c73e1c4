#pragma once

#include "platform/Alerts.h"
#include "platform/DiscRecording.h"

#include <string>

// The texts of the drive and medium panel, the burn and erase progress, and the
// results of a burn, an erase or an image write.
namespace sonnelo::cdtext {

constexpr const char* kEraseDescription = "Erase disc data..";

// Another operation holds the drive; with its device ("/dev/sr0") when it is known.
std::string driveBusyText();
std::string driveBusyText(const std::string& device);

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

// The alert when a burn (image = false) or an image write (image = true) ends.
AlertSpec burnResult(const Result& result, bool image);

// The alert when an erase ends.
AlertSpec eraseResult(const Result& result);

}  // namespace sonnelo::cdtext
