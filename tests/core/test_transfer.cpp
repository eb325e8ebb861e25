#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/io/chunk_copy.h"
#include "core/io/file_stream.h"
#include "core/io/run_error.h"
#include "core/io/sha256.h"
#include "core/io/slice_hasher.h"
#include "core/run/transfer_loop.h"
#include "core/text/messages.h"
#include "fault_streams.h"
#include "scripted_host.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::FaultStreamFactory;
using testing::PatternBytes;
using testing::ReadFile;
using testing::ScriptedHost;
using testing::TempDir;
using testing::WriteFile;

static_assert(kTransferSlice == 64 * 1024, "the table below counts slices of 64 KiB");

struct ChunkCase {
    const char* name;
    int64_t size;
    int64_t bufferSize;
    std::vector<int64_t> dones;  // Done after each chunk
    int64_t reads;               // reads of the source in all
};

void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.name; }

constexpr int64_t kMiB = 1024 * 1024;

class TransferLoopTest : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(TransferLoopTest, ChunksAndSlices) {
    const ChunkCase& c = GetParam();
    TempDir dir;
    const std::string bytes = PatternBytes(c.size, 5);
    WriteFile(dir / "in", bytes);
    FaultStreamFactory streams;
    auto source = streams.OpenRead(dir / "in");
    auto target = streams.Create(dir / "out");
    ScriptedHost host;
    TransferBuffer buffer(c.bufferSize);
    int64_t Done = 0;
    int64_t PieceDone = 0;
    ASSERT_TRUE(TransferLoop(host, Done, PieceDone, c.size, c.size, *source, *target, buffer));
    target->Close();
    std::vector<int64_t> dones;
    for (const auto& entry : host.progress) dones.push_back(entry.second);
    EXPECT_EQ(dones, c.dones);
    EXPECT_EQ(host.pumps, static_cast<int>(c.dones.size())) << "one pump per chunk";
    EXPECT_EQ(Done, c.size);
    EXPECT_EQ(PieceDone, c.size);
    EXPECT_EQ(streams.reads, c.reads);
    EXPECT_TRUE(ReadFile(dir / "out") == bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TransferLoopTest,
    ::testing::Values(
        // Chunks of 102400 bytes: two slices each, one for the last 45600 bytes.
        ChunkCase{"three_chunks_last_shorter", 250000, 102400, {102400, 204800, 250000}, 5},
        // One chunk, one pump, moved in four slices (3 x 65536 + 53392 bytes).
        ChunkCase{"buffer_equal_to_the_piece", 250000, 250000, {250000}, 4},
        ChunkCase{"buffer_above_the_piece", 250000, 1 << 30, {250000}, 4},
        ChunkCase{"chunk_of_exactly_one_slice",
                  2 * kTransferSlice,
                  kTransferSlice,
                  {kTransferSlice, 2 * kTransferSlice},
                  2},
        // A 1024 MB buffer: one chunk (one pump) moved in 48 whole slices and one of 5 bytes.
        ChunkCase{"large_chunk_moves_in_slices", 3 * kMiB + 5, 1 << 30, {3 * kMiB + 5}, 49}),
    [](const ::testing::TestParamInfo<ChunkCase>& row) { return std::string(row.param.name); });

TEST(CopyChunk, ShortWriteInALaterSliceLeavesTheCountersAlone) {
    TempDir dir;
    WriteFile(dir / "in", PatternBytes(3 * kMiB));
    FaultStreamFactory streams;
    streams.shortWriteAt = 2;
    auto source = streams.OpenRead(dir / "in");
    auto target = streams.Create(dir / "out");
    TransferBuffer buffer(1 << 30);
    int64_t Done = 7;
    int64_t PieceDone = 0;
    EXPECT_THROW(CopyChunk(Done, PieceDone, 3 * kMiB, *source, *target, buffer), RunError);
    EXPECT_EQ(Done, 7);
    EXPECT_EQ(PieceDone, 0);
}

// Between files on disk the kernel moves the bytes, with no buffer asked for; counters, positions
// and the refusal of a source that ends early are the same as through the buffer.
TEST(KernelCopy, MovesChunksAndRefusesASourceThatEndsEarly) {
    TempDir dir;
    const std::string bytes = PatternBytes(250000, 9);
    WriteFile(dir / "in", bytes);
    WriteFile(dir / "out", "head");
    auto source = FileStream::OpenRead(dir / "in");
    auto target = FileStream::OpenWrite(dir / "out");
    target->Seek(4);
    source->Seek(1000);
    TransferBuffer buffer(102400);
    int64_t Done = 1000;
    int64_t PieceDone = 0;
    CopyChunk(Done, PieceDone, 200000, *source, *target, buffer);
    EXPECT_EQ(Done, 103400);
    EXPECT_EQ(PieceDone, 102400);
    EXPECT_TRUE(buffer.KernelCopy()) << "the kernel moved the chunk";
    CopyChunk(Done, PieceDone, 200000, *source, *target, buffer);
    CopyChunk(Done, PieceDone, 200000, *source, *target, buffer);
    EXPECT_EQ(PieceDone, 200000);
    EXPECT_TRUE(buffer.KernelCopy());
    // Only 49000 bytes are left in the source; the chunk asks for more. The kernel stops at the
    // end, and the read that follows finds nothing either.
    EXPECT_THROW(CopyChunk(Done, PieceDone, 300000, *source, *target, buffer), RunError);
    EXPECT_EQ(Done, 201000);
    EXPECT_EQ(PieceDone, 200000);
    target->Close();
    EXPECT_EQ(ReadFile(dir / "out").substr(0, 200004), "head" + bytes.substr(1000, 200000));
}

// A source on another file system (here: tmpfs) is moved by the kernel just the same.
TEST(KernelCopy, MovesBetweenFileSystems) {
    TempDir dir;
    const std::string other = "/dev/shm/partivo-transfer-" + std::to_string(::getpid());
    const std::string bytes = PatternBytes(3000000, 4);
    WriteFile(other, bytes);
    struct Cleanup {
        std::string path;
        ~Cleanup() { ::unlink(path.c_str()); }
    } cleanup{other};
    auto source = FileStream::OpenRead(other);
    auto target = FileStream::Create(dir / "out");
    ScriptedHost host;
    TransferBuffer buffer(1 << 30);
    int64_t Done = 0;
    int64_t PieceDone = 0;
    ASSERT_TRUE(TransferLoop(host, Done, PieceDone, 3000000, 3000000, *source, *target, buffer));
    EXPECT_TRUE(buffer.KernelCopy());
    EXPECT_EQ(Done, 3000000);
    EXPECT_EQ(host.pumps, 1);
    target->Close();
    EXPECT_TRUE(ReadFile(dir / "out") == bytes);
}

// A run that hashes what it writes reads every byte into the hasher, also between files the
// kernel could copy; the kernel copy is only held back while the hasher is set, not given up.
TEST(KernelCopy, HashingHoldsItBack) {
    TempDir dir;
    const std::string bytes = PatternBytes(700000, 6);
    WriteFile(dir / "in", bytes);
    auto source = FileStream::OpenRead(dir / "in");
    auto target = FileStream::Create(dir / "out");
    ScriptedHost host;
    TransferBuffer buffer(300000);
    {
        SliceHasher hasher(100000, true);
        buffer.HashWith(&hasher);
        int64_t Done = 0;
        int64_t PieceDone = 0;
        ASSERT_TRUE(TransferLoop(host, Done, PieceDone, 600000, 700000, *source, *target, buffer));
        hasher.EndPart();
        EXPECT_EQ(hasher.WholeDigest(), Sha256Hex(bytes.substr(0, 600000)));
        EXPECT_TRUE(buffer.KernelCopy());
        buffer.HashWith(nullptr);
    }
    int64_t Done = 600000;
    int64_t PieceDone = 0;
    CopyChunk(Done, PieceDone, 100000, *source, *target, buffer);
    EXPECT_TRUE(buffer.KernelCopy()) << "the kernel moved the last chunk";
    target->Close();
    EXPECT_TRUE(ReadFile(dir / "out") == bytes);
}

// A disk that fills up during a chunk: the kernel copy ends with the write error and its reason,
// what reached the target is the start of the source, and the counters stay where the chunk
// began. The disk is a 1 MiB tmpfs in a mount namespace of its own, made by a child process so
// that nothing leaks; without the rights to make one, the test is skipped.
TEST(KernelCopy, AFullDiskEndsTheChunkWithItsReason) {
    TempDir dir;
    const std::string bytes = PatternBytes(3 * kMiB, 8);
    WriteFile(dir / "in", bytes);
    const std::string small = dir / "small";
    ASSERT_EQ(::mkdir(small.c_str(), 0700), 0);
    enum Outcome { kOk, kNoError, kOtherMessage, kCountersMoved, kWrongBytes, kNoDisk };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0)
            ::_exit(kNoDisk);
        int64_t Done = 5;
        int64_t PieceDone = 0;
        Outcome outcome = kNoError;
        try {
            auto source = FileStream::OpenRead(dir / "in");
            auto target = FileStream::Create(small + "/out");
            TransferBuffer buffer(4 * kMiB);
            CopyChunk(Done, PieceDone, 3 * kMiB, *source, *target, buffer);
        } catch (const RunError& error) {
            const std::string message = error.what();
            const std::string written = ReadFile(small + "/out");
            if (message.find(small + "/out") == std::string::npos ||
                message.find(text::ErrorReason(ENOSPC)) == std::string::npos)
                outcome = kOtherMessage;
            else if (Done != 5 || PieceDone != 0)
                outcome = kCountersMoved;
            else if (written.empty() || written != bytes.substr(0, written.size()))
                outcome = kWrongBytes;
            else
                outcome = kOk;
        }
        ::_exit(outcome);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoDisk) GTEST_SKIP() << "no rights to mount a small disk";
    EXPECT_EQ(WEXITSTATUS(status), kOk)
        << "1: no error, 2: another message, 3: counters moved, 4: bytes not the source's start";
}

