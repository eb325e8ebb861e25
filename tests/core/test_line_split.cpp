#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "core/app/line_forecast.h"
#include "core/io/folder_names.h"
#include "core/io/run_error.h"
#include "core/join/join_engine.h"
#include "core/join/piece_set.h"
#include "core/split/batch.h"
#include "core/split/shell_script.h"
#include "core/split/split_engine.h"
#include "scripted_host.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::ScriptedHost;
using testing::TempDir;
using testing::WriteFile;

constexpr auto kUnder = LineSplitMode::UnderSize;
constexpr auto kLines = LineSplitMode::LineCount;
constexpr auto kEqual = LineSplitMode::Equal;

using testing::Shell;

// The pieces a split left in dir, in order.
std::vector<std::string> Pieces(const TempDir& dir, const std::string& stem) {
    std::vector<std::string> pieces;
    for (int i = 0;; ++i) {
        char ext[16];
        std::snprintf(ext, sizeof ext, "%03d", i);
        const std::string path = dir / (stem + "." + ext);
        if (!Exists(path)) return pieces;
        pieces.push_back(ReadFile(path));
    }
}

// Joins the pieces, in order, into dir's joined.csv as the join page would.
RunEnding JoinPieces(const TempDir& dir, const std::vector<std::string>& pieces,
                     bool deleteThem = false) {
    JoinInputs join;
    for (const std::string& path : pieces) join.rows.push_back(MakeJoinRow(path));
    join.deleteInputsAfterJoin = deleteThem;
    join.writeCombineData = false;
    ScriptedHost host;
    host.saveAnswers.push_back(dir / "joined.csv");
    return RunJoin(join, host);
}

SplitInputs LineInputs(const TempDir& dir, LineSplitMode mode, int64_t amount, bool csv,
                       bool header) {
    SplitInputs inputs;
    inputs.sourceFileName = dir / "data.csv";
    inputs.batchPath = dir / "data.bat";
    inputs.bufferSize = 3;  // windows and chunks far smaller than the lines
    inputs.lines.mode = mode;
    inputs.lines.csv = csv;
    inputs.lines.header = header;
    if (mode == kUnder) inputs.pieceSize = amount;
    if (mode == kLines) inputs.lines.lineCount = amount;
    if (mode == kEqual) inputs.pieceCount = amount;
    return inputs;
}

