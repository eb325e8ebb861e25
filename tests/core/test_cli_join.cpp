/*
 * Runs partivo-cli's join and restore in temporary folders and judges them by exit code, messages
 * and the bytes left on disk. A join writes the target and, unless told not to, an .ini beside it
 * that lists the inputs; restore reads that .ini to cut the target up again. Within a test, later
 * runs build on the files of earlier ones, so their order matters. A question that no flag answers
 * ends with exit code 2, as wrong usage does, while work that was refused or failed gives 1.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli_runner.h"
#include "core/text/encoding.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::CliResult;
using testing::Contains;
using testing::Exists;
using testing::PatternBytes;
using testing::ReadFile;
using testing::RunCliIn;
using testing::TempDir;
using testing::WriteFile;

// Joins three files, restores them into another folder and compares each with the bytes it started
// from.
TEST(CliJoin, JoinThenRestoreRoundTrip) {
    TempDir dir;
    // With a 64KB buffer the first and third inputs need more than one read, while the second, 5
    // bytes long, fits well inside one. Input borders and buffer borders therefore fall in
    // different places.
    const std::string a = PatternBytes(300000, 1);
    const std::string b = PatternBytes(5, 2);
    const std::string c = PatternBytes(70000, 3);
    WriteFile(dir / "a.part", a);
    WriteFile(dir / "b.part", b);
    WriteFile(dir / "c.part", c);
    CliResult join =
        RunCliIn(dir.path(), {"join", "all.bin", "a.part", "b.part", "c.part", "--buffer", "64KB"});
    ASSERT_EQ(join.exitCode, 0) << join.Output();
    EXPECT_TRUE(Contains(join.Output(), "3ファイル＋結合")) << join.Output();
    EXPECT_TRUE(Contains(join.Output(), "処理が終了しました。"));
    EXPECT_EQ(ReadFile(dir / "all.bin"), a + b + c);
    EXPECT_TRUE(Contains(ReadFile(dir / "all.ini"), "Count=3\r\n"));

    // The folder for --into has to exist beforehand; a missing one is a usage error, as
    // ErrorsAndUsage checks.
    ASSERT_EQ(::mkdir((dir / "back").c_str(), 0755), 0);
    CliResult restore = RunCliIn(dir.path(), {"restore", "all.ini", "--into", "back"});
    ASSERT_EQ(restore.exitCode, 0) << restore.Output();
    EXPECT_TRUE(Contains(restore.Output(), "3ファイル特殊復元"));
    EXPECT_EQ(ReadFile(dir / "back/a.part"), a);
    EXPECT_EQ(ReadFile(dir / "back/b.part"), b);
    EXPECT_EQ(ReadFile(dir / "back/c.part"), c);

    // Again into the same folder: without a terminal the overwrite question needs its flag.
    CliResult again = RunCliIn(dir.path(), {"restore", "all.ini", "--into", "back"});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_TRUE(Contains(again.Output(), "--overwrite")) << again.Output();
    // Without --into there is no folder to restore into.
    CliResult noFolder = RunCliIn(dir.path(), {"restore", "all.ini"});
    EXPECT_EQ(noFolder.exitCode, 2);
    EXPECT_TRUE(Contains(noFolder.Output(), "--into DIR")) << noFolder.Output();
}

// What a join with deletion wrote, a restore gives back, an empty input too; and an input listed
// twice is read at both places before it goes.
TEST(CliJoin, DeletionKeepsEmptyAndRepeatedInputsWhole) {
    TempDir dir;
    const std::string a = PatternBytes(3000, 7);
    const std::string c = PatternBytes(500, 8);
    WriteFile(dir / "a", a);
    WriteFile(dir / "e", "");
    WriteFile(dir / "c", c);
    CliResult join = RunCliIn(dir.path(), {"join", "J", "a", "e", "c", "--delete-joined"});
    ASSERT_EQ(join.exitCode, 0) << join.Output();
    EXPECT_EQ(ReadFile(dir / "J"), a + c);
    EXPECT_FALSE(Exists(dir / "e"));
    // An empty input adds no bytes to J, so this section is the only trace of it once e is
    // deleted. Restore depends on it to create the file again.
    EXPECT_TRUE(Contains(ReadFile(dir / "J.ini"), "[File2]\r\nName=e\r\nSize=0\r\n"));
    ASSERT_EQ(::mkdir((dir / "back").c_str(), 0755), 0);
    CliResult restore = RunCliIn(dir.path(), {"restore", "J.ini", "--into", "back"});
    ASSERT_EQ(restore.exitCode, 0) << restore.Output();
    EXPECT_EQ(ReadFile(dir / "back/a"), a);
    // Checked by itself, because the content to compare is empty and says little about whether the
    // file is there.
    EXPECT_TRUE(Exists(dir / "back/e"));
    EXPECT_EQ(ReadFile(dir / "back/e"), "");
    EXPECT_EQ(ReadFile(dir / "back/c"), c);

    WriteFile(dir / "x", a);
    WriteFile(dir / "y", c);
    // x must stay until its second place has been read. Deleting it right after the first would
    // leave K without the second 3000 bytes; whole, it has 3000 + 3000 + 500.
    CliResult twice = RunCliIn(dir.path(), {"join", "K", "x", "x", "y", "--delete-joined"});
    ASSERT_EQ(twice.exitCode, 0) << twice.Output();
    EXPECT_EQ(ReadFile(dir / "K"), a + a + c);
    EXPECT_FALSE(Exists(dir / "x"));
    EXPECT_FALSE(Exists(dir / "y"));
}

TEST(CliJoin, OverwriteResumeDeleteAndCombineDataFlags) {
    TempDir dir;
    const std::string a = PatternBytes(1000, 4);
    const std::string b = PatternBytes(2000, 5);
    WriteFile(dir / "a", a);
    WriteFile(dir / "b", b);
    // Looks like a join that was broken off: all 1000 bytes of a and the first 500 of b.
    WriteFile(dir / "out.bin", (a + b).substr(0, 1500));

    // No answer and a refusal are told apart: the unanswered question gives 2, an explicit "no"
    // gives 1.
    CliResult asked = RunCliIn(dir.path(), {"join", "out.bin", "a", "b"});
    EXPECT_EQ(asked.exitCode, 2) << asked.Output();
    CliResult no = RunCliIn(dir.path(), {"join", "out.bin", "a", "b", "--overwrite", "no"});
    EXPECT_EQ(no.exitCode, 1) << no.Output();
    // Neither of the two runs above may have shortened or extended the partial target, which the
    // resumed run starts from.
    EXPECT_EQ(ReadFile(dir / "out.bin").size(), 1500u);

    // Also mixes both spellings of a value, "--overwrite=yes" and "--resume yes", and puts flags
    // before the plain words.
    CliResult resumed =
        RunCliIn(dir.path(), {"join", "--overwrite=yes", "--resume", "yes", "--delete-joined",
                              "--no-combine-data", "out.bin", "a", "b"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.Output();
    EXPECT_EQ(ReadFile(dir / "out.bin"), a + b);
    EXPECT_FALSE(Exists(dir / "a"));
    EXPECT_FALSE(Exists(dir / "b"));
    EXPECT_FALSE(Exists(dir / "out.ini"));
    EXPECT_TRUE(Contains(resumed.Output(), "元ファイルを削除しています...a"));
}

TEST(CliJoin, ErrorsAndUsage) {
    TempDir dir;
    WriteFile(dir / "a", "1");
    // A missing input is found while working, so it gives 1 and not the usage code; no .ini may
    // remain that describes a join that never happened.
    CliResult missing = RunCliIn(dir.path(), {"join", "out.bin", "a", "gone"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(Contains(missing.Output(), "ファイル gone は開けません")) << missing.Output();
    EXPECT_FALSE(Exists(dir / "out.ini"));

    // The target is also an input here. It must be refused before the target is opened for
    // writing, since that could destroy the only copy of the data.
    CliResult itself = RunCliIn(dir.path(), {"join", "a", "a"});
    EXPECT_EQ(itself.exitCode, 1);
    EXPECT_TRUE(Contains(itself.Output(), "読み込み元のファイルなので")) << itself.Output();
    EXPECT_EQ(ReadFile(dir / "a"), "1");

    // These calls can be rejected from the command line alone or by a look at the named folder: no
    // input, a zero buffer, an unknown flag, a folder as input, nothing to restore and a missing
    // destination folder.
    EXPECT_EQ(RunCliIn(dir.path(), {"join", "out.bin"}).exitCode, 2);
    EXPECT_EQ(RunCliIn(dir.path(), {"join", "out.bin", "a", "--buffer", "0"}).exitCode, 2);
    EXPECT_EQ(RunCliIn(dir.path(), {"join", "out.bin", "a", "--bogus"}).exitCode, 2);
    EXPECT_EQ(RunCliIn(dir.path(), {"join", "out.bin", dir.path()}).exitCode, 2);
    EXPECT_EQ(RunCliIn(dir.path(), {"restore"}).exitCode, 2);
    EXPECT_EQ(RunCliIn(dir.path(), {"restore", "a", "--into", "no-such-folder"}).exitCode, 2);
    EXPECT_EQ(RunCliIn(dir.path(), {"join", "--help"}).exitCode, 0);

    // The count promises two billion sections and none follows. The command line is correct, so
    // the refusal is a failure, 1, and not a usage error.
    WriteFile(dir / "bad.ini", "[Target]\r\nName=x\r\nCount=2000000000\r\n");
    CliResult bad = RunCliIn(dir.path(), {"restore", "bad.ini", "--into", "."});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(Contains(bad.Output(), "対応していないファイル形式です。")) << bad.Output();
}

TEST(CliJoin, RestorePieceList) {
    TempDir dir;
    std::string name;
    // The list stores the name in CP932, while the file on disk has it in UTF-8, so restore must
    // convert it to find the piece.
    ASSERT_TRUE(EncodeCp932("部分.001", name));
    WriteFile(dir / "部分.001", "piece-one");
    WriteFile(dir / "p2", "|two");
    // The length is given because the literal holds zero bytes; without it the string would end at
    // the first one.
    std::string list("REZ\0\x02\0\0\0\x01\0T\x03\0r.b", 16);
    list += std::string(6, '\0');
    // Counts the encoded bytes, not characters: "部分.001" takes 4 + 4 = 8 in CP932, but would take
    // 10 in UTF-8.
    list += static_cast<char>(name.size());
    list += '\0' + name + std::string(6, '\0');
    list += std::string("\x02\0p2", 4) + std::string(6, '\0');
    WriteFile(dir / "list.rez", list);
    // A piece list takes the target file through --to, whereas an .ini takes a folder through
    // --into.
    CliResult restore = RunCliIn(dir.path(), {"restore", "list.rez", "--to", "whole.bin"});
    ASSERT_EQ(restore.exitCode, 0) << restore.Output();
    EXPECT_TRUE(Contains(restore.Output(), "結合中... 部分.001"));
    EXPECT_EQ(ReadFile(dir / "whole.bin"), "piece-one|two");
    CliResult noTarget = RunCliIn(dir.path(), {"restore", "list.rez"});
    EXPECT_EQ(noTarget.exitCode, 2);
    EXPECT_TRUE(Contains(noTarget.Output(), "--to FILE")) << noTarget.Output();
}

// A destination without room and no terminal to ask on: the message names the way each command
// takes its destination, never another command's flag.
TEST(CliJoin, FullDestinationNamesTheCommandsOwnFlag) {
    // 2^43 bytes, 8 TiB, as decimal text for the Size line of the .ini.
    const std::string huge = std::to_string(int64_t(1) << 43);  // more than any disk here
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* advice;
        const char* foreignFlag;
    } cases[] = {
        {"split", {"two", "big.bin", "--offset", "1KB", "--from-back"}, "--to で", "--into"},
        {"join", {"join", "out.bin", "big.bin"}, "結合先 OUT に空きのある", "--to"},
        {"restore", {"restore", "big.ini", "--into", "."}, "--into で", "--to"},
    };
    // Each command gets a new folder, so nothing left by one run can affect the next.
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir / "big.bin", "");
        // Extends the file without writing data, so on a file system with sparse files it takes
        // almost no space. The assertion stops the test where such a length isn't allowed.
        ASSERT_EQ(::truncate((dir / "big.bin").c_str(), int64_t(1) << 43), 0);
        // Only the restore row reads this. Its single part is as large as big.bin itself, so the
        // restore needs the full 8 TiB.
        WriteFile(dir / "big.ini",
                  "[Target]\r\nName=big.bin\r\nCount=1\r\n[File1]\r\nName=part.bin\r\n"
                  "Size=" +
                      huge + "\r\n");
        const CliResult result = RunCliIn(dir.path(), c.args);
        EXPECT_EQ(result.exitCode, 1) << c.name;
        EXPECT_TRUE(Contains(result.err, "保存先のディスクがいっぱいです。"))
            << c.name << result.err;
        EXPECT_TRUE(Contains(result.err, c.advice)) << c.name << result.err;
        // "--to" is not a part of "--into", so the restore row can demand one and forbid the
        // other.
        EXPECT_FALSE(Contains(result.err, c.foreignFlag)) << c.name << result.err;
    }
}

}  // namespace
}  // namespace partivo
