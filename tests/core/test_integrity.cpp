// The checksum file, verify, the restore script and the split's --checksum and --sh-script.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "core/io/checksum_file.h"
#include "core/io/run_error.h"
#include "core/io/sha256.h"
#include "core/io/slice_hasher.h"
#include "core/run/host.h"
#include "core/split/shell_script.h"
#include "core/text/messages.h"
#include "core/text/paths.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::CliResult;
using testing::Exists;
using testing::PatternBytes;
using testing::ReadFile;
using testing::RunCli;
using testing::Shell;
using testing::TempDir;
using testing::WriteFile;

void FlipByte(const std::string& path, int64_t at) {
    std::string bytes = ReadFile(path);
    bytes[static_cast<size_t>(at)] = static_cast<char>(bytes[static_cast<size_t>(at)] ^ 0x5A);
    WriteFile(path, bytes);
}

TEST(Sha256, KnownDigests) {
    struct Case {
        std::string bytes;
        std::string digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Sha256Hex(c.bytes), c.digest);

    // Fed in uneven parts, and started over after Finish.
    Sha256 hasher;
    const std::string million(1000000, 'a');
    for (size_t at = 0; at < million.size(); at += 77777)
        hasher.Update(million.data() + at,
                      static_cast<int64_t>(std::min<size_t>(77777, million.size() - at)));
    EXPECT_EQ(hasher.Finish(), cases[2].digest);
    hasher.Update("abc", 3);
    EXPECT_EQ(hasher.Finish(), cases[1].digest);
}

TEST(SliceHasher, PartsAndWholeMatchTheirBytes) {
    // Parts of 0 bytes, of less than a slice, of many slices; more slices than buffers.
    const std::vector<std::string> parts = {PatternBytes(0), PatternBytes(5, 1),
                                            PatternBytes(100000, 2), PatternBytes(0, 3),
                                            PatternBytes(4096 * 9 + 17, 4)};
    SliceHasher hasher(4096, true);
    std::string all;
    for (const std::string& part : parts) {
        for (size_t at = 0; at < part.size(); at += 4096) {
            const size_t n = std::min<size_t>(4096, part.size() - at);
            char* buffer = hasher.NextBuffer();
            std::copy(part.data() + at, part.data() + at + n, buffer);
            hasher.Submit(static_cast<int64_t>(n));
        }
        hasher.EndPart();
        all += part;
    }
    const std::vector<std::string> digests = hasher.PartDigests();
    ASSERT_EQ(digests.size(), parts.size());
    for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(digests[i], Sha256Hex(parts[i])) << i;
    EXPECT_EQ(hasher.WholeDigest(), Sha256Hex(all));
}