// Whether the first extent of the file at path is shared with another file.
bool FirstExtentShared(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    alignas(struct fiemap) char space[sizeof(struct fiemap) + sizeof(struct fiemap_extent)] = {};
    auto* map = reinterpret_cast<struct fiemap*>(space);
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = 1;
    const bool shared = ::ioctl(fd, FS_IOC_FIEMAP, map) == 0 && map->fm_mapped_extents == 1 &&
                        (map->fm_extents[0].fe_flags & FIEMAP_EXTENT_SHARED) != 0;
    ::close(fd);
    return shared;
}

struct SharedExtentsCase {
    const char* name;
    const char* mkfs;  // makes the file system on the image named last
};

class SharedExtentsTest : public ::testing::TestWithParam<SharedExtentsCase> {};

// On a file system that shares extents, pieces cut at block boundaries and a join of them take
// no copy: they share the source's extents. They are true copies all the same: after the source
// is overwritten and deleted, and the file system mounted afresh, they hold the source's bytes.
// The file system is a loop image mounted in a mount namespace of the child's own; without the
// rights or the tools to make one, the test is skipped.
TEST_P(SharedExtentsTest, PiecesAndJoinsShareExtentsAndStayTrueCopies) {
    TempDir dir;
    const std::string image = dir / "fs.img";
    const std::string mnt = dir / "mnt";
    ASSERT_EQ(::mkdir(mnt.c_str(), 0700), 0);
    WriteFile(image, "");
    ASSERT_EQ(::truncate(image.c_str(), int64_t(320) << 20), 0);
    const std::string bytes = PatternBytes(4 * kMiB, 6);
    enum Outcome { kOk, kNotShared, kWrongBytes, kFailed, kNoFileSystem };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string quiet = " >/dev/null 2>&1";
        const std::string mount = "mount -o loop " + image + " " + mnt + quiet;
        if (std::system((std::string(GetParam().mkfs) + " " + image + quiet).c_str()) != 0 ||
            ::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            std::system(mount.c_str()) != 0)
            ::_exit(kNoFileSystem);
        Outcome outcome = kOk;
        try {
            WriteFile(mnt + "/src", bytes);
            auto source = FileStream::OpenRead(mnt + "/src");
            ScriptedHost host;
            TransferBuffer buffer(kMiB);
            int64_t Done = 0;
            auto joined = FileStream::Create(mnt + "/joined");
            for (int i = 0; i < 4; ++i) {
                const std::string piece = mnt + "/p." + std::to_string(i);
                auto target = FileStream::Create(piece);
                int64_t PieceDone = 0;
                TransferLoop(host, Done, PieceDone, kMiB, 4 * kMiB, *source, *target, buffer);
                target->Close();
                auto in = FileStream::OpenRead(piece);
                int64_t joinedDone = 0;
                int64_t inDone = 0;
                TransferLoop(host, joinedDone, inDone, kMiB, kMiB, *in, *joined, buffer);
            }
            joined->Close();
            source->Close();
            if (!buffer.SharedExtents() || !FirstExtentShared(mnt + "/p.2") ||
                !FirstExtentShared(mnt + "/joined"))
                outcome = kNotShared;
            WriteFile(mnt + "/src", PatternBytes(4 * kMiB, 7));
            ::unlink((mnt + "/src").c_str());
            const std::string remount = "umount " + mnt + quiet + " && " + mount;
            if (std::system(remount.c_str()) != 0) ::_exit(kFailed);
            std::string pieces;
            for (int i = 0; i < 4; ++i) pieces += ReadFile(mnt + "/p." + std::to_string(i));
            if (outcome == kOk && (pieces != bytes || ReadFile(mnt + "/joined") != bytes))
                outcome = kWrongBytes;
        } catch (const RunError&) {
            outcome = kFailed;
        }
        if (std::system(("umount " + mnt + quiet).c_str()) != 0) outcome = kFailed;
        ::_exit(outcome);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoFileSystem)
        GTEST_SKIP() << "cannot make and mount a " << GetParam().name << " image here";
    EXPECT_EQ(WEXITSTATUS(status), kOk) << "1: not shared, 2: wrong bytes, 3: an error";
}

