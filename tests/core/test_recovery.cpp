// Recovery data: the set's numbers, its index read as a file from outside, the split's par2
// stage (made, stopped, par2 missing or failing), repair of damaged pieces, the join's repair,
// and the set's files refused when they are links or FIFOs. par2 itself comes from
// scripts/setup.sh; the failures use a stand-in on PATH.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "core/io/folder_names.h"
#include "core/io/run_error.h"
#include "core/io/sha256.h"
#include "core/join/checksum_verify.h"
#include "core/join/join_engine.h"
#include "core/join/join_repair.h"
#include "core/recovery/par2_index.h"
#include "core/recovery/recovery_set.h"
#include "core/split/split_engine.h"
#include "core/text/paths.h"
#include "scripted_host.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::Contains;
using testing::Exists;
using testing::ReadFile;
using testing::RunCli;
using testing::ScriptedHost;
using testing::TempDir;
using testing::WriteFile;

// The source: 6 pieces of 40000 bytes, 2000-byte blocks (20 a piece).
constexpr int64_t kSourceSize = 240000;
// Split evenly, the source gives movie.000 to movie.005; the tests below rely on 240000 / 6
// leaving no remainder, so each piece is exactly 20 blocks.
constexpr int kPieces = 6;

// PATH for the life of the guard.
class PathGuard {
  public:
    // Changes the environment of the whole process, so programs started while the guard lives
    // inherit the new PATH as well. A test that still needs the real par2 for its split must
    // construct the guard after that split.
    explicit PathGuard(const std::string& path) {
        // getenv points into the environment itself, and setenv may overwrite what it points to,
        // so the old value is copied before the new one is set.
        if (const char* old = std::getenv("PATH")) old_ = old;
        ::setenv("PATH", path.c_str(), 1);
    }
    // Runs on early returns from a failed ASSERT and on exceptions too, so a replaced PATH does
    // not leak into the tests that follow.
    ~PathGuard() { ::setenv("PATH", old_.c_str(), 1); }

  private:
    std::string old_;
};

// A stand-in for par2 in folder: a shell script.
void FakePar2(const std::string& folder, const std::string& body) {
    // The name is appended directly, so folder must already end with a slash, as the tests' use of
    // TempDir::path() assumes.
    const std::string path = folder + "par2";
    // The interpreter is given by its absolute path, so the script starts even when PATH holds
    // nothing but its own folder. The commands in body are still looked up on PATH, unless the
    // shell has them built in.
    WriteFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
}

std::vector<std::string> Listing(const std::string& folder) { return FolderNames(folder); }

bool AnyNameContains(const std::string& folder, const std::string& part) {
    for (const std::string& name : Listing(folder)) {
        if (Contains(name, part)) return true;
    }
    return false;
}

// Pads the index to three digits: 5 gives "movie.005". i must lie in 0 to 999, since 3 -
// number.size() is unsigned and would wrap around for a longer number.
std::string PieceName(int i) {
    std::string number = std::to_string(i);
    return "movie." + std::string(3 - number.size(), '0') + number;
}

// Bytes with no repeats: blocks of a repeating pattern match one another, and par2 takes any
// block of equal bytes for another.
std::string Source() {
    // Made once per process and then copied out. The seed is fixed and the standard defines the
    // sequence of mt19937, so each call returns the same bytes, and tests can compare a repaired
    // or joined file with a fresh Source() instead of keeping their own copy.
    static const std::string bytes = [] {
        std::mt19937 random(22);
        std::string b(kSourceSize, '\0');
        for (char& c : b) c = static_cast<char>(random() & 0xFF);
        return b;
    }();
    return bytes;
}

// Joins in index order, without the engine under test, so the result can be compared directly with
// Source(). Callers use EXPECT_TRUE with ==, which keeps a mismatch from printing two strings of
// 240000 bytes.
std::string JoinedPieces(const TempDir& dir) {
    std::string all;
    for (int i = 0; i < kPieces; ++i) all += ReadFile(dir / PieceName(i));
    return all;
}

// The settings shared by the split tests. Tests that must prepare the folder themselves, or want
// other options such as the checksum file, start from here instead of from SplitWithRecovery.
SplitInputs Inputs(const TempDir& dir, int recovery) {
    SplitInputs inputs;
    inputs.sourceFileName = dir / "movie.avi";
    inputs.batchPath = dir / "movie.bat";
    inputs.pieceCount = kPieces;
    inputs.recoveryPieces = recovery;
    return inputs;
}

// The source in dir, split into kPieces pieces with a set that rebuilds recovery of them.
SplitOutcome SplitWithRecovery(const TempDir& dir, int recovery, ScriptedHost& host,
                               bool deleteSource = false) {
    // The source stays in the folder after the split unless deleteSource is set, so tests that
    // later join to movie.avi unlink it first.
    WriteFile(dir / "movie.avi", Source());
    SplitInputs inputs = Inputs(dir, recovery);
    inputs.deleteSourceAfterSplit = deleteSource;
    inputs.writeRestoreScript = true;
    return EqualSplit(inputs, host);
}

// Matches a part of a single line; text spread over two log lines is not found.
bool LogHas(const ScriptedHost& host, const std::string& part) {
    for (const std::string& line : host.log) {
        if (Contains(line, part)) return true;
    }
    return false;
}

// ---- The set's numbers ----------------------------------------------------------------------

struct PlanCase {
    // Becomes part of the gtest name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    std::vector<int64_t> sizes;
    // The number of pieces asked for, which may be more than sizes holds; the checks therefore use
    // plan.pieces, the number the planner settled on.
    int pieces;
    int64_t block;  // 0: not checked
    // 0: not checked exactly, as with block; the lower bound in the test body still applies.
    int64_t recoveryBlocks;
};

class RecoveryPlanTable : public ::testing::TestWithParam<PlanCase> {};

