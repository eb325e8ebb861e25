/*
 * Runs RunJoin from end to end on real files in temporary folders and compares what it leaves
 * behind: the joined target, the combine-data file beside it, the input files and the log. A
 * ScriptedHost stands in for the user. Its answers are queued before the run, and the questions,
 * log lines, progress steps and begin/end counts it recorded are read afterwards. Free space is
 * set per folder in the same host, so a test fills it in before a run that is meant to copy. Where
 * writes or syncs have to be counted or made to fail, a FaultStreamFactory goes in as well.
 * Expected target bytes are computed from the same list that wrote the inputs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "core/io/file_status.h"
#include "core/io/run_error.h"
#include "core/join/combine_data.h"
#include "core/join/join_engine.h"
#include "core/text/encoding.h"
#include "core/text/messages.h"
#include "core/text/paths.h"
#include "fault_streams.h"
#include "scripted_host.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::Exists;
using testing::kPlenty;
using testing::PatternBytes;
using testing::ReadFile;
using testing::ScriptedHost;
using testing::TempDir;
using testing::WriteFile;

// An input file as a test describes it: the name is relative to the test's folder, and the bytes
// serve both to write the file and to work out the expected target.
struct Listed {
    std::string name;
    std::string bytes;
};

// Writes the files into dir and makes the join list from them.
JoinInputs ListOf(const TempDir& dir, const std::vector<Listed>& files, int64_t bufferSize = 700) {
    JoinInputs inputs;
    for (const Listed& file : files) {
        WriteFile(dir / file.name, file.bytes);
        // The row is made right after its file is written, so it describes the file as it is now.
        // Tests that grow or remove a file later thereby get a list that is out of date.
        inputs.rows.push_back(MakeJoinRow(dir / file.name));
    }
    // This is the name the save dialog is opened with, not the target. The target comes from the
    // host's saveAnswers.
    inputs.initialTarget = dir / "start.bat";
    // The buffer size sets the chunks: with the default of 700, a file of 1000 bytes is copied as
    // 700 + 300. Tests that count pumps pass their own value.
    inputs.bufferSize = bufferSize;
    return inputs;
}

// The expected target: the files' bytes in list order with nothing between them.
std::string Concatenation(const std::vector<Listed>& files) {
    std::string all;
    for (const Listed& file : files) all += file.bytes;
    return all;
}

// The total is 3000 bytes, with file ends at 1000, 2500 and 3000. Free-space limits, fault
// positions and log texts in the tests below are worked out from these numbers, so a changed size
// has to be followed there.
std::vector<Listed> ThreeFiles() {
    return {{"a.dat", PatternBytes(1000, 1)},
            {"b.dat", PatternBytes(1500, 2)},
            {"c.txt", PatternBytes(500, 3)}};
}

// Drops the lines that hold nothing but CRLF, so that expected texts need not fix where the
// combine-data file puts blank lines. "A\r\n\r\nB" is cut into "A\r\n", "\r\n" and "B", and comes
// back as "A\r\nB".
std::string WithoutBlankLines(const std::string& text) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        // The line end belongs to the piece, which is why a blank line equals "\r\n" exactly. A
        // last line without CRLF reaches to the end of the text and is kept, and the loop then
        // ends.
        end = end == std::string::npos ? text.size() : end + 2;
        if (text.compare(start, end - start, "\r\n") != 0) out += text.substr(start, end - start);
        start = end;
    }
    return out;
}

TEST(RunJoin, ThreeFilesAndTheirCombineData) {
    TempDir dir;
    const auto files = ThreeFiles();
    JoinInputs inputs = ListOf(dir, files);
    ScriptedHost host;
    // Free space is looked up by folder, so the key has to be the folder the target goes to.
    host.freeSpace[dir.path()] = kPlenty;
    host.saveAnswers.push_back(dir / "all.bin");

    ASSERT_EQ(RunJoin(inputs, host), RunEnding::Finished);
    // One dialog, opened with the initial target; the answer, all.bin, is what gets written.
    EXPECT_EQ(host.saveDialogs, std::vector<std::string>{dir / "start.bat"});
    EXPECT_EQ(ReadFile(dir / "all.bin"), Concatenation(files));
    EXPECT_EQ(
        WithoutBlankLines(ReadFile(dir / "all.ini")),
        "[Target]\r\nName=all.bin\r\nSize=3000\r\nCount=3\r\n[File1]\r\nName=a.dat\r\nSize=1000\r\n"
        "[File2]\r\nName=b.dat\r\nSize=1500\r\n[File3]\r\nName=c.txt\r\nSize=500\r\n");
    // The whole log is compared, so an added, missing or reordered line fails here.
    EXPECT_EQ(host.log, (std::vector<std::string>{
                            "3ファイル＋結合", "保存先:" + dir / "all.bin", "結合中... a.dat",
                            "結合中... b.dat", "結合中... c.txt", "結合元データを作成しています...",
                            "処理が終了しました。"}));
    EXPECT_EQ(host.beginCount, 1);
    EXPECT_EQ(host.endCount, 1);
    ASSERT_FALSE(host.progress.empty());
    // Progress has to end with both values at the full 3000 bytes.
    EXPECT_EQ(host.progress.back(), std::make_pair(int64_t(3000), int64_t(3000)));
    // The listed files stay without the delete setting.
    for (const Listed& file : files) EXPECT_TRUE(Exists(dir / file.name));
}

TEST(RunJoin, CombineDataEncoding) {
    TempDir dir;
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    // The two runs share one host and take these answers in order: the first run writes 全部.bin,
    // the second emoji.bin.
    host.saveAnswers.push_back(dir / "全部.bin");
    host.saveAnswers.push_back(dir / "emoji.bin");
    // In CP932 the second byte of both 表 and ソ is 0x5C, the code of the backslash. Code that
    // searched the encoded name for separators byte by byte would cut it in the middle of a
    // character.
    const std::vector<Listed> japanese = {{"分割１.dat", "12"}, {"表ソ.txt", "345"}};
    ASSERT_EQ(RunJoin(ListOf(dir, japanese), host), RunEnding::Finished);
    std::string expected;
    // The expected text is encoded by EncodeCp932 too, so the comparison is made on the raw bytes
    // of the file.
    ASSERT_TRUE(EncodeCp932(
        "[Target]\r\nName=全部.bin\r\nSize=5\r\nCount=2\r\n[File1]\r\nName=分割１.dat\r\nSize=2\r\n"
        "[File2]\r\nName=表ソ.txt\r\nSize=3\r\n",
        expected));
    EXPECT_EQ(WithoutBlankLines(ReadFile(dir / "全部.ini")), expected);

    // A name without a CP932 form writes the whole file in UTF-8.
    ASSERT_EQ(RunJoin(ListOf(dir, {{"clip\xF0\x9F\x8E\xAC.dat", "1"}}), host), RunEnding::Finished);
    const std::string utf8 = ReadFile(dir / "emoji.ini");
    // The check covers the complete file, because one file must not mix two encodings.
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_NE(utf8.find("Name=clip\xF0\x9F\x8E\xAC.dat\r\n"), std::string::npos);
}

// Names that CP932 would change come back from the combine-data file exactly as they were, so
// that its own restore finds the joined file and restores the names unchanged.
TEST(RunJoin, CombineDataNamesReadBackUnchanged) {
    // The half-width ﾃｱ is C3 B1 in CP932, and those two bytes are also valid UTF-8 for ñ. A
    // reader that tells the encoding by a UTF-8 check would take such a file for UTF-8 and get
    // another name.
    const std::vector<std::vector<Listed>> lists = {
        {{"波〜.dat", "12"}, {"円¥.txt", "345"}},
        {{"ﾃｱ.dat", "1"}},
        {{"マイナス−.dat", "1"}, {"ダッシュ—.dat", "2"}}};
    for (const std::vector<Listed>& files : lists) {
        TempDir dir;
        ScriptedHost host;
        host.freeSpace[dir.path()] = kPlenty;
        // The target's name is built from the first file's name, so the joined name goes through
        // the same round trip as the listed ones.
        const std::string target = FileNamePart(files[0].name) + ".bin";
        host.saveAnswers.push_back(dir / target);
        ASSERT_EQ(RunJoin(ListOf(dir, files), host), RunEnding::Finished);
        CombineData data;
        ASSERT_TRUE(ReadCombineData(CombineDataPath(dir / target), data)) << files[0].name;
        EXPECT_EQ(data.joinedName, target);
        // The sizes must agree before the loop below may index data.names by the position in
        // files.
        ASSERT_EQ(data.names.size(), files.size());
        for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(data.names[i], files[i].name);
    }
}

// A name that is no UTF-8 text cannot be recorded faithfully: no combine-data file, a log line
// saying why, and the join itself stands.
TEST(RunJoin, NamesThatAreNoTextGetNoCombineData) {
    // Byte FF does not occur in UTF-8 at all, and 95 is a continuation byte without a lead byte.
    // The second name is 表.dat as CP932 bytes, the kind of name an old archive can leave on a
    // disk.
    const char* const names[] = {"bad\xFF.dat", "\x95\x5c.dat"};
    for (const char* name : names) {
        TempDir dir;
        ScriptedHost host;
        host.freeSpace[dir.path()] = kPlenty;
        host.saveAnswers.push_back(dir / "all.bin");
        ASSERT_EQ(RunJoin(ListOf(dir, {{"a.dat", "1"}, {name, "2"}}), host), RunEnding::Finished);
        EXPECT_EQ(ReadFile(dir / "all.bin"), "12");
        EXPECT_FALSE(Exists(dir / "all.ini"));
        // The last log line is the closing message, so the reason stands just before it.
        EXPECT_EQ(host.log[host.log.size() - 2], text::kCombineDataNameNotText);
    }
    // The joined file's own name counts too.
    TempDir dir;
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    // Here the listed file has a plain name, so the target's name alone must stop the record.
    host.saveAnswers.push_back(dir / "all\xFF.bin");
    ASSERT_EQ(RunJoin(ListOf(dir, {{"a.dat", "1"}}), host), RunEnding::Finished);
    EXPECT_FALSE(Exists(dir / "all\xFF.ini"));
    EXPECT_EQ(host.log[host.log.size() - 2], text::kCombineDataNameNotText);
}

TEST(RunJoin, CombineDataUpdatedInPlaceOrSkipped) {
    TempDir dir;
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    // The earlier file holds more than a join of two files will write: an extra key in [Target],
    // sections for a fourth and fifth file, and a section of its own. The update may change its
    // own keys but has to leave these alone.
    WriteFile(dir / "all.ini",
              "[Target]\r\nName=old.bin\r\nSize=9\r\nCount=5\r\nNote=kept\r\n[File4]\r\nName="
              "d\r\nSize=4\r\n"
              "[File5]\r\nName=e\r\nSize=5\r\n[Mine]\r\nKey=1\r\n");
    host.saveAnswers.push_back(dir / "all.bin");
    ASSERT_EQ(RunJoin(ListOf(dir, {{"a", "1"}, {"b", "22"}}), host), RunEnding::Finished);
    CombineData data;
    ASSERT_TRUE(ReadCombineData(dir / "all.ini", data));
    EXPECT_EQ(data.joinedName, "all.bin");
    // The old [File4] and [File5] are still in the file, yet just two names are read back: the new
    // Count=2 decides how many file sections belong to the join.
    EXPECT_EQ(data.names, (std::vector<std::string>{"a", "b"}));
    const std::string text = ReadFile(dir / "all.ini");
    // The first four strings are old content that must survive. The last two are the new values:
    // two files of 1 and 2 bytes give Count=2 and Size=3.
    for (const char* kept : {"Note=kept", "[File4]", "Name=e", "[Mine]", "Count=2", "Size=3"}) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
    }

    // A target named like its combine-data file, or a listed file that would be rewritten as the
    // combine-data file, is refused before anything is written.
    struct Clash {
        // The files to list, the target the user picks and the combine-data file that the error
        // has to name, all relative to the test's folder.
        std::vector<Listed> files;
        const char* target;
        const char* data;
    };
    // In the first case the target joined.ini has itself as its combine-data file. In the second,
    // list.bin leads to list.ini, which is one of the inputs and would be overwritten by the
    // record of its own join.
    for (const Clash& clash :
         {Clash{{{"a", "[x]\r\n"}, {"b", "y=1\r\n"}}, "joined.ini", "joined.ini"},
          Clash{{{"list.ini", "[Keep]\r\n"}}, "list.bin", "list.ini"}}) {
        ScriptedHost refused;
        refused.saveAnswers.push_back(dir / clash.target);
        const JoinInputs inputs = ListOf(dir, clash.files);
        try {
            RunJoin(inputs, refused);
            // ADD_FAILURE does not leave the test, so the checks after the try block still run for
            // this case.
            ADD_FAILURE() << clash.target << " was joined";
        } catch (const RunError& error) {
            EXPECT_EQ(std::string(error.what()), text::CombineDataIsJoined(dir / clash.data));
        }
        // The clash is found before the run begins and before the user is asked anything.
        EXPECT_EQ(refused.beginCount, 0);
        EXPECT_TRUE(refused.overwriteQuestions.empty());
        for (const Listed& file : clash.files) EXPECT_EQ(ReadFile(dir / file.name), file.bytes);
        // Just the case with two different names gets here: list.bin must not have been created.
        if (std::string(clash.target) != clash.data) {
            EXPECT_FALSE(Exists(dir / clash.target));
        }
    }
    // Without the combine-data file such a target is joined.
    host.saveAnswers.push_back(dir / "joined.ini");
    // The same contents and target as in the first clash; with the record switched off nothing
    // would overwrite the target, so the join is allowed.
    JoinInputs plain = ListOf(dir, {{"a", "[x]\r\n"}, {"b", "y=1\r\n"}});
    plain.writeCombineData = false;
    ASSERT_EQ(RunJoin(plain, host), RunEnding::Finished);
    EXPECT_EQ(ReadFile(dir / "joined.ini"), "[x]\r\ny=1\r\n");

    // Off: nothing written, nothing logged about it.
    host.saveAnswers.push_back(dir / "none.bin");
    JoinInputs off = ListOf(dir, {{"a", "1"}});
    off.writeCombineData = false;
    // The host has been used for earlier runs, so their lines are cleared before this run's are
    // counted.
    host.log.clear();
    ASSERT_EQ(RunJoin(off, host), RunEnding::Finished);
    EXPECT_FALSE(Exists(dir / "none.ini"));
    // The four lines are the file count, the target, one line for the single input and the closing
    // message. With the record on, a fifth would announce the combine-data file.
    EXPECT_EQ(host.log.size(), 4u);
}

TEST(RunJoin, CombineDataFailureStillFinishes) {
    TempDir dir;
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    ASSERT_EQ(::mkdir((dir / "all.ini").c_str(), 0755), 0);  // nothing can be written there
    host.saveAnswers.push_back(dir / "all.bin");
    // The outcome is the one place where the caller learns of the failed record, because the
    // ending stays Finished: the joined file itself is complete.
    JoinOutcome outcome;
    ASSERT_EQ(RunJoin(ListOf(dir, {{"a", "1"}}), host, DefaultStreamFactory(), outcome),
              RunEnding::Finished);
    EXPECT_TRUE(outcome.combineDataFailed);
    // The order matters to someone reading the log: the step is announced, then its failure is
    // reported, then the run closes as usual.
    EXPECT_EQ(host.log[host.log.size() - 3], "結合元データを作成しています...");
    EXPECT_EQ(host.log[host.log.size() - 2], "INIファイルを作成できません");
    EXPECT_EQ(host.log.back(), "処理が終了しました。");
}

// One row of the table of runs that end before the copy. The flags shape the list and the folder,
// the optional members are the user's answers, and the last two members are what the run must
// return and report.
struct CheckCase {
    const char* name;
    bool emptyList;
    bool emptyPath;
    std::optional<std::string> saveAnswer;  // relative to the folder; nullopt: cancelled
    bool existingTarget;
    // Without a value no answer is queued, because the case is not meant to reach the overwrite
    // question.
    std::optional<Answer> overwrite;
    RunEnding result;
    std::vector<InputError> errors;
};

class RunJoinChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(RunJoinChecks, EndBeforeAnythingIsWritten) {
    const CheckCase& c = GetParam();
    TempDir dir;
    JoinInputs inputs = c.emptyList ? JoinInputs() : ListOf(dir, {{"a", "1"}, {"b", "2"}});
    // Just the second row loses its path, so the check has to look beyond the first row.
    if (c.emptyPath) inputs.rows[1].path.clear();
    ScriptedHost host;
    if (c.existingTarget) WriteFile(dir / "out.bin", "old");
    // A list with no rows or with an empty path is refused for that reason alone, so these cases
    // queue no save answer.
    if (!c.emptyList && !c.emptyPath) {
        // There are three kinds of answer: nullopt cancels the dialog, an empty string is passed
        // on as it is, and anything else becomes a path in the folder. Joined to the folder, the
        // empty name would no longer be empty and NoSaveTarget could not be tested.
        host.saveAnswers.push_back(
            c.saveAnswer
                ? std::optional<std::string>(c.saveAnswer->empty() ? "" : dir / *c.saveAnswer)
                : std::nullopt);
    }
    if (c.overwrite) host.overwriteAnswers.push_back(*c.overwrite);
    EXPECT_EQ(RunJoin(inputs, host), c.result);
    EXPECT_EQ(host.inputErrors, c.errors);
    // These endings come before the run begins, so no begin is counted and no log line is written.
    // This differs from a run stopped later, which does have an end to report.
    EXPECT_EQ(host.beginCount, 0);
    EXPECT_TRUE(host.log.empty());
    if (c.existingTarget) {
        EXPECT_EQ(ReadFile(dir / "out.bin"), "old");
    }
    EXPECT_FALSE(Exists(dir / "out.ini"));
}

// All six cases end as Refused, but an InputError is reported just for faulty input: an empty
// list, a row without a path, an empty target name. Cancelling the dialog or declining the
// overwrite is the user's choice and leaves the error list empty.
INSTANTIATE_TEST_SUITE_P(Cases, RunJoinChecks,
                         ::testing::Values(CheckCase{"EmptyList",
                                                     true,
                                                     false,
                                                     std::nullopt,
                                                     false,
                                                     std::nullopt,
                                                     RunEnding::Refused,
                                                     {InputError::NothingToJoin}},
                                           CheckCase{"RowWithoutPath",
                                                     false,
                                                     true,
                                                     std::nullopt,
                                                     false,
                                                     std::nullopt,
                                                     RunEnding::Refused,
                                                     {InputError::NoSourceFile}},
                                           CheckCase{"SaveDialogCancelled",
                                                     false,
                                                     false,
                                                     std::nullopt,
                                                     false,
                                                     std::nullopt,
                                                     RunEnding::Refused,
                                                     {}},
                                           CheckCase{"EmptyName",
                                                     false,
                                                     false,
                                                     std::string(),
                                                     false,
                                                     std::nullopt,
                                                     RunEnding::Refused,
                                                     {InputError::NoSaveTarget}},
                                           CheckCase{"OverwriteNo",
                                                     false,
                                                     false,
                                                     std::string("out.bin"),
                                                     true,
                                                     Answer::No,
                                                     RunEnding::Refused,
                                                     {}},
                                           CheckCase{"OverwriteCancel",
                                                     false,
                                                     false,
                                                     std::string("out.bin"),
                                                     true,
                                                     Answer::Cancel,
                                                     RunEnding::Refused,
                                                     {}}),
                         [](const ::testing::TestParamInfo<CheckCase>& row) {
                             // GoogleTest builds the test's name from this string, so case names
                             // must be unique and may hold only letters, digits and underscores.
                             return std::string(row.param.name);
                         });

// No folder and no answers are set up, since an empty list is refused before a file or a dialog is
// needed.
TEST(RunJoin, EmptyListMessage) {
    ScriptedHost host;
    EXPECT_EQ(RunJoin(JoinInputs(), host), RunEnding::Refused);
    EXPECT_EQ(host.inputErrorMessages,
              std::vector<std::string>{"結合するファイルが設定されていません。"});
}

// Files of 100, 200, 150 and 50 bytes: they end at 100, 300, 450 and 500.
std::vector<Listed> FourFiles() {
    return {{"p1", PatternBytes(100, 11)},
            {"p2", PatternBytes(200, 12)},
            {"p3", PatternBytes(150, 13)},
            {"p4", PatternBytes(50, 14)}};
}

struct ResumeCase {
    const char* name;
    // Length of the target before the run. It stays below the 500 bytes of the full join, so that
    // the target can pass for an unfinished one.
    int64_t existing;
    int64_t differsAt;  // the first byte of the target that is not the inputs' (-1: none)
};

class RunJoinResume : public ::testing::TestWithParam<ResumeCase> {};

// The bytes already in the target are compared with the inputs they stand for: where they are
// equal the join continues after them, from the first that differs it writes again.
TEST_P(RunJoinResume, ComparesTheKeptBytesThenContinues) {
    const ResumeCase& c = GetParam();
    TempDir dir;
    const auto files = FourFiles();
    // Chunks of 64 bytes do not line up with the file ends at 100, 300 and 450, so files end in
    // short chunks and resume points fall inside chunks.
    JoinInputs inputs = ListOf(dir, files, 64);
    inputs.deleteInputsAfterJoin = true;
    const std::string all = Concatenation(files);
    // The target starts as a true prefix of the join, as a stopped run leaves it; the next line
    // spoils a single byte where the case asks for it.
    std::string kept = all.substr(0, static_cast<size_t>(c.existing));
    if (c.differsAt >= 0) kept[static_cast<size_t>(c.differsAt)] = 'Z';
    WriteFile(dir / "out.bin", kept);
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.saveAnswers.push_back(dir / "out.bin");
    // Both answers are needed: Yes lets the run use the existing file, and true lets it continue
    // in that file instead of starting over.
    host.overwriteAnswers.push_back(Answer::Yes);
    host.resumeAnswers.push_back(true);
    testing::FaultStreamFactory streams;

    ASSERT_EQ(RunJoin(inputs, host, streams), RunEnding::Finished);
    EXPECT_EQ(ReadFile(dir / "out.bin"), all);
    // With 360 bytes kept and no difference, writing starts at 360 and 140 bytes are written. With
    // a difference at 150 it starts there, in the middle of p2, and 350 bytes are written.
    const int64_t writtenFrom = c.differsAt >= 0 ? c.differsAt : c.existing;
    // The exact count shows that the join goes on at the byte itself and not at the start of the
    // chunk or file around it.
    EXPECT_EQ(streams.bytesWritten, 500 - writtenFrom);
    // Where nothing differs, this looks for a line with position -1, which must not be there. The
    // check after it then demands the matching line, so each case expects exactly one of the two
    // messages.
    const bool differenceLogged =
        std::find(host.log.begin(), host.log.end(),
                  text::ResumeDiffers(dir / "out.bin", c.differsAt)) != host.log.end();
    EXPECT_EQ(differenceLogged, c.differsAt >= 0);
    const bool matchLogged =
        std::find(host.log.begin(), host.log.end(),
                  text::ResumeMatches(dir / "out.bin", c.existing)) != host.log.end();
    EXPECT_EQ(matchLogged, c.differsAt < 0);
    // Every file, compared or copied, is deleted as it is passed.
    for (const Listed& file : files) EXPECT_FALSE(Exists(dir / file.name)) << file.name;
    // Compared bytes count as progress too: the run ends at 500 of 500 even when just the last
    // byte had to be written.
    EXPECT_EQ(host.progress.back(), std::make_pair(int64_t(500), int64_t(500)));
}

// Against the file ends, 300 is the end of p2, 360 lies 60 bytes into p3, and 1 and 499 leave the
// most and the least to copy. The differences sit at the first byte, inside p2, and at 498, the
// last byte kept, where two bytes are written.
INSTANTIATE_TEST_SUITE_P(Cases, RunJoinResume,
                         ::testing::Values(ResumeCase{"EndsExactlyAtResumePoint", 300, -1},
                                           ResumeCase{"StraddlingFileContinues", 360, -1},
                                           ResumeCase{"InsideTheFirstFile", 1, -1},
                                           ResumeCase{"InsideTheLastFile", 499, -1},
                                           ResumeCase{"DiffersInAnEarlierFile", 360, 150},
                                           ResumeCase{"DiffersAtTheFirstByte", 300, 0},
                                           ResumeCase{"DiffersAtTheLastKeptByte", 499, 498}),
                         [](const ::testing::TestParamInfo<ResumeCase>& row) {
                             return std::string(row.param.name);
                         });

// Files of one name from two folders are joined, and the log warns that a restore of the record
// will stop at that name; without a record there is nothing to warn of.
TEST(RunJoin, SameNamesAreJoinedWithAWarningForTheRestore) {
    // Both rounds join the same files; the record setting is the one thing that changes, so it
    // alone must account for the warning.
    for (const bool record : {true, false}) {
        TempDir dir;
        ASSERT_EQ(::mkdir((dir / "d1").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((dir / "d2").c_str(), 0755), 0);
        WriteFile(dir / "d1/part", "first");
        WriteFile(dir / "d2/part", "second");
        // The list is made by hand because ListOf writes its files into a single folder, where two
        // files cannot share a name.
        JoinInputs inputs;
        inputs.rows = {MakeJoinRow(dir / "d1/part"), MakeJoinRow(dir / "d2/part")};
        inputs.writeCombineData = record;
        ScriptedHost host;
        host.freeSpace[dir.path()] = kPlenty;
        host.saveAnswers.push_back(dir / "out.bin");
        ASSERT_EQ(RunJoin(inputs, host), RunEnding::Finished);
        EXPECT_EQ(ReadFile(dir / "out.bin"), "firstsecond");
        // One warning for the name, not one for each of the two files that carry it.
        EXPECT_EQ(std::count(host.log.begin(), host.log.end(), text::SameNameJoined("part")),
                  record ? 1 : 0);
    }
}

TEST(RunJoin, StoppedJoinResumesByteIdentical) {
    TempDir dir;
    const auto files = FourFiles();
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.saveAnswers.push_back(dir / "out.bin");
    host.abortAfterPumps = 5;  // p1 in 64 + 36 bytes, then three chunks of p2
    // The host asks for the stop at the fifth pump, and the chunk written before that pump still
    // counts as part of the target.
    ASSERT_EQ(RunJoin(ListOf(dir, files, 64), host), RunEnding::Stopped);
    EXPECT_EQ(host.log.back(), "ユーザーによって中断されました。");
    EXPECT_EQ(host.endCount, 1);
    // 100 + 192 = 292 bytes, so the run stops 8 bytes before the end of p2. The later resume
    // therefore starts inside a file.
    EXPECT_EQ(GetFileSize64(dir / "out.bin"), 100 + 3 * 64);
    // A record written now would describe a target that is not complete.
    EXPECT_FALSE(Exists(dir / "out.ini"));

    // A fresh host has no abort set and starts with empty records, so the single resume question
    // checked below belongs to the second run.
    ScriptedHost again;
    again.freeSpace[dir.path()] = kPlenty;
    again.saveAnswers.push_back(dir / "out.bin");
    again.overwriteAnswers.push_back(Answer::Yes);
    again.resumeAnswers.push_back(true);
    // ListOf writes the four files again with the same bytes, so the kept 292 bytes still match
    // them.
    ASSERT_EQ(RunJoin(ListOf(dir, files, 64), again), RunEnding::Finished);
    EXPECT_EQ(ReadFile(dir / "out.bin"), Concatenation(files));
    EXPECT_EQ(again.resumeQuestions, std::vector<std::string>{dir / "out.bin"});
}

TEST(RunJoin, DeletesEachFileOnlyAfterItWasAppended) {
    TempDir dir;
    const auto files = ThreeFiles();
    JoinInputs inputs = ListOf(dir, files, 2000);  // one chunk per file
    inputs.deleteInputsAfterJoin = true;
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.saveAnswers.push_back(dir / "all.bin");
    // The callback runs in the middle of the join, so it collects what it finds wrong and the test
    // judges the list after the run.
    std::vector<std::string> seen;
    host.onPump = [&](int pump) {
        // Pump n follows the chunk of file n: it and the later files are still there.
        for (size_t i = 0; i < files.size(); ++i) {
            // At pump 2 the chunk of b.dat has just been written: index 0 must be gone, while
            // indexes 1 and 2 must still exist.
            const bool expected = static_cast<int>(i) >= pump - 1;
            if (Exists(dir / files[i].name) != expected)
                seen.push_back(files[i].name + " at pump " + std::to_string(pump));
        }
    };
    ASSERT_EQ(RunJoin(inputs, host), RunEnding::Finished);
    // GoogleTest evaluates the streamed message just when the check fails, so front() is not
    // called on an empty vector.
    EXPECT_TRUE(seen.empty()) << seen.front();
    EXPECT_EQ(ReadFile(dir / "all.bin"), Concatenation(files));
    // Each deletion is logged directly after its file's own line and before the next file starts,
    // so the inputs are removed one at a time and not together at the end.
    EXPECT_EQ(host.log, (std::vector<std::string>{
                            "3ファイル＋結合", "保存先:" + dir / "all.bin", "結合中... a.dat",
                            "元ファイルを削除しています...a.dat", "結合中... b.dat",
                            "元ファイルを削除しています...b.dat", "結合中... c.txt",
                            "元ファイルを削除しています...c.txt", "結合元データを作成しています...",
                            "処理が終了しました。"}));
}

TEST(RunJoin, ShortWriteKeepsThatFileAndTheRest) {
    TempDir dir;
    const auto files = ThreeFiles();
    JoinInputs inputs = ListOf(dir, files, 400);
    inputs.deleteInputsAfterJoin = true;
    testing::FaultStreamFactory streams;
    // The limit of 2499 falls into b.dat's last chunk: with 400-byte chunks that chunk starts at
    // 2200 and gets 299 of its 300 bytes written.
    streams.writableBytes = 1000 + 1499;  // b.dat's last byte does not fit
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.saveAnswers.push_back(dir / "all.bin");
    try {
        RunJoin(inputs, host, streams);
        // FAIL returns from the test at once, so the checks below are made just after the expected
        // error.
        FAIL() << "a short write must end the run";
    } catch (const RunError& error) {
        EXPECT_EQ(std::string(error.what()), text::CannotWrite(dir / "all.bin"));
    }
    // a.dat was completely in the target before the failure, so its deletion stands. b.dat lacks
    // one byte there and must stay, as must c.txt, which was not reached.
    EXPECT_FALSE(Exists(dir / "a.dat"));
    EXPECT_TRUE(Exists(dir / "b.dat"));
    EXPECT_TRUE(Exists(dir / "c.txt"));
    EXPECT_FALSE(Exists(dir / "all.ini"));
    // An error that leaves RunJoin as an exception still ends the run on the host exactly once.
    EXPECT_EQ(host.endCount, 1);
    EXPECT_NE(host.log.back(), "処理が終了しました。");
}

TEST(RunJoin, EmptyFilesTotalZero) {
    TempDir dir;
    ScriptedHost host;
    host.freeSpace[dir.path()] = 0;  // no room needed for nothing
    host.saveAnswers.push_back(dir / "empty.bin");
    ASSERT_EQ(RunJoin(ListOf(dir, {{"e1", ""}, {"e2", ""}}), host), RunEnding::Finished);
    // A join of nothing still creates its target, with a length of 0.
    EXPECT_TRUE(Exists(dir / "empty.bin"));
    EXPECT_EQ(GetFileSize64(dir / "empty.bin"), 0);
    // The total is 0 in these steps, so a host that turns progress into a percentage must expect a
    // zero divisor.
    for (const auto& step : host.progress) EXPECT_EQ(step, std::make_pair(int64_t(0), int64_t(0)));
    EXPECT_EQ(host.progress.size(), 2u);  // once per file
    const std::string ini = ReadFile(dir / "empty.ini");
    // Empty files are counted and recorded like others, so a restore can create them again.
    EXPECT_NE(ini.find("Size=0\r\nCount=2"), std::string::npos);
}

TEST(RunJoin, DiskChangeMovesTheTargetAndAsksResumeAgain) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "small").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "big").c_str(), 0755), 0);
    const auto files = ThreeFiles();
    // The first 1200 bytes of the join are there already: all of a.dat and 200 bytes of b.dat.
    WriteFile(dir / "big/all.bin", Concatenation(files).substr(0, 1200));
    ScriptedHost host;
    // One byte less than the 3000 needed, so the first folder is just too small.
    host.freeSpace[dir / "small"] = 2999;
    host.freeSpace[dir / "big"] = 1800;  // with the 1200 bytes already there: room
    host.saveAnswers.push_back(dir / "small/all.bin");
    // The first member stands for OK, and the folder is the one the user changed to. The file name
    // all.bin is carried over to it.
    host.diskChangeAnswers.push_back(DiskChangeResult{true, dir / "big", false});
    host.overwriteAnswers.push_back(Answer::Yes);
    host.resumeAnswers.push_back(true);
    ASSERT_EQ(RunJoin(ListOf(dir, files), host), RunEnding::Finished);
    // The overwrite question is asked for the new path; small/all.bin did not exist and needed
    // none.
    EXPECT_EQ(host.overwriteQuestions, std::vector<std::string>{dir / "big/all.bin"});

    ASSERT_EQ(host.diskChanges.size(), 1u);
    EXPECT_EQ(host.diskChanges[0].folder, dir / "small/");
    EXPECT_EQ(host.diskChanges[0].fileName, "all.bin");
    // 3000 / 1024 = 2.93, rounded to two places.
    EXPECT_EQ(host.diskChanges[0].sizeText, "2.93 KB");
    EXPECT_FALSE(host.diskChanges[0].sizeOptionEnabled);
    EXPECT_EQ(host.resumeQuestions, std::vector<std::string>{dir / "big/all.bin"});
    EXPECT_EQ(ReadFile(dir / "big/all.bin"), Concatenation(files));
    EXPECT_TRUE(Exists(dir / "big/all.ini"));
    // Giving up the first folder must not leave a target behind in it.
    EXPECT_FALSE(Exists(dir / "small/all.bin"));
    // Stops the test before the three indexed reads below if the log is too short.
    ASSERT_GE(host.log.size(), 3u);
    // The change of folder is settled before the join announces itself, so its line comes first
    // and the full target path is logged after the file count.
    EXPECT_EQ(host.log[0], "保存先:" + dir / "big/");
    EXPECT_EQ(host.log[1], "3ファイル＋結合");
    EXPECT_EQ(host.log[2], "保存先:" + dir / "big/all.bin");
}

// One answer to the overwrite question in the new folder and the ending it must lead to.
struct MovedTargetCase {
    const char* name;
    Answer answer;
    RunEnding ending;
};

// GoogleTest finds this function through the parameter's namespace and uses it to show the case.
// Without it the struct would be printed as raw bytes, which include the value of a pointer.
void PrintTo(const MovedTargetCase& c, std::ostream* os) { *os << c.name; }

class RunJoinMovedTarget : public ::testing::TestWithParam<MovedTargetCase> {};

// A file at the target's path in the folder chosen in the disk-change window is asked about like
// every other target: only Yes replaces it.
TEST_P(RunJoinMovedTarget, ExistingFileGetsTheOverwriteQuestion) {
    const MovedTargetCase& c = GetParam();
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "small").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "big").c_str(), 0755), 0);
    const std::string old = PatternBytes(4000, 7);  // larger than the join: no resume question
    WriteFile(dir / "big/all.bin", old);
    const auto files = ThreeFiles();
    ScriptedHost host;
    host.freeSpace[dir / "small"] = 10;
    host.freeSpace[dir / "big"] = kPlenty;
    host.saveAnswers.push_back(dir / "small/all.bin");
    host.diskChangeAnswers.push_back(DiskChangeResult{true, dir / "big", false});
    host.overwriteAnswers.push_back(c.answer);
    // Declining here gives Stopped, whereas the same answer to the save dialog's target gives
    // Refused. By the time the disk-change window appears the run has begun, so it has to be ended
    // and logged.
    EXPECT_EQ(RunJoin(ListOf(dir, files), host), c.ending);
    EXPECT_EQ(host.overwriteQuestions, std::vector<std::string>{dir / "big/all.bin"});
    EXPECT_TRUE(host.resumeQuestions.empty());
    EXPECT_EQ(host.endCount, 1);
    if (c.ending == RunEnding::Finished) {
        // Comparing inside EXPECT_TRUE keeps thousands of pattern bytes out of the failure
        // message.
        EXPECT_TRUE(ReadFile(dir / "big/all.bin") == Concatenation(files));
    } else {
        EXPECT_TRUE(ReadFile(dir / "big/all.bin") == old) << "the file there was replaced";
        EXPECT_FALSE(Exists(dir / "big/all.ini"));
        EXPECT_EQ(host.log.back(), "ユーザーによって中断されました。");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunJoinMovedTarget,
                         ::testing::Values(MovedTargetCase{"Yes", Answer::Yes, RunEnding::Finished},
                                           MovedTargetCase{"No", Answer::No, RunEnding::Stopped},
                                           MovedTargetCase{"Cancel", Answer::Cancel,
                                                           RunEnding::Stopped}),
                         [](const ::testing::TestParamInfo<MovedTargetCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(RunJoin, DiskChangeStopAndSameFolder) {
    TempDir dir;
    ScriptedHost host;
    // One byte is free and two are needed, and this does not change between the two tests of the
    // disk.
    host.freeSpace[dir.path()] = 1;
    host.saveAnswers.push_back(dir / "all.bin");
    // OK on the same folder (a swapped medium): no "保存先:" line, the test runs again.
    host.diskChangeAnswers.push_back(DiskChangeResult{true, dir.path(), false});
    host.diskChangeAnswers.push_back(DiskChangeResult{false, "", false});
    ASSERT_EQ(RunJoin(ListOf(dir, {{"a", "12"}}), host), RunEnding::Stopped);
    // The first answer leads back to the free-space test, which fails again and opens the window a
    // second time; the second answer then stops the run.
    EXPECT_EQ(host.diskChanges.size(), 2u);
    // Neither the file count nor the target was logged, because the join waits until there is
    // enough room.
    EXPECT_EQ(host.log, std::vector<std::string>{"ユーザーによって中断されました。"});
    EXPECT_FALSE(Exists(dir / "all.bin"));
    EXPECT_EQ(host.endCount, 1);
}

TEST(RunJoin, ErrorsEndTheRunWithoutCombineData) {
    TempDir dir;
    {
        // A listed file removed after it was listed.
        JoinInputs inputs = ListOf(dir, {{"a", "1"}, {"gone", "2"}});
        // The row still names the file and carries its old size, so the loss shows up during the
        // run and not when the list is checked.
        ASSERT_EQ(::unlink((dir / "gone").c_str()), 0);
        ScriptedHost host;
        host.freeSpace[dir.path()] = kPlenty;
        host.saveAnswers.push_back(dir / "out.bin");
        EXPECT_THROW(RunJoin(inputs, host), RunError);
        // This run had begun, so it must also be ended even though it leaves through an exception.
        EXPECT_EQ(host.endCount, 1);
        EXPECT_FALSE(Exists(dir / "out.ini"));
    }
    {
        // A target in a folder that does not exist.
        ScriptedHost host;
        host.freeSpace[dir.path()] = kPlenty;
        host.saveAnswers.push_back(dir / "nowhere/out.bin");
        try {
            RunJoin(ListOf(dir, {{"a", "1"}}), host);
            FAIL();
        } catch (const RunError& error) {
            // The message carries the system's error code, ENOENT for the missing folder, so the
            // log or dialog can give the actual reason.
            EXPECT_EQ(std::string(error.what()),
                      text::CannotCreate(dir / "nowhere/out.bin", ENOENT));
        }
    }
    {
        // A target that is one of the listed files is refused before it is touched.
        ScriptedHost host;
        // No overwrite answer is queued although the file exists: the run has to refuse an input
        // as target before that question comes up.
        host.saveAnswers.push_back(dir / "b");
        try {
            RunJoin(ListOf(dir, {{"a", "1"}, {"b", "2"}}), host);
            FAIL();
        } catch (const RunError& error) {
            EXPECT_EQ(std::string(error.what()), text::TargetIsInput(dir / "b"));
        }
        EXPECT_EQ(ReadFile(dir / "b"), "2");
        // The refusal comes before the run begins, unlike the other errors in this test.
        EXPECT_EQ(host.beginCount, 0);
    }
    {
        // A size text that is no number ends the run before the target is created.
        JoinInputs inputs = ListOf(dir, {{"a", "1"}});
        // A row keeps its size as text, and the run itself turns it into a number. The wrong text
        // therefore surfaces after the run has begun, which is why one end is counted below.
        inputs.rows[0].sizeText = "1x";
        ScriptedHost host;
        host.saveAnswers.push_back(dir / "bad.bin");
        try {
            RunJoin(inputs, host);
            FAIL();
        } catch (const RunError& error) {
            EXPECT_EQ(std::string(error.what()), text::InvalidSizeText("1x"));
        }
        EXPECT_FALSE(Exists(dir / "bad.bin"));
        EXPECT_EQ(host.endCount, 1);
    }
}

TEST(RunJoin, SameFileTwiceAndChangedSizes) {
    TempDir dir;
    JoinInputs inputs = ListOf(dir, {{"a", "xy"}});
    // The copied row points to the same file and has the same listed size. A file may be listed
    // twice, and its bytes then go into the target twice.
    inputs.rows.push_back(inputs.rows[0]);
    WriteFile(dir / "a", "xyz");  // grew after it was listed
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.saveAnswers.push_back(dir / "twice.bin");
    ASSERT_EQ(RunJoin(inputs, host), RunEnding::Finished);
    EXPECT_EQ(ReadFile(dir / "twice.bin"), "xyzxyz");  // actual bytes copied
    EXPECT_EQ(host.log[0], "2ファイル＋結合");
    // The combine-data file records what was copied, so that a restore cuts at the right places.
    CombineData data;
    ASSERT_TRUE(ReadCombineData(dir / "twice.ini", data));
    EXPECT_EQ(data.sizes, (std::vector<std::string>{"3", "3"}));
    // The total is 3 + 3 = 6 bytes as copied; the listed sizes would have given 2 + 2 = 4.
    EXPECT_NE(ReadFile(dir / "twice.ini").find("Size=6\r\nCount=2"), std::string::npos);
}

}  // namespace
}  // namespace partivo

namespace partivo {
namespace {

// Sparse files above 4 GiB: the resume point and the skipped listed size are 64-bit positions.
TEST(RunJoin, PositionsBeyondFourGibibytes) {
    TempDir dir;
    // 5 GiB and 7 bytes is 5368709127, which does not fit into 32 bits. The 7 extra bytes keep the
    // end of the file off a chunk boundary.
    const int64_t big = (int64_t(5) << 30) + 7;
    const std::string tail = PatternBytes(100, 9);
    WriteFile(dir / "big", "");
    // Extending an empty file with truncate makes one large hole that reads as zeros, so the test
    // needs hardly any real disk space.
    ASSERT_EQ(::truncate((dir / "big").c_str(), big), 0);
    WriteFile(dir / "tail", tail);
    // A stopped join left the big file and the first 40 bytes of the tail.
    WriteFile(dir / "out.bin", "");
    // A hole of the same length stands for the joined big file, since both read as zeros.
    ASSERT_EQ(::truncate((dir / "out.bin").c_str(), big), 0);
    // The temporary stream is closed at the end of this statement, so the 40 bytes are in the file
    // before the run opens it.
    std::ofstream(dir / "out.bin", std::ios::binary | std::ios::app) << tail.substr(0, 40);

    JoinInputs inputs;
    inputs.rows = {MakeJoinRow(dir / "big"), MakeJoinRow(dir / "tail")};
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.saveAnswers.push_back(dir / "out.bin");
    host.overwriteAnswers.push_back(Answer::Yes);
    host.resumeAnswers.push_back(true);
    ASSERT_EQ(RunJoin(inputs, host), RunEnding::Finished);
    EXPECT_EQ(GetFileSize64(dir / "out.bin"), big + 100);
    // The big file compared chunk by chunk (its holes need no reading), then the tail's kept 40
    // bytes, then its last 60 bytes copied.
    EXPECT_EQ(host.pumps, (big + (1 << 20) - 1) / (1 << 20) + 1 + 1);
    // No line may report a difference: one logged here would mean that the position was cut to 32
    // bits or that the holes were compared wrongly.
    EXPECT_EQ(std::find_if(host.log.begin(), host.log.end(),
                           [](const std::string& line) {
                               return line.find("一致しない") != std::string::npos;
                           }),
              host.log.end());
    std::ifstream in(dir / "out.bin", std::ios::binary);
    // Just the last 60 bytes are read, because loading the whole target would take more than 5 GiB
    // of memory.
    in.seekg(big + 40);
    std::string end(60, '\0');
    in.read(&end[0], 60);
    EXPECT_EQ(end, tail.substr(40));
    // The CRLF in the search text makes sure the complete number is matched and not just its
    // beginning.
    EXPECT_NE(ReadFile(dir / "out.ini").find("Size=" + std::to_string(big) + "\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace partivo

namespace partivo {
namespace {

// ---- A listed file is deleted only when its bytes are in the target, on the disk ----

TEST(RunJoinDeletion, TargetSyncedBeforeEachDeletionAndChangedFilesKept) {
    TempDir dir;
    const auto files = ThreeFiles();
    // In chunks of 400, a.dat takes 3 pumps, b.dat 4 and c.txt 2, so pump 4 follows b.dat's first
    // chunk.
    JoinInputs inputs = ListOf(dir, files, 400);
    inputs.deleteInputsAfterJoin = true;
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.saveAnswers.push_back(dir / "all.bin");
    testing::FaultStreamFactory streams;
    // b.dat is appended to while it is copied (pumps 1-3 are a.dat's, 4-7 b.dat's).
    host.onPump = [&](int pump) {
        if (pump == 4) std::ofstream(dir / "b.dat", std::ios::binary | std::ios::app) << "late";
        // A deletion follows a sync of the target: at every pump, each deleted file was synced.
        const size_t deleted = static_cast<size_t>(!Exists(dir / "a.dat"));
        EXPECT_GE(streams.synced.size(), deleted) << "pump " << pump;
    };
    ASSERT_EQ(RunJoin(inputs, host, streams), RunEnding::Finished);
    EXPECT_FALSE(Exists(dir / "a.dat"));
    // b.dat now holds four bytes that are not in the target, so deleting it would lose them. The
    // run goes on and leaves the file where it is.
    EXPECT_TRUE(Exists(dir / "b.dat"));
    EXPECT_FALSE(Exists(dir / "c.txt"));
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), text::ChangedWhileRead(dir / "b.dat")),
              host.log.end());
    // Two syncs for three files: one before a.dat is deleted and one before c.txt is. The kept
    // b.dat needs none.
    EXPECT_EQ(streams.synced, (std::vector<std::string>{dir / "all.bin", dir / "all.bin"}));
    // The late bytes are not part of the target, which holds b.dat with the 1500 bytes it had when
    // it was listed.
    EXPECT_TRUE(ReadFile(dir / "all.bin") == Concatenation(files));

    // Without deletion nothing is synced.
    ScriptedHost keeping;
    keeping.freeSpace[dir.path()] = kPlenty;
    keeping.saveAnswers.push_back(dir / "kept.bin");
    testing::FaultStreamFactory plain;
    ASSERT_EQ(RunJoin(ListOf(dir, files), keeping, plain), RunEnding::Finished);
    EXPECT_TRUE(plain.synced.empty());
}

TEST(RunJoinDeletion, TargetThatCannotBeSyncedKeepsTheInputs) {
    TempDir dir;
    JoinInputs inputs = ListOf(dir, ThreeFiles());
    inputs.deleteInputsAfterJoin = true;
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.saveAnswers.push_back(dir / "all.bin");
    testing::FaultStreamFactory streams;
    streams.failSync = true;
    EXPECT_THROW(RunJoin(inputs, host, streams), RunError);
    // Even a.dat stays, although its bytes were written: without a successful sync nothing shows
    // that they have reached the disk.
    for (const Listed& file : ThreeFiles()) EXPECT_TRUE(Exists(dir / file.name)) << file.name;
    EXPECT_FALSE(Exists(dir / "all.ini"));
}

// A file that grew after it was listed: the combine-data file records what was copied, and the
// restore gives every file back as it was joined.
TEST(RunJoinRecords, ChangedFileRestoresAsJoined) {
    TempDir dir;
    JoinInputs inputs = ListOf(dir, {{"a", "12345"}, {"b", "67"}});
    WriteFile(dir / "a", "123456789");
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.saveAnswers.push_back(dir / "all.bin");
    JoinOutcome outcome;
    ASSERT_EQ(RunJoin(inputs, host, DefaultStreamFactory(), outcome), RunEnding::Finished);
    EXPECT_FALSE(outcome.combineDataFailed);
    CombineData data;
    ASSERT_TRUE(ReadCombineData(dir / "all.ini", data));
    // The file a was listed with 5 bytes and joined with 9. With a recorded 5, a restore would cut
    // it short and start b at the wrong place.
    EXPECT_EQ(data.sizes, (std::vector<std::string>{"9", "2"}));
    EXPECT_NE(ReadFile(dir / "all.ini").find("Size=11\r\n"), std::string::npos);
}

// The new combine-data file cannot be saved: an earlier one of the same name that describes this
// target's name is removed, one that names another joined file stays.
TEST(RunJoinRecords, StaleCombineDataIsNotLeftBehind) {
    // Both targets, all.bin and all.dat, share the record name all.ini, so the name stored inside
    // decides whether the old file describes the target just written.
    for (const bool sameTarget : {true, false}) {
        TempDir dir;
        // The run below happens without root rights, so the folder must let an ordinary user
        // create the target. Removing all.ini also depends on the folder's rights and not on the
        // file's own.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
        const std::string earlier =
            "[Target]\r\nName=" + std::string(sameTarget ? "all.bin" : "all.dat") +
            "\r\nSize=3\r\nCount=1\r\n[File1]\r\nName=old\r\nSize=3\r\n";
        WriteFile(dir / "all.ini", earlier);
        // The mode stops an ordinary user but not root, who may write to the file anyway; hence
        // the run without root rights.
        ASSERT_EQ(::chmod((dir / "all.ini").c_str(), 0444), 0);  // the save is refused
        JoinInputs inputs = ListOf(dir, {{"a", "12"}, {"b", "345"}});
        for (const JoinRow& row : inputs.rows) ::chmod(row.path.c_str(), 0666);
        const std::optional<bool> ran = testing::RunWithoutRootRights([&] {
            ScriptedHost host;
            host.freeSpace[dir.path()] = kPlenty;
            host.saveAnswers.push_back(dir / "all.bin");
            JoinOutcome outcome;
            const bool finished =
                RunJoin(inputs, host, DefaultStreamFactory(), outcome) == RunEnding::Finished;
            const bool removedLogged =
                std::find(host.log.begin(), host.log.end(),
                          text::RemovedStaleCombineData(dir / "all.ini")) != host.log.end();
            // The body hands back a single bool, so the ending, the failed record and the presence
            // or absence of the removal line are folded into one result. What is on the disk is
            // checked afterwards.
            return finished && outcome.combineDataFailed && removedLogged == sameTarget;
        });
        // An empty result means the body was not run, which says nothing about RunJoin, so the
        // test is skipped and not failed.
        if (!ran) GTEST_SKIP() << "no ordinary user to run as";
        EXPECT_TRUE(*ran) << (sameTarget ? "same target" : "other target");
        // The join itself is complete in both rounds; the trouble with the record does not touch
        // the target.
        EXPECT_EQ(ReadFile(dir / "all.bin"), "12345");
        // Left in place, the old record for all.bin would describe 3 bytes of another join beside
        // a target of 5. The one for all.dat may still be right for its own file and is kept.
        EXPECT_EQ(Exists(dir / "all.ini"), !sameTarget);
    }
}

}  // namespace
}  // namespace partivo