INSTANTIATE_TEST_SUITE_P(FileSystems, SharedExtentsTest,
                         ::testing::Values(SharedExtentsCase{"xfs", "mkfs.xfs -q -f -m reflink=1"},
                                           SharedExtentsCase{"btrfs", "mkfs.btrfs -q -f"}),
                         [](const ::testing::TestParamInfo<SharedExtentsCase>& row) {
                             return row.param.name;
                         });

TEST(KernelCopy, StreamsThatAreNoFilesUseTheBuffer) {
    TempDir dir;
    const std::string bytes = PatternBytes(5000, 3);
    WriteFile(dir / "in", bytes);
    FaultStreamFactory streams;
    auto source = streams.OpenRead(dir / "in");
    auto target = streams.Create(dir / "out");
    TransferBuffer buffer(4096);
    int64_t Done = 0;
    int64_t PieceDone = 0;
    CopyChunk(Done, PieceDone, 5000, *source, *target, buffer);
    CopyChunk(Done, PieceDone, 5000, *source, *target, buffer);
    EXPECT_FALSE(buffer.KernelCopy());
    target->Close();
    EXPECT_EQ(ReadFile(dir / "out"), bytes);
}

// A file that cannot be created, opened or written says why on a second line; the first line is
// the message it always was.
struct ReasonCase {
    const char* name;
    std::function<std::string(const TempDir&)> path;  // the file to create (made ready in dir)
    std::function<std::string(const std::string&)> first;
    const char* reason;
    std::function<void(const std::string&)> run;
};