// Besides the exact numbers of a row, recomputes the block counts from the piece sizes alone and
// holds the plan to them, so a row with zeros still checks the general rules.
TEST_P(RecoveryPlanTable, RebuildsWholePiecesWithinPar2Limits) {
    const PlanCase& c = GetParam();
    RecoveryPlan plan;
    ASSERT_TRUE(PlanRecovery(c.sizes, c.pieces, plan));
    if (c.block > 0) {
        EXPECT_EQ(plan.blockSize, c.block);
    }
    if (c.recoveryBlocks > 0) {
        EXPECT_EQ(plan.recoveryBlocks, c.recoveryBlocks);
    }
    // PAR2 allows only block sizes that are a multiple of four.
    EXPECT_EQ(plan.blockSize % 4, 0);
    EXPECT_LE(plan.sourceBlocks, kMaxSourceBlocks);
    // Any plan.pieces pieces, the largest ones included, come back from the recovery blocks.
    int64_t largest = 0;
    int64_t sourceBlocks = 0;
    // Blocks are counted piece by piece and rounded up each time, because a PAR2 block never spans
    // two files: 107374183 bytes at 4194304 a block are 25.6 blocks and take 26. Dividing the
    // total size once would give too few.
    for (int64_t size : c.sizes) {
        largest = std::max(largest, size);
        sourceBlocks += (size + plan.blockSize - 1) / plan.blockSize;
    }
    EXPECT_EQ(plan.sourceBlocks, sourceBlocks);
    // The largest piece sets the need, since any piece may be the one that is lost. For six pieces
    // of 40000 bytes at 2000 a block that is 20, so one piece asks for at least 20 + 2 = 22
    // recovery blocks.
    const int64_t perPiece = (largest + plan.blockSize - 1) / plan.blockSize;
    // The need is capped at the blocks that exist. For 1 GiB and 10 bytes at 4 MiB a block, two
    // pieces of the largest size would be 512 blocks, but the set has only 256 + 1 = 257 to lose.
    EXPECT_GE(plan.recoveryBlocks, std::min(plan.pieces * perPiece, sourceBlocks) + 2);
    // One recovery file for each piece that can be rebuilt, which is what the volume names in the
    // split tests below reflect.
    EXPECT_EQ(plan.recoveryFiles, plan.pieces);
    // One pass where the set is small; passes over the pieces within kMaxPar2MemoryMiB above.
    EXPECT_GE(plan.memoryMiB * 1024 * 1024,
              std::min(plan.recoveryBlocks * plan.blockSize, kMaxPar2MemoryMiB << 20));
    EXPECT_LE(plan.memoryMiB, kMaxPar2MemoryMiB);
}

// Small pieces aim at 20 blocks each, rounded up to a multiple of four: 1001 / 20 is 50.05 and
// becomes 52, 100 / 20 is 5 and becomes 8. For the large pieces the expected block is 4 MiB,
// though a twentieth of them would be more. The last row gives no exact numbers and relies on the
// limit check for its source blocks.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryPlanTable,
    ::testing::Values(
        // 1 GiB in 10 pieces: 26 blocks of 4 MiB a piece, 2 more.
        PlanCase{"GiBInTenPieces",
                 {107374183, 107374183, 107374183, 107374183, 107374182, 107374182, 107374182,
                  107374182, 107374182, 107374182},
                 1,
                 4194304,
                 28},
        PlanCase{"TwoOfTenPiecesWithFivePercentMargin", std::vector<int64_t>(10, 1 << 30), 2,
                 4194304, 512 + 26},
        // Small pieces: 20 blocks a piece.
        PlanCase{"SmallPieces", std::vector<int64_t>(6, 40000), 1, 2000, 22},
        PlanCase{"OddSizeRoundedToFour", {1001, 999}, 1, 52, 22},
        // Two parts of very different sizes: rebuilding both needs every source block.
        PlanCase{"TwoPartUneven", {int64_t(1) << 30, 10}, 2, 4194304, 257 + 26},
        PlanCase{"MorePiecesAskedThanThereAre", {100, 100}, 9, 8, 0},
        // 20000 pieces of 8 MiB would need 40000 blocks of 4 MiB: the blocks grow.
        PlanCase{"BlocksGrowPastPar2Limit", std::vector<int64_t>(20000, 8 << 20), 1, 0, 0}),
    [](const ::testing::TestParamInfo<PlanCase>& row) { return row.param.name; });

// Nothing to protect: pieces without bytes, or no pieces. In the last case each piece needs at
// least one block of its own, so with one piece more than kMaxSourceBlocks no block size, however
// large, can bring the count within the limit.
TEST(RecoveryPlan, NoSetWithoutBytesOrBeyondPar2) {
    RecoveryPlan plan;
    EXPECT_FALSE(PlanRecovery({0, 0}, 1, plan));
    EXPECT_FALSE(PlanRecovery({}, 1, plan));
    EXPECT_FALSE(PlanRecovery(std::vector<int64_t>(kMaxSourceBlocks + 1, 10), 1, plan));
}

// ---- The index file -------------------------------------------------------------------------

