// partivo-cli's own parts: the one option parser of its commands, the terminal's progress bar,
// and what the program tells a script (exit codes, Ctrl+C while it waits in an open).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli/options.h"
#include "cli/term_host.h"
#include "cli_runner.h"
#include "core/run/host.h"
#include "core/text/messages.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::CliResult;
using testing::Contains;
using testing::Exists;
using testing::PatternBytes;
using testing::ReadFile;
using testing::RunCli;
using testing::RunCliIn;
using testing::TempDir;
using testing::WriteFile;

// ---- The option parser ------------------------------------------------------------------------

struct ParseCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> args;   // after the command's name
    std::vector<std::string> words;  // the plain words returned
    std::string seen;                // what the flags wrote, in order
    std::string error;               // a part of the usage error; empty: none
};

// GoogleTest finds this through argument-dependent lookup and calls it to describe a row in its
// output; without it, a struct like this one is printed as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class OptionParserTest : public ::testing::TestWithParam<ParseCase> {};

// Each row goes through a fresh parser with three flags: one without a value, one with free text
// and one with a checked number. Parse either returns the plain words or throws UsageError, and
// each way out checks that the row expected it.
TEST_P(OptionParserTest, ReadsFlagsAndWords) {
    const ParseCase& c = GetParam();
    // All the callbacks append to this one string, so it records the order in which the flags ran
    // as well as their values.
    std::string seen;
    cli::OptionParser parser;
    parser.Flag("--on", [&] { seen += "on;"; });
    parser.Value("--to", [&](const std::string& value) { seen += "to=" + value + ";"; });
    parser.Value("--count", [&](const std::string& value) {
        // ParseRange runs inside the callback, so its UsageError travels out through Parse into
        // the catch below. The row with "10" takes this path, as 10 lies above the upper bound 9.
        seen += "count=" + std::to_string(cli::ParseRange("--count", value, 2, 9)) + ";";
    });
    // Stands where the command's name is in a real call. The expected words never contain it, so
    // Parse has to start after the first element.
    std::vector<std::string> all = {"cmd"};
    all.insert(all.end(), c.args.begin(), c.args.end());
    // The pointers lead into the strings of all, which must not grow or change from here on. No
    // null pointer ends the array, unlike the argv of main, so the count passed to Parse is its
    // only limit.
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    try {
        const std::vector<std::string> words =
            parser.Parse(static_cast<int>(argv.size()), argv.data());
        // Reached only when Parse returned, so a row that expects an error fails here instead of
        // passing unnoticed.
        EXPECT_TRUE(c.error.empty()) << "no usage error, expected: " << c.error;
        EXPECT_EQ(words, c.words);
        EXPECT_EQ(seen, c.seen);
    } catch (const cli::UsageError& error) {
        EXPECT_FALSE(c.error.empty()) << error.message;
        EXPECT_TRUE(Contains(error.message, c.error)) << error.message;
    }
}

// The rows fix where a value starts and ends. "--to=x=y" is cut at the first "=", giving "x=y",
// and "--to" takes the next argument even if that is "--on", whose callback then doesn't run.
// After "--" everything is a word, so "--to" and "-" come back as they are.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionParserTest,
    ::testing::Values(
        ParseCase{"flags_among_words",
                  {"a", "--on", "b", "--to", "x", "c"},
                  {"a", "b", "c"},
                  "on;to=x;",
                  ""},
        ParseCase{"value_after_equals", {"--to=x=y", "a"}, {"a"}, "to=x=y;", ""},
        ParseCase{"empty_value_after_equals", {"--to=", "a"}, {"a"}, "to=;", ""},
        ParseCase{"value_that_looks_like_a_flag", {"--to", "--on"}, {}, "to=--on;", ""},
        ParseCase{
            "double_dash_ends_the_flags", {"--on", "--", "--to", "-"}, {"--to", "-"}, "on;", ""},
        ParseCase{"lone_dash_and_empty_are_words", {"-", ""}, {"-", ""}, "", ""},
        ParseCase{"unknown_flag", {"a", "--fast"}, {}, "", "不明なオプションです: --fast"},
        ParseCase{"unknown_short_flag", {"-x"}, {}, "", "不明なオプションです: -x"},
        ParseCase{"missing_value", {"a", "--to"}, {}, "", "--to に値がありません。"},
        ParseCase{"value_for_a_plain_flag", {"--on=1"}, {}, "", "--on は値を取りません。"},
        ParseCase{"value_refused_by_its_flag",
                  {"--count", "10"},
                  {},
                  "",
                  "--count は 2 から 9 までの整数で指定してください: 10"}),
    [](const ::testing::TestParamInfo<ParseCase>& row) { return std::string(row.param.name); });

