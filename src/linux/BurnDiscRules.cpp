/*
 * Turns the drive library's answers and the state of device nodes into medium descriptions,
 * percentages and texts for the user. The functions share no state. A failure text is built in
 * layers: severityRank decides which messages count, messageLine formats each one, failureReason
 * joins them, and grabProblem puts the result after the device path unless the device is busy.
 * Only probeOpticalDevices looks at the file system, and permissionHint takes a list of the kind
 * it returns.
 */
#include "linux/BurnDiscRules.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace sonnelo::burnrules {

std::string mediaTypeForProfile(int profile)
{
    switch (profile) {
    case 0x08:
        return "CDROM";
    case 0x09:
        return "CDR";
    case 0x0a:
        return "CDRW";
    case 0x10:
        return "DVDROM";
    case 0x11:  // DVD-R sequential
    case 0x15:  // DVD-R dual layer sequential
    case 0x16:
        return "DVDR";  // DVD-R dual layer jump
    case 0x12:
        return "DVDRAM";
    case 0x13:  // DVD-RW restricted overwrite
    case 0x14:
        return "DVDRW";  // DVD-RW sequential
    case 0x1a:           // DVD+RW
    case 0x2a:
        return "DVDPlusRW";  // DVD+RW dual layer
    case 0x1b:
        return "DVDPlusR";
    case 0x2b:
        return "DVDPlusRDoubleLayer";
    default:
        return "";
    }
}

MediaInfo describeMedium(int profile, DiscState state, bool erasable, long long availableBytes)
{
    MediaInfo info;
    // With no disc the default MediaInfo goes back and the profile is not looked at.
    if (state == DiscState::Empty)
        return info;
    info.type = mediaTypeForProfile(profile);
    info.blank = state == DiscState::Blank;
    info.appendable = state == DiscState::Appendable;
    const bool holdsData = state == DiscState::Full || state == DiscState::Appendable;
    info.erasable = erasable && holdsData;
    const bool overwritableKind =
        profile == 0x12 || profile == 0x13 || profile == 0x1a || profile == 0x2a || profile == 0x43;
    // info.erasable already requires that the disc holds data, so a blank CD-RW comes out as
    // neither erasable nor overwritable, while the kinds above count as overwritable even when
    // blank.
    info.overwritable = overwritableKind || (profile == 0x0a && info.erasable);
    // Free space is counted in blocks of 2048 bytes, so 737280000 bytes give 360000 blocks. A
    // count beyond 32 bits is held at the maximum, because the plain cast would wrap to a small
    // number.
    if ((info.blank || info.appendable) && availableBytes > 0) {
        const long long blocks = availableBytes / 2048;
        info.freeBlocks = blocks > std::numeric_limits<std::uint32_t>::max()
                              ? std::numeric_limits<std::uint32_t>::max()
                              : static_cast<std::uint32_t>(blocks);
    }
    return info;
}

// With tracks of 100 and 300 blocks, track index 1 and sector 150, done is 100 + 150 = 250 of 400,
// which gives 62. A negative track gives 0, and a track past the end counts all blocks and gives
// 100.
int writePercent(const std::vector<std::uint64_t>& trackBlocks, int track, int sectorInTrack)
{
    std::uint64_t total = 0;
    for (std::uint64_t b : trackBlocks)
        total += b;
    if (total == 0)
        return 0;
    std::uint64_t done = 0;
    for (int i = 0; i < track && i < static_cast<int>(trackBlocks.size()); ++i)
        done += trackBlocks[static_cast<std::size_t>(i)];
    // The sector count is capped at the track's own length, so a count that runs past it cannot
    // claim blocks of the next track.
    if (track >= 0 && track < static_cast<int>(trackBlocks.size()) && sectorInTrack > 0)
        done += std::min<std::uint64_t>(static_cast<std::uint64_t>(sectorInTrack),
                                        trackBlocks[static_cast<std::size_t>(track)]);
    return static_cast<int>(std::min<std::uint64_t>(done * 100 / total, 100));
}

int erasePercent(int sector, int sectors)
{
    if (sectors <= 0 || sector <= 0)
        return 0;
    // The product is formed in long long because sector * 100 could overflow an int. Sector 0x8000
    // of 0x10000 gives 50.
    return sector >= sectors ? 100 : static_cast<int>(static_cast<long long>(sector) * 100 / sectors);
}