std::string Little(uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// A packet as PAR2 lays it out, with a correct MD5 unless told otherwise.
std::string Packet(const std::string& setId, const std::string& type, const std::string& body) {
    // The packet's MD5 covers the set ID, the type and the body, but not the magic, the length or
    // itself. A change to any byte of rest after this point therefore makes the packet invalid.
    const std::string rest = setId + type + body;
    const std::string md5 = Md5Raw(rest.data(), static_cast<int64_t>(rest.size()));
    // The magic holds a NUL byte, so its length of 8 must be given or the string would end after
    // "PAR2". The length field counts the whole packet: 8 magic, 8 length, 16 MD5, 16 set ID and
    // 16 type make 64, plus the body.
    return std::string("PAR2\0PKT", 8) + Little(64 + body.size(), 8) + md5 + rest;
}

// The body is the block size, the number of files and then their 16-byte IDs in the order given.
// Repeated IDs are written as they come, which lets a test list one file twice.
std::string MainPacket(const std::string& setId, const std::vector<std::string>& ids) {
    std::string body = Little(2000, 8) + Little(ids.size(), 4);
    for (const std::string& id : ids) body += id;
    return Packet(setId, std::string("PAR 2.0\0Main\0\0\0\0", 16), body);
}

// The body is the file ID, 32 bytes where PAR2 keeps two MD5s of the file, the length and the
// name. The filler 'm' is enough here, because the index is read without the files it describes.
std::string DescPacket(const std::string& setId, const std::string& id, const std::string& name,
                       uint64_t length) {
    // Names are padded with NULs to a multiple of four, so "movie.001" takes 12 bytes; the reader
    // has to drop the padding to give back the plain name.
    std::string padded = name;
    while (padded.size() % 4 != 0) padded += '\0';
    return Packet(setId, std::string("PAR 2.0\0FileDesc", 16),
                  id + std::string(32, 'm') + Little(length, 8) + padded);
}

// Each case is a whole index built in memory. The packets carry correct MD5s except where damage
// is the point, so the status expected comes from the contents and not from a checksum that fails
// by accident.
TEST(Par2Index, ReadsNamesAndRefusesWhatItCannotTrust) {
    const std::string set(16, 's');
    const std::string a(16, 'a');
    const std::string b(16, 'b');
    struct Case {
        const char* name;
        std::string bytes;
        Par2IndexStatus status;
        std::vector<std::string> names;
    };
    // The description of movie.001 comes first on purpose: the listing must give movie.000 first
    // all the same, so its order cannot simply be that of the descriptions.
    const std::string good = MainPacket(set, {a, b}) + DescPacket(set, b, "movie.001", 40000) +
                             DescPacket(set, a, "movie.000", 40001);
    std::string damaged = good;
    // The last 12 bytes are "movie.000" and three NULs, so this turns its 'v' into 'V'. The name
    // would still be acceptable; only the MD5 shows that the packet changed.
    damaged[good.size() - 10] ^= 0x20;  // inside movie.000's description: its MD5 fails
    // CutShort removes only padding, but the last packet's stated length then runs past the end,
    // so a file the main packet names has no description left. In OtherSetBeforeTheMainPacket the
    // foreign packet also has a name with a folder in it, and the mix of sets is what gets
    // reported.
    const Case cases[] = {
        {"Good", good, Par2IndexStatus::Ok, {"movie.000", "movie.001"}},
        // Junk before and between packets is stepped over.
        {"JunkAround",
         "junk" + MainPacket(set, {a}) + "xxxx" + DescPacket(set, a, "m.0", 5),
         Par2IndexStatus::Ok,
         {"m.0"}},
        {"DamagedDescription", damaged, Par2IndexStatus::NotASet, {}},
        {"DescriptionOfAnotherSet",
         MainPacket(set, {a}) + DescPacket(std::string(16, 't'), a, "movie.000", 1),
         Par2IndexStatus::MixedSets,
         {}},
        {"OtherSetBeforeTheMainPacket",
         DescPacket(std::string(16, 't'), b, "sub/x", 1) + good,
         Par2IndexStatus::MixedSets,
         {}},
        // par2 finds a packet at any byte, not only at multiples of four.
        {"NameOutsideAtAnOddOffset",
         good + "x" + DescPacket(set, b, "sub/x", 1),
         Par2IndexStatus::UnsafeName,
         {}},
        // A main packet that names a file twice lists it once.
        {"FileTwiceInTheMainPacket",
         MainPacket(set, {a, b, a}) + DescPacket(set, b, "movie.001", 4) +
             DescPacket(set, a, "movie.000", 4),
         Par2IndexStatus::Ok,
         {"movie.000", "movie.001"}},
        // A description of a file the main packet names is missing after others were taken.
        {"MissingDescriptionAfterOthers",
         MainPacket(set, {a, b}) + DescPacket(set, a, "movie.000", 4),
         Par2IndexStatus::NotASet,
         {}},
        {"NoMainPacket", DescPacket(set, a, "movie.000", 1), Par2IndexStatus::NotASet, {}},
        {"NameOutsideTheFolder",
         MainPacket(set, {a}) + DescPacket(set, a, "../movie.000", 1),
         Par2IndexStatus::UnsafeName,
         {}},
        {"NameWithWindowsFolder",
         MainPacket(set, {a}) + DescPacket(set, a, "dir\\m.000", 1),
         Par2IndexStatus::UnsafeName,
         {}},
        {"CutShort", good.substr(0, good.size() - 3), Par2IndexStatus::NotASet, {}},
    };
    for (const Case& c : cases) {
        Par2Listing listing;
        EXPECT_EQ(ParsePar2Index(c.bytes, listing), c.status) << c.name;
        std::vector<std::string> names;
        for (const Par2ListedFile& file : listing.files) names.push_back(file.name);
        // Checked for refused indexes as well: their listing must be empty, even when some
        // descriptions had been accepted before the fault was found.
        EXPECT_EQ(names, c.names) << c.name;
    }
    Par2Listing listing;
    // The listing shows a file once, however often the main packet names it, and keeps the name in
    // repeated so that a caller can still tell.
    ASSERT_EQ(ParsePar2Index(MainPacket(set, {a, b, a}) + DescPacket(set, b, "movie.001", 4) +
                                 DescPacket(set, a, "movie.000", 4),
                             listing),
              Par2IndexStatus::Ok);
    EXPECT_EQ(listing.repeated, std::vector<std::string>{"movie.000"});
    // Reads into the listing that was just filled, on purpose: a parse has to clear what the last
    // one left, or repeated would still hold movie.000.
    ASSERT_EQ(ParsePar2Index(good, listing), Par2IndexStatus::Ok);
    EXPECT_TRUE(listing.repeated.empty());
    EXPECT_EQ(listing.setId, set);
    EXPECT_EQ(listing.blockSize, 2000);
    // The two lengths differ by one byte so that a length attached to the wrong name would show:
    // 40001 belongs to movie.000, though its description came second.
    EXPECT_EQ(listing.files[0].length, 40001);
}

// ---- The split's par2 stage -------------------------------------------------------------------

TEST(SplitRecovery, SetOverThePiecesThatPar2AndTheBatchKnow) {
    TempDir dir;
    ScriptedHost host;
    ASSERT_EQ(SplitWithRecovery(dir, 1, host).ending, RunEnding::Finished);
    EXPECT_TRUE(Exists(dir / "movie.par2"));
    // The volume name gives the first recovery block and the count: 22 blocks from block 0, which
    // are the 20 of one piece and 2 more.
    EXPECT_TRUE(Exists(dir / "movie.vol00+22.par2"))
        << ::testing::PrintToString(Listing(dir.path()));
    EXPECT_FALSE(AnyNameContains(dir.path(), "partivo-"));  // the temporary folder is gone
    // The set lists the pieces by their plain names.
    Par2Listing listing;
    ASSERT_EQ(ReadPar2Index(dir / "movie.par2", listing), Par2IndexStatus::Ok);
    ASSERT_EQ(listing.files.size(), size_t(kPieces));
    EXPECT_EQ(listing.blockSize, 2000);
    // Debian's par2 accepts it.
    const std::string verify = "cd '" + dir.path() + "' && par2 v -q movie.par2 >/dev/null 2>&1";
    EXPECT_EQ(std::system(verify.c_str()), 0);
    // The batch and the script say how to repair, first thing.
    const std::string batch = ReadFile(dir / "movie.bat");
    EXPECT_EQ(batch.compare(0, 4, "REM "), 0) << batch;
    EXPECT_TRUE(Contains(batch, "par2 r \"movie.par2\"")) << batch;
    EXPECT_TRUE(Contains(batch, "MultiPar")) << batch;
    const std::string script = ReadFile(dir / "movie.sh");
    // Only the text before "set -u" is searched, so the hint has to stand ahead of the script's
    // commands. The name is in single quotes for the shell, against double quotes in the batch.
    EXPECT_TRUE(Contains(script.substr(0, script.find("set -u")), "par2 r 'movie.par2'"));
    EXPECT_TRUE(LogHas(host, text::RecoveryCreating("movie.par2")));
}

TEST(SplitRecovery, SourceDeletedOnlyAfterTheSetIsChecked) {
    TempDir dir;
    ScriptedHost host;
    ASSERT_EQ(SplitWithRecovery(dir, 1, host, true).ending, RunEnding::Finished);
    EXPECT_FALSE(Exists(dir / "movie.avi"));
    // Both start one past the last line, which stands for "not found". If the check was never
    // logged, checked stays at the size and the comparison below fails.
    size_t checked = host.log.size();
    size_t deleted = host.log.size();
    for (size_t i = 0; i < host.log.size(); ++i) {
        // Matches the log line saying that the files are being checked with the recovery data; the
        // one below matches the deletion of the source. Both depend on the wording of the
        // messages.
        if (Contains(host.log[i], "リカバリデータで検査しています")) checked = i;
        if (Contains(host.log[i], "元ファイルを削除")) deleted = i;
    }
    EXPECT_LT(checked, deleted);
    EXPECT_TRUE(JoinedPieces(dir) == Source());
}

// An empty folder is the whole PATH, so no par2 can be found. The split must notice this up front,
// not after it has written the pieces.
TEST(SplitRecovery, Par2MissingStopsBeforeAnythingIsWritten) {
    TempDir dir;
    TempDir emptyPath;
    ScriptedHost host;
    WriteFile(dir / "movie.avi", Source());
    const PathGuard path(emptyPath.path());
    try {
        EqualSplit(Inputs(dir, 1), host);
        FAIL() << "no error";
    } catch (const RunError& error) {
        EXPECT_TRUE(Contains(error.what(), "par2 パッケージ")) << error.what();
    }
    // The source is the only name left, so neither pieces nor a temporary folder were made, not
    // even for a moment that left something behind.
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"movie.avi"});
    // The error comes before the host is told that a run begins. Compare the failing par2 below,
    // where the run has begun and must also be ended.
    EXPECT_EQ(host.beginCount, 0);
}

