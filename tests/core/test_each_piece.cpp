// The command after each finished piece, from partivo-cli and from the engine: real files, a
// real /bin/sh.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_runner.h"
#include "core/io/file_status.h"
#include "core/io/run_error.h"
#include "core/split/split_engine.h"
#include "scripted_host.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::CliResult;
using testing::Contains;
using testing::Exists;
using testing::PatternBytes;
using testing::ReadFile;
using testing::RunCli;
using testing::ScriptedHost;
using testing::TempDir;
using testing::WriteFile;

constexpr int64_t kPiece = 1 << 20;

// "DIR" and "OUT" in a command stand for the test's folder and the folder the command copies to.
std::string Fill(std::string text, const TempDir& dir) {
    for (size_t at; (at = text.find("OUT")) != std::string::npos;) text.replace(at, 3, dir / "out");
    for (size_t at; (at = text.find("DIR")) != std::string::npos;)
        text.replace(at, 3, dir.path().substr(0, dir.path().size() - 1));
    return text;
}

std::string PieceName(const std::string& stem, int number) {
    return stem + ".00" + std::to_string(number);
}

struct EachCase {
    const char* name;
    const char* command;
    std::vector<std::string> flags;  // besides the source, --size 1MB and --each
    int pieces;                      // the source is this many MiB
    int exitCode;
    std::vector<std::string> outHas;  // lines of the log (stdout)
    std::vector<std::string> errHas;  // parts of the message (stderr)
    std::vector<std::string> errLacks;
    std::vector<std::string> present;  // in DIR after the run
    std::vector<std::string> absent;
    int copiedPieces;  // this many pieces must be in OUT, byte for byte the source's
};

class EachCli : public ::testing::TestWithParam<EachCase> {};

TEST_P(EachCli, Runs) {
    const EachCase& row = GetParam();
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "out").c_str(), 0755), 0);
    const std::string source = PatternBytes(row.pieces * kPiece, 7);
    WriteFile(dir / "data.bin", source);
    std::vector<std::string> args = {"split", dir / "data.bin", "--size",
                                     "1MB",   "--each",         Fill(row.command, dir)};
    for (const std::string& flag : row.flags) args.push_back(flag);
    const CliResult result = RunCli(args);

    EXPECT_EQ(result.exitCode, row.exitCode) << result.Output();
    for (const std::string& line : row.outHas)
        EXPECT_TRUE(Contains(result.out, Fill(line, dir) + "\n")) << line << "\n" << result.out;
    for (const std::string& part : row.errHas)
        EXPECT_TRUE(Contains(result.err, Fill(part, dir))) << part << "\n" << result.err;
    for (const std::string& part : row.errLacks)
        EXPECT_FALSE(Contains(result.err, part)) << part << "\n" << result.err;
    for (const std::string& name : row.present) EXPECT_TRUE(Exists(dir / name)) << name;
    for (const std::string& name : row.absent) EXPECT_FALSE(Exists(dir / name)) << name;
    for (int i = 0; i < row.copiedPieces; ++i) {
        EXPECT_TRUE(ReadFile(dir / ("out/" + PieceName("data", i))) ==
                    source.substr(static_cast<size_t>(i * kPiece), kPiece))
            << PieceName("data", i);
    }
}

const EachCase kEachCases[] = {
    {"CopiesEveryPieceAndTheSetFiles",
     "echo \"piece $PARTIVO_INDEX of $PARTIVO_COUNT from $PARTIVO_SOURCE\"; cp \"$PARTIVO_PIECE\" "
     "OUT/",
     {"--checksum", "--sh-script"},
     3,
     0,
     {"コマンド実行中 (1/3)... data.000", "piece 1 of 3 from DIR/data.bin",
      "piece 3 of 3 from DIR/data.bin", "コマンド実行中... data.sha256",
      "piece 0 of 3 from DIR/data.bin", "処理が終了しました。"},
     {},
     {},
     {"data.000", "data.001", "data.002", "data.bin", "data.bat"},
     {},
     3},
    {"SendAndFreeDeletesEachPieceAfterItsCommand",
     "cp \"$PARTIVO_PIECE\" OUT/",
     {"--each-then-delete", "--checksum", "--delete-source"},
     3,
     0,
     {"コマンドが終わったので削除しました: data.000",
      "コマンドが終わったので削除しました: data.002"},
     {},
     {},
     {"data.bat", "data.sha256"},
     {"data.000", "data.001", "data.002", "data.bin"},
     3},
    {"FailureNamesThePieceStatusAndLastErrorLines",
     "if [ \"$PARTIVO_INDEX\" = 2 ]; then for i in $(seq 1 15); do echo \"err line $i\" >&2; "
     "done; exit 3; fi; cp \"$PARTIVO_PIECE\" OUT/",
     {"--each-then-delete", "--delete-source"},
     3,
     1,
     {"コマンドが終わったので削除しました: data.000"},
     {"DIR/data.001", "終了コード 3", "err line 15", "err line 6"},
     {"err line 5\n"},
     {"data.001", "data.bin"},
     {"data.000", "data.bat"},
     1},
    {"KilledCommandStopsTheRun",
     "kill -9 $$",
     {},
     2,
     1,
     {},
     {"DIR/data.000", "シグナル 9"},
     {},
     {"data.000", "data.bin"},
     {"data.bat"},
     0},
    {"MuchOutputReachesTheLog",
     "seq 1 200000; seq 1 50000 >&2; cp \"$PARTIVO_PIECE\" OUT/",
     {},
     2,
     0,
     {"199999", "200000", "50000", "処理が終了しました。"},
     {},
     {},
     {"data.000", "data.001"},
     {},
     2},
    // The command for the first piece waits to see the second one: it runs only if the next piece
    // is written meanwhile, and the run waits for the last command before it ends.
    {"RunsWhileTheNextPieceIsWritten",
     "if [ \"$PARTIVO_INDEX\" = 1 ]; then i=0; while [ ! -e DIR/data.001 ] && [ $i -lt 200 ]; do "
     "sleep 0.05; i=$((i+1)); done; [ -e DIR/data.001 ] || exit 9; fi; "
     "if [ \"$PARTIVO_INDEX\" = 2 ]; then sleep 0.3; fi; cp \"$PARTIVO_PIECE\" OUT/",
     {"--no-batch"},
     2,
     0,
     {"処理が終了しました。"},
     {},
     {},
     {},
     {},
     2},
};

