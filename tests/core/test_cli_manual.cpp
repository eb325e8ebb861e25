// partivo-cli as a command of the system: its version, its manual pages and its bash completion.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "core/split/shell_script.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::CliResult;
using testing::ReadFile;
using testing::RunCli;
using testing::TempDir;
using testing::WriteFile;

// Runs a shell command line; its exit code, with stdout in *out and stderr in *err.
int RunShell(const std::string& command, std::string* out, std::string* err) {
    const TempDir capture;
    const std::string line = "{ " + command + " ; } > " + ShellQuoted(capture / "out") + " 2> " +
                             ShellQuoted(capture / "err");
    const int status = std::system(line.c_str());
    *out = ReadFile(capture / "out");
    *err = ReadFile(capture / "err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CliManual, VersionIsTheProjectsOnStdout) {
    const CliResult result = RunCli({"--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, std::string("partivo-cli (Partivo) ") + PARTIVO_VERSION + "\n");
    EXPECT_EQ(result.err, "");
    // The version is also named in the usage, which lists the commands.
    EXPECT_NE(RunCli({"--help"}).out.find("--version"), std::string::npos);
}

// Both pages format without a warning (a broken macro, a line that cannot be broken) and say
// what the program does, in their language.
TEST(CliManual, PagesInEnglishAndJapaneseFormatCleanly) {
    if (::access("/usr/bin/man", X_OK) != 0) GTEST_SKIP() << "man-db is not installed";
    struct Page {
        const char* file;
        const char* says;
    };
    for (const Page& page : {Page{"partivo-cli.1.gz", "split a file into numbered pieces"},
                             Page{"ja/partivo-cli.1.gz", "ファイルを番号付きのファイルに分割"}}) {
        SCOPED_TRACE(page.file);
        const std::string path = std::string(PARTIVO_MAN_DIR) + "/" + page.file;
        std::string out;
        std::string err;
        ASSERT_EQ(
            RunShell("LANG=C.UTF-8 MANWIDTH=80 man --warnings -l " + ShellQuoted(path), &out, &err),
            0)
            << err;
        EXPECT_EQ(err, "");
        EXPECT_NE(out.find(page.says), std::string::npos) << out;
        EXPECT_NE(out.find("--keep-extension"), std::string::npos);
        EXPECT_NE(out.find(std::string("Partivo ") + PARTIVO_VERSION), std::string::npos);
    }
}

struct CompletionCase {
    const char* name;
    std::vector<std::string> words;  // the command line, the word being completed last
    const char* offers;              // the offers, each followed by "|"
};

void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.name; }

class CompletionTest : public ::testing::TestWithParam<CompletionCase> {};

// The installed script, loaded into an interactive bash as bash-completion loads it, in a folder
// with a file whose name holds a blank, a checksum file, recovery data and a folder.
TEST_P(CompletionTest, OffersWhatTheCommandTakes) {
    const CompletionCase& c = GetParam();
    TempDir dir;
    WriteFile(dir / "my movie.avi", "x");
    WriteFile(dir / "movie.sha256", "x");
    WriteFile(dir / "movie.par2", "x");
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
    std::string words;
    for (const std::string& word : c.words) words += " " + ShellQuoted(word);
    const std::string script =
        "source " + ShellQuoted(PARTIVO_COMPLETION) +
        "\n"
        "complete -p partivo-cli\n"
        "COMP_WORDS=(" +
        words +
        ")\n"
        "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
        "COMPREPLY=()\n"
        "_partivo_cli\n"
        "for offer in \"${COMPREPLY[@]}\"; do printf '%s|' \"$offer\"; done\n";
    WriteFile(dir / "script.sh", script);
    std::string out;
    std::string err;
    ASSERT_EQ(RunShell("cd " + ShellQuoted(dir.path()) + " && HOME=" + ShellQuoted(dir.path()) +
                           " bash --norc --noprofile -i script.sh </dev/null",
                       &out, &err),
              0)
        << err;
    EXPECT_EQ(out, "complete -F _partivo_cli partivo-cli\n" + std::string(c.offers)) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompletionTest,
    ::testing::Values(
        CompletionCase{"Commands",
                       {"partivo-cli", ""},
                       "split|equal|two|lines|join|restore|verify|repair|--help|--version|"},
        CompletionCase{"CommandPrefix", {"partivo-cli", "sp"}, "split|"},
        CompletionCase{"RepairCommand", {"partivo-cli", "rep"}, "repair|"},
        CompletionCase{"SplitFlag", {"partivo-cli", "split", "a", "--k"}, "--keep-extension|"},
        CompletionCase{"RecoveryFlag", {"partivo-cli", "two", "a", "--rec"}, "--recovery|"},
        CompletionCase{
            "LinesFlags", {"partivo-cli", "lines", "a", "--c"}, "--count|--csv|--checksum|"},
        // Its number is optional: a file may follow it.
        CompletionCase{
            "FileAfterRecovery", {"partivo-cli", "split", "--recovery", "my"}, "my movie.avi|"},
        CompletionCase{
            "JoinFlags",
            {"partivo-cli", "join", "--"},
            "--delete-joined|--no-combine-data|--repair|--buffer|--overwrite|--resume|--help|"},
        CompletionCase{
            "RepairAnswers", {"partivo-cli", "join", "a", "b", "--repair", ""}, "ask|yes|no|"},
        CompletionCase{
            "AnswerWords", {"partivo-cli", "split", "a", "--overwrite", ""}, "ask|yes|no|"},
        CompletionCase{
            "ValueAfterEquals", {"partivo-cli", "two", "a", "--resume", "=", "y"}, "yes|"},
        CompletionCase{"ExtensionFormats",
                       {"partivo-cli", "equal", "a", "--ext-format", "000"},
                       "000|0000|00000|000000|"},
        CompletionCase{"FileNameWithABlank", {"partivo-cli", "split", "my"}, "my movie.avi|"},
        CompletionCase{"FoldersOnlyForInto", {"partivo-cli", "restore", "x", "--into", ""}, "sub|"},
        CompletionCase{
            "ChecksumFilesForVerify", {"partivo-cli", "verify", ""}, "movie.sha256|sub|"},
        CompletionCase{"RecoveryDataForRepair", {"partivo-cli", "repair", ""}, "movie.par2|sub|"},
        CompletionCase{"RepairFlags", {"partivo-cli", "repair", "--"}, "--help|"},
        CompletionCase{"NothingForANumber", {"partivo-cli", "split", "a", "--size", ""}, ""},
        CompletionCase{"NothingForAnUnknownCommand", {"partivo-cli", "splt", ""}, ""}),
    [](const ::testing::TestParamInfo<CompletionCase>& row) {
        return std::string(row.param.name);
    });

}  // namespace
}  // namespace partivo