TEST(SplitRecovery, Par2FailingIsAnErrorWithItsReasonAndDeletesNothing) {
    TempDir dir;
    TempDir tools;
    FakePar2(tools.path(),
             "echo 'Could not write recovery file: No space left on device' >&2\nexit 6\n");
    const PathGuard path(tools.path());
    ScriptedHost host;
    try {
        // Deletion of the source is asked for, so that finding movie.avi afterwards shows the
        // failure held it back.
        SplitWithRecovery(dir, 1, host, true);
        FAIL() << "no error";
    } catch (const RunError& error) {
        // The message must carry both the exit code, 6, and what par2 wrote to stderr; the code
        // alone would not tell the user that the disk is full.
        EXPECT_TRUE(Contains(error.what(), "終了コード 6")) << error.what();
        EXPECT_TRUE(Contains(error.what(), "No space left on device")) << error.what();
    }
    EXPECT_TRUE(Exists(dir / "movie.avi"));
    EXPECT_FALSE(Exists(dir / "movie.bat"));
    EXPECT_FALSE(AnyNameContains(dir.path(), ".par2"));
    EXPECT_FALSE(AnyNameContains(dir.path(), "partivo-"));
    // The run had begun, so the host must be told of its end exactly once, although it ends by an
    // exception.
    EXPECT_EQ(host.endCount, 1);
}

