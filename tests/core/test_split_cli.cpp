/*
 * Runs the command-line program through RunCli with the commands split, equal and two, and checks
 * the exit code, the two output streams and the files left on disk. Each test works in its own
 * temporary folder, so the argument tables use placeholders that Replace fills in once the folder
 * exists. The expected exit codes are 0 for success, 1 for a run that is refused or ends with a
 * warning, 2 for arguments or a missing answer the program cannot work with, and 130 for an
 * interrupt. Questions are answered by flags, or by typed text where a terminal is simulated.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli_runner.h"
#include "core/io/file_status.h"
#include "core/run/host.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::CliResult;
using testing::Exists;
using testing::PatternBytes;
using testing::ReadFile;
using testing::RunCli;
using testing::TempDir;
using testing::WriteFile;

// Ends each line with a newline, the last one too, so a comparison with stdout also covers the
// final line break.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// "SRC" and "DIR" in a test's arguments stand for the source and the test's folder.
std::string Replace(std::string text, const std::string& dir) {
    // The search starts again at the front after each replacement, so dir itself must contain
    // neither placeholder. "SRC" becomes the folder plus data.bin, the name the table tests give
    // their source.
    for (size_t at; (at = text.find("SRC")) != std::string::npos;)
        text.replace(at, 3, dir + "data.bin");
    // dir comes with its trailing slash, so "DIRout.bat" turns into a path inside the folder
    // without a separator in the table.
    for (size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir);
    return text;
}

TEST(SplitCli, RoadOfTheMovie) {
    TempDir dir;
    // 3145728 is 2 * 1457664 + 230400, which gives two full pieces and a shorter third.
    const std::string source = PatternBytes(3145728);
    WriteFile(dir / "movie.avi", source);
    const CliResult result = RunCli({"split", dir / "movie.avi", "--preset", "1"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The whole of stdout is compared, so an extra, missing or reordered line fails. The /
    // operator binds tighter than +, so the path is built first and the label is put in front of
    // it.
    EXPECT_EQ(result.out, Lines({"1457664Byteノーマル分割", "読み取り元:" + dir / "movie.avi",
                                 "保存先:" + dir.path(), "分割中... movie.000",
                                 "分割中... movie.001", "分割中... movie.002",
                                 "バッチファイルを作成しています... ", "処理が終了しました。"}));
    EXPECT_EQ(GetFileSize64(dir / "movie.000"), 1457664);
    EXPECT_EQ(GetFileSize64(dir / "movie.001"), 1457664);
    EXPECT_EQ(GetFileSize64(dir / "movie.002"), 230400);
    // The batch file is one line that ends in CR LF and names the files without their folder.
    EXPECT_EQ(ReadFile(dir / "movie.bat"),
              "COPY /B \"movie.000\"+\"movie.001\"+\"movie.002\" \"movie.avi\"\r\n");
    // EXPECT_TRUE on the comparison keeps a failure short; EXPECT_EQ would print both 3 MB
    // strings.
    EXPECT_TRUE(ReadFile(dir / "movie.000") + ReadFile(dir / "movie.001") +
                    ReadFile(dir / "movie.002") ==
                source);
}

// One successful run. pieces and sizes run in parallel: sizes[i] is the length of pieces[i], and
// the pieces joined in this order must give the source.
struct CommandCase {
    // Becomes part of the test's name, so it has to be unique in its table and made of letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> args;  // after the source path
    int64_t total;
    std::vector<std::string> pieces;
    std::vector<int64_t> sizes;
};

// GoogleTest finds this overload through the argument's namespace and shows the row's name in its
// messages instead of a dump of the object.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class SplitCliCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SplitCliCommandTest, PiecesJoinToTheSource) {
    const CommandCase& c = GetParam();
    TempDir dir;
    const std::string source = PatternBytes(c.total, 9);
    WriteFile(dir / "data.bin", source);
    // args[0] is the command and goes before the source path; the loop appends the remaining
    // entries after it.
    std::vector<std::string> args = {c.args[0], dir / "data.bin"};
    for (size_t i = 1; i < c.args.size(); ++i) args.push_back(Replace(c.args[i], dir.path()));
    const CliResult result = RunCli(args);
    // Stops the test here on failure, since the checks below would only report the missing pieces
    // again.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string joined;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
        EXPECT_EQ(GetFileSize64(dir / c.pieces[i]), c.sizes[i]) << c.pieces[i];
        joined += ReadFile(dir / c.pieces[i]);
    }
    EXPECT_TRUE(joined == source);
}

// 10 bytes in 3 give 4, 3, 3: the remainder of 1 goes to the first piece. 3KB is 3072, so cutting
// 10000 from the back leaves 6928 in front. The last row cuts 3000 into 1024 + 1024 + 952; its
// extension format "0" sets a width of one digit, which grows from 9 to 10, and the pieces take
// their name from the batch file out.bat, not from data.bin. The third row also covers the
// --offset=value form with a blank before the unit.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitCliCommandTest,
    ::testing::Values(CommandCase{"equal_10_in_3",
                                  {"equal", "--count", "3"},
                                  10,
                                  {"data.000", "data.001", "data.002"},
                                  {4, 3, 3}},
                      CommandCase{"two_3KB_from_front",
                                  {"two", "--offset", "3KB"},
                                  10000,
                                  {"data.000", "data.001"},
                                  {3072, 6928}},
                      CommandCase{"two_3KB_from_back",
                                  {"two", "--offset=3 KB", "--from-back"},
                                  10000,
                                  {"data.000", "data.001"},
                                  {6928, 3072}},
                      CommandCase{"size_with_extension_settings",
                                  {"split", "--size", "1KB", "--ext-format", "0", "--ext-init", "8",
                                   "--buffer", "100B", "--to", "DIRout.bat"},
                                  3000,
                                  {"out.8", "out.9", "out.10"},
                                  {1024, 1024, 952}}),
    [](const ::testing::TestParamInfo<CommandCase>& row) { return std::string(row.param.name); });

TEST(SplitCli, FolderAsDestinationTakesTheDefaultName) {
    TempDir dir;
    TempDir other;
    WriteFile(dir / "data.bin", PatternBytes(10000));
    // The folder is given once with its trailing slash and once without; both must lead to
    // data.bat inside it. The second pass meets the files of the first, so --overwrite yes is
    // there to answer for them.
    for (const std::string& to : {other.path(), other.path().substr(0, other.path().size() - 1)}) {
        const CliResult result =
            RunCli({"split", dir / "data.bin", "--size", "6000", "--to", to, "--overwrite", "yes"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(ReadFile(other / "data.bat"),
                  "COPY /B \"data.000\"+\"data.001\" \"data.bin\"\r\n")
            << to;
        EXPECT_EQ(ReadFile(other / "data.000") + ReadFile(other / "data.001"), PatternBytes(10000))
            << to;
    }
}

TEST(SplitCli, NoBatchAndDeleteSource) {
    TempDir dir;
    WriteFile(dir / "data.bin", PatternBytes(100));
    const CliResult result =
        RunCli({"split", dir / "data.bin", "--size", "60", "--no-batch", "--delete-source"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // 100 bytes cut at 60 give pieces of 60 and 40, which are then the only copy of the data; the
    // join below checks them against the pattern.
    EXPECT_FALSE(Exists(dir / "data.bin"));
    EXPECT_FALSE(Exists(dir / "data.bat"));
    EXPECT_EQ(ReadFile(dir / "data.000") + ReadFile(dir / "data.001"), PatternBytes(100));
    EXPECT_NE(result.out.find("元ファイルを削除しています...data.bin\n"), std::string::npos);
}

// One failing run against a source of 10000 bytes.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args;  // "SRC" and "DIR" are replaced
    // In this table 1 goes with a source, destination or cut the split cannot work with, and 2
    // with options that are missing, unknown, out of range or would put the batch file over the
    // source.
    int exitCode;
    std::string message;  // a part of stderr; "SRC" and "DIR" are replaced
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class SplitCliErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SplitCliErrorTest, FailsWithTheMessage) {
    const ErrorCase& c = GetParam();
    TempDir dir;
    WriteFile(dir / "data.bin", PatternBytes(10000));
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(Replace(arg, dir.path()));
    const CliResult result = RunCli(args);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    // Searches for a part of stderr, so a row needs to give only the piece of the message that
    // identifies the error.
    EXPECT_NE(result.err.find(Replace(c.message, dir.path())), std::string::npos) << result.err;
    // For the row that passes SRC to --to as well, this shows that the batch file did not
    // overwrite the source.
    EXPECT_EQ(ReadFile(dir / "data.bin"), PatternBytes(10000)) << "the source is kept";
    EXPECT_FALSE(Exists(dir / "data.bat"));
}

// The limits are tested one step outside: offset 10001 and count 10001 for 10000 bytes, count 1
// below 2, 1025MB above 1024MB. 1099511627776GB is 2^40 * 2^30 = 2^70 bytes, which does not fit in
// 64 bits and must be reported as too large instead of wrapping to a small offset. Line breaks in
// the messages are expected on stderr as plain newlines.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitCliErrorTest,
    ::testing::Values(
        ErrorCase{"missing_source",
                  {"split", "DIRnone.bin", "--size", "1KB"},
                  1,
                  "ファイル DIRnone.bin は開けません"},
        ErrorCase{"missing_destination_folder",
                  {"split", "SRC", "--size", "1KB", "--to", "DIRno/x.bat"},
                  1,
                  "ファイル DIRno/x.000 を作成できません\nフォルダまたはファイルが存在しません。"},
        ErrorCase{
            "zero_piece_size", {"split", "SRC", "--size", "0"}, 1, "分割サイズが0バイトです。\n"},
        ErrorCase{"offset_past_the_end",
                  {"two", "SRC", "--offset", "10001"},
                  1,
                  "区切りバイト数がファイルサイズより大きいので、\n2分割できません。"},
        ErrorCase{"offset_past_64_bits",
                  {"two", "SRC", "--offset", "1099511627776GB"},
                  1,
                  "区切りバイト数がファイルサイズより大きいので、"},
        ErrorCase{"equal_more_pieces_than_bytes",
                  {"equal", "SRC", "--count", "10001"},
                  1,
                  "ファイルサイズが10001Byteより小さいので、\n10001分割できません。"},
        ErrorCase{
            "count_out_of_range", {"equal", "SRC", "--count", "1"}, 2, "--count は 2 から 100000"},
        ErrorCase{"buffer_out_of_range",
                  {"split", "SRC", "--size", "1KB", "--buffer", "1025MB"},
                  2,
                  "--buffer は 1B から 1024MB"},
        ErrorCase{"size_and_preset_missing", {"split", "SRC"}, 2, "--size か --preset"},
        ErrorCase{"preset_past_the_list",
                  {"split", "SRC", "--preset", "99"},
                  2,
                  "--preset 99 はありません"},
        ErrorCase{"unknown_flag",
                  {"split", "SRC", "--size", "1KB", "--fast"},
                  2,
                  "不明なオプションです: --fast"},
        ErrorCase{"batch_would_replace_the_source",
                  {"split", "SRC", "--size", "1KB", "--to", "SRC"},
                  2,
                  "バッチファイルの保存先が分割するファイルと同じです。"}),
    [](const ::testing::TestParamInfo<ErrorCase>& row) { return std::string(row.param.name); });

TEST(SplitCli, RefusesToGuessWithoutATerminal) {
    TempDir dir;
    WriteFile(dir / "data.bin", PatternBytes(3000));
    // A first run into the empty folder needs no answer. It leaves pieces of 1024, 1024 and 952
    // bytes, one of which is then replaced.
    ASSERT_EQ(RunCli({"split", dir / "data.bin", "--size", "1KB"}).exitCode, 0);
    WriteFile(dir / "data.000", "mine");

    CliResult result = RunCli({"split", dir / "data.bin", "--size", "1KB"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("--overwrite yes か --overwrite no を指定してください。"),
              std::string::npos)
        << result.err;
    // Stopping for the missing answer must leave the piece in question as it was.
    EXPECT_EQ(ReadFile(dir / "data.000"), "mine");

    // No keeps the existing pieces; one that is not the source's ends the run with exit 1.
    result = RunCli({"split", dir / "data.bin", "--size", "1KB", "--overwrite", "no"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("バッチファイルでは元ファイルを復元できません。"), std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFile(dir / "data.000"), "mine");
    // Pieces that hold the source's bytes are kept without a warning.
    WriteFile(dir / "data.000", PatternBytes(3000).substr(0, 1024));
    result = RunCli({"split", dir / "data.bin", "--size", "1KB", "--overwrite", "no"});
    EXPECT_EQ(result.exitCode, 0) << result.err;

    // A shorter piece raises the resume question, which needs its own flag. Its bytes are not
    // the source's, so it is written again from the start.
    WriteFile(dir / "data.001", "half");
    // --overwrite yes does not cover resuming: data.001 has 4 of its 1024 bytes, so the run stops
    // again with exit 2 and names the other flag.
    result = RunCli({"split", dir / "data.bin", "--size", "1KB", "--overwrite", "yes"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("--resume yes か --resume no を指定してください。"),
              std::string::npos)
        << result.err;
    result = RunCli(
        {"split", dir / "data.bin", "--size", "1KB", "--overwrite", "yes", "--resume", "yes"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(dir / "data.001"), PatternBytes(3000).substr(1024, 1024));
    // The log gives the length of the matching start. "half" differs from the source at its first
    // byte, hence 0.
    EXPECT_NE(result.out.find("data.001 の既存のデータは先頭から 0 バイトまでしか"),
              std::string::npos)
        << result.out;
}

// At the terminal one answer stands for the rest of the run: a (all yes) or k (all no).
TEST(SplitCli, OneAnswerForEveryPieceThatIsThere) {
    // typed is the one line entered at the terminal, and overwritten tells whether the three
    // pieces are then expected to hold the source.
    struct Case {
        const char* typed;
        bool overwritten;
    };
    for (const Case& c : {Case{"a\n", true}, Case{"k\n", false}}) {
        TempDir dir;
        const std::string source = testing::PatternBytes(5000);
        WriteFile(dir / "a.bin", source);
        // Pieces of the right sizes with other bytes: each one would be asked about.
        for (const auto& [name, size] : {std::pair{"a.000", 2048}, {"a.001", 2048}, {"a.002", 904}})
            WriteFile(dir / name, std::string(size, '\0'));
        // 5000 bytes at 2KB make 2048 + 2048 + 904. The existing pieces already have these
        // lengths, so the question about resuming a shorter piece does not come up and one typed
        // line is enough.
        const CliResult result =
            testing::RunCliOnTerminal({"split", dir / "a.bin", "--size", "2KB"}, c.typed);
        SCOPED_TRACE(c.typed);
        size_t questions = 0;
        // Counts the question in the captured terminal output by searching on from one byte after
        // the last match.
        for (size_t at = result.out.find("上書きしてよろしいですか?"); at != std::string::npos;
             at = result.out.find("上書きしてよろしいですか?", at + 1))
            ++questions;
        EXPECT_EQ(questions, 1u) << result.out;
        EXPECT_EQ(
            ReadFile(dir / "a.000") + ReadFile(dir / "a.001") + ReadFile(dir / "a.002") == source,
            c.overwritten);
        // Kept pieces that are not the source's end the run with the warning: exit 1.
        EXPECT_EQ(result.exitCode, c.overwritten ? 0 : 1) << result.out;
    }
}

TEST(SplitCli, FullDestinationFailsWithoutATerminal) {
    // A piece larger than any disk: the free-space test cannot pass.
    TempDir dir;
    const std::string sparse = dir / "data.bin";
    WriteFile(sparse, "");
    // Extends the empty file to 2^43 bytes, 8 TiB, as a hole that takes no data blocks. Cutting
    // 1KB from the back makes the first piece nearly that large. A file system that does not allow
    // such a size stops the test here.
    ASSERT_EQ(::truncate(sparse.c_str(), int64_t(1) << 43), 0);
    const CliResult result = RunCli({"two", sparse, "--offset", "1KB", "--from-back"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("保存先のディスクがいっぱいです。"), std::string::npos) << result.err;
    // The space is checked before the piece is created, so not even an empty file remains.
    EXPECT_FALSE(Exists(dir / "data.000"));
}

TEST(SplitCli, CtrlCStopsAfterTheCurrentChunk) {
    TempDir dir;
    WriteFile(dir / "data.bin", PatternBytes(20 << 20));
    // One-byte chunks keep the run going long enough to be interrupted.
    const CliResult result =
        RunCli({"split", dir / "data.bin", "--size", "10MB", "--buffer", "1B"}, [&](pid_t pid) {
            // Waits while data.000 still has size 0, in steps of 10 ms and for 5 seconds at most,
            // so that the signal arrives when some bytes are already written.
            for (int i = 0; i < 500 && GetFileSize64(dir / "data.000") == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ::kill(pid, SIGINT);
        });
    // 130 is 128 plus 2, the number of SIGINT, as shells report a process ended by that signal.
    EXPECT_EQ(result.exitCode, 130) << result.err;
    // Compares only the tail of stdout: the notice of the interruption has to be the last line.
    EXPECT_EQ(result.out.substr(result.out.size() -
                                std::string("ユーザーによって中断されました。\n").size()),
              "ユーザーによって中断されました。\n");
    const int64_t kept = GetFileSize64(dir / "data.000");
    EXPECT_GT(kept, 0);
    // A size strictly between 0 and 10 MiB proves that the run stopped inside the first piece and
    // not at its end.
    EXPECT_LT(kept, 10 << 20);
    EXPECT_EQ(ReadFile(dir / "data.000"), PatternBytes(20 << 20).substr(0, kept))
        << "the partial piece is kept";
    EXPECT_FALSE(Exists(dir / "data.bat"));
    EXPECT_TRUE(Exists(dir / "data.bin"));
}

}  // namespace
}  // namespace partivo