INSTANTIATE_TEST_SUITE_P(Cases, EachCli, ::testing::ValuesIn(kEachCases),
                         [](const ::testing::TestParamInfo<EachCase>& row) {
                             return std::string(row.param.name);
                         });

// With one command at a time, a piece is sent while the next is written, and gone before the one
// after is begun: the folder never holds more than two pieces.
TEST(EachCliSendAndFree, FolderHoldsAtMostTwoPieces) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "out").c_str(), 0755), 0);
    const std::string source = PatternBytes(6 * kPiece + 12345, 3);
    WriteFile(dir / "data.bin", source);
    const CliResult result = RunCli(
        {"split", dir / "data.bin", "--size", "1MB", "--checksum", "--each-then-delete", "--each",
         Fill("ls DIR | grep -c '^data\\.0' >> OUT/counts; "
              "ls -l /proc/$PPID/fd | grep -c '(deleted)' >> OUT/held; cp \"$PARTIVO_PIECE\" OUT/",
              dir)});
    ASSERT_EQ(result.exitCode, 0) << result.Output();
    std::istringstream counts(ReadFile(dir / "out/counts"));
    int lines = 0;
    for (int count; counts >> count; ++lines) EXPECT_LE(count, 2) << "at command " << lines;
    // Seven pieces, then the batch and the checksum file.
    EXPECT_EQ(lines, 9);
    // A deleted piece that the run still held open would keep its room on the disk.
    std::istringstream held(ReadFile(dir / "out/held"));
    int commands = 0;
    for (int open; held >> open; ++commands) EXPECT_EQ(open, 0) << "at command " << commands;
    EXPECT_EQ(commands, 9);
    std::string arrived;
    for (int i = 0; i < 7; ++i) {
        EXPECT_FALSE(Exists(dir / PieceName("data", i)));
        arrived += ReadFile(dir / ("out/" + PieceName("data", i)));
    }
    EXPECT_TRUE(arrived == source);
    // The source is not among the files sent; the pieces' lines are checked.
    EXPECT_EQ(std::system(
                  ("cd '" + dir / "out" + "' && sha256sum -c --ignore-missing --quiet data.sha256")
                      .c_str()),
              0)
        << "every piece arrived byte-exact, and the checksum file with them";
}

// File names cannot change what the command does: they reach it only through the environment.
TEST(EachCliNames, NothingInANameIsRun) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "out").c_str(), 0755), 0);
    const std::string stem = "a b \"q\" 'x' $(touch MARK1) `touch MARK2` ;touch MARK3\nend";
    const std::string source = PatternBytes(2 * kPiece + 10, 5);
    WriteFile(dir / (stem + ".bin"), source);
    const CliResult result =
        RunCli({"split", dir / (stem + ".bin"), "--size", "1MB", "--each",
                Fill("cp \"$PARTIVO_PIECE\" OUT/ && echo $PARTIVO_PIECE", dir)},
               nullptr, dir.path());
    ASSERT_EQ(result.exitCode, 0) << result.Output();
    for (const char* marker : {"MARK1", "MARK2", "MARK3"}) {
        EXPECT_FALSE(Exists(dir / marker)) << marker;
        EXPECT_FALSE(Exists(dir / ("out/" + std::string(marker)))) << marker;
    }
    EXPECT_TRUE(ReadFile(dir / ("out/" + PieceName(stem, 0))) == source.substr(0, kPiece));
    EXPECT_TRUE(ReadFile(dir / ("out/" + PieceName(stem, 2))) == source.substr(2 * kPiece));
    EXPECT_TRUE(ReadFile(dir / ("out/" + stem + ".bat")) == ReadFile(dir / (stem + ".bat")));
}

