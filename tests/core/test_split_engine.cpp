/*
 * Runs the normal, equal and two-part splits in process and checks outcome, log, progress and the
 * files written. A scripted host plays the user and the disk: it holds the answers, the free space
 * and the largest file per folder, and its onPump hook lets a test change the world between two
 * chunks. FaultStreamFactory counts reads, seeks and syncs and can make a transfer fall short. The
 * tests follow one rule throughout: the pieces in batch order give back the source, and the source
 * is deleted only when that holds. Sparse files carry the cases above 4 GiB.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/app/forecast.h"
#include "core/io/file_status.h"
#include "core/io/folder_names.h"
#include "core/io/run_error.h"
#include "core/split/split_engine.h"
#include "core/text/messages.h"
#include "fault_streams.h"
#include "scripted_host.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::Exists;
using testing::FaultStreamFactory;
using testing::PatternBytes;
using testing::ReadFile;
using testing::ScriptedHost;
using testing::TempDir;
using testing::WriteFile;

// The usual piece size of these tests. With chunks of 1 MiB a piece takes two transfers, 1048576 +
// 409088.
constexpr int64_t kFloppy = 1457664;
// 3 MiB, which is 2 * kFloppy + 230400: two full pieces and a short third.
constexpr int64_t kMovie = 3145728;
// 2^50 bytes, more than any piece here needs, for folders whose free space must not get in the
// way.
constexpr int64_t kPlenty = int64_t(1) << 50;

// Records whether the progress was up when an input error was shown.
class RecordingHost : public ScriptedHost {
  public:
    // One entry per error shown, in order, so it can be compared beside the host's inputErrors.
    std::vector<bool> errorDuringProgress;
    void ShowInputError(InputError kind, const std::string& message) override {
        // The flag is read at the moment of the call; the base is called afterwards so that the
        // error is still recorded there.
        errorDuringProgress.push_back(inProgress);
        ScriptedHost::ShowInputError(kind, message);
    }
};

// Lets a table choose the engine by a value. A RunError or RunWarning passes through to the test,
// in which case there is no outcome to return.
SplitOutcome RunKind(SplitKind kind, const SplitInputs& inputs, partivo::Host& host,
                     StreamFactory& streams = DefaultStreamFactory()) {
    SplitRun run(kind, inputs, host, streams);
    run.Run();
    return run.Outcome();
}

// The names between the double quotes of the batch file, the target last.
std::vector<std::string> BatchNames(const std::string& batch) {
    // Takes the quotes in pairs: COPY /B "a"+"b" "c" gives a, b, c. The quotes must be balanced.
    std::vector<std::string> names;
    for (size_t at = batch.find('"'); at != std::string::npos; at = batch.find('"', at)) {
        const size_t end = batch.find('"', at + 1);
        names.push_back(batch.substr(at + 1, end - at - 1));
        // Steps past the closing quote, which the next search would otherwise take for an opening
        // one.
        at = end + 1;
    }
    return names;
}

// Reads a short range at a 64-bit offset with pread, so a file of several gigabytes does not have
// to be loaded to look at a few of its bytes.
std::string ReadAt(const std::string& path, int64_t offset, int64_t count) {
    std::string bytes(static_cast<size_t>(count), '\0');
    const int fd = ::open(path.c_str(), O_RDONLY);
    // EXPECT and not ASSERT: the fatal macros return without a value and can only be used in
    // functions that return void.
    EXPECT_GE(fd, 0) << path;
    const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), offset);
    ::close(fd);
    // Cuts the buffer to what was read, so the end of the file gives a shorter string and an error
    // an empty one, not padding zeros.
    bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return bytes;
}

// The names in a folder, sorted.
std::vector<std::string> FilesIn(const std::string& dir) { return FolderNames(dir); }

// Writes the source and returns inputs for a normal split beside it. Fields that are not set here
// keep their defaults, and tests change only what they are about.
SplitInputs MovieInputs(const TempDir& dir, int64_t total = kMovie) {
    WriteFile(dir / "movie.avi", PatternBytes(total));
    SplitInputs inputs;
    inputs.sourceFileName = dir / "movie.avi";
    inputs.batchPath = dir / "movie.bat";
    inputs.pieceSize = kFloppy;
    return inputs;
}

// ---- The road of a normal split ----

TEST(NormalSplit, RoadOfTheMovie) {
    TempDir dir;
    const SplitInputs inputs = MovieInputs(dir);
    RecordingHost host;
    const SplitOutcome outcome = NormalSplit(inputs, host);

    EXPECT_EQ(outcome.ending, RunEnding::Finished);
    // The number of pieces in the set, one above the last index 002.
    EXPECT_EQ(outcome.pieceNumber, 3);
    EXPECT_EQ(outcome.batchPath, inputs.batchPath);
    const std::string source = PatternBytes(kMovie);
    EXPECT_EQ(ReadFile(dir / "movie.000"), source.substr(0, kFloppy));
    EXPECT_EQ(ReadFile(dir / "movie.001"), source.substr(kFloppy, kFloppy));
    EXPECT_EQ(ReadFile(dir / "movie.002"), source.substr(2 * kFloppy));
    EXPECT_EQ(ReadFile(dir / "movie.002").size(), 230400u);
    EXPECT_EQ(ReadFile(dir / "movie.bat"),
              "COPY /B \"movie.000\"+\"movie.001\"+\"movie.002\" \"movie.avi\"\r\n");
    EXPECT_TRUE(Exists(inputs.sourceFileName));
    EXPECT_EQ(host.log, (std::vector<std::string>{
                            "1457664Byteノーマル分割", "読み取り元:" + inputs.sourceFileName,
                            "保存先:" + dir.path(), "分割中... movie.000", "分割中... movie.001",
                            "分割中... movie.002", "バッチファイルを作成しています... ",
                            "処理が終了しました。"}));
    // 1 MB chunks: 1048576 + 409088 per full piece, then 230400.
    const std::vector<std::pair<int64_t, int64_t>> progress = {{kMovie, 1048576},
                                                               {kMovie, kFloppy},
                                                               {kMovie, kFloppy + 1048576},
                                                               {kMovie, 2 * kFloppy},
                                                               {kMovie, kMovie}};
    // Each pair is the total and the bytes done so far over the whole source, not within the
    // piece.
    EXPECT_EQ(host.progress, progress);
    EXPECT_EQ(host.beginCount, 1);
    EXPECT_EQ(host.endCount, 1);
    // One pump per chunk: two for each full piece and one for the last.
    EXPECT_EQ(host.pumps, 5);
}

// ---- Piece sizes of the three engines ----

struct SizeCase {
    const char* name;
    SplitKind kind;
    int64_t total;
    int64_t pieceSize;  // normal
    int64_t count;      // equal
    int64_t cutSize;    // two-part
    // 0 counts single bytes and 1 units of 1024, so cutSize 3 with unit 1 is 3072.
    int cutUnit;
    bool fromBack;
    // The expected length of each piece; the index gives the piece's number in its extension.
    std::vector<int64_t> sizes;
    // The first log line names the size of the first piece, which in an uneven equal split is the
    // larger one.
    const char* firstLog;
    // What outcome.pieceSize holds after the run. For 10 bytes in 3 the log says 4 and this is 3,
    // the size of the later pieces; a normal split keeps the size asked for even when its last
    // piece is shorter.
    int64_t pieceSizeAfter;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class SplitSizesTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SplitSizesTest, PiecesJoinToTheSource) {
    const SizeCase& c = GetParam();
    TempDir dir;
    const std::string source = PatternBytes(c.total, 3);
    WriteFile(dir / "data.bin", source);
    SplitInputs inputs;
    inputs.sourceFileName = dir / "data.bin";
    inputs.batchPath = dir / "data.bat";
    // For a two-part split the size of the first piece is worked out from the total and the cut:
    // with 10000 bytes and 3 KB it is 3072 from the front and 10000 - 3072 = 6928 from the back.
    inputs.pieceSize = c.kind == SplitKind::TwoPart
                           ? CutHurfFirstSize(c.total, c.cutSize, c.cutUnit, c.fromBack)
                           : c.pieceSize;
    inputs.bufferSize = 1000;  // several chunks per piece
    inputs.pieceCount = c.count;
    inputs.cutSize = c.cutSize;
    inputs.cutUnit = c.cutUnit;
    inputs.fromBack = c.fromBack;
    RecordingHost host;
    const SplitOutcome outcome = RunKind(c.kind, inputs, host);

    ASSERT_EQ(outcome.ending, RunEnding::Finished);
    EXPECT_EQ(host.log.front(), c.firstLog);
    EXPECT_EQ(outcome.pieceSize, c.pieceSizeAfter);
    EXPECT_EQ(outcome.pieceNumber, static_cast<int32_t>(c.sizes.size()));
    // The batch lists the pieces; joined in its order they give the source back.
    const std::vector<std::string> names = BatchNames(ReadFile(dir / "data.bat"));
    // One name more than pieces, because the target comes last. The check is fatal since names is
    // indexed below.
    ASSERT_EQ(names.size(), c.sizes.size() + 1);
    EXPECT_EQ(names.back(), "data.bin");
    std::string joined;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        char ext[24];
        // At least three digits with leading zeros: 0 gives 000 and 12 would give 012.
        std::snprintf(ext, sizeof ext, "%03zu", i);
        EXPECT_EQ(names[i], std::string("data.") + ext);
        const std::string piece = ReadFile(dir / names[i]);
        // One row expects a data.000 of 0 bytes, so the file's presence is checked apart from its
        // content.
        EXPECT_TRUE(Exists(dir / names[i])) << names[i];
        EXPECT_EQ(static_cast<int64_t>(piece.size()), c.sizes[i]) << names[i];
        joined += piece;
    }
    // The name after the last piece must be free: three pieces mean that data.003 does not exist.
    // The prefix keeps the number three digits wide from 10 on.
    EXPECT_FALSE(Exists(dir / ("data." + std::string(c.sizes.size() < 10 ? "00" : "0") +
                               std::to_string(c.sizes.size()))));
    EXPECT_TRUE(joined == source) << "the pieces do not join to the source";
}

// Short names that keep the rows of the tables below readable.
constexpr auto kNormal = SplitKind::Normal;
constexpr auto kEqual = SplitKind::Equal;
constexpr auto kTwo = SplitKind::TwoPart;

// An exact multiple, 3000 at 1000, must not leave an empty fourth piece, and an empty source gives
// no piece at all. Equal splits hand out the remainder one byte each from the front: 10007 in 4 is
// 2501 with 3 left over, so three pieces get 2502. A cut at the full length gives a single piece
// from the front, but an empty first piece and a full second one from the back.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitSizesTest,
    ::testing::Values(
        SizeCase{"normal_empty_source",
                 kNormal,
                 0,
                 1000,
                 0,
                 0,
                 0,
                 false,
                 {},
                 "1000Byteノーマル分割",
                 1000},
        SizeCase{"normal_exact_multiple",
                 kNormal,
                 3000,
                 1000,
                 0,
                 0,
                 0,
                 false,
                 {1000, 1000, 1000},
                 "1000Byteノーマル分割",
                 1000},
        SizeCase{"normal_last_shorter",
                 kNormal,
                 2500000,
                 1000000,
                 0,
                 0,
                 0,
                 false,
                 {1000000, 1000000, 500000},
                 "1000000Byteノーマル分割",
                 1000000},
        SizeCase{"normal_piece_above_total",
                 kNormal,
                 700,
                 1000,
                 0,
                 0,
                 0,
                 false,
                 {700},
                 "1000Byteノーマル分割",
                 1000},
        SizeCase{"equal_10_in_3", kEqual, 10, 0, 3, 0, 0, false, {4, 3, 3}, "4Byte等分割", 3},
        SizeCase{"equal_9_in_3", kEqual, 9, 0, 3, 0, 0, false, {3, 3, 3}, "3Byte等分割", 3},
        SizeCase{
            "equal_n_is_total", kEqual, 5, 0, 5, 0, 0, false, {1, 1, 1, 1, 1}, "1Byte等分割", 1},
        SizeCase{"equal_10007_in_4",
                 kEqual,
                 10007,
                 0,
                 4,
                 0,
                 0,
                 false,
                 {2502, 2502, 2502, 2501},
                 "2502Byte等分割",
                 2501},
        SizeCase{"two_3KB_from_front",
                 kTwo,
                 10000,
                 0,
                 0,
                 3,
                 1,
                 false,
                 {3072, 6928},
                 "3072Byte2分割",
                 3072},
        SizeCase{"two_3KB_from_back",
                 kTwo,
                 10000,
                 0,
                 0,
                 3,
                 1,
                 true,
                 {6928, 3072},
                 "6928Byte2分割",
                 6928},
        SizeCase{"two_offset_total_from_front",
                 kTwo,
                 10000,
                 0,
                 0,
                 10000,
                 0,
                 false,
                 {10000},
                 "0Byte2分割",
                 0},
        SizeCase{"two_offset_total_from_back",
                 kTwo,
                 10000,
                 0,
                 0,
                 10000,
                 0,
                 true,
                 {0, 10000},
                 "0Byte2分割",
                 0}),
    [](const ::testing::TestParamInfo<SizeCase>& row) { return std::string(row.param.name); });

TEST(NormalSplit, EmptySourceWritesTheBatchAndDeletes) {
    TempDir dir;
    SplitInputs inputs = MovieInputs(dir, 0);
    inputs.deleteSourceAfterSplit = true;
    RecordingHost host;
    EXPECT_EQ(NormalSplit(inputs, host).ending, RunEnding::Finished);
    // The two blanks enclose the empty list of pieces.
    EXPECT_EQ(ReadFile(dir / "movie.bat"), "COPY /B  \"movie.avi\"\r\n");
    // A source without bytes has nothing left to save, so it is deleted as asked although no piece
    // exists.
    EXPECT_FALSE(Exists(inputs.sourceFileName));
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"movie.bat"});
    EXPECT_EQ(host.log, (std::vector<std::string>{
                            "1457664Byteノーマル分割", "読み取り元:" + inputs.sourceFileName,
                            "保存先:" + dir.path(), "バッチファイルを作成しています... ",
                            "元ファイルを削除しています...movie.avi", "処理が終了しました。"}));
}

// ---- Refusals: nothing written ----

struct RefusalCase {
    const char* name;
    SplitKind kind;
    int64_t total;  // -1: no source file
    // Passes an empty path to the run; the file itself is still written, so the folder listing can
    // show that it was left alone.
    bool emptySource;
    bool emptyTarget;
    int64_t pieceSize;
    int64_t count;
    int64_t cutSize;
    int cutUnit;
    InputError error;
    // True when the error comes after the progress was opened. In the table the missing paths, the
    // zero size and the cut past 64 bits are refused before it, and the checks of an equal or
    // two-part split against the source's size come during it.
    bool duringProgress;
    const char* message;      // "" when checked elsewhere
    int64_t largestFile = 0;  // above 0: the destination's file system holds no larger file
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class SplitRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SplitRefusalTest, RefusedBeforeWriting) {
    const RefusalCase& c = GetParam();
    TempDir dir;
    if (c.total >= 0) WriteFile(dir / "data.bin", PatternBytes(c.total));
    SplitInputs inputs;
    inputs.sourceFileName = c.emptySource ? "" : dir / "data.bin";
    inputs.batchPath = c.emptyTarget ? "" : dir / "data.bat";
    inputs.pieceSize = c.pieceSize;
    inputs.pieceCount = c.count;
    inputs.cutSize = c.cutSize;
    inputs.cutUnit = c.cutUnit;
    // Asks for deletion in each row, so the folder listing at the end also proves that a refusal
    // does not delete the source.
    inputs.deleteSourceAfterSplit = true;
    RecordingHost host;
    if (c.largestFile > 0) host.largestFile[dir.path()] = c.largestFile;
    const SplitOutcome outcome = RunKind(c.kind, inputs, host);

    EXPECT_EQ(outcome.ending, RunEnding::Refused);
    // Exactly one error may be shown. The check is fatal because the message at index 0 is read
    // next.
    ASSERT_EQ(host.inputErrors, std::vector<InputError>{c.error});
    EXPECT_EQ(host.errorDuringProgress, std::vector<bool>{c.duringProgress});
    if (*c.message) {
        EXPECT_EQ(host.inputErrorMessages[0], c.message);
    }
    EXPECT_EQ(host.beginCount, c.duringProgress ? 1 : 0);
    // Progress that was opened has to be closed on the way out of a refusal as well.
    EXPECT_EQ(host.endCount, host.beginCount);
    // The streamed text is evaluated only when the check fails, that is when the log has a first
    // line.
    EXPECT_TRUE(host.log.empty()) << host.log.front();
    EXPECT_EQ(FilesIn(dir.path()),
              c.total >= 0 ? std::vector<std::string>{"data.bin"} : std::vector<std::string>{});
}

// Any negative total makes the test skip writing the source.
constexpr int64_t kNoFile = -1;
// With unit 3, a factor of 2^30, this makes 2^70 bytes, past the range of int64_t.
constexpr int64_t kHuge = int64_t(1) << 40;  // speCutSize3's largest value

// The size limits are missed by a single byte: a piece of 4000 against 3999, 10000 / 2 = 5000
// against 4999, and a second part of 10000 - 3072 = 6928 against 6927. The last one shows that
// both parts are measured, not just the first. 4 bytes in 5 pieces is the largest source that is
// still too small.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitRefusalTest,
    ::testing::Values(
        RefusalCase{"normal_no_source", kNormal, 10, true, false, 4, 2, 1, 0,
                    InputError::NoSourceFile, false, "分割するファイルが設定されていません。"},
        RefusalCase{"normal_no_target", kNormal, 10, false, true, 4, 2, 1, 0,
                    InputError::NoBatchTarget, false,
                    "バッチファイルの保存先が設定されていません。"},
        RefusalCase{"normal_zero_piece_size", kNormal, 10, false, false, 0, 2, 1, 0,
                    InputError::ZeroPieceSize, false,
                    "分割サイズが0バイトです。\r\n1バイト以上の分割サイズを指定してください。"},
        RefusalCase{"equal_missing_source", kEqual, kNoFile, false, false, 0, 2, 1, 0,
                    InputError::SourceNotValid, false, ""},
        RefusalCase{"equal_total_is_n_minus_1", kEqual, 4, false, false, 0, 5, 1, 0,
                    InputError::SourceTooSmall, true,
                    "ファイルサイズが5Byteより小さいので、\r\n5分割できません。"},
        RefusalCase{"equal_empty_source", kEqual, 0, false, false, 0, 2, 1, 0,
                    InputError::SourceTooSmall, true, ""},
        RefusalCase{"two_no_target", kTwo, 10, false, true, 0, 2, 1, 0, InputError::NoBatchTarget,
                    false, ""},
        RefusalCase{"two_offset_past_the_end", kTwo, 10000, false, false, 0, 2, 10001, 0,
                    InputError::OffsetOutOfRange, true,
                    "区切りバイト数がファイルサイズより大きいので、\r\n2分割できません。"},
        RefusalCase{"two_offset_past_64_bits", kTwo, 10000, false, false, 0, 2, kHuge, 3,
                    InputError::OffsetOutOfRange, false, ""},
        // A file system that holds no file above 3999 bytes, as FAT holds none of 4 GiB.
        RefusalCase{"normal_piece_above_the_largest_file", kNormal, 10000, false, false, 4000, 2, 1,
                    0, InputError::PieceTooLargeForFileSystem, false,
                    "分割ファイルのサイズが、保存先のファイルシステムで作れるファイルの最大サイズ "
                    "3,999 バイトを超えます。\r\n分割ファイルがこのサイズ以下になるように指定して"
                    "ください。",
                    3999},
        RefusalCase{"equal_piece_above_the_largest_file", kEqual, 10000, false, false, 0, 2, 1, 0,
                    InputError::PieceTooLargeForFileSystem, true, "", 4999},
        RefusalCase{"two_second_piece_above_the_largest_file", kTwo, 10000, false, false, 0, 2, 3,
                    1, InputError::PieceTooLargeForFileSystem, true, "", 6927}),
    [](const ::testing::TestParamInfo<RefusalCase>& row) { return std::string(row.param.name); });

TEST(EqualSplit, MissingSourceNamesIt) {
    TempDir dir;
    SplitInputs inputs;
    inputs.sourceFileName = dir / "gone.avi";
    inputs.batchPath = dir / "gone.bat";
    RecordingHost host;
    EqualSplit(inputs, host);
    // Fatal, since the text at index 0 is compared next.
    ASSERT_EQ(host.inputErrorMessages.size(), 1u);
    EXPECT_EQ(host.inputErrorMessages[0],
              "ファイル\r\n" + dir / "gone.avi" + "\r\nは有効ではありません。");
}

// ---- Questions at existing pieces ----

TEST(NormalSplit, NoAtAnExistingPieceSkipsAndListsIt) {
    TempDir dir;
    const SplitInputs inputs = MovieInputs(dir);
    WriteFile(dir / "movie.001", "xyz");
    RecordingHost host;
    // A single scripted answer, for the one piece that is already there.
    host.overwriteAnswers = {Answer::No};
    FaultStreamFactory streams;
    // The set is written, but the piece kept there is not the source's: a warning, no success.
    EXPECT_THROW(NormalSplit(inputs, host, streams), RunWarning);

    const std::string source = PatternBytes(kMovie);
    EXPECT_EQ(host.overwriteQuestions, std::vector<std::string>{dir / "movie.001"});
    EXPECT_EQ(ReadFile(dir / "movie.001"), "xyz");
    EXPECT_EQ(ReadFile(dir / "movie.000"), source.substr(0, kFloppy));
    EXPECT_EQ(ReadFile(dir / "movie.002"), source.substr(2 * kFloppy));
    EXPECT_EQ(ReadFile(dir / "movie.bat"),
              "COPY /B \"movie.000\"+\"movie.001\"+\"movie.002\" \"movie.avi\"\r\n");
    // A kept piece must not be announced as being written.
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "分割中... movie.001"), 0);
    // The progress still moves to the end of the kept piece, 2915328, so it can reach the total
    // although those bytes were not copied.
    EXPECT_NE(
        std::find(host.progress.begin(), host.progress.end(), std::make_pair(kMovie, 2 * kFloppy)),
        host.progress.end());
    // The three bytes of "xyz" cannot be the piece, so its range is not read for a comparison
    // either: 3145728 - 1457664 = 1688064 bytes are read.
    EXPECT_EQ(streams.bytesRead, kMovie - kFloppy) << "the skipped range is not read";
    // One seek jumps over the kept range to the start of movie.002.
    EXPECT_EQ(streams.sourceSeeks, std::vector<int64_t>{2 * kFloppy});
}

// A piece found at its place is compared with the source's bytes there: the same bytes are the
// piece, used with no question; anything else is asked about, and when kept (No) it is named in
// the log and ends the run with a warning that the batch file will not give the source back.
struct KeptPieceCase {
    const char* name;
    std::string kept;  // what lies at movie.001 ("link" for a link to the right bytes)
    // Whether the run should take the file as the piece without asking.
    bool same;
};

void PrintTo(const KeptPieceCase& c, std::ostream* os) { *os << c.name; }

class KeptPieceTest : public ::testing::TestWithParam<KeptPieceCase> {};

TEST_P(KeptPieceTest, ComparedWithTheSource) {
    const KeptPieceCase& c = GetParam();
    TempDir dir;
    const SplitInputs inputs = MovieInputs(dir);
    const std::string piece = dir / "movie.001";
    if (c.kept == "link") {
        WriteFile(dir / "elsewhere", PatternBytes(kMovie).substr(kFloppy, kFloppy));
        // The link's target is relative and is resolved from the folder of the link, which is
        // where elsewhere lies.
        ASSERT_EQ(::symlink("elsewhere", piece.c_str()), 0);
    } else {
        WriteFile(piece, c.kept);
    }
    RecordingHost host;
    // An answer is provided only where a question is expected; a piece with the right bytes has to
    // get by without one.
    if (!c.same) host.overwriteAnswers = {Answer::No};
    SplitRun run(SplitKind::Normal, inputs, host);
    if (c.same) {
        EXPECT_EQ(run.Run(), RunEnding::Finished);
        EXPECT_EQ(host.log.back(), text::kFinished);
        EXPECT_NE(std::find(host.log.begin(), host.log.end(), text::WholePieceFound(piece)),
                  host.log.end());
        // A piece that was found whole is used as it lies there, with its bytes unchanged.
        EXPECT_EQ(ReadFile(piece), c.kept);
    } else {
        try {
            run.Run();
            ADD_FAILURE() << "no warning";
        } catch (const RunWarning& warning) {
            // The warning carries the path of the kept piece, so the user learns which file breaks
            // the set.
            EXPECT_EQ(std::string(warning.what()), text::KeptPieceBreaksSet(piece));
        }
        EXPECT_NE(std::find(host.log.begin(), host.log.end(), text::KeptPieceDiffers(piece)),
                  host.log.end());
    }
    // The pieces around it are written either way.
    EXPECT_EQ(ReadFile(dir / "movie.002"), PatternBytes(kMovie).substr(2 * kFloppy));
    EXPECT_TRUE(Exists(dir / "movie.bat"));
}

// Length alone does not decide: one row has the right size and a different last byte. Another
// starts with the right bytes but goes on to the end of the source, 1688064 bytes instead of
// 1457664, and one stops after 1000. The link leads to exactly the right bytes and is still not
// accepted as the piece.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeptPieceTest,
    ::testing::Values(
        KeptPieceCase{"TheSourcesBytes", PatternBytes(kMovie).substr(kFloppy, kFloppy), true},
        KeptPieceCase{"SameSizeOneByteOff", PatternBytes(kMovie).substr(kFloppy, kFloppy - 1) + "!",
                      false},
        KeptPieceCase{"AnotherRunsLongerPiece",
                      PatternBytes(kMovie).substr(kFloppy, kMovie - kFloppy), false},
        KeptPieceCase{"HalfWritten", PatternBytes(kMovie).substr(kFloppy, 1000), false},
        KeptPieceCase{"ALinkIsNotThePiece", "link", false}),
    [](const ::testing::TestParamInfo<KeptPieceCase>& row) { return std::string(row.param.name); });

TEST(TwoPartSplit, NoAtTheFirstPieceWritesTheSecondFromItsStart) {
    TempDir dir;
    WriteFile(dir / "data.bin", PatternBytes(10000));
    // Five bytes where 3072 belong, so the file cannot pass for the first piece.
    WriteFile(dir / "data.000", "other");
    SplitInputs inputs;
    inputs.sourceFileName = dir / "data.bin";
    inputs.batchPath = dir / "data.bat";
    inputs.cutSize = 3;
    inputs.cutUnit = 1;
    RecordingHost host;
    host.overwriteAnswers = {Answer::No};
    // The kept piece is not the source's: the run ends with the warning, the second piece whole.
    EXPECT_THROW(TwoPartSplit(inputs, host), RunWarning);
    EXPECT_EQ(ReadFile(dir / "data.000"), "other");
    // The second piece starts at byte 3072 of the source, not at 0 and not after the 5 bytes that
    // lie in data.000.
    EXPECT_EQ(ReadFile(dir / "data.001"), PatternBytes(10000).substr(3072));
}

TEST(EqualSplit, SkippedPieceStillCountsTowardTheSizes) {
    TempDir dir;
    WriteFile(dir / "data.bin", PatternBytes(10));
    // Four bytes, the length the first of 4, 3, 3 should have, but not the source's bytes.
    WriteFile(dir / "data.000", "four");
    SplitInputs inputs;
    inputs.sourceFileName = dir / "data.bin";
    inputs.batchPath = dir / "data.bat";
    inputs.pieceCount = 3;
    RecordingHost host;
    host.overwriteAnswers = {Answer::No};
    EXPECT_THROW(EqualSplit(inputs, host), RunWarning);
    // The kept piece still uses up the larger size of 4, so the next ones are 3 bytes each at
    // offsets 4 and 7. Without counting it, this piece would start at the wrong byte or be too
    // long.
    EXPECT_EQ(ReadFile(dir / "data.001"), PatternBytes(10).substr(4, 3));
    EXPECT_EQ(ReadFile(dir / "data.002"), PatternBytes(10).substr(7, 3));
}

TEST(NormalSplit, CancelAtTheFirstQuestionStops) {
    TempDir dir;
    SplitInputs inputs = MovieInputs(dir);
    inputs.deleteSourceAfterSplit = true;
    WriteFile(dir / "movie.000", "old");
    RecordingHost host;
    host.overwriteAnswers = {Answer::Cancel};
    const SplitOutcome outcome = NormalSplit(inputs, host);
    EXPECT_EQ(outcome.ending, RunEnding::Stopped);
    // The piece in question already counts, though nothing was written to it.
    EXPECT_EQ(outcome.pieceNumber, 1);
    EXPECT_EQ(ReadFile(dir / "movie.000"), "old");
    // Neither a batch file nor a deleted source after a cancel, even with deletion asked for.
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"movie.000", "movie.avi"}));
    EXPECT_EQ(host.log.back(), "ユーザーによって中断されました。");
    // The three opening lines and the notice of the stop: the piece was not announced.
    EXPECT_EQ(host.log.size(), 4u);
    EXPECT_EQ(host.endCount, 1);
}

TEST(NormalSplit, StopAfterAChunkKeepsThePartialPiece) {
    TempDir dir;
    SplitInputs inputs = MovieInputs(dir);
    inputs.deleteSourceAfterSplit = true;
    // 1457664 is 2 * 524288 + 409088, hence three chunks per full piece.
    inputs.bufferSize = 524288;
    RecordingHost host;
    host.abortAfterPumps = 4;  // three chunks of movie.000, one of movie.001
    const SplitOutcome outcome = NormalSplit(inputs, host);
    EXPECT_EQ(outcome.ending, RunEnding::Stopped);
    const std::string source = PatternBytes(kMovie);
    EXPECT_EQ(ReadFile(dir / "movie.000"), source.substr(0, kFloppy));
    // The chunk during which the stop came is on disk in full, so the partial piece is a clean
    // start of movie.001.
    EXPECT_EQ(ReadFile(dir / "movie.001"), source.substr(kFloppy, 524288));
    EXPECT_EQ(FilesIn(dir.path()),
              (std::vector<std::string>{"movie.000", "movie.001", "movie.avi"}));
    EXPECT_EQ(host.log.back(), "ユーザーによって中断されました。");
    // Four chunks were written but only three reported: the stop is noticed after the pump and
    // before the progress is updated.
    EXPECT_EQ(host.progress.size(), 3u) << "no progress after the stop";
    EXPECT_EQ(host.endCount, 1);
}

TEST(NormalSplit, ResumeComparesTheKeptBytesAndWritesOnlyTheMissingOnes) {
    TempDir dir;
    const SplitInputs inputs = MovieInputs(dir);
    const std::string source = PatternBytes(kMovie);
    WriteFile(dir / "movie.000", source.substr(0, 500000));
    RecordingHost host;
    host.overwriteAnswers = {Answer::Yes};
    // Yes to overwriting leads to this second question because the existing piece is shorter than
    // the one to be written.
    host.resumeAnswers = {true};
    FaultStreamFactory streams;
    EXPECT_EQ(NormalSplit(inputs, host, streams).ending, RunEnding::Finished);

    EXPECT_EQ(host.resumeQuestions, std::vector<std::string>{dir / "movie.000"});
    EXPECT_EQ(ReadFile(dir / "movie.000"), source.substr(0, kFloppy));
    EXPECT_NE(
        std::find(host.log.begin(), host.log.end(), text::ResumeMatches(dir / "movie.000", 500000)),
        host.log.end());
    // Comparing the kept bytes reads the source up to 500000, which is just where copying goes on,
    // so no seek is needed.
    EXPECT_TRUE(streams.sourceSeeks.empty());
    // The source once, and the 500000 kept bytes of movie.000 to compare them with.
    EXPECT_EQ(streams.bytesRead, kMovie + 500000);
    EXPECT_EQ(ReadFile(dir / "movie.001"), source.substr(kFloppy, kFloppy));
    // The kept bytes are one chunk of the progress, the missing ones the next.
    ASSERT_GE(host.progress.size(), 2u);
    EXPECT_EQ(host.progress[0], std::make_pair(kMovie, int64_t{500000}));
    // The missing 1457664 - 500000 = 957664 bytes fit into one chunk of 1 MiB, so the next report
    // is already the end of the piece.
    EXPECT_EQ(host.progress[1], std::make_pair(kMovie, int64_t{kFloppy}));
}

struct DifferingResumeCase {
    const char* name;
    int64_t existing;   // bytes in movie.001 before the run
    // Has to be below existing, since the byte is changed inside the kept part.
    int64_t differsAt;  // the first byte there that is not the source's
};

class DifferingResumeTest : public ::testing::TestWithParam<DifferingResumeCase> {};

// A piece to be continued whose bytes are not the source's (left by a split with another piece
// size, or damaged) is written again from the first byte that differs, and the log says so; the
// source can then go, since every piece holds its bytes.
TEST_P(DifferingResumeTest, WritesThePieceAgainFromTheFirstDifference) {
    const DifferingResumeCase& c = GetParam();
    TempDir dir;
    SplitInputs inputs = MovieInputs(dir);
    inputs.deleteSourceAfterSplit = true;
    // Small chunks put the difference at 200001 into the fourth one, which starts at 196608, so
    // the position must be found within a chunk and not just rounded to its start.
    inputs.bufferSize = 65536;
    const std::string source = PatternBytes(kMovie);
    std::string kept = source.substr(kFloppy, static_cast<size_t>(c.existing));
    // XOR with a value other than 0 changes the byte whatever it was, so the first difference lies
    // exactly here.
    kept[static_cast<size_t>(c.differsAt)] ^= 0x5A;
    WriteFile(dir / "movie.001", kept);
    RecordingHost host;
    host.overwriteAnswers = {Answer::Yes};
    host.resumeAnswers = {true};
    FaultStreamFactory streams;
    EXPECT_EQ(NormalSplit(inputs, host, streams).ending, RunEnding::Finished);

    EXPECT_EQ(ReadFile(dir / "movie.001"), source.substr(kFloppy, kFloppy));
    EXPECT_NE(std::find(host.log.begin(), host.log.end(),
                        text::ResumeDiffers(dir / "movie.001", c.differsAt)),
              host.log.end());
    // Continued from the first difference: the source there is read again.
    EXPECT_EQ(streams.sourceSeeks, std::vector<int64_t>{kFloppy + c.differsAt});
    // Deleting is allowed here because the repaired piece again holds the source's bytes from end
    // to end.
    EXPECT_FALSE(Exists(dir / "movie.avi"));
}

// The first, an inner and the last byte of the kept part. 499999 is the edge where a single kept
// byte is wrong.
INSTANTIATE_TEST_SUITE_P(Cases, DifferingResumeTest,
                         ::testing::Values(DifferingResumeCase{"AtTheFirstByte", 500000, 0},
                                           DifferingResumeCase{"InsideALaterChunk", 500000, 200001},
                                           DifferingResumeCase{"AtTheLastKeptByte", 500000,
                                                               499999}),
                         [](const ::testing::TestParamInfo<DifferingResumeCase>& row) {
                             return std::string(row.param.name);
                         });

// Pieces left by a split with a larger piece size: the shorter second piece is offered for
// resuming but holds other bytes of the source. Every piece rebuilds the source all the same.
TEST(NormalSplit, PiecesOfAnotherPieceSizeAreNotTakenForTheStart) {
    TempDir dir;
    SplitInputs inputs = MovieInputs(dir);
    inputs.deleteSourceAfterSplit = true;
    inputs.pieceSize = 1000000;
    const std::string source = PatternBytes(kMovie);
    // Longer than the new size of 1000000, so it is only asked about overwriting; resuming is
    // offered for shorter pieces, which is why there is one resume answer for two overwrite
    // answers.
    WriteFile(dir / "movie.000", source.substr(0, 2000000));
    // Starts at byte 2000000 of the source, while the new movie.001 has to start at 1000000.
    WriteFile(dir / "movie.001", source.substr(2000000, 600000));
    RecordingHost host;
    host.overwriteAnswers = {Answer::Yes, Answer::Yes};
    host.resumeAnswers = {true};
    EXPECT_EQ(NormalSplit(inputs, host).ending, RunEnding::Finished);
    // 3145728 bytes at 1000000 make four pieces, the last of 145728.
    EXPECT_EQ(ReadFile(dir / "movie.000") + ReadFile(dir / "movie.001") +
                  ReadFile(dir / "movie.002") + ReadFile(dir / "movie.003"),
              source);
    EXPECT_NE(
        std::find(host.log.begin(), host.log.end(), text::ResumeDiffers(dir / "movie.001", 0)),
        host.log.end());
}

TEST(NormalSplit, ResumeAnsweredNoWritesThePieceAnew) {
    TempDir dir;
    const SplitInputs inputs = MovieInputs(dir);
    // Bytes from another pattern, so any of them left in the piece would show in the comparison
    // below.
    WriteFile(dir / "movie.000", PatternBytes(500000, 77));
    RecordingHost host;
    host.overwriteAnswers = {Answer::Yes};
    host.resumeAnswers = {false};
    EXPECT_EQ(NormalSplit(inputs, host).ending, RunEnding::Finished);
    EXPECT_EQ(ReadFile(dir / "movie.000"), PatternBytes(kMovie).substr(0, kFloppy));
}

// ---- Disk change ----

TEST(NormalSplit, DiskChangeWithTheSizeOption) {
    TempDir dir;
    const SplitInputs inputs = MovieInputs(dir);
    RecordingHost host;
    // Less than the 1457664 the first piece needs, which opens the disk change before anything is
    // written.
    host.freeSpace[dir.path()] = 1000000;
    // The fields are: go on, the folder chosen, and whether to fit the piece to the space there.
    // Here the same folder is chosen with the option on.
    host.diskChangeAnswers = {DiskChangeResult{true, dir.path(), true}};
    // The new medium's space is used up by the shortened piece; then another, larger one.
    host.onPump = [&](int) { host.freeSpace[dir.path()] = kPlenty; };
    const SplitOutcome outcome = NormalSplit(inputs, host);
    EXPECT_EQ(outcome.ending, RunEnding::Finished);

    ASSERT_EQ(host.diskChanges.size(), 1u);
    EXPECT_EQ(host.diskChanges[0].folder, dir.path());
    EXPECT_EQ(host.diskChanges[0].fileName, "movie.000");
    // 1457664 / 1048576 = 1.39, the size of the piece that did not fit.
    EXPECT_EQ(host.diskChanges[0].sizeText, "1.39 MB");
    EXPECT_TRUE(host.diskChanges[0].sizeOptionEnabled);
    EXPECT_EQ(host.saveTargets, std::vector<std::string>{inputs.batchPath});
    // rfind with position 0 matches only at the start of the line, so this counts the lines that
    // announce a destination.
    EXPECT_EQ(std::count_if(host.log.begin(), host.log.end(),
                            [](const std::string& line) { return line.rfind("保存先:", 0) == 0; }),
              1)
        << "the same folder logs no new destination";
    const std::string source = PatternBytes(kMovie);
    EXPECT_EQ(ReadFile(dir / "movie.000"), source.substr(0, 1000000));
    // Only the piece at the disk change is shortened; this one has the usual size again, and the
    // last takes the remaining 688064 bytes.
    EXPECT_EQ(ReadFile(dir / "movie.001"), source.substr(1000000, kFloppy));
    EXPECT_EQ(ReadFile(dir / "movie.002"), source.substr(1000000 + kFloppy));
}

TEST(NormalSplit, DiskChangeSizeOptionTakesAtMostTheBytesLeft) {
    TempDir dir;
    TempDir other;
    const SplitInputs inputs = MovieInputs(dir);
    RecordingHost host;
    host.freeSpace[dir.path()] = 0;
    // The free space is far above the size of the source, so the bytes left are what limits the
    // piece.
    host.freeSpace[other.path()] = kPlenty;
    host.diskChangeAnswers = {DiskChangeResult{true, other.path(), true}};
    const SplitOutcome outcome = NormalSplit(inputs, host);
    EXPECT_EQ(outcome.ending, RunEnding::Finished);
    EXPECT_EQ(outcome.pieceNumber, 1);
    // The option can also enlarge a piece: the whole 3145728 bytes go into one file, although
    // 1457664 was asked for.
    EXPECT_EQ(ReadFile(other / "movie.000"), PatternBytes(kMovie));
    EXPECT_EQ(ReadFile(other / "movie.bat"), "COPY /B \"movie.000\" \"movie.avi\"\r\n");
}

// Pieces up to the largest file are written: the limit counts the pieces, not the size asked for.
TEST(SplitRefusal, PiecesUpToTheLargestFileAreWritten) {
    TempDir dir;
    SplitInputs inputs = MovieInputs(dir, 10000);
    inputs.pieceSize = 20000;  // above the limit, but the one piece holds the whole source
    RecordingHost host;
    host.largestFile[dir.path()] = 10000;
    // The single piece is 10000 bytes long, exactly the limit, so the larger size asked for is no
    // reason to refuse.
    EXPECT_EQ(NormalSplit(inputs, host).ending, RunEnding::Finished);
    EXPECT_EQ(ReadFile(dir / "movie.000"), PatternBytes(10000));

    inputs.pieceCount = 2;  // two pieces of exactly the limit
    host.largestFile[dir.path()] = 5000;
    // movie.000 is still there from the first run with 10000 bytes, twice the size now wanted, so
    // the second run has to ask.
    host.overwriteAnswers = {Answer::Yes, Answer::Yes};
    EXPECT_EQ(EqualSplit(inputs, host).ending, RunEnding::Finished);
    EXPECT_EQ(GetFileSize64(dir / "movie.001"), 5000);
    EXPECT_TRUE(host.inputErrors.empty());
}

// The size option fits a piece to the new medium's space, and never above the largest file of
// its file system: a FAT stick of 32 GB gives pieces of 4 GiB less one byte.
TEST(NormalSplit, DiskChangeSizeOptionStaysBelowTheLargestFile) {
    TempDir dir;
    TempDir other;
    const SplitInputs inputs = MovieInputs(dir);
    RecordingHost host;
    host.freeSpace[dir.path()] = 0;
    host.freeSpace[other.path()] = kPlenty;
    // The smaller of this limit and the free space decides: 2000000 bytes go into the first piece
    // and the remaining 1145728 into the second.
    host.largestFile[other.path()] = 2000000;
    host.diskChangeAnswers = {DiskChangeResult{true, other.path(), true}};
    EXPECT_EQ(NormalSplit(inputs, host).ending, RunEnding::Finished);
    const std::string source = PatternBytes(kMovie);
    EXPECT_EQ(ReadFile(other / "movie.000"), source.substr(0, 2000000));
    EXPECT_EQ(ReadFile(other / "movie.001"), source.substr(2000000));
}

// Without the size option, a piece that the new folder's file system cannot hold ends the run
// before that piece is created, naming it and the limit.
TEST(NormalSplit, DiskChangeToAFileSystemTooSmallForThePiece) {
    TempDir dir;
    TempDir other;
    const SplitInputs inputs = MovieInputs(dir);
    RecordingHost host;
    host.freeSpace[dir.path()] = 0;
    host.freeSpace[other.path()] = kPlenty;
    // One byte too small for the piece, which with the size option off is not shortened to fit.
    host.largestFile[other.path()] = kFloppy - 1;
    host.diskChangeAnswers = {DiskChangeResult{true, other.path(), false}};
    try {
        NormalSplit(inputs, host);
        FAIL() << "the piece was placed";
    } catch (const RunError& error) {
        EXPECT_EQ(std::string(error.what()),
                  text::TooLargeForFileSystem(other / "movie.000", kFloppy - 1));
        // The limit appears in the message with separators between the thousands.
        EXPECT_NE(std::string(error.what()).find("1,457,663 バイト"), std::string::npos);
    }
    EXPECT_TRUE(FilesIn(other.path()).empty());
    // The exception must not leave the progress open.
    EXPECT_EQ(host.endCount, host.beginCount);
}

TEST(NormalSplit, DiskChangeToAnotherFolder) {
    TempDir dir;
    TempDir other;
    const SplitInputs inputs = MovieInputs(dir);
    RecordingHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.freeSpace[other.path()] = kPlenty;
    // The first medium fills up with movie.000 (two chunks).
    host.onPump = [&](int pump) {
        // The first piece takes pumps 1 and 2, so the disk is full exactly when movie.001 is due.
        if (pump == 2) host.freeSpace[dir.path()] = 0;
    };
    std::string folder = other.path();
    folder.pop_back();  // the window may give the folder without its trailing "/"
    host.diskChangeAnswers = {DiskChangeResult{true, folder, false}};
    const SplitOutcome outcome = NormalSplit(inputs, host);
    EXPECT_EQ(outcome.ending, RunEnding::Finished);
    // The batch file moves along to the folder that takes the later pieces, and the outcome
    // reports the new path.
    EXPECT_EQ(outcome.batchPath, other / "movie.bat");
    // The new path is also handed to the host, once.
    EXPECT_EQ(host.saveTargets, std::vector<std::string>{other / "movie.bat"});
    // The new folder is logged with its trailing slash although it was given without one, and
    // before the piece that goes there.
    EXPECT_EQ(host.log, (std::vector<std::string>{
                            "1457664Byteノーマル分割", "読み取り元:" + inputs.sourceFileName,
                            "保存先:" + dir.path(), "分割中... movie.000", "保存先:" + other.path(),
                            "分割中... movie.001", "分割中... movie.002",
                            "バッチファイルを作成しています... ", "処理が終了しました。"}));
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"movie.000", "movie.avi"}));
    EXPECT_EQ(FilesIn(other.path()),
              (std::vector<std::string>{"movie.001", "movie.002", "movie.bat"}));
    EXPECT_EQ(ReadFile(other / "movie.bat"),
              "COPY /B \"movie.000\"+\"movie.001\"+\"movie.002\" \"movie.avi\"\r\n");
    // Pieces written before the change stay in the old folder, so the source is joined from both.
    EXPECT_EQ(
        ReadFile(dir / "movie.000") + ReadFile(other / "movie.001") + ReadFile(other / "movie.002"),
        PatternBytes(kMovie));
}

TEST(NormalSplit, StopInTheDiskChangeWindow) {
    TempDir dir;
    const SplitInputs inputs = MovieInputs(dir);
    RecordingHost host;
    host.freeSpace[dir.path()] = 0;
    // A result with its default values means that the user did not go on.
    host.diskChangeAnswers = {DiskChangeResult{}};
    EXPECT_EQ(NormalSplit(inputs, host).ending, RunEnding::Stopped);
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"movie.avi"});
    EXPECT_EQ(host.log.back(), "ユーザーによって中断されました。");
}

TEST(EqualSplit, DiskChangeIgnoresTheSizeOption) {
    TempDir dir;
    TempDir other;
    WriteFile(dir / "data.bin", PatternBytes(10));
    SplitInputs inputs;
    inputs.sourceFileName = dir / "data.bin";
    inputs.batchPath = dir / "data.bat";
    inputs.pieceCount = 3;
    RecordingHost host;
    // Two bytes are too few for the first piece of 4, so the very first piece asks for another
    // disk.
    host.freeSpace[dir.path()] = 2;
    // Applied, the option would make one 10-byte piece on the new medium.
    host.freeSpace[other.path()] = kPlenty;
    host.diskChangeAnswers = {DiskChangeResult{true, other.path(), true}};
    EXPECT_EQ(EqualSplit(inputs, host).ending, RunEnding::Finished);
    ASSERT_EQ(host.diskChanges.size(), 1u);
    // The sizes of an equal split follow from the count, so the window must not offer to change
    // them. The scripted answer sets the option all the same, and it must have no effect.
    EXPECT_FALSE(host.diskChanges[0].sizeOptionEnabled);
    EXPECT_EQ(host.diskChanges[0].sizeText, "4 B");
    EXPECT_EQ(ReadFile(other / "data.000"), PatternBytes(10).substr(0, 4));
    EXPECT_EQ(ReadFile(other / "data.001").size(), 3u);
    EXPECT_EQ(ReadFile(other / "data.002").size(), 3u);
}

// ---- Errors ----

struct FaultCase {
    const char* name;
    // Counts writes from 1; 0 means that no write fails. A row sets either this or shortReadAt,
    // and the test picks the expected message from that.
    int64_t shortWriteAt;
    int64_t shortReadAt;
    const char* failingFile;  // the file the message names
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SplitFaultTest : public ::testing::TestWithParam<FaultCase> {};

// 512 KiB chunks: movie.000 and movie.001 take three each, movie.002 one: seven in all. Test
// streams go through the buffer in 64 KiB slices, one write each: movie.000 takes writes 1 to 23
// (8 + 8 + 7), movie.001 24 to 46, movie.002 47 to 50.
static_assert(kTransferSlice == 64 * 1024, "the fault table counts writes of 64 KiB slices");
TEST_P(SplitFaultTest, ShortTransferEndsTheRun) {
    const FaultCase& c = GetParam();
    TempDir dir;
    SplitInputs inputs = MovieInputs(dir);
    inputs.bufferSize = 524288;
    inputs.deleteSourceAfterSplit = true;
    RecordingHost host;
    FaultStreamFactory streams;
    streams.shortWriteAt = c.shortWriteAt;
    streams.shortReadAt = c.shortReadAt;
    SplitRun run(SplitKind::Normal, inputs, host, streams);
    const std::string failing = dir / c.failingFile;
    try {
        run.Run();
        FAIL() << "the run did not fail";
    } catch (const RunError& error) {
        // A short write is blamed on the piece, a short read on the source, whichever piece was
        // being filled at that moment.
        const std::string expected =
            c.shortWriteAt ? text::CannotWrite(failing) : text::CannotRead(failing);
        EXPECT_EQ(std::string(error.what()), expected);
    }
    EXPECT_EQ(streams.open, 0) << "every stream closed";
    EXPECT_EQ(host.endCount, 1);
    EXPECT_TRUE(Exists(inputs.sourceFileName)) << "the source is never deleted after an error";
    EXPECT_FALSE(Exists(inputs.batchPath)) << "no batch after an error";
    // The log must not end as after a success, and the batch step must not have been announced.
    EXPECT_NE(host.log.back(), "処理が終了しました。");
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "バッチファイルを作成しています... "),
              0);
}

// Write 26 is the third slice of movie.001, whose writes run from 24 to 46. Write 50 is the very
// last one, so an error at the end of the data must still prevent the batch file and the deletion.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitFaultTest,
    ::testing::Values(FaultCase{"short_write_at_the_first_chunk", 1, 0, "movie.000"},
                      FaultCase{"short_write_at_a_middle_chunk", 26, 0, "movie.001"},
                      FaultCase{"short_write_at_the_last_chunk", 50, 0, "movie.002"},
                      FaultCase{"short_read_at_a_middle_chunk", 0, 5, "movie.avi"}),
    [](const ::testing::TestParamInfo<FaultCase>& row) { return std::string(row.param.name); });

TEST(SplitErrors, PlatformErrorsReachTheCaller) {
    TempDir dir;
    RecordingHost host;
    SplitInputs inputs;
    inputs.sourceFileName = dir / "missing.avi";
    inputs.batchPath = dir / "missing.bat";
    inputs.pieceSize = 10;
    try {
        NormalSplit(inputs, host);
        FAIL();
    } catch (const RunError& error) {
        // The message is built from the system's error number, here the one for a missing file.
        EXPECT_EQ(std::string(error.what()), text::CannotOpen(inputs.sourceFileName, ENOENT));
    }
    // The progress was already open when the source could not be opened, and it is closed again in
    // spite of the exception.
    EXPECT_EQ(host.endCount, 1);
    EXPECT_TRUE(host.log.empty());

    WriteFile(dir / "data.bin", "0123456789");
    inputs.sourceFileName = dir / "data.bin";
    inputs.batchPath = dir / "no/such/folder/data.bat";
    try {
        NormalSplit(inputs, host);
        FAIL();
    } catch (const RunError& error) {
        // The pieces go into the folder of the batch file, so the first piece is what fails there,
        // before the batch file is tried.
        EXPECT_EQ(std::string(error.what()),
                  text::CannotCreate(dir / "no/such/folder/data.000", ENOENT));
    }
    // The host is shared by both runs, so the count goes on from 1.
    EXPECT_EQ(host.endCount, 2);
}

TEST(SplitErrors, SourceCutShortDuringTheRun) {
    TempDir dir;
    SplitInputs inputs = MovieInputs(dir);
    inputs.deleteSourceAfterSplit = true;
    RecordingHost host;
    // Another program empties most of the source after the first chunk.
    host.onPump = [&](int pump) {
        if (pump == 1) {
            // 1000 bytes lie before the 1048576 already read, so the next read gets nothing. A
            // fatal check in this lambda leaves only the lambda, not the test.
            ASSERT_EQ(::truncate(inputs.sourceFileName.c_str(), 1000), 0);
        }
    };
    try {
        NormalSplit(inputs, host);
        FAIL() << "the run did not fail";
    } catch (const RunError& error) {
        // The run relies on the size it took at the start; fewer bytes than that are an error and
        // not an early end.
        EXPECT_EQ(std::string(error.what()), text::CannotRead(inputs.sourceFileName));
    }
    EXPECT_TRUE(Exists(inputs.sourceFileName));
    EXPECT_FALSE(Exists(inputs.batchPath));
    EXPECT_EQ(host.endCount, 1);
}

TEST(SplitErrors, APieceThatIsTheSourceIsNotEmptied) {
    TempDir dir;
    const std::string source = PatternBytes(5000);
    WriteFile(dir / "data.000", source);
    SplitInputs inputs;
    // With data.bat as the batch file the first piece is called data.000, which is the source
    // itself. Opening it for writing would empty the data still to be read.
    inputs.sourceFileName = dir / "data.000";
    inputs.batchPath = dir / "data.bat";
    inputs.pieceSize = 1000;
    RecordingHost host;
    try {
        NormalSplit(inputs, host);
        FAIL();
    } catch (const RunError& error) {
        EXPECT_EQ(std::string(error.what()), text::TargetIsSource(dir / "data.000"));
    }
    EXPECT_EQ(ReadFile(dir / "data.000"), source);
    // Refused before the overwrite question: a Yes could not be honoured.
    EXPECT_TRUE(host.overwriteQuestions.empty());
}

// ---- Sources above 4 GiB, sparse, so the disk holds only the few bytes written ----

class SparseFile {
  public:
    // Creates or empties the file and sets its length without writing, so it reads as zeros. The
    // object does not delete the file; it stays until its folder goes.
    SparseFile(const std::string& path, int64_t size) : path_(path) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }
    // Marker bytes that tell their position.
    void Mark(int64_t offset, int64_t count = 64) {
        // The pattern depends on the offset, so a piece cut at a wrong place shows other bytes.
        std::string bytes = PatternBytes(count, static_cast<unsigned>(offset % 251));
        // Opened without O_TRUNC, so the length and the earlier marks remain.
        const int fd = ::open(path_.c_str(), O_WRONLY);
        EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), offset),
                  static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }

  private:
    std::string path_;
};

// One split at positions above 4 GiB. sizes and starts belong together by index, and existing may
// be shorter than both.
struct LargeCase {
    const char* name;
    SplitKind kind;
    int64_t total;
    int64_t pieceSize;
    int64_t count;
    int64_t cutSize;
    bool fromBack;
    // One answer per existing piece, in order; each Yes needs an entry in resume as well.
    std::vector<Answer> overwrite;
    std::vector<bool> resume;
    // Pieces made beforehand: .000 as a small file (skipped with No), or sparse of a size
    // (continued with Yes, Yes). -1: none.
    std::vector<int64_t> existing;
    std::vector<int64_t> sizes;   // the pieces afterwards
    std::vector<int64_t> starts;  // where each piece starts in the source
};

void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

class LargeSourceTest : public ::testing::TestWithParam<LargeCase> {};

TEST_P(LargeSourceTest, CutsAtExact64BitPositions) {
    const LargeCase& c = GetParam();
    TempDir dir;
    const std::string sourcePath = dir / "big.bin";
    SparseFile source(sourcePath, c.total);
    SplitInputs inputs;
    inputs.sourceFileName = sourcePath;
    inputs.batchPath = dir / "big.bat";
    inputs.pieceSize = c.pieceSize;
    inputs.pieceCount = c.count;
    inputs.cutSize = c.cutSize;
    inputs.cutUnit = 0;
    inputs.fromBack = c.fromBack;
    if (c.kind == SplitKind::TwoPart)
        inputs.pieceSize = CutHurfFirstSize(c.total, c.cutSize, 0, c.fromBack);
    for (size_t i = 0; i < c.existing.size(); ++i) {
        const std::string piece = dir / ("big.00" + std::to_string(i));
        if (c.existing[i] == 0) WriteFile(piece, "skip me");
        // The temporary object is gone at once, but the file it made remains as the piece to be
        // continued.
        if (c.existing[i] > 0) SparseFile(piece, c.existing[i]);
    }
    // Marks at the ends of every written range (and around 4 GiB).
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        // The first byte this run has to write: the start of the piece, or the end of its kept
        // part. No mark may lie before it, because the kept part of the sparse piece is zeros and
        // has to equal the source there. With -1 the maximum falls back to the start.
        const int64_t from =
            std::max(c.starts[i], i < c.existing.size() ? c.starts[i] + c.existing[i] : 0);
        if (c.sizes[i] > 0) {
            source.Mark(from);
            // The last 64 bytes of the piece. In the 77-byte piece this overlaps the first mark,
            // which does no harm since the pieces are compared with the source as it finally is.
            source.Mark(c.starts[i] + c.sizes[i] - 64);
        }
    }
    RecordingHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.overwriteAnswers.assign(c.overwrite.begin(), c.overwrite.end());
    host.resumeAnswers.assign(c.resume.begin(), c.resume.end());
    FaultStreamFactory streams;
    // A piece kept as "skip me" is not the source's: the run writes the rest and then warns.
    if (std::find(c.existing.begin(), c.existing.end(), 0) != c.existing.end())
        EXPECT_THROW(RunKind(c.kind, inputs, host, streams), RunWarning);
    else
        ASSERT_EQ(RunKind(c.kind, inputs, host, streams).ending, RunEnding::Finished);

    int64_t written = 0;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        const std::string piece = dir / ("big.00" + std::to_string(i));
        // 0 in existing stands for the small file that was answered with No.
        const bool skipped = i < c.existing.size() && c.existing[i] == 0;
        if (skipped) {
            EXPECT_EQ(ReadFile(piece), "skip me");
            continue;
        }
        ASSERT_EQ(GetFileSize64(piece), c.sizes[i]) << piece;
        const int64_t kept = i < c.existing.size() && c.existing[i] > 0 ? c.existing[i] : 0;
        // Counts only what the run had to copy, without the part that was already there.
        written += c.sizes[i] - kept;
        // The first and last bytes written into the piece are the source's at the same place.
        for (int64_t at : {kept, c.sizes[i] - 64}) {
            // With fewer than 64 bytes written, the window at the end would reach back into the
            // kept part, so only the first window is compared.
            if (c.sizes[i] - kept < 64 && at != kept) continue;
            EXPECT_EQ(ReadAt(piece, at, 64), ReadAt(sourcePath, c.starts[i] + at, 64))
                << piece << " at " << at;
        }
    }
    // The written ranges are read, and the kept ranges are compared where they hold data: the
    // gigabytes of holes around the marks are passed over, not read as zeros.
    EXPECT_GE(streams.bytesRead, written);
    // The rows write 4000, 4100, 100 and 77 bytes. The margin of 1 MiB leaves room for comparing
    // near the marks but is far below the 4 GiB that reading a kept range through would cost.
    EXPECT_LT(streams.bytesRead, written + (int64_t(1) << 20));
}

// The first position that does not fit in 32 bits: cut to 32 bits, k4G + 1000 would become 1000.
constexpr int64_t k4G = int64_t(1) << 32;

// In the third row 8 GiB + 7 is odd, so the first piece gets the extra byte. Its second piece
// lacks 100 bytes and is continued at k4G + 4 + k4G + 3 - 100 in the source but at k4G + 3 - 100
// in the piece, two different positions that both need 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Table, LargeSourceTest,
    ::testing::Values(
        // A piece above 4 GiB skipped: the next starts at 4 GiB + 1000.
        LargeCase{"normal_after_a_skipped_piece_above_4GiB",
                  kNormal,
                  k4G + 5000,
                  k4G + 1000,
                  2,
                  1,
                  false,
                  {Answer::No},
                  {},
                  {0},
                  {k4G + 1000, 4000},
                  {0, k4G + 1000}},
        // A piece above 4 GiB continued from 4 GiB + 900 on both streams.
        LargeCase{"normal_resume_above_4GiB",
                  kNormal,
                  k4G + 5000,
                  k4G + 1000,
                  2,
                  1,
                  false,
                  {Answer::Yes},
                  {true},
                  {k4G + 900},
                  {k4G + 1000, 4000},
                  {0, k4G + 1000}},
        // 8 GiB + 7 in two: 4 GiB + 4 and 4 GiB + 3; the second continued near its end.
        LargeCase{"equal_second_piece_continued_past_8GiB",
                  kEqual,
                  2 * k4G + 7,
                  0,
                  2,
                  1,
                  false,
                  {Answer::No, Answer::Yes},
                  {true},
                  {0, k4G + 3 - 100},
                  {k4G + 4, k4G + 3},
                  {0, k4G + 4}},
        // 77 bytes from the back of 5 GiB + 77: the second piece starts at 5 GiB.
        LargeCase{"two_from_back_after_a_skipped_5GiB_piece",
                  kTwo,
                  5 * (k4G / 4) + 77,
                  0,
                  2,
                  77,
                  true,
                  {Answer::No},
                  {},
                  {0},
                  {5 * (k4G / 4), 77},
                  {0, 5 * (k4G / 4)}}),
    [](const ::testing::TestParamInfo<LargeCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace partivo

namespace partivo {
namespace {

// ---- The source is deleted only when all its bytes are in the pieces, on the disk ----

struct KeptSourceCase {
    // Combines what the run finds at its second piece with a change made to the source while it is
    // read. The source may go only if neither of them casts doubt on the pieces.
    const char* name;
    // What lies at movie.001 before the run: "" nothing, "whole" the source's bytes there (used
    // as it is, with no question), "other" one byte off (answered No at the question).
    std::string found;
    // What another program does to the source after the first chunk: "" nothing, "append",
    // "rewrite" (same size, new modification time), "rewrite_in_place" (one byte changed, the
    // modification time put back), "replace" (another file of the same size renamed over it).
    std::string change;
    bool deleted;
};

void PrintTo(const KeptSourceCase& c, std::ostream* os) { *os << c.name; }

class KeptSourceTest : public ::testing::TestWithParam<KeptSourceCase> {};

TEST_P(KeptSourceTest, DeletedOnlyWhenEveryByteIsInThePieces) {
    const KeptSourceCase& c = GetParam();
    TempDir dir;
    SplitInputs inputs = MovieInputs(dir);
    inputs.deleteSourceAfterSplit = true;
    inputs.bufferSize = 1 << 20;
    const std::string bytes = PatternBytes(kMovie).substr(kFloppy, kFloppy);
    if (c.found == "whole") WriteFile(dir / "movie.001", bytes);
    // The right length with a different last byte, so only comparing the content can tell it from
    // the real piece.
    if (c.found == "other") WriteFile(dir / "movie.001", bytes.substr(0, kFloppy - 1) + "!");
    const bool skipPiece = c.found == "other";
    RecordingHost host;
    if (skipPiece) host.overwriteAnswers = {Answer::No};
    const std::string source = inputs.sourceFileName;
    host.onPump = [&](int pump) {
        // Acts once, after the first chunk, when the run has already opened the source and begun
        // to read it.
        if (pump != 1 || c.change.empty()) return;
        if (c.change == "append") {
            // The temporary stream is closed at the end of the statement, so the four bytes are in
            // the file before the run goes on.
            std::ofstream(source, std::ios::binary | std::ios::app) << "more";
        } else if (c.change == "rewrite") {
            // UTIME_OMIT leaves the access time alone; only the modification time is set, to 12345
            // seconds after the epoch. Size and content stay the same.
            struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
        } else if (c.change == "rewrite_in_place") {
            struct stat before;
            // Taken before the write, so that the old modification time can be put back
            // afterwards.
            ASSERT_EQ(::stat(source.c_str(), &before), 0);
            const int fd = ::open(source.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            // Changes the last byte of the source and not its length. After the time is restored
            // below, neither size nor modification time gives the change away.
            EXPECT_EQ(::pwrite(fd, "!", 1, kMovie - 1), 1);
            ::close(fd);
            struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
        } else {
            WriteFile(dir / "other", PatternBytes(kMovie, 9));
            // The run goes on reading the old file through its open descriptor, while the name now
            // leads to a different file. Deleting by name would destroy data that was not split.
            ASSERT_EQ(::rename((dir / "other").c_str(), source.c_str()), 0);
        }
    };
    FaultStreamFactory streams;
    // A piece kept with other bytes ends the run with its warning, after the set is written.
    if (skipPiece)
        EXPECT_THROW(NormalSplit(inputs, host, streams), RunWarning);
    else
        EXPECT_EQ(NormalSplit(inputs, host, streams).ending, RunEnding::Finished);
    EXPECT_EQ(Exists(source), !c.deleted);
    // The log must agree with the disk: deletion is announced only where it happens.
    const bool deleteLogged = std::find(host.log.begin(), host.log.end(),
                                        "元ファイルを削除しています...movie.avi") != host.log.end();
    EXPECT_EQ(deleteLogged, c.deleted);
    std::string why;
    if (skipPiece) why = text::kSourceKeptForSkippedPiece;
    // At most one reason is expected per row, and none where the source is deleted. It must be
    // found in the log, so the user learns why the file is still there.
    if (!skipPiece && !c.change.empty()) why = text::ChangedWhileRead(source);
    if (!why.empty()) {
        EXPECT_NE(std::find(host.log.begin(), host.log.end(), why), host.log.end()) << why;
    }
    // Every piece of the set, written in this run or found whole, was synced before the source
    // could go.
    std::vector<std::string> written = {dir / "movie.000", dir / "movie.001", dir / "movie.002"};
    // A piece kept with other bytes is not part of what replaces the source, so it is not synced.
    if (skipPiece) written.erase(written.begin() + 1);
    // Compares the order as well, and shows that nothing else was synced. The rows with a changed
    // source expect the same list.
    EXPECT_EQ(streams.synced, written);
    // Keeping the source does not make the set incomplete, so the batch file is written in each
    // case.
    EXPECT_TRUE(Exists(dir / "movie.bat"));
}

// Only two rows allow the deletion: the undisturbed run, and the one whose second piece was
// already there with the right bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeptSourceTest,
    ::testing::Values(KeptSourceCase{"Untouched", "", "", true},
                      KeptSourceCase{"SkippedPiece", "other", "", false},
                      KeptSourceCase{"WholePieceFound", "whole", "", true},
                      KeptSourceCase{"AppendedDuringTheSplit", "", "append", false},
                      KeptSourceCase{"ModificationTimeChanged", "", "rewrite", false},
                      KeptSourceCase{"RewrittenWithItsTimePutBack", "", "rewrite_in_place", false},
                      KeptSourceCase{"ReplacedByAnotherFile", "", "replace", false}),
    [](const ::testing::TestParamInfo<KeptSourceCase>& row) {
        return std::string(row.param.name);
    });

TEST(SplitDeletion, PiecesAreSyncedOnlyWhenTheSourceIsDeleted) {
    TempDir dir;
    SplitInputs inputs = MovieInputs(dir);
    RecordingHost host;
    FaultStreamFactory streams;
    EXPECT_EQ(NormalSplit(inputs, host, streams).ending, RunEnding::Finished);
    // Without deletion the source remains as a copy, so the run does not wait for the disk.
    EXPECT_TRUE(streams.synced.empty());

    // A disk that refuses the last bytes of a piece ends the run with the source in place.
    TempDir other;
    SplitInputs deleting = MovieInputs(other);
    deleting.deleteSourceAfterSplit = true;
    RecordingHost failing;
    FaultStreamFactory refusing;
    // A failed sync means that the pieces may not be on the disk, so it has to end the run as an
    // error, before the deletion.
    refusing.failSync = true;
    EXPECT_THROW(NormalSplit(deleting, failing, refusing), RunError);
    EXPECT_TRUE(Exists(deleting.sourceFileName));
    EXPECT_EQ(refusing.open, 0);
}

struct BatchPathCase {
    const char* name;
    const char* batchName;  // in the source's folder; "@source" names the source itself
    // The digits of the extension: "000" pads numbers to three places, "0" does not pad.
    std::string format;
    int32_t initial;
    // True when the batch file would take the path of the source or of a name the numbering can
    // produce.
    bool refused;
    bool keepExtension = false;
    const char* source = "s.bin";
};

void PrintTo(const BatchPathCase& c, std::ostream* os) { *os << c.name; }

class BatchPathTest : public ::testing::TestWithParam<BatchPathCase> {};

TEST_P(BatchPathTest, APathOfThisRunIsRefusedBeforeAnythingIsWritten) {
    const BatchPathCase& c = GetParam();
    TempDir dir;
    // 2500 bytes at 1000 make three pieces.
    WriteFile(dir / c.source, PatternBytes(2500));
    SplitInputs inputs;
    inputs.sourceFileName = dir / c.source;
    const std::string batch =
        std::string(c.batchName) == "@source" ? inputs.sourceFileName : dir / c.batchName;
    inputs.batchPath = batch;
    inputs.pieceSize = 1000;
    inputs.extFormat = c.format;
    inputs.extInit = c.initial;
    inputs.keepExtension = c.keepExtension;
    inputs.deleteSourceAfterSplit = true;
    RecordingHost host;
    if (c.refused) {
        try {
            NormalSplit(inputs, host);
            FAIL() << "the batch path was taken";
        } catch (const RunError& error) {
            // The source has its own message; other refused names are reported as names of a
            // piece.
            const std::string expected = std::string(c.batchName) == "@source"
                                             ? text::TargetIsSource(batch)
                                             : text::BatchIsPiece(batch);
            EXPECT_EQ(std::string(error.what()), expected);
        }
        // The folder holds only the source, so the name was refused before the first piece was
        // created, and the deletion asked for did not happen.
        EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{c.source});
        EXPECT_TRUE(ReadFile(dir / c.source) == PatternBytes(2500));
        // Refused even before the progress was opened.
        EXPECT_EQ(host.beginCount, 0);
    } else {
        EXPECT_EQ(NormalSplit(inputs, host).ending, RunEnding::Finished);
        EXPECT_EQ(BatchNames(ReadFile(batch)).size(), 4u);  // three pieces and the target
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchPathTest,
    ::testing::Values(
        BatchPathCase{"FirstPiece", "s.000", "000", 0, true},
        BatchPathCase{"LaterPiece", "s.002", "000", 0, true},
        BatchPathCase{"NumberPastTheWidth", "s.1000", "000", 0, true},
        BatchPathCase{"ShortFormat", "s.7", "0", 0, true},
        BatchPathCase{"TheSourceItself", "@source", "000", 0, true},
        BatchPathCase{"BatchExtension", "s.bat", "000", 0, false},
        BatchPathCase{"PaddedBeyondTheFormat", "s.0001", "000", 0, false},
        BatchPathCase{"BelowTheFirstNumber", "s.003", "000", 5, false},
        // With the extension kept, a source without one names its pieces s.001 on.
        BatchPathCase{"KeptExtensionFirstPiece", "s.001", "000", 0, true, true, "s"},
        BatchPathCase{"KeptExtensionZeroIsNoPiece", "s.000", "000", 0, false, true, "s"},
        BatchPathCase{"KeptExtensionOfAnotherSet", "s.bin.001", "000", 0, false, true}),
    [](const ::testing::TestParamInfo<BatchPathCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace partivo
