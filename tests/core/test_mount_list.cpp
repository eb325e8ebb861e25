/*
 * Checks how the mount table is parsed and then used to answer questions about a path. Single
 * lines go through ParseMountinfoLine and whole tables through ListMounts, while LargestFileSize
 * and MountIndexOfPath are asked which mount governs a path. The tests that need a table write a
 * small mountinfo file into a temporary folder and point MountSources at it, so nothing has to be
 * mounted. Each test builds its own input, so they can run in any order.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "core/io/mounts.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::TempDir;
using testing::WriteFile;

// One mountinfo line and what the parser must make of it. The expected strings are in decoded
// form: \040 in the line is a blank in mountPoint, fsType or source.
struct MountinfoLineCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::string line;
    bool ok;
    std::string mountPoint;
    std::string fsType;
    // May be empty on an accepted line: in the EmptySource row two blanks stand between tmpfs and
    // rw, and the field between them still counts, so rw is not taken for the source.
    std::string source;
    // Handed back beside the entry rather than in it. It has the same form as the link names in
    // the block device folder, such as 8:17.
    std::string majorMinor;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the struct. Without it a failure would print the raw bytes of the case.
void PrintTo(const MountinfoLineCase& c, std::ostream* os) { *os << c.name; }

class MountinfoLine : public ::testing::TestWithParam<MountinfoLineCase> {};

TEST_P(MountinfoLine, Fields) {
    const MountinfoLineCase& c = GetParam();
    MountEntry entry;
    std::string majorMinor;
    ASSERT_EQ(ParseMountinfoLine(c.line, entry, majorMinor), c.ok);
    // For a refused line only the return value is checked. The empty strings in those rows
    // therefore say nothing about what the parser leaves in its outputs.
    if (!c.ok) return;
    EXPECT_EQ(entry.mountPoint, c.mountPoint);
    EXPECT_EQ(entry.fsType, c.fsType);
    EXPECT_EQ(entry.source, c.source);
    EXPECT_EQ(majorMinor, c.majorMinor);
}

// The kernel escapes only blank, tab, newline and backslash; every other byte of a path, other
// white space included, stands in the line as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, MountinfoLine,
    ::testing::Values(
        MountinfoLineCase{"EscapesAndOptionalFields",
                          "36 35 8:17 / /media/my\\040stick rw,nosuid shared:1 master:2 - vfat "
                          "/dev/sdb1 rw",
                          true, "/media/my stick", "vfat", "/dev/sdb1", "8:17"},
        MountinfoLineCase{"EveryKernelEscape",
                          "36 35 8:17 / /m/a\\011b\\012c\\134d rw - ext4 /dev/x rw", true,
                          "/m/a\tb\nc\\d", "ext4", "/dev/x", "8:17"},
        MountinfoLineCase{"VerticalTabInPath", "36 35 8:17 / /media/a\vb rw - vfat /dev/sdb1 rw",
                          true, "/media/a\vb", "vfat", "/dev/sdb1", "8:17"},
        MountinfoLineCase{"FormFeedInPath", "36 35 8:17 / /media/a\fb rw - vfat /dev/sdb1 rw", true,
                          "/media/a\fb", "vfat", "/dev/sdb1", "8:17"},
        MountinfoLineCase{"CarriageReturnEndsPath",
                          "36 35 8:17 / /media/a\r rw - vfat /dev/sdb1 rw", true, "/media/a\r",
                          "vfat", "/dev/sdb1", "8:17"},
        MountinfoLineCase{"EscapedBlankInType",
                          "41 21 0:61 / /mnt/f rw - fuse.my\\040fs my\\040fs rw", true, "/mnt/f",
                          "fuse.my fs", "my fs", "0:61"},
        MountinfoLineCase{"EmptySource", "40 21 0:60 / /mnt/t rw - tmpfs  rw", true, "/mnt/t",
                          "tmpfs", "", "0:60"},
        MountinfoLineCase{"Garbage", "garbage line", false, "", "", "", ""},
        MountinfoLineCase{"NoDash", "1 2 3:4 / /x rw no-dash ext4 /dev/x rw", false, "", "", "",
                          ""}),
    [](const ::testing::TestParamInfo<MountinfoLineCase>& row) {
        return std::string(row.param.name);
    });

TEST(MountList, KindsLabelsOrderAndPseudoFileSystems) {
    TempDir dir;
    // Fake sysfs: 8:16 is a removable disk whose partition 8:17 carries no flag of its own.
    ASSERT_EQ(::mkdir((dir / "block").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "block/disk").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "block/disk/sdb1").c_str(), 0755), 0);
    WriteFile(dir / "block/disk/removable", "1\n");
    // The link leads to the partition's folder, which has no removable file; the flag lies one
    // level up in block/disk. The Removable expected for /mnt/usb thus needs the step from
    // partition to parent disk.
    ASSERT_EQ(::symlink((dir / "block/disk/sdb1").c_str(), (dir / "block/8:17").c_str()), 0);
    ASSERT_EQ(::mkdir((dir / "block/fixed").c_str(), 0755), 0);
    WriteFile(dir / "block/fixed/removable", "0\n");
    ASSERT_EQ(::symlink((dir / "block/fixed").c_str(), (dir / "block/8:1").c_str()), 0);
    // Fake by-label: a device node stand-in and its label link.
    ASSERT_EQ(::mkdir((dir / "labels").c_str(), 0755), 0);
    WriteFile(dir / "sda1", "");
    // The doubled backslash puts a literal \x20 into the link's name, the escaped form of a blank
    // in such label names. It must come back decoded, as SYSTEM DISK.
    ASSERT_EQ(::symlink((dir / "sda1").c_str(), (dir / "labels/SYSTEM\\x20DISK").c_str()), 0);
    WriteFile(dir / "hosts", "");

    const std::string sda1 = dir / "sda1";
    // The lines are deliberately out of path order, with /data before /, so that the expected
    // order can only come from sorting. /data appears twice, first as ext4 and last as xfs. The
    // mount point ending in hosts names a regular file, not a folder.
    WriteFile(dir / "mountinfo", "30 1 8:1 / /data rw - ext4 " + sda1 +
                                     " rw\n"
                                     "21 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                                     "22 21 0:5 / /proc rw - proc proc rw\n"
                                     "23 21 0:6 / /run rw - tmpfs tmpfs rw\n"
                                     "24 21 8:17 / /mnt/usb rw - vfat /dev/sdb1 rw\n"
                                     "25 21 11:0 / /mnt/cd ro - iso9660 /dev/sr0 ro\n"
                                     "26 21 0:50 / /net/share rw - nfs4 server:/export rw\n"
                                     "27 21 0:51 / /media/user/card rw - exfat /dev/mmcblk0p1 rw\n"
                                     "28 21 8:1 /x " +
                                     dir.path() +
                                     "hosts rw - ext4 /dev/sda1 rw\n"
                                     "29 21 0:52 / /data rw - xfs /dev/sdc1 rw\n");
    MountSources sources;
    sources.mountinfoPath = dir / "mountinfo";
    sources.labelDirectory = dir / "labels";
    sources.blockDeviceDirectory = dir / "block";

    const std::vector<MountEntry> mounts = ListMounts(sources);
    std::vector<std::string> points;
    for (const MountEntry& m : mounts) points.push_back(m.mountPoint);
    // "/" first, then by path; proc and tmpfs left out; the file bind mount left out; /data
    // mounted over keeps its last entry.
    EXPECT_EQ(points, (std::vector<std::string>{"/", "/data", "/media/user/card", "/mnt/cd",
                                                "/mnt/usb", "/net/share"}));
    // The comparison above does not stop the test when it fails, so this assertion must come
    // before the indexing below.
    ASSERT_EQ(mounts.size(), 6u);
    EXPECT_EQ(mounts[0].kind, MountKind::Fixed);
    // The xfs line came last for /data, so it hides the ext4 one. That is why the label of sda1
    // needs a second table, where its mount is not covered.
    EXPECT_EQ(mounts[1].fsType, "xfs");
    EXPECT_EQ(mounts[2].kind, MountKind::Removable);  // under /media
    EXPECT_EQ(mounts[3].kind, MountKind::CdRom);
    EXPECT_EQ(mounts[4].kind, MountKind::Removable);  // sysfs flag of the disk
    EXPECT_EQ(mounts[5].kind, MountKind::Network);
    EXPECT_EQ(mounts[5].label, "server:/export");

    // The label link names the device of a mount.
    WriteFile(dir / "mountinfo2", "30 1 8:1 / /data rw - ext4 " + sda1 + " rw\n");
    // Only the table changes; the label and block device folders stay as set above. Device 8:1 now
    // leads to block/fixed, whose flag is 0.
    sources.mountinfoPath = dir / "mountinfo2";
    const std::vector<MountEntry> one = ListMounts(sources);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].label, "SYSTEM DISK");
    EXPECT_EQ(one[0].kind, MountKind::Fixed);  // flag 0

    // A table that cannot be opened gives an empty list.
    sources.mountinfoPath = dir / "missing";
    EXPECT_TRUE(ListMounts(sources).empty());
}

// A file system type as the mount table spells it. The separate name is needed because a dot, as
// in fuse.fusefat, is not allowed in a test name.
struct FileSystemCase {
    const char* name;
    const char* fsType;
    bool fat;
};

void PrintTo(const FileSystemCase& c, std::ostream* os) { *os << c.name; }

class LargestFileTest : public ::testing::TestWithParam<FileSystemCase> {};

// A path on a mount of the type, also one whose folders do not exist yet, takes files up to 4 GiB
// less one byte on FAT and any size elsewhere; the root's ext4 around it changes nothing.
TEST_P(LargestFileTest, FatByTheMountListsType) {
    const FileSystemCase& c = GetParam();
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "my stick").c_str(), 0755), 0);
    MountSources sources;
    sources.mountinfoPath = dir / "mountinfo";
    // The table holds the escaped path, while the queries below use the plain blank, so they match
    // only after decoding. The / operator binds tighter than +, so the path is joined before the
    // text around it is added.
    WriteFile(sources.mountinfoPath, "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n40 1 8:17 / " +
                                         dir / "my\\040stick" + " rw,nosuid - " + c.fsType +
                                         " /dev/sdb1 rw\n");
    const int64_t limit = c.fat ? kFatLargestFile : std::numeric_limits<int64_t>::max();
    EXPECT_EQ(IsFatFileSystem(c.fsType), c.fat);
    EXPECT_EQ(LargestFileSize(dir / "my stick", sources), limit);
    EXPECT_EQ(LargestFileSize(dir / "my stick/new/movie.avi.001", sources), limit);
    // This path lies next to the mount point, not below it, so the root's ext4 decides even in the
    // FAT rows.
    EXPECT_EQ(LargestFileSize(dir / "beside.bin", sources), std::numeric_limits<int64_t>::max());
}

// The exfat row guards against a plain search for "fat" in the type: it contains those letters but
// has no 4 GiB limit, whereas fuse.fusefat does count as FAT.
INSTANTIATE_TEST_SUITE_P(Types, LargestFileTest,
                         ::testing::Values(FileSystemCase{"vfat", "vfat", true},
                                           FileSystemCase{"msdos", "msdos", true},
                                           FileSystemCase{"fusefat", "fuse.fusefat", true},
                                           FileSystemCase{"exfat", "exfat", false},
                                           FileSystemCase{"ext4", "ext4", false},
                                           FileSystemCase{"ntfs3", "ntfs3", false},
                                           FileSystemCase{"other_fuse", "fuse.sshfs", false}),
                         [](const ::testing::TestParamInfo<FileSystemCase>& row) {
                             return std::string(row.param.name);
                         });

// Nested mounts are settled by the longest matching mount point, and two mounts on the same point
// by the later line.
TEST(MountList, LargestFileFollowsTheMountThatHoldsThePath) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "stick").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "stick/inner").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "over").c_str(), 0755), 0);
    MountSources sources;
    sources.mountinfoPath = dir / "mountinfo";
    // An ext4 mount inside a FAT one, and a FAT mount mounted over by ext4.
    WriteFile(sources.mountinfoPath,
              "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
              "40 1 8:17 / " +
                  dir / "stick" +
                  " rw - vfat /dev/sdb1 rw\n"
                  "41 40 8:33 / " +
                  dir / "stick/inner" +
                  " rw - ext4 /dev/sdc1 rw\n"
                  "42 1 8:49 / " +
                  dir / "over" +
                  " rw - msdos /dev/sdd1 rw\n"
                  "43 42 8:50 / " +
                  dir / "over" + " rw - ext4 /dev/sdd2 rw\n");
    constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(LargestFileSize(dir / "stick/a.001", sources), kFatLargestFile);
    // Both stick and stick/inner are prefixes of this path; the longer one wins, so ext4 lifts the
    // limit of the FAT mount around it.
    EXPECT_EQ(LargestFileSize(dir / "stick/inner/a.001", sources), kNoLimit);
    EXPECT_EQ(LargestFileSize(dir / "stickier/a.001", sources), kNoLimit);  // not under stick/
    // The msdos line for this folder is followed by an ext4 line for the same folder, and the
    // later one counts.
    EXPECT_EQ(LargestFileSize(dir / "over/a.001", sources), kNoLimit);
    // Without a mount list, statfs speaks for the kernel's own driver: this folder is no FAT.
    sources.mountinfoPath = dir / "missing";
    EXPECT_EQ(LargestFileSize(dir / "stick/a.001", sources), kNoLimit);
}

// The result is an index into the given vector, or -1 when no mount point holds the path. Only
// mountPoint is filled in, since the match goes by path alone.
TEST(MountList, MountOfPathIsTheLongestPrefix) {
    std::vector<MountEntry> mounts(3);
    mounts[0].mountPoint = "/";
    mounts[1].mountPoint = "/home";
    mounts[2].mountPoint = "/home/user/disk";
    EXPECT_EQ(MountIndexOfPath(mounts, "/etc"), 0);
    // /home/user/disk is longer than the path and so cannot hold it, which leaves /home.
    EXPECT_EQ(MountIndexOfPath(mounts, "/home/user"), 1);
    EXPECT_EQ(MountIndexOfPath(mounts, "/home/user/disk/x"), 2);
    EXPECT_EQ(MountIndexOfPath(mounts, "/homework"), 0);  // a prefix of the text, not of the path
    // Without a leading slash not even / matches, so a caller must be ready for -1 before using
    // the result as an index.
    EXPECT_EQ(MountIndexOfPath(mounts, "relative"), -1);
}

}  // namespace
}  // namespace partivo
