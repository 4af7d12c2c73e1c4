/*
 * Checks how LinuxWorkspace lists removable media, parses the mount table, measures file systems,
 * and finds its own folder and the local date. Most tests hand it three paths in a fixed order:
 * the mount table, the sysfs root and the link to the running executable. A path under
 * /nonexistent is either not needed by the test at hand or is the absence being tested. FakeSysfs
 * builds a small device tree in a temporary folder, so verdicts on disks do not depend on the
 * machine, while the tests with a default-constructed workspace do ask the real system.
 */
#include "linux/LinuxWorkspace.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using sonnelo::LinuxWorkspace;
using sonnelo::MountEntry;
using sonnelo::Volume;

namespace sonnelo {

// Readable failure output.
void PrintTo(const Volume& volume, std::ostream* out)
{
    *out << "{\"" << volume.displayName << "\", \"" << volume.folder << "\"}";
}

}  // namespace sonnelo

namespace {

// Fixture files lie beside this source file.
std::string fixture(const std::string& name)
{
    // __FILE__ is the path the compiler was given, so if that was relative, the fixtures resolve
    // only from the matching working directory.
    return (fs::path(__FILE__).parent_path() / "data" / name).string();
}

void writeFile(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // next step reads it. An existing file is overwritten.
    std::ofstream(file) << text;
}

// A sysfs tree as the kernel lays it out: the devices under devices/, reached through
// the links dev/block/<major:minor> and class/block/<name>.
class FakeSysfs {
public:
    explicit FakeSysfs(fs::path root)
        : m_root(std::move(root))
    { }

    // A disk with its removable flag; partition is empty for a disk without partitions.
    void addDevice(const std::string& diskFolder, const std::string& removable, const std::string& partition,
                   const std::string& number, bool linkByNumber = true)
    {
        // The removable flag belongs to the whole disk, so for a partition it lies one folder
        // above the device. Adding a second partition of the same disk writes the flag again, and
        // the last value stays.
        fs::path disk = m_root / diskFolder;
        writeFile(disk / "removable", removable + "\n");
        fs::path device = disk;
        if (!partition.empty()) {
            device = disk / partition;
            writeFile(device / "partition", "1\n");
        }
        std::string name = device.filename().string();
        // Both links sit two folders below the root, in class/block and dev/block, so one relative
        // target serves them both. For sda1 it reads ../../devices/.../sda/sda1, which resolves
        // from the link's own folder.
        fs::path target = fs::path("../..") / fs::relative(device, m_root);
        fs::create_directories(m_root / "class" / "block");
        // This throws if the link exists already, so a device name, like a linked number, can be
        // added only once to a tree.
        fs::create_directory_symlink(target, m_root / "class" / "block" / name);
        // Without the number link, the number argument goes unused and the device can be reached
        // only through class/block.
        if (linkByNumber) {
            fs::create_directories(m_root / "dev" / "block");
            fs::create_directory_symlink(target, m_root / "dev" / "block" / number);
        }
    }

    std::string root() const { return m_root.string(); }

private:
    fs::path m_root;
};

// The machine behind mountinfo-desktop.txt.
void buildDesktopSysfs(FakeSysfs& sys)
{
    const std::string usb = "devices/pci0000:00/0000:00:14.0/usb2/";
    const std::string ata = "devices/pci0000:00/0000:00:17.0/";
    const std::string nvme = "devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1";
    sys.addDevice(nvme, "0", "nvme0n1p1", "259:1");
    sys.addDevice(nvme, "0", "nvme0n1p2", "259:2");
    sys.addDevice("devices/virtual/block/loop0", "0", "", "7:0");
    // USB hard disks that call themselves fixed.
    sys.addDevice(usb + "2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb", "0", "sdb1", "8:17");
    sys.addDevice(usb + "2-2/2-2:1.0/host7/target7:0:0/7:0:0:0/block/sdc", "0", "sdc1", "8:33");
    // A card reader on PCI with removable media.
    sys.addDevice("devices/pci0000:00/0000:00:1c.0/mmc_host/mmc0/mmc0:0001/block/mmcblk0", "1", "mmcblk0p1",
                  "179:1");
    // Fixed SATA disks: one mounted where desktops mount media, one elsewhere.
    sys.addDevice(ata + "ata2/host1/target1:0:0/1:0:0:0/block/sdd", "0", "sdd1", "8:49");
    sys.addDevice(ata + "ata1/host0/target0:0:0/0:0:0:0/block/sda", "0", "sda1", "8:1");
    sys.addDevice(usb + "2-3/2-3:1.0/host8/target8:0:0/8:0:0:0/block/sde", "0", "sde1", "8:65");
    // btrfs reports an anonymous device number: only the source name leads to sysfs.
    sys.addDevice(usb + "2-4/2-4:1.0/host9/target9:0:0/9:0:0:0/block/sdf", "0", "sdf1", "8:81", false);
    // A removable disk used without a partition table.
    sys.addDevice(ata + "ata3/host2/target2:0:0/2:0:0:0/block/sdg", "1", "", "8:96");
}

}  // namespace

