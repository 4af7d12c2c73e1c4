#pragma once

#include "platform/Workspace.h"

#include <ctime>
#include <istream>
#include <string>
#include <vector>

namespace sonnelo {

// One line of /proc/self/mountinfo, with the escapes of its path fields decoded.
struct MountEntry {
    std::string deviceNumber;  // "major:minor"
    std::string root;
    std::string mountFolder;
    std::string fsType;
    std::string source;
};

// Workspace of a Linux machine: removable media from the mount table and sysfs, free
// space through statvfs, the application's folder from /proc/self/exe.
class LinuxWorkspace : public Workspace {
public:
    // Where the system's information is read; tests point these at fixture copies.
    struct Paths {
        std::string mountInfo = "/proc/self/mountinfo";
        std::string sysfsRoot = "/sys";
        std::string exeLink = "/proc/self/exe";
    };

    LinuxWorkspace();
    explicit LinuxWorkspace(Paths paths);

    std::vector<Volume> removableMedia() const override;
    ResultOf<std::uint64_t> freeBytes(const std::string& folder) const override;
    std::string mountChangeFile() const override { return m_paths.mountInfo; }
    ResultOf<std::uint64_t> fragmentBytes(const std::string& folder) const override;
    std::string applicationFolder() const override;
    LocalDate localDate() const override;

    // The date of a moment in the process's local time zone.
    static LocalDate localDateAt(std::time_t moment);

    // Mount table lines in file order; malformed lines are skipped.
    static std::vector<MountEntry> parseMountInfo(std::istream& in);

    // Undoes the octal escapes (\040 for a space, \011, \012, \134) of a mount table field.
    static std::string decodeMountEscapes(const std::string& field);

    // The name the user sees for a mount folder: its last path component.
    static std::string displayNameOf(const std::string& mountFolder);

    // Whether the mount belongs to a removable disk, a disk on a USB bus, or lies
    // where desktop automounters put removable media.
    bool isRemovable(const MountEntry& entry) const;

private:
    Paths m_paths;
};

}  // namespace sonnelo