// ---- The progress bar -------------------------------------------------------------------------

// What the host writes on stderr while f runs.
std::string StderrOf(const std::function<void()>& f) {
    // The redirection works on the descriptor, not on a stream object, so it catches output
    // whichever way the host writes it.
    TempDir dir;
    const std::string path = dir / "stderr";
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Keeps the real stderr open under another number; dup2 replaces descriptor 2, and this copy
    // is the only way back to it.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    // Objects local to f are destroyed before it returns, so what their destructors print is still
    // captured.
    f();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    return ReadFile(path);
}

// Checks the percentage and the bar separately, since both are derived from the same two numbers
// and both have to stay within their limits.
TEST(TermHostBar, StaysBetweenEmptyAndFull) {
    // A restore that skips a file still counts it, so the count can pass the total.
    struct Case {
        int64_t total;
        int64_t done;
        const char* percent;
        // Number of "#" among the 30 cells of the bar.
        int filled;
    };
    // 50 of 200 is 25%, and a quarter of 30 cells is 7.5, which is rounded down to 7. 150 of 100
    // is held at 100%, and -5 at 0%. A total of 0 counts as complete, which also rules out a
    // division by it.
    for (const Case& c :
         {Case{200, 50, " 25%", 7}, Case{100, 150, "100%", 30}, Case{100, 100, "100%", 30},
          Case{100, -5, "  0%", 0}, Case{0, 10, "100%", 30}}) {
        SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.total));
        std::string shown;
        EXPECT_NO_THROW(shown = StderrOf([&] {
                            TermHost host;
                            // The bar is switched on explicitly, as stderr is a plain file at this
                            // moment and not a terminal.
                            host.SetProgressBar(true);
                            host.BeginProgress();
                            host.UpdateProgress(c.total, c.done);
                        }));
        EXPECT_TRUE(Contains(shown, c.percent)) << shown;
        // The brackets make the match exact: for 7 cells it is "[", 7 "#", 23 "-" and "]". A bare
        // run of 7 "#" would also be found in a fuller bar.
        const std::string bar = "[" + std::string(static_cast<size_t>(c.filled), '#') +
                                std::string(static_cast<size_t>(30 - c.filled), '-') + "]";
        EXPECT_TRUE(Contains(shown, bar)) << shown;
    }
}

// ---- What a script is told --------------------------------------------------------------------

TEST(CliExitCode, JoinWithoutItsCombineDataFileHasItsOwnCode) {
    TempDir dir;
    WriteFile(dir / "a", PatternBytes(3000, 1));
    WriteFile(dir / "b", PatternBytes(200, 2));
    // A folder where the combine-data file belongs: the join is done, its .ini cannot be.
    ASSERT_EQ(::mkdir((dir / "out.ini").c_str(), 0755), 0);
    const CliResult blocked = RunCliIn(dir.path(), {"join", "out.bin", "a", "b"});
    EXPECT_EQ(blocked.exitCode, kExitNoCombineData) << blocked.Output();
    // Pins the number itself. Scripts compare with 3 and the help text names it, while the check
    // above would follow any change of the constant.
    EXPECT_EQ(kExitNoCombineData, 3);
    EXPECT_TRUE(Contains(blocked.out, "INIファイルを作成できません")) << blocked.Output();
    // The special code is about the missing .ini only; the joined file must be complete, 3000 +
    // 200 bytes.
    EXPECT_EQ(ReadFile(dir / "out.bin"), PatternBytes(3000, 1) + PatternBytes(200, 2));

    // Without the combine-data file asked for, the same join is a plain success.
    const CliResult notAsked =
        RunCliIn(dir.path(), {"join", "out2.bin", "a", "b", "--no-combine-data"});
    EXPECT_EQ(notAsked.exitCode, 0) << notAsked.Output();
    // And with room for it, too.
    ASSERT_EQ(::rmdir((dir / "out.ini").c_str()), 0);
    // out.bin is left from the first run, so the overwrite question has to be answered on the
    // command line.
    const CliResult written =
        RunCliIn(dir.path(), {"join", "out.bin", "a", "b", "--overwrite", "yes"});
    EXPECT_EQ(written.exitCode, 0) << written.Output();
    EXPECT_TRUE(Exists(dir / "out.ini"));

    const CliResult help = RunCli({"join", "--help"});
    EXPECT_TRUE(
        Contains(help.out, "3 結合は完了したが結合元データファイル (.ini) を作成できなかった"))
        << help.out;
}

