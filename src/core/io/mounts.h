// The mounted file systems that the drive box offers (read from mountinfo, pseudo file systems
// left out, each with its kind and label), and the room on the volume that holds a path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace partivo {

enum class MountKind { Removable = 0, Fixed = 1, CdRom = 2, Network = 3 };

struct MountEntry {
    std::string mountPoint;  // where the file system is mounted ("/", "/media/usb")
    std::string fsType;      // "ext4", "nfs4", "iso9660"
    std::string source;      // "/dev/sda1", "server:/export"
    MountKind kind = MountKind::Fixed;
    std::string label;  // the file-system label, or the source of a network mount; may be empty
};

// Where the facts come from; tests point them at a fixture.
struct MountSources {
    std::string mountinfoPath = "/proc/self/mountinfo";
    std::string labelDirectory = "/dev/disk/by-label";    // symlinks named by label
    std::string blockDeviceDirectory = "/sys/dev/block";  // MAJOR:MINOR/removable
};

// One line of mountinfo; false for a line that is not one.
bool ParseMountinfoLine(const std::string& line, MountEntry& entry, std::string& majorMinor);

// Whether a file-system type is a pseudo file system that holds no user files.
bool IsPseudoFileSystem(const std::string& fsType);

// The kind of a mount: CD-ROM for iso9660/udf or /dev/sr*, network for remote types, removable
// when the block device says so or the mount lies under /media or /run/media, fixed otherwise.
MountKind KindOfMount(const MountEntry& entry, const std::string& majorMinor,
                      const MountSources& sources);

// The mounted file systems: "/" first, then by mount path. A mount point mounted over keeps only
// its last (visible) entry; mounts of single files are left out. Empty when mountinfo cannot be
// read.
std::vector<MountEntry> ListMounts(const MountSources& sources = MountSources());

// FAT holds no file of 4 GiB or more: its directory entry keeps the size in 32 bits.
constexpr int64_t kFatLargestFile = 4294967295;

// vfat, msdos, and fusefat's FUSE mount ("fuse.fusefat"), which the kernel's driver-less systems
// use for a FAT image or stick.
bool IsFatFileSystem(const std::string& fsType);

// The largest file the file system that holds path can take, path being a file or folder that
// need not exist yet (its nearest existing folder counts): kFatLargestFile on FAT, known from the
// mount list's type or, where the list says nothing, from statfs; INT64_MAX elsewhere.
int64_t LargestFileSize(const std::string& path, const MountSources& sources = MountSources());

// LargestFileSize read once per folder: a split into many small pieces would otherwise read the
// mount list for each piece. Forget() after a disk change, when another medium may be mounted
// at the same folder.
class LargestFileSizes {
  public:
    int64_t Of(const std::string& path);
    void Forget() { folder_.clear(); }

  private:
    std::string folder_;  // the folder of the last answer; empty: none
    int64_t size_ = 0;
};

// The entry of mounts that holds path (the longest mount point that is a prefix of it); -1 when
// none.
int MountIndexOfPath(const std::vector<MountEntry>& mounts, const std::string& path);

// Bytes free to this user, and the total size, of the volume that holds path (statvfs on the
// nearest existing ancestor). 0 on any failure.
int64_t DriveFreeSpace(const std::string& path);
int64_t DriveTotalSize(const std::string& path);

}  // namespace partivo
