/*
 * Answers questions about the machine: which mounted volumes are removable, how much space a
 * folder's file system has, where the program lies and what the local date is. removableMedia()
 * reads the mount table, parseMountInfo() turns its lines into entries, and isRemovable() judges
 * each by its mount folder first and then by its device in sysfs. No result is cached, so a call
 * sees the state of that moment; the only member is the set of paths to read.
 */
#include "linux/LinuxWorkspace.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace sonnelo {

namespace {

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The device's folder in sysfs with links resolved, or an empty path when the mount
// has no block device behind it (proc, tmpfs, network file systems).
fs::path sysfsDeviceFolder(const std::string& sysfsRoot, const MountEntry& entry)
{
    std::error_code ec;
    // The device number is tried first, as dev/block/8:1 is a link to the device's real folder.
    // The name is the second try: a source of /dev/sdb1 is looked up as class/block/sdb1.
    fs::path byNumber = fs::path(sysfsRoot) / "dev" / "block" / entry.deviceNumber;
    fs::path resolved = fs::canonical(byNumber, ec);
    if (!ec)
        return resolved;
    if (startsWith(entry.source, "/dev/")) {
        fs::path byName = fs::path(sysfsRoot) / "class" / "block" / fs::path(entry.source).filename();
        resolved = fs::canonical(byName, ec);
        if (!ec)
            return resolved;
    }
    return fs::path();
}

std::string firstLineOf(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

LinuxWorkspace::LinuxWorkspace() = default;

LinuxWorkspace::LinuxWorkspace(Paths paths)
    : m_paths(std::move(paths))
{ }

std::string LinuxWorkspace::decodeMountEscapes(const std::string& field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Takes a backslash only with three octal digits after it, so other text passes unchanged.
        // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space.
        if (field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1]) &&
            isOctalDigit(field[i + 2]) && isOctalDigit(field[i + 3])) {
            int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            out.push_back(static_cast<char>(value & 0xFF));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

std::vector<MountEntry> LinuxWorkspace::parseMountInfo(std::istream& in)
{
    // Fields: id parent major:minor root mount-point options [optional...] - type source super-options
    std::vector<MountEntry> entries;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> before;
        std::vector<std::string> after;
        bool separatorSeen = false;
        std::string field;
        while (fields >> field) {
            // The number of optional fields varies, so a lone dash marks where the type and source
            // start. It counts only after six fields; an earlier dash is taken as data.
            if (!separatorSeen && field == "-" && before.size() >= 6) {
                separatorSeen = true;
                continue;
            }
            (separatorSeen ? after : before).push_back(field);
        }
        if (!separatorSeen || before.size() < 6 || after.size() < 2)
            continue;
        MountEntry entry;
        entry.deviceNumber = before[2];
        // Decoded only after the split into fields, as a decoded space would otherwise cut a path
        // in two.
        entry.root = decodeMountEscapes(before[3]);
        entry.mountFolder = decodeMountEscapes(before[4]);
        entry.fsType = after[0];
        entry.source = decodeMountEscapes(after[1]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string LinuxWorkspace::displayNameOf(const std::string& mountFolder)
{
    std::string folder = mountFolder;
    // "/media/STICK/" becomes "STICK". The last remaining slash is not trimmed, so "/" gives an
    // empty name.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::size_t slash = folder.rfind('/');
    return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

bool LinuxWorkspace::isRemovable(const MountEntry& entry) const
{
    // The folder decides before sysfs is asked, so a mount here counts even without a block device
    // behind it.
    if (startsWith(entry.mountFolder, "/media/") || startsWith(entry.mountFolder, "/run/media/"))
        return true;
    fs::path device = sysfsDeviceFolder(m_paths.sysfsRoot, entry);
    if (device.empty())
        return false;
    // Only the part below the sysfs root tells the bus; the root itself may be anywhere.
    std::error_code ec;
    // The device path has its links resolved, so the root must be resolved too before it can be
    // cut off. Left in place, a root with "/usb" in its own path would make every disk look like a
    // USB one.
    fs::path root = fs::canonical(m_paths.sysfsRoot, ec);
    std::string below = device.string();
    if (!ec && startsWith(below, root.string()))
        below = below.substr(root.string().size());
    if (below.find("/usb") != std::string::npos)
        return true;
    // A partition's removable flag lives on its disk, the folder above it.
    fs::path disk = fs::exists(device / "partition", ec) ? device.parent_path() : device;
    // A missing file reads as an empty line and so means not removable.
    return firstLineOf(disk / "removable") == "1";
}

std::vector<Volume> LinuxWorkspace::removableMedia() const
{
    std::vector<Volume> volumes;
    std::ifstream in(m_paths.mountInfo);
    if (!in)
        return volumes;
    for (const MountEntry& entry : parseMountInfo(in)) {
        // The root file system is the system disk even when it boots from a stick.
        if (entry.mountFolder == "/" || entry.mountFolder.empty())
            continue;
        if (isRemovable(entry))
            volumes.push_back(Volume{displayNameOf(entry.mountFolder), entry.mountFolder});
    }
    return volumes;
}

ResultOf<std::uint64_t> LinuxWorkspace::freeBytes(const std::string& folder) const
{
    struct statvfs info { };
    if (::statvfs(folder.c_str(), &info) != 0)
        return ResultOf<std::uint64_t>::failure(std::strerror(errno));
    // f_bavail, the blocks open to ordinary users, is counted in units of f_frsize. Both are
    // widened before multiplying, so the product is not cut to a narrower type.
    return ResultOf<std::uint64_t>::success(static_cast<std::uint64_t>(info.f_bavail) *
                                            static_cast<std::uint64_t>(info.f_frsize));
}

ResultOf<std::uint64_t> LinuxWorkspace::fragmentBytes(const std::string& folder) const
{
    struct statvfs info { };
    if (::statvfs(folder.c_str(), &info) != 0)
        return ResultOf<std::uint64_t>::failure(std::strerror(errno));
    return ResultOf<std::uint64_t>::success(static_cast<std::uint64_t>(info.f_frsize));
}

std::string LinuxWorkspace::applicationFolder() const
{
    std::error_code ec;
    fs::path exe = fs::read_symlink(m_paths.exeLink, ec);
    if (ec || exe.empty())
        return std::string();
    return exe.parent_path().string();
}

LocalDate LinuxWorkspace::localDateAt(std::time_t moment)
{
    std::tm parts{};
    if (!::localtime_r(&moment, &parts))
        return LocalDate{};
    // tm counts years from 1900 and months from 0, so 124 and 0 mean January 2024.
    return LocalDate{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

LocalDate LinuxWorkspace::localDate() const
{
    return localDateAt(std::time(nullptr));
}

}  // namespace sonnelo