TEST(LinuxWorkspace, ListsRemovableMediaInMountOrder)
{
    sonnelo::test::TempDir dir;
    FakeSysfs sys(dir.path() / "sys");
    buildDesktopSysfs(sys);
    // A missing mount table yields an empty list, not an error, so without this check a lost
    // fixture would look like a fault in the detection.
    ASSERT_TRUE(fs::exists(fixture("mountinfo-desktop.txt")));
    LinuxWorkspace workspace({fixture("mountinfo-desktop.txt"), sys.root(), "/nonexistent"});

    // Vector equality makes the order count as well as both fields. Two volumes share the name REC
    // and both must stay, because only their folders tell them apart.
    const std::vector<Volume> expected = {
        {"REC", "/media/studio/REC"}, {"backup", "/mnt/backup"},
        {"card", "/mnt/card"},        {"MY DISK", "/run/media/studio/MY DISK"},
        {"REC", "/mnt/rec2/REC"},     {"stick", "/mnt/stick"},
        {"floppy", "/mnt/floppy"},
    };
    EXPECT_EQ(workspace.removableMedia(), expected);
}

TEST(LinuxWorkspace, IsRemovableByFlagBusOrFolder)
{
    sonnelo::test::TempDir dir;
    FakeSysfs sys(dir.path() / "sys");
    buildDesktopSysfs(sys);
    // isRemovable judges the entry it is handed, so no mount table is needed here.
    LinuxWorkspace workspace({"/nonexistent", sys.root(), "/nonexistent"});

    struct Case {
        const char* why;
        MountEntry entry;
        bool removable;
    };
    // The rows under /mnt keep the folder rule out of play, so the flag or the bus must decide.
    // The sda1 rows do the reverse: flag 0 and a SATA path leave only the folder, which counts
    // below /media/ or /run/media/ but not for /media itself or a name that merely starts alike.
    // The btrfs row has a number without a link, so /dev/sdf1 must lead to class/block/sdf1 and
    // its USB path.
    const Case cases[] = {
        {"USB disk with removable=0", {"8:17", "/", "/mnt/a", "vfat", "/dev/sdb1"}, true},
        {"card reader removable=1", {"179:1", "/", "/mnt/a", "vfat", "/dev/mmcblk0p1"}, true},
        {"removable whole disk", {"8:96", "/", "/mnt/a", "vfat", "/dev/sdg"}, true},
        {"fixed SATA disk", {"8:1", "/", "/srv/data", "ext4", "/dev/sda1"}, false},
        {"fixed disk under /media", {"8:1", "/", "/media/studio/X", "ext4", "/dev/sda1"}, true},
        {"fixed disk under /run/media", {"8:1", "/", "/run/media/u/X", "ext4", "/dev/sda1"}, true},
        {"/media itself is no medium", {"8:1", "/", "/media", "ext4", "/dev/sda1"}, false},
        {"/mediafiles is not /media", {"8:1", "/", "/mediafiles", "ext4", "/dev/sda1"}, false},
        {"loop device", {"7:0", "/", "/snap/core/1", "squashfs", "/dev/loop0"}, false},
        {"found by source name", {"0:60", "/", "/mnt/a", "btrfs", "/dev/sdf1"}, true},
        {"no block device", {"0:52", "/", "/mnt/nas", "nfs4", "nas:/export"}, false},
        {"unknown device", {"9:9", "/", "/mnt/a", "ext4", "/dev/sdz1"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(workspace.isRemovable(c.entry), c.removable) << c.why;
}

TEST(LinuxWorkspace, UsbInTheSysfsRootItselfDoesNotCount)
{
    // Only the device's place below the sysfs root tells its bus.
    sonnelo::test::TempDir dir;
    // The folder name puts "usb" into the absolute path of each device, while the disk itself is
    // on SATA with flag 0 and mounted outside the media folders. A search over the whole path
    // would wrongly answer true.
    FakeSysfs sys(dir.path() / "usb-tools" / "sys");
    sys.addDevice("devices/pci0000:00/0000:00:17.0/ata1/host0/block/sda", "0", "sda1", "8:1");
    LinuxWorkspace workspace({"/nonexistent", sys.root(), "/nonexistent"});
    EXPECT_FALSE(workspace.isRemovable({"8:1", "/", "/srv", "ext4", "/dev/sda1"}));
}

TEST(LinuxWorkspace, MissingMountTableGivesNoMedia)
{
    // An unreadable mount table must give an empty list and no exception.
    LinuxWorkspace workspace({"/nonexistent/mountinfo", "/nonexistent", "/nonexistent"});
    EXPECT_TRUE(workspace.removableMedia().empty());
}

TEST(LinuxWorkspace, RootFileSystemIsNeverAMedium)
{
    sonnelo::test::TempDir dir;
    FakeSysfs sys(dir.path() / "sys");
    // The disk is both on USB and flagged removable, so its two mounts would qualify alike. That
    // "/" is missing from the result while /home/x remains shows that the mount folder is
    // excluded, not the whole device.
    sys.addDevice("devices/pci0000:00/0000:00:14.0/usb2/2-1/host6/block/sdb", "1", "sdb1", "8:17");
    writeFile(dir.path() / "mountinfo", "29 1 8:17 / / rw,relatime shared:1 - ext4 /dev/sdb1 rw\n"
                                        "30 29 8:17 /home /home/x rw shared:2 - ext4 /dev/sdb1 rw\n");
    LinuxWorkspace workspace({dir.file("mountinfo"), sys.root(), "/nonexistent"});
    const std::vector<Volume> expected = {{"x", "/home/x"}};
    EXPECT_EQ(workspace.removableMedia(), expected);
}

TEST(LinuxWorkspace, ParsesMountTableLines)
{
    // The number of optional fields before the lone "-" varies: two in the first line, none in the
    // second. The type and source must therefore be found from the separator, not by a fixed
    // position. The last three lines lack fields or the separator and are skipped, leaving two
    // entries out of five lines.
    std::istringstream in("61 29 8:17 / /media/a\\040b rw,nosuid shared:450 master:3 - vfat /dev/sdb1 rw\n"
                          "62 29 8:33 /sub /mnt/c rw - ext4 /dev/sdc1 rw\n"
                          "garbage\n"
                          "63 29 8:49 / /mnt/d rw shared:1\n"
                          "\n");
    std::vector<MountEntry> entries = LinuxWorkspace::parseMountInfo(in);
    // This has to stop the test on a wrong count, since the lines below index both entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].deviceNumber, "8:17");
    EXPECT_EQ(entries[0].mountFolder, "/media/a b");
    EXPECT_EQ(entries[0].fsType, "vfat");
    EXPECT_EQ(entries[0].source, "/dev/sdb1");
    EXPECT_EQ(entries[1].root, "/sub");
    EXPECT_EQ(entries[1].mountFolder, "/mnt/c");
}

TEST(LinuxWorkspace, DecodesMountEscapes)
{
    // The doubled backslash puts a literal one in the field, followed by three octal digits: 040
    // is 4*8 = 32, a space, and 303 is 3*64 + 3 = 195, the byte 0xC3. Each escape gives one byte,
    // so a UTF-8 letter takes two. Fewer than three digits, or a 9, leave the text unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"/media/u/MY\\040DISK", "/media/u/MY DISK"},
        {"/a\\011tab", "/a\ttab"},
        {"/a\\012line", "/a\nline"},
        {"/back\\134slash", "/back\\slash"},
        {"/caf\\303\\251", "/caf\xc3\xa9"},
        {"/plain", "/plain"},
        {"/short\\04", "/short\\04"},  // cut escape stays as it is
        {"/not\\9xy", "/not\\9xy"},
        {"\\040", " "},
    };
    for (const auto& [field, decoded] : cases)
        EXPECT_EQ(LinuxWorkspace::decodeMountEscapes(field), decoded) << field;
}

TEST(LinuxWorkspace, DisplayNameIsTheLastComponent)
{
    // A trailing slash must not produce an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"/media/studio/REC", "REC"},
        {"/run/media/u/MY DISK", "MY DISK"},
        {"/mnt/card/", "card"},
        {"/x", "x"},
    };
    for (const auto& [folder, name] : cases)
        EXPECT_EQ(LinuxWorkspace::displayNameOf(folder), name) << folder;
}

TEST(LinuxWorkspace, FreeBytesOfAFolderAndTheReasonWhenItFails)
{
    sonnelo::test::TempDir dir;
    LinuxWorkspace workspace;
    const sonnelo::ResultOf<std::uint64_t> space = workspace.freeBytes(dir.path().string());
    ASSERT_TRUE(space) << space.reason();
    // This asks the real file system, so the temporary folder must lie on one with space left.
    EXPECT_GT(space.value(), 0u);

    const sonnelo::ResultOf<std::uint64_t> missing = workspace.freeBytes(dir.file("missing/folder"));
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.reason(), "No such file or directory");
}