void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }

class ErrorReasonTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(ErrorReasonTest, SecondLineSaysWhy) {
    const ReasonCase& c = GetParam();
    TempDir dir;
    const std::string path = c.path(dir);
    try {
        c.run(path);
        FAIL() << "no error";
    } catch (const RunError& error) {
        EXPECT_EQ(std::string(error.what()), c.first(path) + "\r\n" + c.reason);
    }
}

std::string CreateFirst(const std::string& path) {
    return "ファイル " + path + " を作成できません";
}
void CreateAt(const std::string& path) { FileStream::Create(path); }

INSTANTIATE_TEST_SUITE_P(
    Table, ErrorReasonTest,
    ::testing::Values(
        ReasonCase{"missing_folder", [](const TempDir& d) { return d / "no/such/x.000"; },
                   CreateFirst, "フォルダまたはファイルが存在しません。", CreateAt},
        ReasonCase{"name_too_long",
                   [](const TempDir& d) { return d / (std::string(300, 'a') + ".000"); },
                   CreateFirst, "ファイル名またはパスが長すぎます。", CreateAt},
        ReasonCase{"file_in_the_way_of_a_folder",
                   [](const TempDir& d) {
                       WriteFile(d / "plain", "x");
                       return d / "plain/x.000";
                   },
                   CreateFirst, "パスの途中にフォルダではないものがあります。", CreateAt},
        ReasonCase{"folder_of_the_same_name",
                   [](const TempDir& d) {
                       ::mkdir((d / "taken").c_str(), 0755);
                       return d / "taken";
                   },
                   CreateFirst, "同じ名前のフォルダがあります。", CreateAt},
        ReasonCase{"missing_source", [](const TempDir& d) { return d / "gone.bin"; },
                   [](const std::string& p) { return "ファイル " + p + " は開けません"; },
                   "フォルダまたはファイルが存在しません。",
                   [](const std::string& p) { FileStream::OpenRead(p); }},
        // A position the system refuses: reading for a file that is read, writing for a target.
        ReasonCase{"seek_in_a_source",
                   [](const TempDir& d) {
                       WriteFile(d / "in", "x");
                       return d / "in";
                   },
                   [](const std::string& p) { return "ファイル " + p + " を読み込めません"; },
                   "システムエラーです (エラー番号 22)。",
                   [](const std::string& p) { FileStream::OpenRead(p)->Seek(-1); }},
        ReasonCase{"seek_in_a_target", [](const TempDir& d) { return d / "out"; },
                   [](const std::string& p) { return "ファイル " + p + " に書き込めません"; },
                   "システムエラーです (エラー番号 22)。",
                   [](const std::string& p) { FileStream::Create(p)->Seek(-1); }},
        // A file past the largest the system lets it be (FAT's 4 GiB; here a process limit of
        // 100 bytes, which the kernel answers with the same EFBIG).
        ReasonCase{"file_too_large", [](const TempDir& d) { return d / "big.000"; },
                   [](const std::string& p) { return "ファイル " + p + " に書き込めません"; },
                   "ファイルが保存先のファイルシステムで作れる最大のサイズを超えました (FAT32 "
                   "では 4GB 未満)。",
                   [](const std::string& p) {
                       struct Limit {
                           rlimit before{};
                           Limit() {
                               std::signal(SIGXFSZ, SIG_IGN);
                               ::getrlimit(RLIMIT_FSIZE, &before);
                               rlimit small = before;
                               small.rlim_cur = 100;
                               ::setrlimit(RLIMIT_FSIZE, &small);
                           }
                           ~Limit() { ::setrlimit(RLIMIT_FSIZE, &before); }
                       } limit;
                       const std::string bytes(200, 'x');
                       FileStream::Create(p)->Write(bytes.data(), 200);
                   }}),
    [](const ::testing::TestParamInfo<ReasonCase>& row) { return std::string(row.param.name); });