struct LineCase {
    const char* name;
    LineSplitMode mode;
    int64_t amount;  // the size, the lines of a piece, or the piece count
    bool csv;
    bool header;
    std::string source;
    std::vector<std::string> pieces;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineSplitTest : public ::testing::TestWithParam<LineCase> {};

const std::string kBom = "\xEF\xBB\xBF";

// The pieces hold what they should, and the set gives the source back byte for byte: through the
// join of the whole set (which reads the header's length from the batch), through the restore
// script (which checks the checksum file first), and, without the header, as plain slices.
TEST_P(LineSplitTest, PiecesAndRoundTrip) {
    const LineCase& c = GetParam();
    TempDir dir;
    WriteFile(dir / "data.csv", c.source);
    SplitInputs inputs = LineInputs(dir, c.mode, c.amount, c.csv, c.header);
    inputs.writeChecksumFile = true;
    inputs.writeRestoreScript = true;
    ScriptedHost host;
    const SplitOutcome outcome = LineSplit(inputs, host);
    ASSERT_EQ(outcome.ending, RunEnding::Finished);

    const std::vector<std::string> pieces = Pieces(dir, "data");
    EXPECT_EQ(pieces, c.pieces);
    std::string slices;
    for (const std::string& piece : pieces) slices += piece;
    if (!c.header) {
        EXPECT_EQ(slices, c.source);
    }
    if (pieces.empty()) return;

    const std::optional<PieceSet> set = FindPieceSet(dir / "data.bat");
    ASSERT_TRUE(set.has_value());
    ASSERT_EQ(JoinPieces(dir, set->pieces), RunEnding::Finished);
    EXPECT_EQ(ReadFile(dir / "joined.csv"), c.source);

    ASSERT_EQ(::unlink((dir / "data.csv").c_str()), 0);
    EXPECT_EQ(Shell(dir.path(), "sh data.sh"), 0);
    EXPECT_EQ(ReadFile(dir / "data.csv"), c.source);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineSplitTest,
    ::testing::Values(
        // At line ends under a size.
        LineCase{"under_size_crlf_kept_together",
                 kUnder,
                 6,
                 false,
                 false,
                 "ab\r\ncd\r\nef\r\n",
                 {"ab\r\n", "cd\r\n", "ef\r\n"}},
        LineCase{"under_size_several_lines_a_piece",
                 kUnder,
                 6,
                 false,
                 false,
                 "a\nb\nc\nd\ne\n",
                 {"a\nb\nc\n", "d\ne\n"}},
        LineCase{"under_size_no_final_line_end", kUnder, 3, false, false, "ab\ncd", {"ab\n", "cd"}},
        LineCase{"under_size_empty_file", kUnder, 3, false, false, "", {}},
        LineCase{"under_size_long_line_cut_at_the_size",
                 kUnder,
                 4,
                 false,
                 false,
                 "abcdefghij\nxy\n",
                 {"abcd", "efgh", "ij\n", "xy\n"}},
        LineCase{"under_size_one_line_a_piece",
                 kUnder,
                 3,
                 false,
                 false,
                 "ab\ncd\nef\n",
                 {"ab\n", "cd\n", "ef\n"}},
        LineCase{"under_size_header_counts",
                 kUnder,
                 5,
                 true,
                 true,
                 "h\nab\ncd\n",
                 {"h\nab\n", "h\ncd\n"}},
        LineCase{"under_size_quoted_line_break",
                 kUnder,
                 7,
                 true,
                 false,
                 "h\n\"a\nb\"\nc\n",
                 {"h\n", "\"a\nb\"\n", "c\n"}},
        LineCase{"under_size_long_record_cut_in_quotes",
                 kUnder,
                 6,
                 true,
                 true,
                 "h\n\"a\nbcdefgh\"\nz\n",
                 {"h\n", "h\n\"a\nb", "h\ncdef", "h\ngh\"\n", "h\nz\n"}},
        LineCase{"under_size_header_alone", kUnder, 2, true, true, "id", {"id"}},
        LineCase{"under_size_header_with_bom",
                 kUnder,
                 7,
                 true,
                 true,
                 kBom + "h\na\nb\n",
                 {kBom + "h\na\n", kBom + "h\nb\n"}},
        LineCase{"under_size_larger_than_the_file", kUnder, 1000, false, false, "a\nb", {"a\nb"}},
        // N lines per piece.
        LineCase{"lines_two_a_piece",
                 kLines,
                 2,
                 false,
                 false,
                 "a\nb\nc\nd\ne",
                 {"a\nb\n", "c\nd\n", "e"}},
        LineCase{
            "lines_more_than_the_file", kLines, 10, false, false, "a\r\nb\r\n", {"a\r\nb\r\n"}},
        LineCase{"lines_empty_file", kLines, 1, true, true, "", {}},
        LineCase{"lines_header_and_bom",
                 kLines,
                 1,
                 true,
                 true,
                 kBom + "id\r\nA\r\nB\r\n",
                 {kBom + "id\r\nA\r\n", kBom + "id\r\nB\r\n"}},
        LineCase{"lines_header_alone", kLines, 1, true, true, "id\n", {"id\n"}},
        LineCase{"lines_doubled_quotes_stay_in_the_field",
                 kLines,
                 1,
                 true,
                 false,
                 "\"x\"\"\ny\"\nz\n",
                 {"\"x\"\"\ny\"\n", "z\n"}},
        LineCase{"lines_header_no_final_line_end",
                 kLines,
                 2,
                 true,
                 true,
                 "h\n1\n2\n3",
                 {"h\n1\n2\n", "h\n3"}},
        // Equal at line ends.
        LineCase{"equal_each_at_the_first_end_after_its_share",
                 kEqual,
                 3,
                 false,
                 false,
                 "aaaa\nb\nc\nd\n",
                 {"aaaa\n", "b\nc\n", "d\n"}},
        LineCase{"equal_long_line_takes_shares",
                 kEqual,
                 4,
                 false,
                 false,
                 "aaaaaaaaaa\nb\n",
                 {"aaaaaaaaaa\n", "b\n"}},
        LineCase{"equal_more_pieces_than_lines", kEqual, 5, false, false, "a\nb\n", {"a\n", "b\n"}},
        LineCase{"equal_header_and_quoted_break",
                 kEqual,
                 2,
                 true,
                 true,
                 "h\n1\n\"2\n2\"\n3\n",
                 {"h\n1\n\"2\n2\"\n", "h\n3\n"}},
        LineCase{"equal_empty_file", kEqual, 2, false, false, "", {}}));

// The search for record ends in a CSV file reads eight bytes at a time where the window allows and
// byte by byte at a window's end: a file of records with quoted LFs, CR LFs and doubled quotes,
// read through windows of many sizes, gives each record a piece of its own.
TEST(LineSplit, RecordsFoundThroughAnyWindow) {
    std::vector<std::string> records;
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int i = 0; i < 300; ++i) {
        std::string record;
        for (int field = 0; field < 3; ++field) {
            if (field > 0) record += ',';
            if (next() % 3 == 0) {
                record += '"';
                for (int k = static_cast<int>(next() % 12); k > 0; --k) {
                    const unsigned pick = next() % 6;
                    record += pick == 0 ? "\n" : pick == 1 ? "\"\"" : pick == 2 ? "\r\n" : "x";
                }
                record += '"';
            } else {
                record += std::string(next() % 20, 'a');
            }
        }
        record += i % 4 == 0 ? "\r\n" : "\n";
        records.push_back(record);
    }
    std::string source;
    for (const std::string& record : records) source += record;
    for (const int64_t buffer : {1, 7, 8, 9, 64, 1000, 1 << 20}) {
        TempDir dir;
        WriteFile(dir / "data.csv", source);
        SplitInputs inputs = LineInputs(dir, kLines, 1, true, false);
        inputs.bufferSize = buffer;
        inputs.writeRestoreBatch = false;
        ScriptedHost host;
        ASSERT_EQ(LineSplit(inputs, host).ending, RunEnding::Finished);
        ASSERT_TRUE(Pieces(dir, "data") == records) << "buffer " << buffer;
    }
}

