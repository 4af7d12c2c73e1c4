#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sonnelo {

// A mounted removable medium: the name the user sees and the folder it is mounted on.
struct Volume {
    std::string displayName;
    std::string folder;

    bool operator==(const Volume& other) const
    {
        return displayName == other.displayName && folder == other.folder;
    }
};

// A calendar date in local time.
struct LocalDate {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31

    bool operator==(const LocalDate& other) const
    {
        return year == other.year && month == other.month && day == other.day;
    }
};

// What the application needs to know about the machine it runs on.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Every mounted removable medium, in the system's mount order.
    virtual std::vector<Volume> removableMedia() const = 0;

    // Bytes an ordinary user may still write on the file system holding the folder;
    // on failure the system's reason.
    virtual ResultOf<std::uint64_t> freeBytes(const std::string& folder) const = 0;

    // A file that signals a change of the mounts as an exceptional condition on poll
    // (POLLPRI/POLLERR), as /proc/self/mountinfo does; empty when there is none and
    // changes are seen only when the media are asked for again.
    virtual std::string mountChangeFile() const { return std::string(); }
    // The allocation unit of the file system holding the folder (its fragment size, the
    // cluster of a FAT volume): every file takes a whole number of them.
    virtual ResultOf<std::uint64_t> fragmentBytes(const std::string& folder) const = 0;

    // The folder that holds the running application; empty when it cannot be found.
    virtual std::string applicationFolder() const = 0;

    // Today's date in local time.
    virtual LocalDate localDate() const = 0;
};

// The medium at a list index, or null when the index is outside the list. Panels reach
// a volume's folder through its index, never through its name: two disks may carry
// the same label.
inline const Volume* volumeAt(const std::vector<Volume>& volumes, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= volumes.size())
        return nullptr;
    return &volumes[static_cast<std::size_t>(index)];
}

}  // namespace sonnelo