TEST(SplitRecovery, StopDuringPar2EndsItAndRemovesTheHalfMadeSet) {
    TempDir dir;
    TempDir tools;
    // A par2 that writes half a set where it is told to, shows progress and takes its time.
    FakePar2(tools.path(),
             "for a do last=$a; case $a in *.par2) set_path=$a ;; esac; done\n"
             "echo half > \"$set_path\"\n"
             "echo 'Processing: 10.0%'\nsleep 30\n");
    const PathGuard path(tools.path() + ":/usr/bin:/bin");
    ScriptedHost host;
    // Sets the stop at the current pump as soon as the log says the set is being made. A fixed
    // pump number could fall within the writing of the pieces and would test another stop.
    host.onPump = [&host](int pump) {
        if (LogHas(host, "リカバリデータを作成しています")) host.abortAfterPumps = pump;
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SplitWithRecovery(dir, 1, host, true).ending, RunEnding::Stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(host.log.back(), text::kStopped);
    EXPECT_TRUE(Exists(dir / "movie.avi"));
    // The pieces were finished before par2 began and stay; only the set, its temporary folder and
    // the batch must be absent.
    EXPECT_TRUE(JoinedPieces(dir) == Source());
    EXPECT_FALSE(AnyNameContains(dir.path(), ".par2"));
    EXPECT_FALSE(AnyNameContains(dir.path(), "partivo-"));
    EXPECT_FALSE(Exists(dir / "movie.bat"));
}

// Ctrl+C on the terminal: par2 ends, the half-made set goes, the exit code says so.
TEST(SplitCliRecovery, CtrlCDuringPar2LeavesNoSet) {
    TempDir dir;
    TempDir tools;
    FakePar2(tools.path(),
             "for a do case $a in *.par2) s=$a ;; esac; done\n"
             "echo half > \"$s\"\necho 'Processing: 5.0%'\nsleep 30\n");
    const PathGuard path(tools.path() + ":/usr/bin:/bin");
    WriteFile(dir / "movie.avi", Source());
    const testing::CliResult result =
        RunCli({"equal", dir / "movie.avi", "--count", "6", "--recovery"}, [&](pid_t pid) {
            // Once par2 has begun its set, in the folder of its own.
            for (int i = 0; i < 1000 && !AnyNameContains(dir.path(), "partivo-"); ++i)
                ::usleep(10000);
            ::usleep(100000);
            ::kill(pid, SIGINT);
        });
    // The shell convention for a program ended by a signal: 128 plus 2, the number of SIGINT.
    EXPECT_EQ(result.exitCode, 130) << result.Output();
    EXPECT_FALSE(AnyNameContains(dir.path(), ".par2"));
    EXPECT_FALSE(AnyNameContains(dir.path(), "partivo-"));
    EXPECT_TRUE(ReadFile(dir / "movie.avi") == Source());
}

// ---- Repair -----------------------------------------------------------------------------------

struct DamageCase {
    const char* name;
    // Runs on the folder after a complete split and before the check, so it can change pieces that
    // par2 has already recorded.
    std::function<void(const TempDir&)> damage;
    // In sorted order, since the test sorts the result before it compares. Empty both when there
    // is nothing to repair and when repair is not possible.
    std::vector<std::string> repaired;
    bool possible;
};

// The XOR mask is not zero, so the byte is sure to change while the size stays the same; damage of
// this kind can be found only by reading the contents. at must lie inside the file.
void FlipByte(const std::string& path, size_t at) {
    std::string bytes = ReadFile(path);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    WriteFile(path, bytes);
}

// Writes the file again with its first size bytes; a size beyond its end leaves the contents as
// they were.
void Truncate(const std::string& path, size_t size) {
    WriteFile(path, ReadFile(path).substr(0, size));
}

class RepairTable : public ::testing::TestWithParam<DamageCase> {};

// A set that rebuilds one piece; repair through the engine, then through partivo-cli.
TEST_P(RepairTable, RebuildsWhatTheSetCoversAndTouchesNothingElse) {
    const DamageCase& c = GetParam();
    TempDir dir;
    {
        // The split has a host of its own, so the log searched later holds only lines from the
        // check and the repair.
        ScriptedHost split;
        ASSERT_EQ(SplitWithRecovery(dir, 1, split).ending, RunEnding::Finished);
    }
    c.damage(dir);
    // Taken after the damage, so it describes the damaged folder that a repair which cannot
    // succeed has to leave as it is.
    const std::vector<std::string> before = Listing(dir.path());
    ScriptedHost host;
    SetCheck check;
    // Finished is expected for the unrepairable case too. The ending tells only that the run was
    // not stopped; whether the pieces are whole is answered by check.
    EXPECT_EQ(CheckRecoverySet(host, dir / "movie.par2", true, check), RunEnding::Finished);
    std::vector<std::string> repaired = check.Named(PieceState::Repaired);
    std::sort(repaired.begin(), repaired.end());
    EXPECT_EQ(repaired, c.repaired) << ::testing::PrintToString(host.log);
    // A piece that was just repaired counts as whole, so this is true after a successful repair
    // and also when only a file outside the set was added.
    EXPECT_EQ(check.AllWhole(), c.possible);
    if (c.possible) {
        EXPECT_TRUE(JoinedPieces(dir) == Source());
        for (const std::string& name : c.repaired)
            EXPECT_TRUE(LogHas(host, text::PieceRepaired(name)));
    } else {
        // Nothing deleted, nothing renamed, nothing made.
        EXPECT_EQ(Listing(dir.path()), before);
        EXPECT_TRUE(LogHas(host, "修復できません"));
    }
}

// The set has 22 recovery blocks. A lost piece costs 20, and cutting movie.003 to 12345 bytes
// keeps its first 6 blocks and costs 14. The file movie.006 is not listed in the set, so it needs
// no repair and does not count as damage.
INSTANTIATE_TEST_SUITE_P(
    Damage, RepairTable,
    ::testing::Values(DamageCase{"Missing",
                                 [](const TempDir& d) { ::unlink((d / "movie.002").c_str()); },
                                 {"movie.002"},
                                 true},
                      DamageCase{"Truncated",
                                 [](const TempDir& d) { Truncate(d / "movie.003", 12345); },
                                 {"movie.003"},
                                 true},
                      DamageCase{"OneByteChanged",
                                 [](const TempDir& d) { FlipByte(d / "movie.000", 39999); },
                                 {"movie.000"},
                                 true},
                      // The margin takes a flipped byte beside a whole lost piece.
                      DamageCase{"MissingAndOneByte",
                                 [](const TempDir& d) {
                                     ::unlink((d / "movie.001").c_str());
                                     // Byte 100 lies in the first block of movie.004, which makes
                                     // one bad block beside the 20 of the lost piece: 21 of the 22
                                     // available.
                                     FlipByte(d / "movie.004", 100);
                                 },
                                 {"movie.001", "movie.004"},
                                 true},
                      DamageCase{"ExtraJunkFile",
                                 [](const TempDir& d) { WriteFile(d / "movie.006", "junk"); },
                                 {},
                                 true},
                      DamageCase{"RenamedPiece",
                                 [](const TempDir& d) {
                                     ::rename((d / "movie.005").c_str(),
                                              (d / "movie.005.old").c_str());
                                 },
                                 {"movie.005"},
                                 true},
                      DamageCase{"TwoPiecesLost",
                                 [](const TempDir& d) {
                                     ::unlink((d / "movie.001").c_str());
                                     // 100 bytes are less than one 2000-byte block, so nothing of
                                     // this piece can be used. Together with the lost one 40
                                     // blocks are needed, and there are 22.
                                     Truncate(d / "movie.004", 100);
                                 },
                                 {},
                                 false}),
    [](const ::testing::TestParamInfo<DamageCase>& row) { return row.param.name; });

// Runs the command twice on the same folder: first within what a set for two pieces can rebuild,
// then beyond it.
TEST(RepairCommand, ReportsEachPieceAndExitsByTheOutcome) {
    TempDir dir;
    {
        ScriptedHost split;
        ASSERT_EQ(SplitWithRecovery(dir, 2, split).ending, RunEnding::Finished);
    }
    ::unlink((dir / "movie.002").c_str());
    FlipByte(dir / "movie.005", 7);
    const testing::CliResult repaired = RunCli({"repair", dir / "movie.par2"});
    EXPECT_EQ(repaired.exitCode, 0) << repaired.Output();
    EXPECT_TRUE(Contains(repaired.out, text::PieceRepaired("movie.002"))) << repaired.out;
    EXPECT_TRUE(Contains(repaired.out, text::PieceRepaired("movie.005"))) << repaired.out;
    // Pieces that needed nothing are reported too, not only the repaired ones.
    EXPECT_TRUE(Contains(repaired.out, text::PieceWhole("movie.000"))) << repaired.out;
    EXPECT_TRUE(JoinedPieces(dir) == Source());

    // The first repair made the folder whole again, so exactly these three pieces are lost: 60
    // blocks, against the 42 of a set for two pieces.
    for (int i : {0, 1, 3}) ::unlink((dir / PieceName(i)).c_str());
    const testing::CliResult lost = RunCli({"repair", dir / "movie.par2"});
    EXPECT_EQ(lost.exitCode, 1) << lost.Output();
    EXPECT_TRUE(Contains(lost.err, "修復できません")) << lost.err;
    EXPECT_FALSE(Exists(dir / "movie.000"));
}

// ---- Files of a set that are not what they seem ---------------------------------------------

TEST(RecoverySetFiles, LinksAndFifosAreRefusedBeforePar2SeesThem) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> plant;
    };
    // IndexIsALink keeps a perfectly good index behind the link, so it is refused for being a link
    // and not for its contents. A FIFO must be recognised before it is opened for reading in the
    // usual way, since such an open waits until a writer comes.
    const Case cases[] = {
        {"PieceIsALink",
         [](const TempDir& d) {
             ::unlink((d / "movie.001").c_str());
             ::symlink("/etc/hostname", (d / "movie.001").c_str());
         }},
        {"MissingPieceIsADanglingLink",
         [](const TempDir& d) {
             ::unlink((d / "movie.001").c_str());
             ::symlink((d / "elsewhere").c_str(), (d / "movie.001").c_str());
         }},
        {"PieceIsAFifo",
         [](const TempDir& d) {
             ::unlink((d / "movie.002").c_str());
             ::mkfifo((d / "movie.002").c_str(), 0644);
         }},
        {"VolumeIsAFifo",
         [](const TempDir& d) { ::mkfifo((d / "movie.vol9+9.par2").c_str(), 0644); }},
        {"IndexIsALink",
         [](const TempDir& d) {
             ::rename((d / "movie.par2").c_str(), (d / "real.par2").c_str());
             ::symlink("real.par2", (d / "movie.par2").c_str());
         }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        {
            ScriptedHost split;
            ASSERT_EQ(SplitWithRecovery(dir, 1, split).ending, RunEnding::Finished);
        }
        c.plant(dir);
        ScriptedHost host;
        SetCheck check;
        try {
            CheckRecoverySet(host, dir / "movie.par2", true, check);
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const RunError& error) {
            // The message says that the file is not a regular file; links and FIFOs share this
            // wording.
            EXPECT_TRUE(Contains(error.what(), "通常のファイルではない")) << c.name << error.what();
        }
        // Matters for the dangling link: writing movie.001 through it would have created this
        // file.
        EXPECT_FALSE(Exists(dir / "elsewhere")) << c.name;
    }
}