// GNU split cuts text the same way: at line ends under a size (-C), N lines a piece (-l) and N
// pieces at line ends (-n l/N).
struct GnuCase {
    const char* name;
    LineSplitMode mode;
    int64_t amount;
    const char* options;  // GNU split's, for the same pieces
};

void PrintTo(const GnuCase& c, std::ostream* os) { *os << c.name; }

class GnuSplitTest : public ::testing::TestWithParam<GnuCase> {};

TEST_P(GnuSplitTest, SamePieces) {
    const GnuCase& c = GetParam();
    TempDir dir;
    // Lines of many lengths, some longer than the size, CR LF among them, no final line end.
    std::string text;
    for (int i = 0; i < 400; ++i) {
        text += std::string(static_cast<size_t>((i * 37) % 90), static_cast<char>('a' + i % 26));
        text += i % 7 == 0 ? "\r\n" : "\n";
    }
    text += "tail";
    WriteFile(dir / "data.csv", text);
    ScriptedHost host;
    ASSERT_EQ(LineSplit(LineInputs(dir, c.mode, c.amount, false, false), host).ending,
              RunEnding::Finished);
    ASSERT_EQ(Shell(dir.path(),
                    std::string("mkdir gnu && cd gnu && split -a 4 ") + c.options + " ../data.csv"),
              0);
    std::vector<std::string> gnu;
    for (const std::string& name : FolderNames(dir / "gnu/"))
        gnu.push_back(ReadFile(dir / ("gnu/" + name)));
    EXPECT_EQ(Pieces(dir, "data"), gnu);
}

INSTANTIATE_TEST_SUITE_P(Table, GnuSplitTest,
                         ::testing::Values(GnuCase{"under_size_64", kUnder, 64, "-C 64"},
                                           GnuCase{"under_size_200", kUnder, 200, "-C 200"},
                                           GnuCase{"lines_7", kLines, 7, "-l 7"},
                                           GnuCase{"lines_1", kLines, 1, "-l 1"},
                                           GnuCase{"equal_7", kEqual, 7, "-n l/7"},
                                           GnuCase{"equal_1", kEqual, 1, "-n l/1"}));

// A split that cannot keep its promise stops before it writes a piece.
struct RefusedCase {
    const char* name;
    LineSplitMode mode;
    int64_t amount;
    bool header;
    std::string source;
    const char* message;  // a part of the error's text
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class LineRefusalTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(LineRefusalTest, NothingWritten) {
    const RefusedCase& c = GetParam();
    TempDir dir;
    WriteFile(dir / "data.csv", c.source);
    ScriptedHost host;
    try {
        LineSplit(LineInputs(dir, c.mode, c.amount, true, c.header), host);
        FAIL() << "no error";
    } catch (const RunError& error) {
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"data.csv"});
    EXPECT_EQ(host.endCount, host.beginCount);
}