// A FIFO among the inputs once left the join waiting in open until Ctrl+C; it is now refused at
// once, before the target is made or anything is read, and no signal is needed.
TEST(CliInterrupt, FifoInputIsRefusedInsteadOfWaitedOn) {
    TempDir dir;
    WriteFile(dir / "a", PatternBytes(100));
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    bool endedWithoutSignal = false;
    // The callback receives the process id of the running program and watches it from outside.
    // Nothing opens the FIFO for writing, so a blocking open for reading would never return.
    const CliResult result = RunCli(
        {"join", dir / "out.bin", dir / "a", dir / "fifo", "--no-combine-data"}, [&](pid_t pid) {
            // At most 100 rounds of 50 ms, about 5 seconds, before the program counts as stuck.
            for (int i = 0; i < 100 && !endedWithoutSignal; ++i) {
                // Zeroed in each round because si_pid is what tells the cases apart: with WNOHANG,
                // waitid also succeeds when the child is still running. WNOWAIT leaves the ended
                // child to be collected later, so its exit code is not lost to RunCli.
                siginfo_t info{};
                ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
                endedWithoutSignal = info.si_pid == pid;
                if (!endedWithoutSignal) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            // Ends a stuck program, so the test fails with a message instead of hanging.
            if (!endedWithoutSignal) ::kill(pid, SIGKILL);
        });
    EXPECT_TRUE(endedWithoutSignal) << "still waiting in open on the FIFO";
    EXPECT_EQ(result.exitCode, kExitFailed) << result.Output();
    // Compared with the text the message function builds for this path, so a change of its wording
    // doesn't break the test.
    EXPECT_TRUE(Contains(result.Output(), text::NotRegularFile(dir / "fifo"))) << result.Output();
    EXPECT_EQ(ReadFile(dir / "a"), PatternBytes(100)) << "the input is kept";
    EXPECT_FALSE(Exists(dir / "out.bin"));
}

// verify and repair read their command line alike: one data file, no flag but --help.
struct DataFileCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* out;  // on stdout
    const char* err;  // on stderr
};
void PrintTo(const DataFileCase& c, std::ostream* os) { *os << c.name; }
class DataFileCommandLine : public ::testing::TestWithParam<DataFileCase> {};
// The exit code and both streams are checked separately, so help has to appear on stdout and a
// usage error on stderr.
TEST_P(DataFileCommandLine, ExitAndMessage) {
    const DataFileCase& c = GetParam();
    const CliResult result = RunCli(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.Output();
    EXPECT_TRUE(Contains(result.out, c.out)) << result.out;
    EXPECT_TRUE(Contains(result.err, c.err)) << result.err;
}
// Help wins even after a file name, as in "x.par2 -h". With two files the message names the
// second, surplus one. An empty word counts as no file given, and a flag such as --buffer is
// refused with a pointer to the command's help.
INSTANTIATE_TEST_SUITE_P(
    Table, DataFileCommandLine,
    ::testing::Values(
        DataFileCase{"VerifyHelp",
                     {"verify", "--help"},
                     kExitOk,
                     "使い方: partivo-cli verify NAME.sha256",
                     ""},
        DataFileCase{"RepairHelp",
                     {"repair", "x.par2", "-h"},
                     kExitOk,
                     "使い方: partivo-cli repair NAME.par2",
                     ""},
        DataFileCase{"VerifyTwoFiles",
                     {"verify", "a.sha256", "b.sha256"},
                     kExitUsage,
                     "",
                     "partivo-cli verify: チェックサムファイルは1つだけ指定してください: b.sha256"},
        DataFileCase{"RepairTwoFiles",
                     {"repair", "a.par2", "b.par2"},
                     kExitUsage,
                     "",
                     "partivo-cli repair: リカバリデータは1つだけ指定してください: b.par2"},
        DataFileCase{"VerifyNone",
                     {"verify"},
                     kExitUsage,
                     "",
                     "partivo-cli verify: チェックサムファイルを指定してください。"},
        DataFileCase{"RepairEmpty",
                     {"repair", ""},
                     kExitUsage,
                     "",
                     "partivo-cli repair: リカバリデータ (.par2) を指定してください。"},
        DataFileCase{"RepairFlag",
                     {"repair", "--buffer", "1MB", "a.par2"},
                     kExitUsage,
                     "",
                     "partivo-cli repair --help で使い方を表示します"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace partivo