// A set file crafted to reach outside: par2 works on the set of the first packet it meets in the
// index and reads packets at any byte offset, so every packet of every .par2 file it would read
// is checked, and a refused set never reaches par2 (the stand-in marks that it ran).
TEST(RecoverySetFiles, PacketsOfTwoSetsOrNamesOutsideAreRefusedBeforePar2Runs) {
    // other serves as the ID of a foreign set and evil as the ID of a file. Both are 16 bytes, the
    // width these fields have in a packet.
    const std::string other(16, 'B');
    const std::string evil(16, 'e');
    struct Case {
        const char* name;
        // The crafted file's name and bytes, from the set's own index bytes and set ID.
        std::function<std::pair<std::string, std::string>(const std::string&, const std::string&)>
            craft;
        // Gives the whole message expected for the path of the crafted file, so the test also
        // checks that the right file and the right name are blamed.
        std::function<std::string(const std::string&)> message;
    };
    // The first case wraps the real index between packets of another set, so looking at only the
    // first or only the last set would not be enough. "xy" shifts the next packet off a multiple
    // of four. The volume of two sets begins with a packet of this set; one wholly of another set
    // is passed over instead, as the next test shows. The .PAR2 ending checks that upper case
    // counts as well.
    const Case cases[] = {
        {"IndexOtherSetFirstAndLast",
         [&](const std::string& index, const std::string&) {
             return std::make_pair(
                 std::string("movie.par2"),
                 DescPacket(other, evil, "sub/evil.bin", 5) + index + MainPacket(other, {evil}));
         },
         [](const std::string& path) { return text::SetMixed(path); }},
        {"IndexNameOutsideAtAnOddOffset",
         [&](const std::string& index, const std::string& set) {
             return std::make_pair(std::string("movie.par2"),
                                   index + "xy" + DescPacket(set, evil, "../evil.bin", 5));
         },
         [](const std::string& path) { return text::SetNameOutside(path, "../evil.bin"); }},
        {"VolumeOfTwoSets",
         [&](const std::string&, const std::string& set) {
             return std::make_pair(std::string("movie.vol50+01.par2"),
                                   MainPacket(set, {evil}) + DescPacket(other, evil, "e", 5));
         },
         [](const std::string& path) { return text::SetMixed(path); }},
        {"VolumeNameOutside",
         [&](const std::string&, const std::string& set) {
             return std::make_pair(std::string("movie.vol50+01.PAR2"),
                                   DescPacket(set, evil, "sub/evil.bin", 5));
         },
         [](const std::string& path) { return text::SetNameOutside(path, "sub/evil.bin"); }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        {
            ScriptedHost split;
            ASSERT_EQ(SplitWithRecovery(dir, 1, split).ending, RunEnding::Finished) << c.name;
        }
        Par2Listing listing;
        // The index is read for its real set ID, which the crafted packets need in order to pass
        // as part of this set.
        ASSERT_EQ(ReadPar2Index(dir / "movie.par2", listing), Par2IndexStatus::Ok);
        const auto crafted = c.craft(ReadFile(dir / "movie.par2"), listing.setId);
        // Replaces the index itself in the first two cases and adds a volume beside the real one
        // in the others.
        WriteFile(dir / crafted.first, crafted.second);
        TempDir tools;
        FakePar2(tools.path(), "touch '" + dir / "par2-ran" + "'\n");
        // Comes after the split, which needs the real par2, and ends with each pass of the loop,
        // so the next case can make its set again.
        PathGuard path(tools.path());
        ScriptedHost host;
        SetCheck check;
        try {
            CheckRecoverySet(host, dir / "movie.par2", true, check);
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const RunError& error) {
            EXPECT_EQ(std::string(error.what()), c.message(dir / crafted.first)) << c.name;
        }
        EXPECT_FALSE(Exists(dir / "par2-ran")) << c.name;
    }
}

// The .par2 files par2 is not given: one far larger than the set (sparse, 20 GiB), one of another
// set. par2 repairs from the rest without reading them.
TEST(RecoverySetFiles, VolumesThatCannotBelongArePassedOverUnread) {
    TempDir dir;
    {
        ScriptedHost split;
        ASSERT_EQ(SplitWithRecovery(dir, 1, split).ending, RunEnding::Finished);
    }
    // Widened before the shift, because 20 << 30 does not fit in an int.
    const int64_t huge = int64_t(20) << 30;
    {
        const std::string junk = dir / "movie.vol99+01.par2";
        WriteFile(junk, "");
        // Extends the empty file to its full size without writing data. truncate does not create
        // files, hence the WriteFile before it.
        ASSERT_EQ(::truncate(junk.c_str(), huge), 0);
    }
    // A valid volume of a foreign set that describes movie.003, a name this set has too. It must
    // therefore be told apart by its set ID and not by the names in it.
    WriteFile(dir / "movie.vol98+01.par2",
              MainPacket(std::string(16, 'B'), {std::string(16, 'f')}) +
                  DescPacket(std::string(16, 'B'), std::string(16, 'f'), "movie.003", 5));
    ::unlink((dir / "movie.002").c_str());
    ScriptedHost host;
    SetCheck check;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CheckRecoverySet(host, dir / "movie.par2", true, check), RunEnding::Finished);
    // Bounds the whole check and repair, so a run that began to read through the 20 GiB file is
    // likely to show here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(check.Named(PieceState::Repaired), std::vector<std::string>{"movie.002"});
    EXPECT_TRUE(JoinedPieces(dir) == Source());
    EXPECT_TRUE(LogHas(host, text::VolumeTooLarge("movie.vol99+01.par2", huge)));
    // A volume of another set is logged and left out, and the run goes on. Only one that mixes
    // sets, or names a file outside the folder, is an error.
    EXPECT_TRUE(LogHas(host, text::VolumeOfAnotherSet("movie.vol98+01.par2")));
}