INSTANTIATE_TEST_SUITE_P(Table, LineRefusalTest,
                         ::testing::Values(RefusedCase{"header_longer_than_the_size", kUnder, 3,
                                                       true, "id,name\n1,a\n", "先頭行 (8バイト)"},
                                           RefusedCase{"header_as_long_as_the_size", kUnder, 8,
                                                       true, "id,name\n1,a\n", "先頭行 (8バイト)"},
                                           RefusedCase{"utf16_little_endian", kLines, 1, false,
                                                       std::string("\xFF\xFE"
                                                                   "a\0\n\0",
                                                                   6),
                                                       "UTF-16"},
                                           RefusedCase{"utf16_big_endian", kUnder, 100, false,
                                                       std::string("\xFE\xFF\0a\0\n", 6),
                                                       "UTF-16"}));

TEST(LineSplit, CutLinesNamedTenThenCounted) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 12; ++i) text += "short\n" + std::string(20, 'x') + "\n";
    WriteFile(dir / "data.csv", text);
    ScriptedHost host;
    ASSERT_EQ(LineSplit(LineInputs(dir, kUnder, 8, false, false), host).ending,
              RunEnding::Finished);
    std::vector<std::string> notes;
    for (const std::string& line : host.log)
        if (line.find("分割サイズより長") != std::string::npos) notes.push_back(line);
    ASSERT_EQ(notes.size(), 11u);
    EXPECT_EQ(notes[0], "2行目 (21バイト) は分割サイズより長いので、途中で区切りました。");
    EXPECT_EQ(notes[9], "20行目 (21バイト) は分割サイズより長いので、途中で区切りました。");
    EXPECT_EQ(notes[10], "ほかに 2行が分割サイズより長く、途中で区切りました。");
}

// The repeated header is compared like the rest of a continued piece: a piece cut short keeps
// its bytes, and a piece whose header differs is written again from the first byte that does.
TEST(LineSplit, ResumeComparesTheHeader) {
    for (const bool headerDiffers : {false, true}) {
        TempDir dir;
        const std::string source = "id\n1\n2\n3\n";
        WriteFile(dir / "data.csv", source);
        WriteFile(dir / "data.001", headerDiffers ? "ix\n" : "id\n");
        ScriptedHost host;
        host.overwriteAnswers = {Answer::Yes};
        host.resumeAnswers = {true};
        ASSERT_EQ(LineSplit(LineInputs(dir, kLines, 1, true, true), host).ending,
                  RunEnding::Finished);
        EXPECT_EQ(Pieces(dir, "data"), (std::vector<std::string>{"id\n1\n", "id\n2\n", "id\n3\n"}));
        const std::string expected = headerDiffers ? "先頭から 1 バイト" : "既存のデータ 3 バイト";
        bool logged = false;
        for (const std::string& line : host.log)
            logged = logged || (line.find("data.001") != std::string::npos &&
                                line.find(expected) != std::string::npos);
        EXPECT_TRUE(logged) << expected << "\n" << ::testing::PrintToString(host.log);
    }
}

// Pieces kept at the overwrite question hold the header too: a set left whole by an earlier run
// is the run's set, and one whose later piece lacks the header ends with the warning.
TEST(LineSplit, KeptPiecesComparedWithTheirHeader) {
    for (const bool damaged : {false, true}) {
        TempDir dir;
        WriteFile(dir / "data.csv", "id\n1\n2\n");
        ScriptedHost first;
        ASSERT_EQ(LineSplit(LineInputs(dir, kLines, 1, true, true), first).ending,
                  RunEnding::Finished);
        if (damaged) WriteFile(dir / "data.001", "xx\n2\n");
        // A piece whose header and lines are the source's is used with no question; one that
        // differs is asked about (kept: No). The batch file of the first run is asked about last.
        ScriptedHost host;
        host.overwriteAnswers =
            damaged ? std::deque<Answer>{Answer::No, Answer::Yes} : std::deque<Answer>{Answer::Yes};
        if (damaged) {
            EXPECT_THROW(LineSplit(LineInputs(dir, kLines, 1, true, true), host), RunWarning);
        } else {
            EXPECT_EQ(LineSplit(LineInputs(dir, kLines, 1, true, true), host).ending,
                      RunEnding::Finished);
        }
        const bool usedWhole = std::find(host.log.begin(), host.log.end(),
                                         text::WholePieceFound(dir / "data.001")) != host.log.end();
        EXPECT_EQ(usedWhole, !damaged);
    }
}