bool ProcessGone(pid_t pid) {
    // Gone, or a zombie that nobody has reaped yet: either way it no longer runs.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// Ctrl+C ends the command and whatever it started in its group, and says so.
TEST(EachCliStop, CtrlCEndsTheCommandsGroup) {
    TempDir dir;
    WriteFile(dir / "data.bin", PatternBytes(2 * kPiece));
    const auto start = std::chrono::steady_clock::now();
    const CliResult result = RunCli(
        {"split", dir / "data.bin", "--size", "1MB", "--each",
         Fill("sleep 60 & echo $! > DIR/helper.tmp; mv DIR/helper.tmp DIR/helper; wait", dir)},
        [&](pid_t pid) {
            for (int i = 0; i < 500 && !Exists(dir / "helper"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ::kill(pid, SIGINT);
        });
    EXPECT_EQ(result.exitCode, 130) << result.Output();
    EXPECT_TRUE(Contains(result.out, "コマンドを中止しました: data.000\n")) << result.out;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    const pid_t helper = static_cast<pid_t>(std::stol(ReadFile(dir / "helper")));
    bool gone = false;
    for (int i = 0; i < 200 && !(gone = ProcessGone(helper)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(gone) << "the command's own child was ended with it";
    EXPECT_TRUE(Exists(dir / "data.bin"));
    EXPECT_FALSE(Exists(dir / "data.bat"));
}

TEST(EachCliRefusals, SendAndFreeWithRecoveryWritesNothing) {
    TempDir dir;
    WriteFile(dir / "data.bin", PatternBytes(2 * kPiece));
    const CliResult result = RunCli({"split", dir / "data.bin", "--size", "1MB", "--each", "true",
                                     "--each-then-delete", "--recovery"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(Contains(result.err, "--recovery")) << result.err;
    EXPECT_FALSE(Exists(dir / "data.000"));
}

SplitInputs EngineInputs(const TempDir& dir) {
    SplitInputs inputs;
    inputs.sourceFileName = dir / "data.bin";
    inputs.batchPath = dir / "data.bat";
    inputs.pieceSize = kPiece;
    return inputs;
}

// The window's way in: the engine refuses the combination before it writes anything.
TEST(EachEngine, SendAndFreeWithRecoveryIsRefusedFirst) {
    TempDir dir;
    WriteFile(dir / "data.bin", PatternBytes(2 * kPiece));
    SplitInputs inputs = EngineInputs(dir);
    inputs.recoveryPieces = 1;
    inputs.eachPiece.command = "true";
    inputs.eachPiece.deleteAfter = true;
    ScriptedHost host;
    EXPECT_THROW(NormalSplit(inputs, host), RunError);
    EXPECT_FALSE(Exists(dir / "data.000"));
    EXPECT_EQ(host.beginCount, 0);
}

// Whatever the program's own stdin is (here a pipe that never ends), the command reads
// /dev/null: one that reads its input ends at once.
TEST(EachEngine, CommandReadsDevNull) {
    TempDir dir;
    WriteFile(dir / "data.bin", PatternBytes(2 * kPiece));
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const int savedStdin = ::dup(0);
    ASSERT_GE(savedStdin, 0);
    ASSERT_EQ(::dup2(ends[0], 0), 0);
    SplitInputs inputs = EngineInputs(dir);
    inputs.eachPiece.command =
        "readlink /proc/$$/fd/0 > \"$PARTIVO_PIECE.stdin\"; timeout 5 cat > /dev/null";
    ScriptedHost host;
    const SplitOutcome outcome = NormalSplit(inputs, host);
    ::dup2(savedStdin, 0);
    ::close(savedStdin);
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_EQ(outcome.ending, RunEnding::Finished);
    EXPECT_EQ(ReadFile(dir / "data.000.stdin"), "/dev/null\n");
    EXPECT_EQ(ReadFile(dir / "data.001.stdin"), "/dev/null\n");
}

// The stop button while a command runs: the command is ended and reported, nothing after it.
TEST(EachEngine, StopEndsTheRunningCommand) {
    TempDir dir;
    WriteFile(dir / "data.bin", PatternBytes(2 * kPiece));
    SplitInputs inputs = EngineInputs(dir);
    inputs.eachPiece.command = "echo started > \"$PARTIVO_PIECE.started\"; exec sleep 60";
    ScriptedHost host;
    // The stop comes once the first command is known to run.
    host.onPump = [&](int) {
        if (Exists(dir / "data.000.started")) host.abortAfterPumps = host.pumps;
    };
    const auto start = std::chrono::steady_clock::now();
    const SplitOutcome outcome = NormalSplit(inputs, host);
    EXPECT_EQ(outcome.ending, RunEnding::Stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    const auto stopped =
        std::find(host.log.begin(), host.log.end(), "ユーザーによって中断されました。");
    ASSERT_NE(stopped, host.log.end());
    EXPECT_EQ(*(stopped + 1), "コマンドを中止しました: data.000");
    EXPECT_FALSE(Exists(dir / "data.bat"));
    EXPECT_EQ(host.endCount, 1);
}

}  // namespace
}  // namespace partivo
