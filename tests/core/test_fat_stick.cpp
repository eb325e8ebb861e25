// A real FAT32 file system: an image made by mkfs.vfat and mounted with fusefat (this kernel may
// have no vfat driver), whose mount list type is fuse.fusefat.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

#include "cli_runner.h"
#include "core/io/file_status.h"
#include "core/io/mounts.h"
#include "core/split/shell_script.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::CliResult;
using testing::PatternBytes;
using testing::ReadFile;
using testing::RunCli;
using testing::TempDir;
using testing::WriteFile;

bool Runs(const std::string& command) { return std::system(command.c_str()) == 0; }

bool InMountList(const std::string& mountPoint) {
    std::ifstream in("/proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        MountEntry entry;
        std::string majorMinor;
        if (ParseMountinfoLine(line, entry, majorMinor) && entry.mountPoint == mountPoint &&
            entry.fsType == "fuse.fusefat")
            return true;
    }
    return false;
}

// A 72 MiB FAT32 image of 1 KiB clusters (fusefat reports no free space for smaller ones)
// mounted read-write at dir/stick for the test's life.
class FatStick {
  public:
    explicit FatStick(const TempDir& dir) : mountPoint_(dir / "stick") {
        const std::string image = dir / "fat.img";
        ::mkdir(mountPoint_.c_str(), 0755);
        mounted_ = Runs("truncate -s 72M " + ShellQuoted(image) + " && mkfs.vfat -F 32 -s 2 " +
                        ShellQuoted(image) + " >/dev/null 2>&1 && fusefat -o rw+ " +
                        ShellQuoted(image) + " " + ShellQuoted(mountPoint_) + " >/dev/null 2>&1") &&
                   InMountList(mountPoint_);
    }
    ~FatStick() {
        if (mounted_) Runs("fusermount -u " + ShellQuoted(mountPoint_));
    }
    bool Mounted() const { return mounted_; }
    std::string operator/(const std::string& name) const { return mountPoint_ + "/" + name; }

  private:
    std::string mountPoint_;
    bool mounted_ = false;
};

bool CanMountFat() {
    return ::geteuid() == 0 && ::access("/dev/fuse", R_OK | W_OK) == 0 &&
           Runs(
               "command -v fusefat >/dev/null && command -v mkfs.vfat >/dev/null && "
               "command -v fusermount >/dev/null");
}

TEST(FatStick, PiecesAboveTheLargestFileAreRefusedAndSmallerOnesJoinBack) {
    if (!CanMountFat()) GTEST_SKIP() << "needs root, /dev/fuse, fusefat and dosfstools";
    TempDir dir;
    FatStick stick(dir);
    ASSERT_TRUE(stick.Mounted());
    EXPECT_EQ(LargestFileSize(stick / "new/movie.avi.001"), kFatLargestFile);
    EXPECT_EQ(LargestFileSize(dir / "movie.avi"), std::numeric_limits<int64_t>::max());

    // A source of 5 GiB that takes no disk: "5GB", and 4 GiB (one byte above the limit), are
    // refused before anything reaches the stick.
    ASSERT_TRUE(Runs("truncate -s 5G " + ShellQuoted(dir / "big.bin")));
    for (const char* size : {"5GB", "4GB"}) {
        SCOPED_TRACE(size);
        const CliResult result =
            RunCli({"split", dir / "big.bin", "--size", size, "--to", stick / "big.bat"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("最大サイズ 4,294,967,295 バイトを超えます。"), std::string::npos)
            << result.err;
        EXPECT_FALSE(FileExists(stick / "big.bat"));
        EXPECT_FALSE(FileExists(stick / "big.000"));
    }

    // Pieces that FAT holds are written there and join back to the source.
    const std::string source = PatternBytes(3000000, 5);
    WriteFile(dir / "movie.avi", source);
    const CliResult result = RunCli({"split", dir / "movie.avi", "--size", "1MB",
                                     "--keep-extension", "--to", stick / "movie.bat"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(ReadFile(stick / "movie.avi.001") + ReadFile(stick / "movie.avi.002") +
                    ReadFile(stick / "movie.avi.003") ==
                source);
}

}  // namespace
}  // namespace partivo