// Whatever par2 did, a repair that leaves a name the set does not list fails the run.
TEST(RecoverySetFiles, RepairThatLeavesAnUnlistedNameFails) {
    TempDir dir;
    {
        ScriptedHost split;
        ASSERT_EQ(SplitWithRecovery(dir, 1, split).ending, RunEnding::Finished);
    }
    TempDir tools;
    // par2 "repairs" movie.001 (its backup movie.001.1 is allowed) and leaves a stranger.
    FakePar2(tools.path(),
             "PATH=/usr/bin:/bin\n"
             "for a do case $a in -B*) b=${a#-B} ;; esac; done\n"
             "mv \"${b}movie.001\" \"${b}movie.001.1\"; cp \"${b}movie.001.1\" \"${b}movie.001\"\n"
             "mkdir \"${b}sub\"; echo x > \"${b}sub/evil.bin\"\n"
             "echo 'Target: \"movie.001\" - found.'; exit 0\n");
    PathGuard path(tools.path());
    ScriptedHost host;
    SetCheck check;
    try {
        CheckRecoverySet(host, dir / "movie.par2", true, check);
        ADD_FAILURE() << "a stranger went unnoticed";
    } catch (const RunError& error) {
        EXPECT_EQ(std::string(error.what()), text::RepairLeftStranger(dir / "sub"));
    }
}

// ---- The join -------------------------------------------------------------------------------

std::vector<JoinRow> RowsOf(const TempDir& dir, const std::vector<int>& pieces) {
    std::vector<JoinRow> rows;
    for (int i : pieces) rows.push_back(MakeJoinRow(dir / PieceName(i)));
    return rows;
}

TEST(JoinRecovery, RepairsLostAndDamagedPiecesThenJoinsAndVerifies) {
    TempDir dir;
    {
        ScriptedHost split;
        WriteFile(dir / "movie.avi", Source());
        // A set for two pieces, since one piece will be lost and another damaged. The checksum
        // file is asked for as well, so that the join has something to verify its result against.
        SplitInputs inputs = Inputs(dir, 2);
        inputs.writeChecksumFile = true;
        ASSERT_EQ(EqualSplit(inputs, split).ending, RunEnding::Finished);
    }
    ::unlink((dir / "movie.avi").c_str());
    ::unlink((dir / "movie.003").c_str());
    FlipByte(dir / "movie.001", 555);
    JoinInputs inputs;
    // The list holds the pieces that are there: the lost one comes in after its repair.
    inputs.rows = RowsOf(dir, {0, 1, 2, 4, 5});
    inputs.writeCombineData = false;
    ScriptedHost host;
    host.saveAnswers.push_back(dir / "movie.avi");
    // Says yes to the one repair question that is expected.
    host.repairAnswers.push_back(true);
    EXPECT_EQ(RunJoin(inputs, host), RunEnding::Finished) << ::testing::PrintToString(host.log);
    EXPECT_TRUE(ReadFile(dir / "movie.avi") == Source());
    // The lost piece and the damaged one are put to the user in a single question, which names
    // both.
    ASSERT_EQ(host.repairQuestions.size(), 1u);
    EXPECT_TRUE(Contains(host.repairQuestions[0], text::PieceMissing("movie.003")));
    EXPECT_TRUE(Contains(host.repairQuestions[0], text::PieceDamaged("movie.001")));
    // movie.003 was not in the rows, so after its repair the join has to add it at its place; the
    // comparison with Source() above holds only if it went between movie.002 and movie.004.
    EXPECT_TRUE(LogHas(host, text::PieceAddedToJoin("movie.003")));
    EXPECT_TRUE(LogHas(host, text::Verified("movie.avi")));
}