int severityRank(const std::string& severity)
{
    static const char* const kOrder[] = {"ALL",     "DEBUG", "UPDATE",  "NOTE",  "HINT",
                                         "WARNING", "SORRY", "FAILURE", "FATAL", "ABORT"};
    for (int i = 0; i < static_cast<int>(sizeof kOrder / sizeof kOrder[0]); ++i)
        if (severity == kOrder[i])
            return i;
    // This is below the rank of "ALL", which is 0, so an unknown severity fails any floor taken
    // from a known name.
    return -1;
}

std::string messageLine(const Message& message)
{
    std::string line = message.text;
    if (message.osErrno != 0)
        line += std::string(" (") + std::strerror(message.osErrno) + ")";
    return line;
}

std::string failureReason(const std::vector<Message>& messages)
{
    // The second pass runs only when the first found nothing at SORRY or above, so its lower floor
    // then yields warnings alone. One SORRY message is enough to keep all warnings out of the
    // reason.
    for (const int floor : {severityRank("SORRY"), severityRank("WARNING")}) {
        std::vector<std::string> lines;
        for (const Message& m : messages) {
            if (severityRank(m.severity) < floor)
                continue;
            // Duplicates are compared as finished lines, so the same text with a different errno
            // stays as a separate entry.
            const std::string line = messageLine(m);
            if (std::find(lines.begin(), lines.end(), line) == lines.end())
                lines.push_back(line);
        }
        if (lines.empty())
            continue;
        std::string reason;
        for (const std::string& line : lines)
            reason += (reason.empty() ? "" : "; ") + line;
        return reason;
    }
    return {};
}

bool mentionsBusyDevice(const std::vector<Message>& messages)
{
    return std::any_of(messages.begin(), messages.end(),
                       [](const Message& m) { return m.code == 0x00020001 || m.osErrno == EBUSY; });
}

std::string grabProblem(const std::string& device, const std::vector<Message>& messages)
{
    // The busy check comes first, so its advice replaces the library's own messages even when
    // those would give a reason.
    if (mentionsBusyDevice(messages))
        return "The drive " + device +
               " is already in use by another program. Close that program or unmount the disc, then try again.";
    const std::string reason = failureReason(messages);
    return "Cannot open the drive " + device + (reason.empty() ? std::string(".") : ": " + reason);
}

std::vector<DeviceAccess> probeOpticalDevices(const std::string& devFolder)
{
    std::vector<DeviceAccess> found;
    DIR* dir = ::opendir(devFolder.c_str());
    if (!dir)
        return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The length test is needed because all_of is true for an empty range: without it a bare
        // "sr" would pass. "sr0" and "sr12" are accepted, "srx" is not.
        if (name.size() < 3 || name.compare(0, 2, "sr") != 0 ||
            !std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        DeviceAccess access;
        access.path = devFolder + "/" + name;
        // O_NONBLOCK lets the node open on Linux even when the drive holds no disc, so an empty
        // drive is not taken for an inaccessible one. errno is stored before any later call can
        // change it.
        const int fd = ::open(access.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        else
            access.openErrno = errno;
        struct stat st { };
        if (::stat(access.path.c_str(), &st) == 0) {
            // The group name is copied at once because getgrgid returns storage that later calls
            // may overwrite. If the lookup fails, the group stays empty.
            if (const group* g = ::getgrgid(st.st_gid))
                access.group = g->gr_name;
        }
        found.push_back(access);
    }
    ::closedir(dir);
    // readdir gives no fixed order. The comparison is by text, so sr10 comes before sr2.
    std::sort(found.begin(), found.end(),
              [](const DeviceAccess& a, const DeviceAccess& b) { return a.path < b.path; });
    return found;
}

std::string permissionHint(const std::vector<DeviceAccess>& devices)
{
    std::string paths;
    std::string group;
    for (const DeviceAccess& d : devices) {
        // Only refused permission counts; a node that opened or failed for another reason is not
        // listed. When none was refused, the hint is empty.
        if (d.openErrno != EACCES && d.openErrno != EPERM)
            continue;
        paths += (paths.empty() ? "" : ", ") + d.path;
        if (group.empty())
            group = d.group;
    }
    if (paths.empty())
        return {};
    // The advice names the first non-empty group among the refused nodes, with "cdrom" standing in
    // when there is none or it is root.
    if (group.empty() || group == "root")
        group = "cdrom";
    return "No CD drive can be used: " + paths + " cannot be opened (permission denied). Join the group \"" +
           group + "\" (sudo adduser $USER " + group + "), then log out and in again.";
}

}  // namespace sonnelo::burnrules