// The stop button between two chunks ends the run at once, as in the other splits: what is
// written stays, and no batch claims a set.
TEST(LineSplit, StopBetweenChunks) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
    WriteFile(dir / "data.csv", text);
    ScriptedHost host;
    host.abortAfterPumps = 3;
    SplitInputs inputs = LineInputs(dir, kLines, 50, false, true);
    inputs.bufferSize = 100;
    EXPECT_EQ(LineSplit(inputs, host).ending, RunEnding::Stopped);
    EXPECT_EQ(host.log.back(), "ユーザーによって中断されました。");
    EXPECT_FALSE(Exists(dir / "data.bat"));
    EXPECT_EQ(host.endCount, 1);
}

// The search reads a whole piece of lines before the copy starts: the stop button is heard
// there too, before the piece is made.
TEST(LineSplit, StopWhileSearching) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
    WriteFile(dir / "data.csv", text);
    ScriptedHost host;
    host.abortAfterPumps = 5;
    SplitInputs inputs = LineInputs(dir, kLines, 1000, true, false);
    inputs.bufferSize = 16;
    EXPECT_EQ(LineSplit(inputs, host).ending, RunEnding::Stopped);
    EXPECT_EQ(host.pumps, 5);
    EXPECT_EQ(host.log.back(), "ユーザーによって中断されました。");
    EXPECT_FALSE(Exists(dir / "data.000"));
}

// A piece after the first that does not start with the header would lose bytes when the join
// left its first bytes out: the join stops instead.
TEST(LineSplit, JoinRefusesPieceWithoutTheHeader) {
    TempDir dir;
    WriteFile(dir / "data.csv", "id\n1\n2\n");
    ScriptedHost host;
    ASSERT_EQ(LineSplit(LineInputs(dir, kLines, 1, true, true), host).ending, RunEnding::Finished);
    WriteFile(dir / "data.001", "xx\n2\n");
    EXPECT_THROW(JoinPieces(dir, {dir / "data.000", dir / "data.001"}), RunError);
    EXPECT_FALSE(Exists(dir / "joined.csv"));
}

// The join's deletion of the pieces waits for the first one, which the later headers are compared
// with: every piece goes, and the source comes back whole.
TEST(LineSplit, JoinDeletingThePiecesOfASetWithHeader) {
    TempDir dir;
    const std::string source = "id\n1\n2\n3\n";
    WriteFile(dir / "data.csv", source);
    ScriptedHost host;
    ASSERT_EQ(LineSplit(LineInputs(dir, kLines, 1, true, true), host).ending, RunEnding::Finished);
    ASSERT_EQ(JoinPieces(dir, {dir / "data.000", dir / "data.001", dir / "data.002"}, true),
              RunEnding::Finished);
    EXPECT_EQ(ReadFile(dir / "joined.csv"), source);
    for (const char* name : {"data.000", "data.001", "data.002"}) EXPECT_FALSE(Exists(dir / name));
}

// The information line of the 行分割 page: the count from the split's own search while the source
// is small enough, what each piece holds beyond that, the refusal of a source the split refuses.
struct ForecastCase {
    const char* name;
    LineSplitMode mode;
    int64_t amount;
    bool csv;
    bool header;
    std::string source;
    int64_t scanLimit;
    const char* line;
};

void PrintTo(const ForecastCase& c, std::ostream* os) { *os << c.name; }

class LineForecastTest : public ::testing::TestWithParam<ForecastCase> {};

TEST_P(LineForecastTest, Line) {
    const ForecastCase& c = GetParam();
    TempDir dir;
    WriteFile(dir / "data.csv", c.source);
    LineSplitSettings lines;
    lines.mode = c.mode;
    lines.lineCount = c.amount;
    lines.csv = c.csv;
    lines.header = c.header;
    EXPECT_EQ(LineForecastText(dir / "data.csv", lines, c.amount, c.amount, c.scanLimit), c.line);
}

const std::string kFiveRecords = "id\n1\n\"2\n2\"\n3\n4\n5\n";

