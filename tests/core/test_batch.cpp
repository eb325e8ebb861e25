#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/io/run_error.h"
#include "core/split/batch.h"
#include "core/text/encoding.h"
#include "core/text/messages.h"
#include "scripted_host.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::ReadFile;
using testing::ScriptedHost;
using testing::TempDir;
using testing::WriteFile;

std::vector<std::string> Pieces(const std::string& stem, int count, const char* format = "%03d") {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char digits[16];
        std::snprintf(digits, sizeof digits, format, i);
        names.push_back(stem + "." + digits);
    }
    return names;
}

std::string FileOf(const std::vector<std::string>& pieces, const std::string& target) {
    RestoreBatch batch;
    batch.BeginBatch();
    for (const std::string& piece : pieces) batch.AddBatchPiece(piece);
    return batch.BatchFileBytes(target);
}

struct ContentCase {
    const char* name;
    std::vector<std::string> pieces;
    const char* target;
    std::string bytes;
};

void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }

class BatchContentTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(BatchContentTest, FileBytes) {
    const ContentCase& c = GetParam();
    EXPECT_EQ(FileOf(c.pieces, c.target), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchContentTest,
    ::testing::Values(
        ContentCase{"three_pieces",
                    {"movie.000", "movie.001", "movie.002"},
                    "movie.avi",
                    "COPY /B \"movie.000\"+\"movie.001\"+\"movie.002\" \"movie.avi\"\r\n"},
        ContentCase{"one_piece", {"a.000"}, "a.dat", "COPY /B \"a.000\" \"a.dat\"\r\n"},
        ContentCase{"no_piece_two_spaces", {}, "empty.dat", "COPY /B  \"empty.dat\"\r\n"},
        ContentCase{"percent_doubled",
                    {"100%.000", "100%.001"},
                    "100%.avi",
                    "COPY /B \"100%%.000\"+\"100%%.001\" \"100%%.avi\"\r\n"},
        // 動画 in CP932 is 93 AE 89 E6.
        ContentCase{"cp932_when_every_name_fits",
                    {"動画.000"},
                    "動画.avi",
                    "COPY /B \"\x93\xae\x89\xe6.000\" \"\x93\xae\x89\xe6.avi\"\r\n"},
        // Hangul has no CP932 form: the whole file is UTF-8, the CP932-able names included, and
        // opens with the line that marks it so and switches the command interpreter to UTF-8.
        ContentCase{"utf8_when_one_name_does_not_fit",
                    {"동영상.000", "동영상.001"},
                    "동영상.avi",
                    "\xEF\xBB\xBF@REM 2>NUL & CHCP 65001 >NUL\r\n"
                    "COPY /B \"동영상.000\"+\"동영상.001\" \"동영상.avi\"\r\n"}),
    [](const ::testing::TestParamInfo<ContentCase>& row) { return std::string(row.param.name); });

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    EXPECT_EQ(start, bytes.size()) << "the last line must end in CR LF";
    return lines;
}

