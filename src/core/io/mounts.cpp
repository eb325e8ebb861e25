#include "core/io/mounts.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <set>

#include "core/io/file_status.h"
#include "core/text/paths.h"

namespace partivo {
namespace {

// mountinfo writes blanks, tabs, newlines and backslashes of paths, sources and types (a FUSE
// subtype is the user's text) as octal escapes ("\040").
std::string UnescapeOctal(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' &&
            text[i + 2] >= '0' && text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                     (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// udev names the by-label links with "\x20" for a blank and so on.
std::string UnescapeHex(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && text.size() - i >= 4 && text[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string RealPath(const std::string& path) {
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer) == nullptr) return path;
    return buffer;
}

// Device path (resolved) → label, from the by-label symlinks.
std::map<std::string, std::string> ReadLabels(const std::string& directory) {
    std::map<std::string, std::string> labels;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return labels;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        labels[RealPath(directory + "/" + name)] = UnescapeHex(name);
    }
    closedir(dir);
    return labels;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool IsUnder(const std::string& path, const std::string& folder) {
    return path == folder || StartsWith(path, folder + "/");
}

bool ReadFlag(const std::string& path) {
    std::ifstream in(path);
    int value = 0;
    return static_cast<bool>(in >> value) && value == 1;
}

}  // namespace

bool ParseMountinfoLine(const std::string& line, MountEntry& entry, std::string& majorMinor) {
    // Fields are parted by one blank each. The kernel escapes only blank, tab, newline and
    // backslash, so any other white space (a vertical tab, a CR) belongs to the field it stands
    // in, and an empty source leaves an empty field between two blanks.
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
        const size_t blank = line.find(' ', start);
        fields.push_back(line.substr(start, blank - start));
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    // id parent major:minor root mount-point options [optional...] - type source super-options
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 6 || dash == fields.end() || dash - fields.begin() < 6 ||
        fields.end() - dash < 3)
        return false;
    majorMinor = fields[2];
    entry.mountPoint = UnescapeOctal(fields[4]);
    entry.fsType = UnescapeOctal(*(dash + 1));
    entry.source = UnescapeOctal(*(dash + 2));
    entry.kind = MountKind::Fixed;
    entry.label.clear();
    return !entry.mountPoint.empty() && entry.mountPoint[0] == '/';
}

bool IsPseudoFileSystem(const std::string& fsType) {
    static const std::set<std::string> pseudo = {
        "autofs",          "binfmt_misc", "bpf",      "cgroup",   "cgroup2", "configfs",
        "debugfs",         "devpts",      "devtmpfs", "efivarfs", "fusectl", "hugetlbfs",
        "mqueue",          "nsfs",        "proc",     "pstore",   "ramfs",   "rpc_pipefs",
        "securityfs",      "selinuxfs",   "sysfs",    "tmpfs",    "tracefs", "squashfs",
        "fuse.gvfsd-fuse", "fuse.portal", "nfsd",     "rootfs"};
    return pseudo.count(fsType) != 0;
}

MountKind KindOfMount(const MountEntry& entry, const std::string& majorMinor,
                      const MountSources& sources) {
    const std::string& type = entry.fsType;
    if (type == "iso9660" || type == "udf" || StartsWith(entry.source, "/dev/sr"))
        return MountKind::CdRom;
    static const std::set<std::string> network = {
        "nfs",         "nfs4",        "cifs",   "smb3", "smbfs",     "ncpfs",          "fuse.sshfs",
        "sshfs",       "9p",          "afs",    "ceph", "glusterfs", "fuse.glusterfs", "davfs",
        "fuse.davfs2", "fuse.rclone", "lustre", "gfs2", "ocfs2"};
    if (network.count(type) != 0) return MountKind::Network;
    if (!majorMinor.empty() && majorMinor.compare(0, 2, "0:") != 0) {
        const std::string device = sources.blockDeviceDirectory + "/" + majorMinor;
        // A partition carries no flag of its own; its disk does, one folder up.
        if (ReadFlag(device + "/removable") || ReadFlag(device + "/../removable"))
            return MountKind::Removable;
    }
    if (IsUnder(entry.mountPoint, "/media") || IsUnder(entry.mountPoint, "/run/media"))
        return MountKind::Removable;
    return MountKind::Fixed;
}

std::vector<MountEntry> ListMounts(const MountSources& sources) {
    std::ifstream in(sources.mountinfoPath);
    if (!in) return {};
    const std::map<std::string, std::string> labels = ReadLabels(sources.labelDirectory);
    std::vector<MountEntry> mounts;
    for (std::string line; std::getline(in, line);) {
        MountEntry entry;
        std::string majorMinor;
        if (!ParseMountinfoLine(line, entry, majorMinor)) continue;
        if (entry.mountPoint != "/" && IsPseudoFileSystem(entry.fsType)) continue;
        // Containers bind single files (/etc/hosts); they are no place to save pieces.
        struct stat info;
        if (stat(entry.mountPoint.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) continue;
        entry.kind = KindOfMount(entry, majorMinor, sources);
        if (entry.kind == MountKind::Network) {
            entry.label = entry.source;
        } else {
            const auto found = labels.find(RealPath(entry.source));
            if (found != labels.end()) entry.label = found->second;
        }
        // A later line for the same mount point is mounted over the earlier one and hides it.
        mounts.erase(
            std::remove_if(mounts.begin(), mounts.end(),
                           [&](const MountEntry& m) { return m.mountPoint == entry.mountPoint; }),
            mounts.end());
        mounts.push_back(entry);
    }
    std::stable_sort(mounts.begin(), mounts.end(), [](const MountEntry& a, const MountEntry& b) {
        if ((a.mountPoint == "/") != (b.mountPoint == "/")) return a.mountPoint == "/";
        return a.mountPoint < b.mountPoint;
    });
    return mounts;
}

bool IsFatFileSystem(const std::string& fsType) {
    return fsType == "vfat" || fsType == "msdos" || fsType == "fuse.fusefat";
}

int64_t LargestFileSize(const std::string& path, const MountSources& sources) {
    // The file and folders still to be made lie on the volume of the nearest one that exists.
    std::string existing = path.empty() ? std::string(".") : path;
    struct stat info;
    while (::stat(existing.c_str(), &info) != 0) {
        const size_t slash = existing.find_last_of('/', existing.size() - 2);
        if (existing.size() < 2 || slash == std::string::npos) {
            existing = existing[0] == '/' ? "/" : ".";
            break;
        }
        existing.resize(slash == 0 ? 1 : slash);
    }
    const std::string where = RealPath(existing);

    // The mount that holds it: the longest mount point above it; of two lines for the same point,
    // the later one is mounted over the earlier.
    std::string type;
    size_t bestLength = 0;
    std::ifstream in(sources.mountinfoPath);
    for (std::string line; std::getline(in, line);) {
        MountEntry entry;
        std::string majorMinor;
        if (!ParseMountinfoLine(line, entry, majorMinor)) continue;
        const bool holds = entry.mountPoint == "/" || IsUnder(where, entry.mountPoint);
        if (holds && entry.mountPoint.size() >= bestLength) {
            bestLength = entry.mountPoint.size();
            type = entry.fsType;
        }
    }
    constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();
    if (!type.empty()) return IsFatFileSystem(type) ? kFatLargestFile : kNoLimit;
    // No mount list (a container without /proc): the kernel's own FAT driver says what it is.
    constexpr long kMsdosMagic = 0x4d44;
    struct statfs volume;
    if (::statfs(where.c_str(), &volume) == 0 && static_cast<long>(volume.f_type) == kMsdosMagic)
        return kFatLargestFile;
    return kNoLimit;
}

int64_t LargestFileSizes::Of(const std::string& path) {
    const std::string folder = DirectoryPart(path);
    if (folder.empty() || folder != folder_) {
        size_ = LargestFileSize(path);
        folder_ = folder;
    }
    return size_;
}

int MountIndexOfPath(const std::vector<MountEntry>& mounts, const std::string& path) {
    int best = -1;
    size_t bestLength = 0;
    for (size_t i = 0; i < mounts.size(); ++i) {
        const std::string& point = mounts[i].mountPoint;
        const bool holds = point == "/" ? !path.empty() && path[0] == '/' : IsUnder(path, point);
        if (holds && (best < 0 || point.size() > bestLength)) {
            best = static_cast<int>(i);
            bestLength = point.size();
        }
    }
    return best;
}

namespace {

bool VolumeOf(const std::string& path, struct statvfs& vfs) {
    if (path.empty()) return false;
    // The usual case, asked before each piece: path is a folder, or names an entry in one, as it
    // is written.
    if (DirectoryExists(path)) return statvfs(path.c_str(), &vfs) == 0;
    const std::string folder = DirectoryPart(path);
    if (!folder.empty() && DirectoryExists(folder)) return statvfs(folder.c_str(), &vfs) == 0;
    // Otherwise the nearest folder above it that exists.
    std::string probe = AbsolutePath(path);
    for (;;) {
        if (DirectoryExists(probe)) return statvfs(probe.c_str(), &vfs) == 0;
        if (probe == "/") return false;
        const auto slash = probe.rfind('/');
        probe = slash == 0 ? "/" : probe.substr(0, slash);
    }
}

}  // namespace

int64_t DriveFreeSpace(const std::string& path) {
    struct statvfs vfs;
    if (!VolumeOf(path, vfs)) return 0;
    return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

int64_t DriveTotalSize(const std::string& path) {
    struct statvfs vfs;
    if (!VolumeOf(path, vfs)) return 0;
    return static_cast<int64_t>(vfs.f_blocks) * static_cast<int64_t>(vfs.f_frsize);
}

}  // namespace partivo