TEST(ErrorReason, NoPermissionInAReadOnlyFolder) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    ASSERT_EQ(::mkdir((dir / "locked").c_str(), 0555), 0);
    const std::string expected =
        CreateFirst(dir / "locked/x.000") + "\r\nアクセスする権限がありません。";
    // Run as an ordinary user also when the tests run as root, who writes into any folder.
    const std::optional<bool> refusedWithReason = testing::RunWithoutRootRights([&] {
        try {
            FileStream::Create(dir / "locked/x.000");
            return false;
        } catch (const RunError& error) {
            return std::string(error.what()) == expected;
        }
    });
    if (!refusedWithReason) GTEST_SKIP() << "no ordinary user to test read-only rights with";
    EXPECT_TRUE(*refusedWithReason) << "expected: " << expected;
}

// Causes that a test cannot bring about on any machine: a read-only mount, a full disk, a quota,
// and the general line for the rest, which names the number.
TEST(ErrorReason, ReadOnlyFileSystemQuotaAndTheRest) {
    EXPECT_EQ(text::ErrorReason(EROFS), "読み取り専用のファイルシステムです。");
    EXPECT_EQ(text::ErrorReason(EFBIG),
              "ファイルが保存先のファイルシステムで作れる最大のサイズを超えました (FAT32 では "
              "4GB 未満)。");
    EXPECT_EQ(text::ErrorReason(ENOSPC), "ディスクの空き容量が足りません。");
    EXPECT_EQ(text::ErrorReason(EDQUOT), text::ErrorReason(ENOSPC));
    // An I/O error (a failing disk, a stick pulled out) is not a full disk.
    EXPECT_EQ(text::ErrorReason(EIO), "入出力エラーが発生しました(ディスクまたは接続の障害)。");
    EXPECT_EQ(text::ErrorReason(EXDEV),
              "システムエラーです (エラー番号 " + std::to_string(EXDEV) + ")。");
    // A write that fell short without an error keeps the guess it always gave.
    EXPECT_EQ(text::CannotWrite("/x"),
              "ファイル /x に書き込めません\r\n"
              "保存先のディスクがいっぱいか、書き込みが拒否されました。");
}

}  // namespace
}  // namespace partivo