// The quoted target "動画xxxxxxxxx" is 15 bytes in CP932 (17 in UTF-8) and each quoted piece
// "動画.NNN" 10 (14 in UTF-8). A line of k pieces then has 7 + 11k bytes, and the candidate
// for piece k + 1 has 19 + 11k + target bytes: with 9 x's it is exactly 1024 at k = 90, so
// the 91st piece still joins the first line; one x more makes it 1025 and the line closes
// after 90 pieces.
struct LimitCase {
    const char* name;
    const char* target;
    size_t firstLinePieces;
    size_t firstLineBytes;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class BatchLineLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(BatchLineLimitTest, CountsBytesOfCp932) {
    const LimitCase& c = GetParam();
    const std::vector<std::string> pieces = Pieces("動画", 200);
    const std::string bytes = FileOf(pieces, c.target);
    const std::vector<std::string> lines = SplitLines(DecodeText(bytes));
    ASSERT_GE(lines.size(), 2u);

    const std::string target = "\"" + std::string(c.target) + "\"";
    size_t listed = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_LE(EncodeAs(line, TextEncoding::Cp932).size(), 1024u) << "line " << i;
        const std::string head = i == 0 ? "COPY /B " : "COPY /B " + target + "+";
        ASSERT_EQ(line.compare(0, head.size(), head), 0) << line;
        ASSERT_EQ(line.substr(line.size() - target.size() - 1), " " + target);
        // The pieces of the line, in order and each once.
        std::string body = line.substr(head.size(), line.size() - head.size() - target.size() - 1);
        size_t count = 0;
        for (size_t at = 0; at < body.size(); ++count) {
            const std::string quoted = "\"" + pieces[listed + count] + "\"";
            ASSERT_EQ(body.compare(at, quoted.size(), quoted), 0)
                << "line " << i << " piece " << count;
            at += quoted.size() + 1;  // and the "+"
        }
        if (i == 0) {
            EXPECT_EQ(count, c.firstLinePieces);
            EXPECT_EQ(EncodeAs(line, TextEncoding::Cp932).size(), c.firstLineBytes);
        }
        listed += count;
    }
    EXPECT_EQ(listed, pieces.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchLineLimitTest,
    ::testing::Values(LimitCase{"candidate_of_exactly_1024_joins", "動画xxxxxxxxx", 91, 1024},
                      LimitCase{"candidate_of_1025_closes_the_line", "動画xxxxxxxxxx", 90, 1014}),
    [](const ::testing::TestParamInfo<LimitCase>& row) { return std::string(row.param.name); });

TEST(BatchLineLimit, CountsBytesOfUtf8WhenTheFileIsUtf8) {
    // Each quoted piece "동영상.NNN" is 15 bytes in UTF-8; with a 4-character target the
    // lines must stay within 1024 UTF-8 bytes, and each line must have been full.
    const std::vector<std::string> pieces = Pieces("동영상", 300);
    const std::string bytes = FileOf(pieces, "x.ab");
    ASSERT_TRUE(IsValidUtf8(bytes));
    std::vector<std::string> lines = SplitLines(bytes);
    ASSERT_GE(lines.size(), 4u);
    // The line that marks the file as UTF-8 lists no piece.
    EXPECT_EQ(lines[0].compare(0, 3, "\xEF\xBB\xBF"), 0);
    lines.erase(lines.begin());
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 1024u);
        // One more piece (16 bytes with its "+") would not have fitted.
        EXPECT_GT(lines[i].size() + 16, 1024u) << "line " << i << " was closed early";
    }
}

TEST(WriteBatchFile, WritesAskedAndLogged) {
    TempDir dir;
    const std::string path = dir / "movie.bat";
    ScriptedHost host;
    RestoreBatch batch;
    batch.BeginBatch();
    batch.AddBatchPiece("movie.000");
    batch.WriteBatchFile(host, true, "/somewhere/movie.avi", path);
    EXPECT_EQ(ReadFile(path), "COPY /B \"movie.000\" \"movie.avi\"\r\n");
    EXPECT_EQ(host.log, std::vector<std::string>{"バッチファイルを作成しています... "});
    EXPECT_TRUE(host.overwriteQuestions.empty());
    EXPECT_EQ(batch.BatchPieceCount(), 0) << "the pieces are dropped once written";
}

struct ExistingCase {
    const char* name;
    bool makeBat;
    std::vector<Answer> answers;
    const char* expected;  // the file afterwards
    size_t logLines;
};

void PrintTo(const ExistingCase& c, std::ostream* os) { *os << c.name; }

class WriteBatchExistingTest : public ::testing::TestWithParam<ExistingCase> {};