TEST(LinuxWorkspace, FragmentSizeOfAFolderAndTheReasonWhenItFails)
{
    sonnelo::test::TempDir dir;
    LinuxWorkspace workspace;
    const sonnelo::ResultOf<std::uint64_t> fragment = workspace.fragmentBytes(dir.path().string());
    ASSERT_TRUE(fragment) << fragment.reason();
    EXPECT_GT(fragment.value(), 0u);
    // v & (v - 1) clears the lowest set bit: 4096 & 4095 is 0, but 6144 & 6143 is 4096. Zero would
    // pass too, which is why it is ruled out first.
    EXPECT_EQ(fragment.value() & (fragment.value() - 1), 0u) << "a power of two";

    const sonnelo::ResultOf<std::uint64_t> missing = workspace.fragmentBytes(dir.file("missing/folder"));
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.reason(), "No such file or directory");
}

TEST(LinuxWorkspace, ApplicationFolderFromTheExecutableLink)
{
    sonnelo::test::TempDir dir;
    // The link's target need not exist; the expected folder is simply the target path without its
    // last component.
    fs::create_symlink("/opt/Sonnelo Studio/bin/sonnelo", dir.path() / "exe");
    LinuxWorkspace workspace({"/nonexistent", "/nonexistent", dir.file("exe")});
    EXPECT_EQ(workspace.applicationFolder(), "/opt/Sonnelo Studio/bin");

    LinuxWorkspace missing({"/nonexistent", "/nonexistent", dir.file("none")});
    EXPECT_EQ(missing.applicationFolder(), "");

    // The running test binary lies in the build's bin folder.
    LinuxWorkspace real;
    EXPECT_EQ(fs::path(real.applicationFolder()).filename(), "bin");
}

TEST(LinuxWorkspace, LocalDateFollowsTheTimeZone)
{
    const char* old = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards old
    // serves only to tell an unset variable from an empty one.
    const std::string saved = old ? old : "";
    // 2024-03-01 03:00:00 UTC: still the leap day five hours west of Greenwich.
    const std::time_t moment = 1709262000;
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    // EXPECT, unlike ASSERT, lets the test go on after a failure, so the time zone below is still
    // restored.
    EXPECT_EQ(LinuxWorkspace::localDateAt(moment), (sonnelo::LocalDate{2024, 3, 1}));
    ::setenv("TZ", "EST5", 1);
    ::tzset();
    // A POSIX TZ offset counts hours west, so EST5 is UTC-5, and 03:00 on 1 March becomes 22:00 on
    // 29 February.
    EXPECT_EQ(LinuxWorkspace::localDateAt(moment), (sonnelo::LocalDate{2024, 2, 29}));
    // TZ belongs to the whole process, so later tests would inherit the change.
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}