TEST(ChecksumFile, LinesReadBackAsWritten) {
    const std::string d(64, 'a');
    struct Case {
        const char* label;
        std::string name;
        std::string line;
    };
    const Case cases[] = {
        {"plain", "movie.000", d + "  movie.000\n"},
        {"spaces and quotes", "a 'b' \"c\".001", d + "  a 'b' \"c\".001\n"},
        {"japanese", "動画 ファイル.002", d + "  動画 ファイル.002\n"},
        {"backslash", "c\\d", "\\" + d + "  c\\\\d\n"},
        {"line feed", "e\nf", "\\" + d + "  e\\nf\n"},
        {"carriage return", "g\rh", "\\" + d + "  g\\rh\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ChecksumLine({d, c.name}), c.line);
        const ChecksumList list = ParseChecksumText(c.line);
        ASSERT_EQ(list.entries.size(), 1u);
        EXPECT_EQ(list.entries[0].name, c.name);
        EXPECT_EQ(list.entries[0].digest, d);
        EXPECT_EQ(list.badLines, 0);
    }
}

TEST(ChecksumFile, OutsideFilesAreReducedOrRefused) {
    const std::string d(64, 'b');
    const std::string upper(64, 'B');
    const std::string text = d + "  ./x.000\n" +           // a folder part is cut off
                             d + "  ../../etc/passwd\n" +  // never outside the folder
                             upper + " *bin.001\n" +       // binary mark, digest lowered
                             d + "  y.002\r\n" +           // CR LF line end
                             "\n" +                        // blank: skipped
                             d + "  ..\n" +                // refused
                             d + "  sub/\n" +              // no name left
                             d.substr(1) + "  short\n" +   // 63 digits
                             d + " one-space\n" +          // wrong separator
                             "\\" + d + "  bad\\qescape\n" + "# comment\n";
    const ChecksumList list = ParseChecksumText(text);
    ASSERT_EQ(list.entries.size(), 4u);
    EXPECT_EQ(list.entries[0].name, "x.000");
    EXPECT_EQ(list.entries[1].name, "passwd");
    EXPECT_EQ(list.entries[2].name, "bin.001");
    EXPECT_EQ(list.entries[2].digest, d);
    EXPECT_EQ(list.entries[3].name, "y.002");
    EXPECT_EQ(list.badLines, 6);
}

// The message of a reader's refusal, or "" when it read the file.
std::string ChecksumRefusal(const std::string& path) {
    try {
        ReadChecksumFile(path);
        return "";
    } catch (const RunError& error) {
        return error.what();
    }
}

TEST(ChecksumFile, ReaderRefusesWhatIsNoSmallRegularFile) {
    TempDir dir;
    // Each refusal says why, as every reader of outside files does.
    EXPECT_EQ(ChecksumRefusal(dir / "missing.sha256"),
              text::CannotOpen(dir / "missing.sha256", ENOENT));
    EXPECT_EQ(ChecksumRefusal(dir.path()), text::CannotOpen(dir.path(), EISDIR));
    ASSERT_EQ(::mkfifo((dir / "fifo.sha256").c_str(), 0600), 0);
    // Looked at before it is opened, and never waited on.
    EXPECT_EQ(ChecksumRefusal(dir / "fifo.sha256"), text::NotRegularFile(dir / "fifo.sha256"));
    WriteFile(dir / "big.sha256", std::string(static_cast<size_t>(kChecksumFileLimit) + 1, '\n'));
    EXPECT_THROW(ReadChecksumFile(dir / "big.sha256"), RunError);
}

struct SplitKindCase {
    const char* label;
    std::vector<std::string> args;  // after the source
    size_t pieces;
};

class ChecksumSplitTest : public ::testing::TestWithParam<SplitKindCase> {};

// Every split kind writes NAME.sha256 that GNU sha256sum reads: the pieces before a join, then
// the pieces and the rebuilt file.
TEST_P(ChecksumSplitTest, Sha256sumChecksPiecesThenTheRebuiltFile) {
    TempDir dir;
    const std::string source = PatternBytes(300000, 7);
    WriteFile(dir / "movie.avi", source);
    std::vector<std::string> args = {GetParam().args[0], dir / "movie.avi"};
    args.insert(args.end(), GetParam().args.begin() + 1, GetParam().args.end());
    args.push_back("--checksum");
    args.push_back("--buffer");
    args.push_back("10000B");  // many chunks per piece, slices smaller than the hashing's own
    const CliResult result = RunCli(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;

    const ChecksumList list = ReadChecksumFile(dir / "movie.sha256");
    ASSERT_EQ(list.entries.size(), GetParam().pieces + 1);
    EXPECT_EQ(list.entries.back().name, "movie.avi");
    EXPECT_EQ(list.entries.back().digest, Sha256Hex(source));
    EXPECT_EQ(list.entries.front().name, "movie.000");
    EXPECT_FALSE(Exists(dir / "movie.sh"));  // only what was asked for

    ::unlink((dir / "movie.avi").c_str());
    std::string out;
    EXPECT_EQ(Shell(dir.path(), "sha256sum -c --ignore-missing movie.sha256", &out), 0) << out;
    EXPECT_EQ(Shell(dir.path(), "sha256sum -c movie.sha256", &out), 1) << out;  // not rebuilt yet
    std::string pieces;
    for (size_t i = 0; i + 1 < list.entries.size(); ++i) pieces += " " + list.entries[i].name;
    ASSERT_EQ(Shell(dir.path(), "cat" + pieces + " > movie.avi"), 0);
    EXPECT_EQ(Shell(dir.path(), "sha256sum -c movie.sha256", &out), 0) << out;
    EXPECT_NE(out.find("movie.avi: OK"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ChecksumSplitTest,
    ::testing::Values(SplitKindCase{"normal", {"split", "--size", "100KB"}, 3},
                      SplitKindCase{"equal", {"equal", "--count", "7"}, 7},
                      SplitKindCase{"two_part", {"two", "--offset", "1000B", "--from-back"}, 2}),
    [](const ::testing::TestParamInfo<SplitKindCase>& row) { return row.param.label; });

TEST(ChecksumSplit, OffByDefaultAndFollowsTheBatchPathWithoutTheBatch) {
    TempDir dir;
    WriteFile(dir / "a.bin", PatternBytes(5000));
    ASSERT_EQ(RunCli({"split", dir / "a.bin", "--size", "2KB"}).exitCode, 0);
    EXPECT_FALSE(Exists(dir / "a.sha256"));
    EXPECT_FALSE(Exists(dir / "a.sh"));

    ASSERT_EQ(::mkdir((dir / "out").c_str(), 0755), 0);
    const CliResult result = RunCli({"split", dir / "a.bin", "--size", "2KB", "--no-batch",
                                     "--checksum", "--sh-script", "--to", dir / "out/set.bat"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_FALSE(Exists(dir / "out/set.bat"));
    const ChecksumList list = ReadChecksumFile(dir / "out/set.sha256");
    ASSERT_EQ(list.entries.size(), 4u);
    EXPECT_EQ(list.entries[2].name, "set.002");
    EXPECT_EQ(list.entries[3].name, "a.bin");
    EXPECT_TRUE(Exists(dir / "out/set.sh"));
}

// With the source's extension kept, every file written for the receiving side names the pieces
// the run made: the batch line, the checksum file (checked by sha256sum) and the restore script,
// which rebuilds the source.
TEST(ChecksumSplit, KeptExtensionNamesEveryFileAfterThePieces) {
    TempDir dir;
    const std::string source = PatternBytes(5000, 3);
    WriteFile(dir / "movie.avi", source);
    const CliResult result = RunCli({"split", dir / "movie.avi", "--size", "2KB",
                                     "--keep-extension", "--checksum", "--sh-script"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_FALSE(Exists(dir / "movie.avi.000"));
    EXPECT_EQ(ReadFile(dir / "movie.bat"),
              "COPY /B \"movie.avi.001\"+\"movie.avi.002\"+\"movie.avi.003\" \"movie.avi\"\r\n");
    const ChecksumList list = ReadChecksumFile(dir / "movie.sha256");
    ASSERT_EQ(list.entries.size(), 4u);
    EXPECT_EQ(list.entries[0].name, "movie.avi.001");
    EXPECT_EQ(list.entries[2].name, "movie.avi.003");
    EXPECT_EQ(list.entries[3].name, "movie.avi");
    ::unlink((dir / "movie.avi").c_str());
    std::string out;
    EXPECT_EQ(Shell(dir.path(), "sha256sum -c --ignore-missing movie.sha256", &out), 0) << out;
    EXPECT_EQ(Shell(dir.path(), "sh ./movie.sh", &out), 0) << out;
    EXPECT_TRUE(ReadFile(dir / "movie.avi") == source);

    // An initial number given is kept.
    ASSERT_EQ(RunCli({"split", dir / "movie.avi", "--size", "3KB", "--keep-extension", "--ext-init",
                      "5", "--to", dir / "b.bat"})
                  .exitCode,
              0);
    EXPECT_EQ(ReadFile(dir / "b.bat"), "COPY /B \"b.avi.005\"+\"b.avi.006\" \"movie.avi\"\r\n");
}

// A piece the run did not write (kept at the overwrite question) is not claimed: no checksum
// file, and the log says why.
TEST(ChecksumSplit, SkippedPieceGivesNoChecksumFile) {
    TempDir dir;
    WriteFile(dir / "a.bin", PatternBytes(5000));
    WriteFile(dir / "a.001", "someone else's");
    WriteFile(dir / "a.sha256", "old");
    const CliResult result =
        RunCli({"split", dir / "a.bin", "--size", "2KB", "--checksum", "--overwrite", "no"});
    // The kept piece is not the source's: the run ends with the warning, not as a success.
    ASSERT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(testing::Contains(
        result.err, "そのまま残した分割ファイル " + (dir / "a.001") + " が元ファイルと一致しない"))
        << result.err;
    EXPECT_EQ(ReadFile(dir / "a.sha256"), "old");
    EXPECT_NE(result.out.find("分割ファイル a.001 はこの処理で書き込んでいないので、"
                              "チェックサムファイルは作成しません。"),
              std::string::npos)
        << result.out;
}

// A piece continued from bytes that compared equal is claimed like one written whole: its digest
// comes from the source's bytes read to compare them.
TEST(ChecksumSplit, ResumedPieceIsHashedToo) {
    TempDir dir;
    const std::string source = PatternBytes(5000);
    WriteFile(dir / "a.bin", source);
    WriteFile(dir / "a.001", source.substr(2048, 1000));
    const CliResult result = RunCli({"split", dir / "a.bin", "--size", "2KB", "--checksum",
                                     "--overwrite", "yes", "--resume", "yes"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const ChecksumList list = ReadChecksumFile(dir / "a.sha256");
    ASSERT_EQ(list.entries.size(), 4u);
    EXPECT_EQ(list.entries[1].digest, Sha256Hex(source.substr(2048, 2048)));
    EXPECT_EQ(list.entries[3].digest, Sha256Hex(source));
}

// Resuming a set: the pieces found whole are compared and used with no question, counted as
// written (their digests in the checksum file, the source deleted once every piece is there);
// only the half-written one is asked about.
TEST(ChecksumSplit, WholePiecesOfAnEarlierRunAreUsedWithoutAQuestion) {
    TempDir dir;
    const std::string source = PatternBytes(9000, 5);
    WriteFile(dir / "a.bin", source);
    ASSERT_EQ(RunCli({"split", dir / "a.bin", "--size", "2KB", "--checksum"}).exitCode, 0);
    const std::string fresh = ReadFile(dir / "a.sha256");
    ::unlink((dir / "a.sha256").c_str());
    ::unlink((dir / "a.004").c_str());
    ::truncate((dir / "a.003").c_str(), 100);
    // One byte off in a piece of the right size: that one is asked about, and rewritten.
    FlipByte(dir / "a.001", 7);
    // Without a terminal a question would end the run with exit 2: the flags answer the two
    // pieces that are not whole, nothing else is asked.
    const CliResult result = RunCli({"split", dir / "a.bin", "--size", "2KB", "--checksum",
                                     "--overwrite", "yes", "--resume", "yes", "--delete-source"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(dir / "a.sha256"), fresh);
    EXPECT_FALSE(Exists(dir / "a.bin"));
    for (const char* name : {"a.000", "a.002"})
        EXPECT_TRUE(testing::Contains(result.out, "既存の分割ファイル " + (dir / name) +
                                                      " は元ファイルの同じ範囲と一致したので"))
            << result.out;
    EXPECT_FALSE(testing::Contains(result.out, "既存の分割ファイル " + (dir / "a.001")));
    std::string joined;
    for (const char* name : {"a.000", "a.001", "a.002", "a.003", "a.004"})
        joined += ReadFile(dir / name);
    EXPECT_EQ(joined, source);
}

TEST(Verify, NamesTheFileThatDiffersAndListsMissingOnes) {
    TempDir dir;
    WriteFile(dir / "m v.bin", PatternBytes(700000, 3));
    ASSERT_EQ(RunCli({"split", dir / "m v.bin", "--size", "300KB", "--checksum"}).exitCode, 0);
    ::unlink((dir / "m v.bin").c_str());

    CliResult result = RunCli({"verify", dir / "m v.sha256"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("検証済み... m v.002"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("ファイル m v.bin がないので、検査していません。"), std::string::npos)
        << result.out;

    FlipByte(dir / "m v.001", 123456);
    result = RunCli({"verify", dir / "m v.sha256"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("ファイル m v.001 はチェックサムと一致しません。"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("検証済み... m v.000"), std::string::npos) << result.out;

    // Nothing left to check is no success.
    for (const char* name : {"m v.000", "m v.001", "m v.002"}) ::unlink((dir / name).c_str());
    result = RunCli({"verify", dir / "m v.sha256"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("検査できたファイルがありません。"), std::string::npos) << result.err;

    EXPECT_EQ(RunCli({"verify", dir / "none.sha256"}).exitCode, 1);
    EXPECT_EQ(RunCli({"verify"}).exitCode, 2);
}

struct CutChecksumCase {
    const char* name;
    std::function<std::string(const std::string& text)> damage;  // the checksum file's new text
};

void PrintTo(const CutChecksumCase& c, std::ostream* os) { *os << c.name; }

class VerifyDamagedListTest : public ::testing::TestWithParam<CutChecksumCase> {};

// A checksum file cut short keeps its first lines, and each of them still matches its file: the
// line that cannot be read fails the check, and says so.
TEST_P(VerifyDamagedListTest, ALineThatListsNothingFailsTheCheck) {
    TempDir dir;
    WriteFile(dir / "c.bin", PatternBytes(700000, 6));
    ASSERT_EQ(RunCli({"split", dir / "c.bin", "--size", "300KB", "--checksum"}).exitCode, 0);
    const std::string sums = dir / "c.sha256";
    WriteFile(sums, GetParam().damage(ReadFile(sums)));

    const CliResult result = RunCli({"verify", sums});
    EXPECT_EQ(result.exitCode, 1) << result.Output();
    EXPECT_NE(result.out.find("検証済み... c.000"), std::string::npos) << result.out;
    EXPECT_NE(
        result.err.find("チェックサムファイル " + sums + " に読み取れない行が 1 行あります。"),
        std::string::npos)
        << result.err;
}

INSTANTIATE_TEST_SUITE_P(Damage, VerifyDamagedListTest,
                         ::testing::Values(CutChecksumCase{"cut_inside_the_second_line",
                                                           [](const std::string& text) {
                                                               return text.substr(
                                                                   0, text.find('\n') + 30);
                                                           }},
                                           CutChecksumCase{"a_line_of_no_checksum",
                                                           [](const std::string& text) {
                                                               return text +
                                                                      "not a checksum line\n";
                                                           }}),
                         [](const ::testing::TestParamInfo<CutChecksumCase>& row) {
                             return std::string(row.param.name);
                         });

// Names a shell would act on if they were ever outside single quotes.
const char* const kHostileNames[] = {"it's a 'quoted' file.bin", "$(touch PWNED-dollar).bin",
                                     "`touch PWNED-tick`.bin",
                                     "動画 ファイル; touch PWNED-semi.bin", "-n dash \\ back.bin"};

TEST(RestoreScript, RebuildsHostileNamesInAFolderOfOnlyThePieces) {
    for (const char* name : kHostileNames) {
        SCOPED_TRACE(name);
        TempDir dir;
        ASSERT_EQ(::mkdir((dir / "made").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((dir / "carried").c_str(), 0755), 0);
        const std::string source = PatternBytes(250000, 9);
        WriteFile(dir / ("made/" + std::string(name)), source);
        const CliResult result = RunCli({"split", dir / ("made/" + std::string(name)), "--size",
                                         "100KB", "--checksum", "--sh-script", "--no-batch"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string base = ChangeExtension(name, "");
        const std::vector<std::string> carried = {base + ".000", base + ".001", base + ".002",
                                                  base + ".sha256", base + ".sh"};
        for (const std::string& file : carried)
            WriteFile(dir / ("carried/" + file), ReadFile(dir / ("made/" + file)));
        const std::string folder = dir / "carried/";

        // A changed byte: named, non-zero, nothing put in place, no temporary left.
        FlipByte(folder + base + ".001", 5);
        std::string out;
        EXPECT_EQ(Shell(folder, "sh ./" + ShellQuoted(base + ".sh"), &out), 1) << out;
        EXPECT_NE(out.find("ファイル " + base + ".001 はチェックサムと一致しません。"),
                  std::string::npos)
            << out;
        FlipByte(folder + base + ".001", 5);

        // Run from elsewhere, by its path: it works in its own folder.
        EXPECT_EQ(Shell(dir.path(), "sh " + ShellQuoted(folder + base + ".sh"), &out), 0) << out;
        EXPECT_TRUE(ReadFile(folder + name) == source);
        // The folder holds the five files and the rebuilt one: no temporary, nothing a name ran.
        std::string count;
        Shell(folder, "ls -A | wc -l", &count);
        EXPECT_EQ(count, "6\n");
        for (const char* made : {"PWNED-dollar", "PWNED-tick", "PWNED-semi.bin"})
            EXPECT_FALSE(Exists(folder + made) || Exists(dir / made)) << made;
    }
}

struct OnePassCase {
    const char* name;
    const char* shell;  // runs the script
    const char* tool;   // the only SHA-256 tool on PATH
};

void PrintTo(const OnePassCase& c, std::ostream* os) { *os << c.name; }

// The first of the folders a program lies in on these systems; empty when none has it.
std::string FindProgram(const std::string& name) {
    for (const char* folder : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
        if (::access((folder + name).c_str(), X_OK) == 0) return folder + name;
    }
    return std::string();
}

class RestoreScriptOnePassTest : public ::testing::TestWithParam<OnePassCase> {};

// The tool runs once for all the pieces and once for the rebuilt file, whatever the count of
// pieces: a run per piece, each reading the whole checksum file, took minutes for ten thousand.
// The name holds what a shell or the tools could stumble on: quotes, $(...), backticks, a line
// break, a backslash and bytes that are no UTF-8.
TEST_P(RestoreScriptOnePassTest, OneRunOfTheToolChecksEveryPiece) {
    const OnePassCase& c = GetParam();
    const std::string tool = FindProgram(c.tool);
    if (::access(c.shell, X_OK) != 0 || tool.empty())
        GTEST_SKIP() << c.shell << " or " << c.tool << " is not installed";
    TempDir dir;
    // PATH holds only what the script needs, with the tool behind a wrapper that counts its runs.
    ASSERT_EQ(::mkdir((dir / "tools").c_str(), 0755), 0);
    for (const char* program : {"awk", "cat", "grep", "mv", "rm"}) {
        const std::string found = FindProgram(program);
        ASSERT_FALSE(found.empty()) << program;
        ASSERT_EQ(::symlink(found.c_str(), (dir / ("tools/" + std::string(program))).c_str()), 0);
    }
    const std::string runs = dir / "runs";
    const std::string wrapper = dir / ("tools/" + std::string(c.tool));
    WriteFile(wrapper, "#!/bin/sh\nprintf 'run\\n' >> " + ShellQuoted(runs) + "\nexec " +
                           ShellQuoted(tool) + " \"$@\"\n");
    ASSERT_EQ(::chmod(wrapper.c_str(), 0755), 0);

    const std::string stem = "it's $(touch PWNED-dollar) `touch PWNED-tick`\nline \\ \xff\xfe";
    const std::string source = PatternBytes(12 * 1000 + 7, 12);
    WriteFile(dir / (stem + ".bin"), source);
    const CliResult split = RunCli({"split", dir / (stem + ".bin"), "--size", "1000B", "--checksum",
                                    "--sh-script", "--no-batch"});
    ASSERT_EQ(split.exitCode, 0) << split.err;
    ::unlink((dir / (stem + ".bin")).c_str());
    const std::string run =
        "PATH=" + ShellQuoted(dir / "tools") + " " + c.shell + " ./" + ShellQuoted(stem + ".sh");

    // A changed piece: named, nothing put in place, the pieces checked by one run.
    FlipByte(dir / (stem + ".007"), 10);
    std::string out;
    EXPECT_EQ(Shell(dir.path(), run, &out), 1) << out;
    EXPECT_NE(out.find("ファイル " + stem + ".007 はチェックサムと一致しません。"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("ファイル " + stem + ".006 は正常です。"), std::string::npos) << out;
    EXPECT_FALSE(Exists(dir / (stem + ".bin")));
    EXPECT_EQ(ReadFile(runs), "run\n");
    FlipByte(dir / (stem + ".007"), 10);

    ::unlink(runs.c_str());
    EXPECT_EQ(Shell(dir.path(), run, &out), 0) << out;
    EXPECT_TRUE(ReadFile(dir / (stem + ".bin")) == source);
    EXPECT_EQ(ReadFile(runs), "run\nrun\n") << "one run for the 13 pieces, one for the file";
    for (const char* made : {"PWNED-dollar", "PWNED-tick"}) EXPECT_FALSE(Exists(dir / made));
}

INSTANTIATE_TEST_SUITE_P(Shells, RestoreScriptOnePassTest,
                         ::testing::Values(OnePassCase{"dash_sha256sum", "/bin/dash", "sha256sum"},
                                           OnePassCase{"bash_sha256sum", "/bin/bash", "sha256sum"},
                                           OnePassCase{"dash_shasum", "/bin/dash", "shasum"},
                                           OnePassCase{"bash_shasum", "/bin/bash", "shasum"}),
                         [](const ::testing::TestParamInfo<OnePassCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(RestoreScript, MissingPieceRefusesAndNoChecksumRestoresSayingSo) {
    TempDir dir;
    const std::string source = PatternBytes(250000, 4);
    WriteFile(dir / "x.bin", source);
    ASSERT_EQ(
        RunCli({"split", dir / "x.bin", "--size", "100KB", "--checksum", "--sh-script"}).exitCode,
        0);
    ::unlink((dir / "x.bin").c_str());
    std::string out;

    ::rename((dir / "x.002").c_str(), (dir / "x.002.away").c_str());
    EXPECT_EQ(Shell(dir.path(), "sh x.sh", &out), 1);
    EXPECT_NE(out.find("ファイル x.002 がありません。"), std::string::npos) << out;
    EXPECT_FALSE(Exists(dir / "x.bin"));
    ::rename((dir / "x.002.away").c_str(), (dir / "x.002").c_str());

    // A piece that matches its line but not its place: the rebuilt file is checked too.
    ::unlink((dir / "x.sha256").c_str());
    EXPECT_EQ(Shell(dir.path(), "sh x.sh", &out), 0) << out;
    EXPECT_NE(out.find("チェックサムファイル x.sha256 がないので、検査せずに復元します。"),
              std::string::npos)
        << out;
    EXPECT_TRUE(ReadFile(dir / "x.bin") == source);

    // An existing file of the source's name is never replaced.
    EXPECT_EQ(Shell(dir.path(), "sh x.sh", &out), 1);
    EXPECT_NE(out.find("ファイル x.bin は既にあるので、復元しません。"), std::string::npos) << out;
}

// Pieces that cat and the checksum tool would take for standard input or an option, and a split
// of an empty source (no pieces at all), rebuild their file with the check on. Standard input
// holds other bytes, so a piece read from it shows.
TEST(RestoreScript, PiecesNamedLikeStdinOrOptionsAndNoPiecesAtAll) {
    const struct {
        const char* name;
        std::vector<std::string> pieces;
    } cases[] = {
        {"stdin_and_options", {"-", "--version", "-n"}},
        {"empty_source", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string source;
        std::vector<ChecksumEntry> entries;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const std::string bytes = PatternBytes(1000 + static_cast<int64_t>(i), int(i) + 20);
            WriteFile(dir / c.pieces[i], bytes);
            source += bytes;
            entries.push_back({Sha256Hex(bytes), c.pieces[i]});
        }
        entries.push_back({Sha256Hex(source), "out.bin"});
        WriteFile(dir / "out.sha256", ChecksumFileText(entries));
        WriteFile(dir / "out.sh", RestoreScriptText(c.pieces, "out.bin", "out.sha256"));
        std::string out;
        EXPECT_EQ(Shell(dir.path(), "printf 'not a piece' | sh ./out.sh", &out), 0) << out;
        ASSERT_TRUE(Exists(dir / "out.bin")) << out;
        EXPECT_TRUE(ReadFile(dir / "out.bin") == source);
        EXPECT_NE(out.find("ファイル out.bin を復元しました。"), std::string::npos) << out;
    }
    // The split of an empty source writes that script.
    TempDir dir;
    WriteFile(dir / "empty.bin", "");
    ASSERT_EQ(RunCli({"split", dir / "empty.bin", "--size", "100KB", "--checksum", "--sh-script"})
                  .exitCode,
              0);
    ::unlink((dir / "empty.bin").c_str());
    std::string out;
    EXPECT_EQ(Shell(dir.path(), "sh empty.sh", &out), 0) << out;
    EXPECT_TRUE(Exists(dir / "empty.bin"));
    EXPECT_EQ(ReadFile(dir / "empty.bin"), "");
}

TEST(RestoreScript, TheRebuiltFileIsCheckedAgainstTheSourceLine) {
    TempDir dir;
    WriteFile(dir / "y.bin", PatternBytes(250000, 5));
    ASSERT_EQ(
        RunCli({"split", dir / "y.bin", "--size", "100KB", "--checksum", "--sh-script"}).exitCode,
        0);
    ::unlink((dir / "y.bin").c_str());
    // Every piece right, the source line wrong (a different file of that name).
    std::string sums = ReadFile(dir / "y.sha256");
    const size_t last = sums.rfind("  y.bin");
    sums.replace(last - 64, 64, std::string(64, 'f'));
    WriteFile(dir / "y.sha256", sums);
    std::string out;
    EXPECT_EQ(Shell(dir.path(), "sh y.sh", &out), 1) << out;
    EXPECT_NE(out.find("ファイル y.bin はチェックサムと一致しません。"), std::string::npos) << out;
    EXPECT_FALSE(Exists(dir / "y.bin"));
    std::string listing;
    Shell(dir.path(), "ls -A", &listing);
    EXPECT_EQ(listing.find(".tmp"), std::string::npos) << listing;
}

}  // namespace
}  // namespace partivo

namespace partivo {
namespace {

// Pieces of movie.avi with movie.sha256 beside them, the source itself removed.
std::string SplitWithChecksum(const TempDir& dir) {
    const std::string source = PatternBytes(700000, 11);
    WriteFile(dir / "movie.avi", source);
    const CliResult split =
        RunCli({"split", dir / "movie.avi", "--size", "300KB", "--checksum", "--no-batch"});
    EXPECT_EQ(split.exitCode, 0) << split.err;
    ::unlink((dir / "movie.avi").c_str());
    return source;
}

TEST(JoinVerification, VerifiesEachInputAndTheRebuiltSource) {
    TempDir dir;
    const std::string source = SplitWithChecksum(dir);
    const CliResult result = RunCli({"join", dir / "movie.avi", dir / "movie.000",
                                     dir / "movie.001", dir / "movie.002", "--delete-joined"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* name : {"movie.000", "movie.001", "movie.002", "movie.avi"})
        EXPECT_NE(result.out.find(std::string("検証済み... ") + name), std::string::npos) << name;
    EXPECT_NE(result.out.find("チェックサムファイル movie.sha256 で検証します。"),
              std::string::npos);
    EXPECT_TRUE(ReadFile(dir / "movie.avi") == source);
    EXPECT_FALSE(Exists(dir / "movie.000") || Exists(dir / "movie.001") ||
                 Exists(dir / "movie.002"));
}

struct JoinFaultCase {
    const char* label;
    std::vector<std::string> inputs;  // in join order
    std::string target;
    std::string named;  // the file the message names
    bool changeByte;    // movie.001 changed after the split
};

class JoinVerificationFaultTest : public ::testing::TestWithParam<JoinFaultCase> {};

// A changed byte stops the join at that file; pieces joined in the wrong order each match but
// the rebuilt source does not. Either way nothing is deleted and no combine data is written.
TEST_P(JoinVerificationFaultTest, StopsNamingTheFileAndDeletesNothing) {
    TempDir dir;
    SplitWithChecksum(dir);
    if (GetParam().changeByte) FlipByte(dir / "movie.001", 299999);
    std::vector<std::string> args = {"join", dir / GetParam().target};
    for (const std::string& input : GetParam().inputs) args.push_back(dir / input);
    args.push_back("--delete-joined");
    const CliResult result = RunCli(args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("ファイル " + GetParam().named + " はチェックサムと一致しません。"),
              std::string::npos)
        << result.err;
    for (const char* name : {"movie.000", "movie.001", "movie.002"})
        EXPECT_TRUE(Exists(dir / name)) << name;
    EXPECT_FALSE(Exists(ChangeExtension(dir / GetParam().target, ".ini")));
}

INSTANTIATE_TEST_SUITE_P(Faults, JoinVerificationFaultTest,
                         ::testing::Values(JoinFaultCase{"changed_byte",
                                                         {"movie.000", "movie.001", "movie.002"},
                                                         "out.bin",
                                                         "movie.001",
                                                         true},
                                           JoinFaultCase{"wrong_order",
                                                         {"movie.001", "movie.000", "movie.002"},
                                                         "movie.avi",
                                                         "movie.avi",
                                                         false}),
                         [](const ::testing::TestParamInfo<JoinFaultCase>& row) {
                             return row.param.label;
                         });

struct CutBackCase {
    const char* label;
    const char* damaged;  // the piece changed after the split
    int64_t kept;         // what is left of the target after the stop (-1: nothing)
};

class JoinCutBackTest : public ::testing::TestWithParam<CutBackCase> {};

// A join stopped by a damaged piece keeps only what was verified, so a later join that continues
// the target never builds on the damaged bytes. With the good piece back, that join compares the
// kept bytes, verifies every piece, and only then deletes them.
TEST_P(JoinCutBackTest, KeepsOnlyVerifiedBytesAndTheNextJoinContinuesSafely) {
    const CutBackCase& c = GetParam();
    TempDir dir;
    const std::string source = SplitWithChecksum(dir);
    const std::string good = ReadFile(dir / c.damaged);
    FlipByte(dir / c.damaged, 1000);
    const std::vector<std::string> join = {"join",
                                           dir / "movie.avi",
                                           dir / "movie.000",
                                           dir / "movie.001",
                                           dir / "movie.002",
                                           "--delete-joined",
                                           "--overwrite",
                                           "yes",
                                           "--resume",
                                           "yes"};
    CliResult result = RunCli(join);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(
        result.err.find(std::string("ファイル ") + c.damaged + " はチェックサムと一致しません。"),
        std::string::npos)
        << result.err;
    if (c.kept < 0) {
        EXPECT_FALSE(Exists(dir / "movie.avi"));
    } else {
        EXPECT_TRUE(ReadFile(dir / "movie.avi") == source.substr(0, static_cast<size_t>(c.kept)));
    }

    WriteFile(dir / c.damaged, good);
    result = RunCli(join);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* name : {"movie.000", "movie.001", "movie.002", "movie.avi"}) {
        EXPECT_NE(result.out.find(std::string("検証済み... ") + name), std::string::npos) << name;
        if (std::string(name) != "movie.avi") {
            EXPECT_FALSE(Exists(dir / name)) << name;
        }
    }
    EXPECT_TRUE(ReadFile(dir / "movie.avi") == source);
}

INSTANTIATE_TEST_SUITE_P(Cases, JoinCutBackTest,
                         ::testing::Values(CutBackCase{"first_piece", "movie.000", -1},
                                           CutBackCase{"second_piece", "movie.001", 307200}),
                         [](const ::testing::TestParamInfo<CutBackCase>& row) {
                             return row.param.label;
                         });

TEST(JoinVerification, AFileTheListDoesNotHoldTurnsItOffAndSaysSo) {
    TempDir dir;
    const std::string source = SplitWithChecksum(dir);
    WriteFile(dir / "extra.bin", "tail");
    const CliResult result = RunCli({"join", dir / "all.bin", dir / "movie.000", dir / "movie.001",
                                     dir / "movie.002", dir / "extra.bin"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find(
                  "チェックサムファイル movie.sha256 にないファイルがあるので、検証しません。"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("検証済み"), std::string::npos);
    EXPECT_TRUE(ReadFile(dir / "all.bin") == source + "tail");
}

}  // namespace
}  // namespace partivo