// A join that the recovery data cannot serve stops before it writes: damage beyond the set, or a
// piece that is a link to another file (the set is refused: joined through the link the file
// would be wrong with nothing to tell).
TEST(JoinRecovery, StopsBeforeItWritesWhenTheSetCannotServe) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> damage;
        std::vector<int> rows;
        std::string exact;               // the whole message, when given
        std::vector<std::string> parts;  // parts of the message otherwise
        std::string untouched;           // a damaged piece whose bytes stay as they were
    };
    // TooMuchDamage needs 20 blocks for the lost piece and 20 for the one cut to 10 bytes, against
    // 22 in the set. In LinkedPiece the target is a copy of the piece with one byte changed: its
    // size is right, so nothing but the link or its contents gives it away.
    const Case cases[] = {
        {"TooMuchDamage",
         [](const TempDir& d) {
             ::unlink((d / "movie.003").c_str());
             Truncate(d / "movie.001", 10);
         },
         {0, 1, 2, 4, 5},
         text::JoinNotRepairable("movie.par2"),
         {},
         "movie.001"},
        {"LinkedPiece",
         [](const TempDir& d) {
             WriteFile(d / "other.bin", ReadFile(d / "movie.002"));
             FlipByte(d / "other.bin", 7);
             ::unlink((d / "movie.002").c_str());
             ASSERT_EQ(::symlink("other.bin", (d / "movie.002").c_str()), 0);
         },
         {0, 1, 2, 3, 4, 5},
         "",
         {"通常のファイルではない", text::JoinSetRefused("movie.par2")},
         "other.bin"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        {
            ScriptedHost split;
            ASSERT_EQ(SplitWithRecovery(dir, 1, split).ending, RunEnding::Finished) << c.name;
        }
        ::unlink((dir / "movie.avi").c_str());
        c.damage(dir);
        // Read after the damage. In the linked case this is the target of the link, so the later
        // comparison shows that no repair was written through it.
        const std::string before = ReadFile(dir / c.untouched);
        JoinInputs inputs;
        inputs.rows = RowsOf(dir, c.rows);
        ScriptedHost host;
        // The answer for the output name is ready, so a join that went on too far could create
        // movie.avi and be caught below.
        host.saveAnswers.push_back(dir / "movie.avi");
        try {
            RunJoin(inputs, host);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const RunError& error) {
            if (!c.exact.empty()) {
                EXPECT_EQ(std::string(error.what()), c.exact) << c.name;
            }
            for (const std::string& part : c.parts)
                EXPECT_TRUE(Contains(error.what(), part)) << c.name << ": " << error.what();
        }
        EXPECT_FALSE(Exists(dir / "movie.avi")) << c.name;
        EXPECT_EQ(ReadFile(dir / c.untouched), before) << c.name;
        // The user is not asked about a repair that cannot be done; the join fails first.
        EXPECT_TRUE(host.repairQuestions.empty()) << c.name;
    }
}

TEST(JoinRecovery, TerminalFlagsAnswerTheQuestion) {
    TempDir dir;
    {
        ScriptedHost split;
        ASSERT_EQ(SplitWithRecovery(dir, 1, split).ending, RunEnding::Finished);
    }
    ::unlink((dir / "movie.avi").c_str());
    FlipByte(dir / "movie.002", 1);
    // The output comes first, then the pieces in join order. The same list is reused and extended
    // for the four runs below.
    std::vector<std::string> args = {"join", dir / "out.avi"};
    for (int i = 0; i < kPieces; ++i) args.push_back(dir / PieceName(i));
    args.push_back("--no-combine-data");
    // Without a terminal the question names its flag.
    const testing::CliResult asked = RunCli(args);
    // Refusing to guess counts as a usage error, 2, unlike the 1 for a repair that could not be
    // carried out.
    EXPECT_EQ(asked.exitCode, 2) << asked.Output();
    EXPECT_TRUE(Contains(asked.err, "--repair yes")) << asked.err;
    EXPECT_FALSE(Exists(dir / "out.avi"));
    // no: the recovery data is left alone and the damaged piece joins as it is.
    args.push_back("--repair");
    args.push_back("no");
    const testing::CliResult unrepaired = RunCli(args);
    EXPECT_EQ(unrepaired.exitCode, 0) << unrepaired.Output();
    EXPECT_FALSE(ReadFile(dir / "out.avi") == Source());
    ::unlink((dir / "out.avi").c_str());
    // The value of --repair is the last argument, so replacing it turns no into yes.
    args.back() = "yes";
    {
        // yes, asked in advance, with no par2 to check: the join does not start unchecked.
        TempDir empty;
        // The guard ends with this block, so the run after it finds the real par2 again and can
        // repair with the same arguments.
        PathGuard noPar2(empty.path());
        const testing::CliResult unchecked = RunCli(args);
        EXPECT_EQ(unchecked.exitCode, 1) << unchecked.Output();
        EXPECT_TRUE(Contains(unchecked.err, "par2 パッケージ")) << unchecked.err;
        EXPECT_FALSE(Exists(dir / "out.avi"));
    }
    const testing::CliResult repaired = RunCli(args);
    EXPECT_EQ(repaired.exitCode, 0) << repaired.Output();
    EXPECT_TRUE(ReadFile(dir / "out.avi") == Source());
}

TEST(SplitCliRecovery, CountIsOptionalAndChecked) {
    struct Case {
        std::vector<std::string> flags;
        int exitCode;
        // nullptr means that the flags are refused, and then no piece may have been written
        // either.
        const char* volume;  // the set's one volume when made
    };
    // Without a number the count is 1: 20 blocks and 2 more. For 2, the second volume starts at
    // block 21, so its name also proves that there is a first one of 21. For 3, at least 60 + 2
    // blocks over three files put 21 in the first. The number may follow as its own argument or
    // after an equals sign.
    const Case cases[] = {
        {{"--recovery"}, 0, "movie.vol00+22.par2"},
        {{"--recovery", "2"}, 0, "movie.vol21+21.par2"},  // two volumes of 21 blocks
        {{"--recovery=3"}, 0, "movie.vol00+21.par2"},
        {{"--recovery=0"}, 2, nullptr},
        {{"--recovery", "10"}, 2, nullptr},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteFile(dir / "movie.avi", Source());
        std::vector<std::string> args = {"equal", dir / "movie.avi", "--count", "6"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const testing::CliResult result = RunCli(args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.Output();
        if (c.volume != nullptr) {
            EXPECT_TRUE(Exists(dir / c.volume)) << ::testing::PrintToString(Listing(dir.path()));
        } else {
            // The count is checked before the split begins, so not even the first piece exists.
            EXPECT_FALSE(Exists(dir / "movie.000"));
        }
    }
}

}  // namespace
}  // namespace partivo