INSTANTIATE_TEST_SUITE_P(
    Table, LineForecastTest,
    ::testing::Values(
        ForecastCase{"lines_counted", kLines, 2, true, true, kFiveRecords, 1000,
                     "2行ごとに3個に分割 (見出し付き)"},
        ForecastCase{"lines_counted_without_csv", kLines, 2, false, false, kFiveRecords, 1000,
                     "2行ごとに4個に分割"},
        ForecastCase{"lines_beyond_the_scan", kLines, 10000, true, false, kFiveRecords, 4,
                     "10,000行ごとに分割 (CSV)"},
        ForecastCase{"under_size_counted", kUnder, 6, false, false, "ab\ncd\nef\n", 1000,
                     "6B以下で2個に分割"},
        ForecastCase{"equal_beyond_the_scan", kEqual, 3, false, false, kFiveRecords, 4,
                     "行の区切りで3個に分割"},
        ForecastCase{
            "utf16_refused", kLines, 2, false, false,
            std::string("\xFF\xFE"
                        "a\0",
                        4),
            1000, "ファイル data.csv は UTF-16 のテキストなので、行の区切りでは分割できません。"},
        ForecastCase{"no_lines_a_piece", kLines, 0, false, false, "a\n", 1000, "処理できません"}));

// The batch of a set with a header: COPY /B for the first piece, then PowerShell lines within the
// line limit for the others, which the set's reader takes back with the header's length.
TEST(RestoreBatch, HeaderLinesReadBack) {
    RestoreBatch batch;
    batch.BeginBatch();
    std::vector<std::string> names;
    for (int i = 0; i < 120; ++i) {
        names.push_back("it's 100%." + std::to_string(1000 + i));
        batch.AddBatchPiece(names.back());
    }
    batch.NoteRepeatedHeader(42);
    const std::string bytes = batch.BatchFileBytes("it's 100%.csv");
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = bytes.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "COPY /B \"it's 100%%.1000\" \"it's 100%%.csv\"");
    const std::string head =
        "powershell -NoProfile -ExecutionPolicy Bypass -Command \"$ErrorActionPreference='Stop';"
        "$h=42;$b=New-Object byte[] 1048576;$o=[IO.File]::Open('it''s 100%%.csv','Append');"
        "foreach($n in 'it''s 100%%.1001',";
    EXPECT_EQ(lines[2].substr(0, head.size()), head);
    const std::string tail = "{$o.Write($b,0,$r)};$i.Close()};$o.Close()\"";
    EXPECT_EQ(lines.back().substr(lines.back().size() - tail.size()), tail);
    for (size_t i = 2; i < lines.size(); ++i) EXPECT_LE(lines[i].size(), 1024u) << i;
    std::vector<std::string> pieces;
    std::string target;
    int64_t header = 0;
    ASSERT_TRUE(ParseRestoreBatch(bytes, pieces, target, header));
    EXPECT_EQ(pieces, names);
    EXPECT_EQ(target, "it's 100%.csv");
    EXPECT_EQ(header, 42);
}

TEST(LinesCli, CsvWithHeader) {
    TempDir dir;
    WriteFile(dir / "sales.csv", "id,note\r\n1,\"a\r\nb\"\r\n2,c\r\n3,d\r\n");
    const testing::CliResult result =
        testing::RunCli({"lines", dir / "sales.csv", "--lines", "2", "--csv", "--header"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "2行ごとに行分割 (CSV) (見出し付き)");
    EXPECT_EQ(Pieces(dir, "sales"), (std::vector<std::string>{"id,note\r\n1,\"a\r\nb\"\r\n2,c\r\n",
                                                              "id,note\r\n3,d\r\n"}));
}

TEST(LinesCli, OneWayToCut) {
    TempDir dir;
    WriteFile(dir / "a.txt", "x\n");
    const testing::CliResult both =
        testing::RunCli({"lines", dir / "a.txt", "--size", "1KB", "--lines", "3"});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_NE(both.err.find("--size, --lines, --count のどれか1つ"), std::string::npos) << both.err;
    const testing::CliResult none = testing::RunCli({"lines", dir / "a.txt", "--csv"});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_FALSE(Exists(dir / "a.000"));
    const testing::CliResult help = testing::RunCli({"lines", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--header"), std::string::npos);
}

}  // namespace
}  // namespace partivo
