#pragma once

#include "platform/DiscRecording.h"

#include <cstdint>
#include <string>
#include <vector>

// What the libburn backend decides from the library's answers, kept apart from the
// library calls so that it can be tested without a drive.
namespace sonnelo::burnrules {

// libburn's disc status (enum burn_disc_status), in the library's order.
enum class DiscState { Unready, Blank, Empty, Appendable, Full, Ungrabbed, Unsuitable };

// The medium type text of an MMC profile number; empty for none or any other kind.
std::string mediaTypeForProfile(int profile);

// The medium as the service reports it. libburn has no "overwritable" status: it is
// the profile's nature (DVD-RAM, DVD-RW restricted overwrite, DVD+RW, BD-RE) or an
// erasable CD-RW that holds data. A disc can be blanked when it is erasable and holds
// data. Free space counts only on a writable (blank or appendable) disc.
MediaInfo describeMedium(int profile, DiscState state, bool erasable, long long availableBytes);

// Percent of a burn: the blocks of the tracks before the current one plus the current
// one's written sectors, over all the tracks' blocks (libburn counts per track).
int writePercent(const std::vector<std::uint64_t>& trackBlocks, int track, int sectorInTrack);

// Percent of a blank: libburn counts 0 to 0x10000.
int erasePercent(int sector, int sectors);

// One message of libburn's queue.
struct Message {
    int code = 0;
    std::string severity;  // "FATAL", "SORRY", "NOTE", ...
    std::string text;
    int osErrno = 0;
};

// The rank of a severity name, higher is worse; unknown names rank lowest.
int severityRank(const std::string& severity);

// A message on one line, with the system's words for its errno.
std::string messageLine(const Message& message);

// The reason of a failure from the messages: every distinct SORRY-or-worse message in
// order, else the warnings; empty when there are none.
std::string failureReason(const std::vector<Message>& messages);

// libburn tells a busy device by its code 0x00020001 or by EBUSY.
bool mentionsBusyDevice(const std::vector<Message>& messages);

// The user's text when a drive could not be grabbed.
std::string grabProblem(const std::string& device, const std::vector<Message>& messages);

// A device node of an optical drive and what opening it for read and write gave.
struct DeviceAccess {
    std::string path;
    int openErrno = 0;  // 0 when it opened
    std::string group;  // the group that owns it ("cdrom" on Debian)
};

// The /dev/sr* nodes in the folder, in name order, each tried with open(O_RDWR).
std::vector<DeviceAccess> probeOpticalDevices(const std::string& devFolder);

// When the scan found no drive: why, if a drive exists that the user may not open.
std::string permissionHint(const std::vector<DeviceAccess>& devices);

}  // namespace sonnelo::burnrules
