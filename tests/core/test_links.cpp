// A symbolic link at a path the program writes (planted there by someone else, or left dangling)
// never sends the new file where the link points: the link is an existing entry for the
// overwrite question, "no" leaves it alone, and "yes" replaces the link itself.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli_runner.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::CliResult;
using testing::PatternBytes;
using testing::ReadFile;
using testing::RunCliIn;
using testing::TempDir;
using testing::WriteFile;

struct LinkCase {
    const char* name;
    std::vector<std::string> args;  // run in the work folder, before --overwrite
    std::string linked;             // the written path that holds the planted link
    std::string expected;           // its bytes after "yes"
};

bool IsLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsRegular(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class LinkTarget : public ::testing::TestWithParam<LinkCase> {
  protected:
    void SetUp() override {
        WriteFile(work / "s.bin", PatternBytes(250));
        WriteFile(work / "a.dat", "first ");
        WriteFile(work / "b.dat", "second");
        // A combine-data file for the restore case, made by a join in a folder of its own.
        ASSERT_EQ(::mkdir((work / "joined").c_str(), 0755), 0);
        ASSERT_EQ(RunCliIn(work.path(), {"join", "joined/all.bin", "a.dat", "b.dat"}).exitCode, 0);
        ASSERT_EQ(::mkdir((work / "out").c_str(), 0755), 0);
    }

    TempDir work;
    TempDir outside;  // where the planted links point
};

TEST_P(LinkTarget, NoKeepsTheLinkAndYesReplacesIt) {
    const LinkCase& row = GetParam();
    const std::string victim = outside / "victim";
    ASSERT_EQ(::symlink(victim.c_str(), (work / row.linked).c_str()), 0);

    std::vector<std::string> args = row.args;
    args.insert(args.end(), {"--overwrite", "no"});
    RunCliIn(work.path(), args);
    EXPECT_TRUE(IsLink(work / row.linked)) << "a link counts as an existing file";
    EXPECT_FALSE(testing::Exists(victim)) << "nothing is written through the link";

    args = row.args;
    args.insert(args.end(), {"--overwrite", "yes"});
    const CliResult yes = RunCliIn(work.path(), args);
    EXPECT_EQ(yes.exitCode, 0) << yes.Output();
    EXPECT_TRUE(IsRegular(work / row.linked)) << "yes replaces the link itself";
    EXPECT_EQ(ReadFile(work / row.linked), row.expected);
    EXPECT_FALSE(testing::Exists(victim)) << "nothing is written through the link";
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkTarget,
    ::testing::Values(LinkCase{"piece",
                               {"split", "s.bin", "--size", "100", "--to", "out/s.bat"},
                               "out/s.001",
                               PatternBytes(250).substr(100, 100)},
                      LinkCase{"batch",
                               {"split", "s.bin", "--size", "100", "--to", "out/s.bat"},
                               "out/s.bat",
                               "COPY /B \"s.000\"+\"s.001\"+\"s.002\" \"s.bin\"\r\n"},
                      LinkCase{"join_target",
                               {"join", "out/all.bin", "a.dat", "b.dat"},
                               "out/all.bin",
                               "first second"},
                      LinkCase{"restore_output",
                               {"restore", "joined/all.ini", "--into", "out"},
                               "out/b.dat",
                               "second"}),
    [](const ::testing::TestParamInfo<LinkCase>& row) { return std::string(row.param.name); });

// Resuming a half-written piece continues the regular file there, never a file behind a link.
TEST(LinkTargetResume, AShortLinkedTargetIsReplacedNotContinued) {
    TempDir work;
    TempDir outside;
    WriteFile(work / "s.bin", PatternBytes(250));
    WriteFile(outside / "half", "xx");
    ASSERT_EQ(::symlink((outside / "half").c_str(), (work / "s.000").c_str()), 0);

    const CliResult result = RunCliIn(
        work.path(),
        {"split", "s.bin", "--size", "100", "--overwrite", "yes", "--resume", "yes", "--no-batch"});
    EXPECT_EQ(result.exitCode, 0) << result.Output();
    EXPECT_TRUE(IsRegular(work / "s.000"));
    EXPECT_EQ(ReadFile(work / "s.000"), PatternBytes(250).substr(0, 100));
    EXPECT_EQ(ReadFile(outside / "half"), "xx");
}

}  // namespace
}  // namespace partivo