TEST_P(WriteBatchExistingTest, AnswerDecides) {
    const ExistingCase& c = GetParam();
    TempDir dir;
    const std::string path = dir / "movie.bat";
    WriteFile(path, "old");
    ScriptedHost host;
    host.overwriteAnswers.assign(c.answers.begin(), c.answers.end());
    RestoreBatch batch;
    batch.BeginBatch();
    batch.AddBatchPiece("movie.000");
    batch.WriteBatchFile(host, c.makeBat, "movie.avi", path);
    EXPECT_EQ(ReadFile(path), c.expected);
    EXPECT_EQ(host.log.size(), c.logLines);
    EXPECT_EQ(host.overwriteQuestions.size(), c.answers.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriteBatchExistingTest,
    ::testing::Values(
        ExistingCase{
            "yes_replaces", true, {Answer::Yes}, "COPY /B \"movie.000\" \"movie.avi\"\r\n", 1},
        ExistingCase{"no_keeps", true, {Answer::No}, "old", 1},
        ExistingCase{"cancel_keeps", true, {Answer::Cancel}, "old", 1},
        ExistingCase{"batch_off_neither_asks_nor_logs", false, {}, "old", 0}),
    [](const ::testing::TestParamInfo<ExistingCase>& row) { return std::string(row.param.name); });

// The batch is CP932 only when the whole file reads back unchanged: a "¥" would come back as a
// path separator, a "〜" as another tilde.
TEST(BatchEncoding, Cp932OnlyWhenTheFileReadsBackUnchanged) {
    struct Case {
        const char* stem;
        TextEncoding expected;
    } cases[] = {{"動画", TextEncoding::Cp932},
                 {"円¥記号", TextEncoding::Utf8},
                 {"波〜ダッシュ", TextEncoding::Utf8},
                 {"ﾃｱ", TextEncoding::Cp932}};
    for (const Case& c : cases) {
        RestoreBatch batch;
        batch.BeginBatch();
        for (const std::string& piece : Pieces(c.stem, 3)) batch.AddBatchPiece(piece);
        const std::string target = std::string(c.stem) + ".avi";
        EXPECT_EQ(batch.BatchEncoding(target), c.expected) << c.stem;
        const std::string text = DecodeText(batch.BatchFileBytes(target));
        // A UTF-8 file opens with the line that marks it (a REM once the mark is dropped).
        const std::string head =
            c.expected == TextEncoding::Utf8 ? "@REM 2>NUL & CHCP 65001 >NUL\r\n" : "";
        EXPECT_EQ(text, head + "COPY /B \"" + std::string(c.stem) + ".000\"+\"" + c.stem +
                            ".001\"+\"" + c.stem + ".002\" \"" + target + "\"\r\n")
            << c.stem;
    }
}

// A name the batch cannot hold faithfully or safely means no batch file at all. Linux allows any
// bytes in a name, and one that is no UTF-8 text has no faithful form in the file. A quote or a
// line break would let the name end the COPY command and start another one on the machine that
// runs the batch.
TEST(WriteBatchFile, NamesTheBatchCannotHoldWriteNoBatch) {
    struct Case {
        const char* source;
        const char* piece;
        const char* logged;
    };
    const Case cases[] = {{"bad\xFF.avi", "movie.000", text::kBatchNameNotText},
                          {"movie.avi", "\x83\x65.000", text::kBatchNameNotText},
                          {"x\" & del *.* & \".avi", "movie.000", text::kBatchNameUnsafe},
                          {"movie.avi", "a\r\ndel *.*\r\n.000", text::kBatchNameUnsafe},
                          {"tab\there.avi", "movie.000", text::kBatchNameUnsafe}};
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir / "movie.bat";
        ScriptedHost host;
        RestoreBatch batch;
        batch.BeginBatch();
        batch.AddBatchPiece(c.piece);
        batch.WriteBatchFile(host, true, c.source, path);
        EXPECT_FALSE(testing::Exists(path)) << c.source;
        EXPECT_EQ(host.log,
                  (std::vector<std::string>{"バッチファイルを作成しています... ", c.logged}))
            << c.source;
        EXPECT_EQ(batch.BatchPieceCount(), 0);
    }
}

TEST(WriteBatchFile, MissingFolderRaisesRunError) {
    TempDir dir;
    ScriptedHost host;
    RestoreBatch batch;
    batch.BeginBatch();
    batch.AddBatchPiece("movie.000");
    const std::string path = dir / "missing/movie.bat";
    try {
        batch.WriteBatchFile(host, true, "movie.avi", path);
        FAIL() << "no error";
    } catch (const RunError& error) {
        EXPECT_EQ(std::string(error.what()), text::CannotCreate(path, ENOENT));
    }
}

}  // namespace
}  // namespace partivo
