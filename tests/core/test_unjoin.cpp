/*
 * Runs special restore against real files in a temporary folder, with a scripted host in place of
 * dialogs and screen. A test builds a data file, queues the answers the host will give, calls the
 * run, then checks the ending, the log, the progress pairs and the bytes on disk. Two data forms
 * are covered: combine data, a CP932 text that cuts one joined file into listed sizes, and a
 * binary piece list that joins pieces into one target. Answers must be queued before the run, and
 * a host reused for a second run keeps its earlier records unless they are cleared. The
 * parameterized suite at the end feeds awkward names, sizes and counts through the same entry
 * point and compares the file tree before and after.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/io/file_status.h"
#include "core/io/run_error.h"
#include "core/join/unjoin.h"
#include "core/text/encoding.h"
#include "core/text/messages.h"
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

// A text that cannot be encoded fails the running test but still returns whatever is in out, so
// later checks may fail as a consequence.
std::string Cp932(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(EncodeCp932(utf8, out));
    return out;
}

// A piece list file, byte by byte: texts and names are given in the bytes to store.
std::string PieceListBytes(const std::string& text1, const std::string& text2,
                           const std::vector<std::string>& names) {
    // The length 4 is passed because the constructor without it would stop at the NUL and store
    // three bytes.
    std::string bytes("REZ\0", 4);
    // The count and the lengths below take one byte each, so the helper can describe at most 255
    // names and 255 bytes per text. Lengths count stored bytes, not characters: a kanji in CP932
    // adds two.
    bytes += static_cast<char>(names.size());
    bytes += std::string("\x11\x22\x33", 3);  // skipped
    bytes += static_cast<char>(text1.size());
    bytes += '\x7f';
    bytes += text1;
    bytes += static_cast<char>(text2.size());
    bytes += '\x7f';
    bytes += text2;
    bytes += std::string(6, '\x55');
    // A two-byte name takes 1 + 1 + 2 + 6 = 10 bytes here. With one-byte texts and two such names
    // the whole list is 8 + 3 + 3 + 6 + 20 = 40 bytes.
    for (const std::string& name : names) {
        bytes += static_cast<char>(name.size());
        bytes += '\x7f';
        bytes += name;
        bytes += std::string(6, '\x55');
    }
    return bytes;
}

// The assertion returns from this helper alone, so a failed mkdir marks the test failed while its
// body runs on. One level is made per call, hence parents must be created first.
void MakeDir(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }

// Every file under folder, as paths relative to it.
void ListFiles(const std::string& folder, const std::string& prefix, std::set<std::string>& files) {
    // Entry names are appended to folder directly, so folder has to end in a slash.
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened adds nothing, which makes a missing folder look the same as
    // an empty one.
    if (dir == nullptr) return;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Following these two entries would make the recursion go round in the same folders
        // without end.
        if (name == "." || name == "..") continue;
        if (DirectoryExists(folder + name)) {
            // Only the files inside are recorded, so an empty subfolder leaves no trace in the
            // set.
            ListFiles(folder + name + "/", prefix + name + "/", files);
        } else {
            files.insert(prefix + name);
        }
    }
    ::closedir(dir);
}

// The set sorts the paths, so comparisons do not depend on the order in which readdir delivers
// them.
std::set<std::string> FilesUnder(const std::string& folder) {
    std::set<std::string> files;
    ListFiles(folder, "", files);
    return files;
}

// The three sizes add up to 3000 with cuts at 1000 and 2500. The Size lines in MakeJoined, the
// chunk counts and the progress pairs in the tests are worked out from these numbers, so they have
// to change together.
const std::string kA = PatternBytes(1000, 1);
const std::string kB = PatternBytes(1500, 2);
const std::string kC = PatternBytes(500, 3);

// dir/data/joined.dat with its combine-data file joined.ini for a.dat, b.dat and c.txt.
std::string MakeJoined(const TempDir& dir, const std::string& extra = std::string()) {
    MakeDir(dir / "data");
    // extra lengthens the joined file without touching the sizes listed in joined.ini, giving a
    // tail that belongs to no entry.
    WriteFile(dir / "data/joined.dat", kA + kB + kC + extra);
    WriteFile(dir / "data/joined.ini",
              "[Target]\r\nName=joined.dat\r\nSize=3000\r\nCount=3\r\n[File1]\r\nName=a."
              "dat\r\nSize=1000\r\n"
              "[File2]\r\nName=b.dat\r\nSize=1500\r\n[File3]\r\nName=c.txt\r\nSize=500\r\n");
    return dir / "data/joined.ini";
}

// The small default buffer splits even these short files into several chunks: 1000 bytes go as 400
// + 400 + 200. That lets a test stop in the middle of a file.
RestoreInputs Inputs(const std::string& dataFile, int64_t bufferSize = 400) {
    RestoreInputs inputs;
    inputs.dataFile = dataFile;
    inputs.bufferSize = bufferSize;
    return inputs;
}

// A round trip: the combine data is the all.ini that the join leaves beside all.bin, so the writer
// and the reader of that format are checked against each other.
TEST(SpecialRestore, JoinThenRestoreIntoAnotherFolder) {
    TempDir dir;
    MakeDir(dir / "src");
    MakeDir(dir / "out");
    JoinInputs join;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a.dat", kA}, {"b.dat", kB}, {"c.txt", kC}};
    for (const auto& file : files) {
        WriteFile(dir / ("src/" + file.first), file.second);
        join.rows.push_back(MakeJoinRow(dir / ("src/" + file.first)));
    }
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.saveAnswers.push_back(dir / "src/all.bin");
    ASSERT_EQ(RunJoin(join, host), RunEnding::Finished);

    // The log and progress of the join are dropped so that the comparisons below see the restore
    // alone. The begin and end counters are kept, which is why 2 is expected of each.
    host.log.clear();
    host.progress.clear();
    host.folderAnswers.push_back(dir / "out");
    ASSERT_EQ(RunSpecialRestore(Inputs(dir / "src/all.ini"), host), RunEnding::Finished);
    for (const auto& file : files)
        EXPECT_EQ(ReadFile(dir / ("out/" + file.first)), file.second) << file.first;
    EXPECT_EQ(host.log, (std::vector<std::string>{"3ファイル特殊復元", "保存先:" + dir / "out",
                                                  "分割中... a.dat", "分割中... b.dat",
                                                  "分割中... c.txt", "処理が終了しました。"}));
    // A progress pair holds the joined file's length first and the bytes dealt with so far second.
    EXPECT_EQ(host.progress.back(), std::make_pair(int64_t(3000), int64_t(3000)));
    EXPECT_EQ(host.beginCount, 2);
    EXPECT_EQ(host.endCount, 2);
    EXPECT_TRUE(Exists(dir / "src/all.bin"));  // left in place
}

TEST(SpecialRestore, HandWrittenCp932CombineData) {
    TempDir dir;
    MakeDir(dir / "data");
    MakeDir(dir / "out");
    WriteFile(dir / "data/" + std::string("結合.bin"), "あいうえおXYZ-tail");
    // In CP932 the second byte of 表, ソ and 能 is 0x5C, the backslash. A separator search that goes
    // byte by byte would cut these names apart, so they show that names are handled as characters.
    WriteFile(dir / "data/list.ini", Cp932("[Target]\r\nName=結合.bin\r\nSize=18\r\nCount="
                                           "2\r\n\r\n[File1]\r\nName=表ソ１.txt\r\nSize=10\r\n\r\n"
                                           "[File2]\r\nName=能.dat\r\nSize=8\r\n"));
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.folderAnswers.push_back(dir / "out/");
    // A buffer of 3 divides neither 10 nor 8, so both files end with a partial chunk, the first as
    // 3 + 3 + 3 + 1. The file on disk has 15 + 8 = 23 bytes while the Target section says 18, and
    // the run still finishes.
    ASSERT_EQ(RunSpecialRestore(Inputs(dir / "data/list.ini", 3), host), RunEnding::Finished);
    // "あいうえお" is 15 bytes of UTF-8 on disk: the listed sizes cut where they say.
    EXPECT_EQ(ReadFile(dir / "out/表ソ１.txt"), std::string("あいうえおXYZ-tail").substr(0, 10));
    // Starts at byte 10, inside the fourth character, and ends at byte 18, leaving the five bytes
    // of "-tail" unused.
    EXPECT_EQ(ReadFile(dir / "out/能.dat"), std::string("あいうえおXYZ-tail").substr(10, 8));
    // Entries 0 and 1 are the file count and the destination, so the first file's line is at index
    // 2.
    EXPECT_EQ(host.log[2], "分割中... 表ソ１.txt");
}

TEST(SpecialRestore, NoSkipsExactlyTheListedSize) {
    TempDir dir;
    // joined.dat becomes 3010 bytes long while the listed sizes still end at 3000.
    const std::string data = MakeJoined(dir, "EXTRA-TAIL");
    MakeDir(dir / "out");
    WriteFile(dir / "out/b.dat", "keep me");
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.folderAnswers.push_back(dir / "out");
    // Declining b.dat must still move the read position on by its 1500 bytes. Otherwise c.txt
    // would be filled with the start of b.dat's data.
    host.overwriteAnswers.push_back(Answer::No);
    ASSERT_EQ(RunSpecialRestore(Inputs(data), host), RunEnding::Finished);
    // a.dat and c.txt are not in the folder yet, so they raise no question.
    EXPECT_EQ(host.overwriteQuestions, std::vector<std::string>{dir / "out/b.dat"});
    EXPECT_EQ(ReadFile(dir / "out/a.dat"), kA);
    EXPECT_EQ(ReadFile(dir / "out/b.dat"), "keep me");
    EXPECT_EQ(ReadFile(dir / "out/c.txt"), kC);  // the tail after the listed sizes goes nowhere
    EXPECT_EQ(FilesUnder(dir / "out/"), (std::set<std::string>{"a.dat", "b.dat", "c.txt"}));
    // The total is the real length 3010, not the 3000 of the Size line, and the 1500 skipped bytes
    // count as done: 1000 written + 1500 skipped = 2500.
    EXPECT_NE(std::find(host.progress.begin(), host.progress.end(),
                        std::make_pair(int64_t(3010), int64_t(2500))),
              host.progress.end());
}

TEST(SpecialRestore, StoppedRestoreResumes) {
    TempDir dir;
    const std::string data = MakeJoined(dir);
    MakeDir(dir / "out");
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.folderAnswers.push_back(dir / "out");
    host.abortAfterPumps = 4;  // a.dat in 400 + 400 + 200, then one chunk of b.dat
    ASSERT_EQ(RunSpecialRestore(Inputs(data), host), RunEnding::Stopped);
    EXPECT_EQ(host.log.back(), "ユーザーによって中断されました。");
    // The partial output is kept after a stop, since the second run continues from it.
    EXPECT_EQ(GetFileSize64(dir / "out/b.dat"), 400);
    EXPECT_FALSE(Exists(dir / "out/c.txt"));

    ScriptedHost again;
    again.freeSpace[dir.path()] = kPlenty;
    again.folderAnswers.push_back(dir / "out");
    // The answers are used in file order: No for the complete a.dat, Yes for the partial b.dat.
    // c.txt does not exist and asks nothing.
    again.overwriteAnswers = {Answer::No, Answer::Yes};
    again.resumeAnswers.push_back(true);
    ASSERT_EQ(RunSpecialRestore(Inputs(data), again), RunEnding::Finished);
    // The resume question follows a Yes to overwriting, so the declined a.dat does not appear
    // here.
    EXPECT_EQ(again.resumeQuestions, std::vector<std::string>{dir / "out/b.dat"});
    EXPECT_EQ(ReadFile(dir / "out/a.dat"), kA);
    EXPECT_EQ(ReadFile(dir / "out/b.dat"), kB);
    EXPECT_EQ(ReadFile(dir / "out/c.txt"), kC);
    // b.dat's 400 bytes compared in one chunk and continued from there in three (400, 400,
    // 300), then c.txt in two.
    EXPECT_EQ(again.pumps, 1 + 3 + 2);
}

// A restore output to be continued whose bytes are not the joined file's is written again from
// the first byte that differs.
TEST(SpecialRestore, ResumedFileThatDiffersIsWrittenAgain) {
    TempDir dir;
    const std::string data = MakeJoined(dir);
    MakeDir(dir / "out");
    std::string kept = kB.substr(0, 900);
    // XOR with a non-zero value changes the byte whatever the pattern holds there. Offset 700
    // falls in the second 400-byte chunk, so the difference has to be located inside a chunk that
    // is not the first.
    kept[700] ^= 0x5A;
    WriteFile(dir / "out/b.dat", kept);
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.folderAnswers.push_back(dir / "out");
    host.overwriteAnswers = {Answer::Yes};
    host.resumeAnswers.push_back(true);
    ASSERT_EQ(RunSpecialRestore(Inputs(data), host), RunEnding::Finished);
    EXPECT_EQ(ReadFile(dir / "out/b.dat"), kB);
    // The offset reported counts from the start of b.dat. In the joined file the same byte lies at
    // 1000 + 700 = 1700.
    EXPECT_NE(
        std::find(host.log.begin(), host.log.end(), text::ResumeDiffers(dir / "out/b.dat", 700)),
        host.log.end());
}

// Two entries of one name (files of the same name joined from two folders): the restore stops
// before the second would replace the first, naming the file, and the first stays whole.
TEST(SpecialRestore, NeverReplacesAFileItWroteItself) {
    TempDir dir;
    MakeDir(dir / "data");
    WriteFile(dir / "data/joined.dat", kA + kB);
    WriteFile(dir / "data/joined.ini",
              "[Target]\r\nName=joined.dat\r\nSize=2500\r\nCount=2\r\n[File1]\r\nName=part\r\n"
              "Size=1000\r\n[File2]\r\nName=part\r\nSize=1500\r\n");
    MakeDir(dir / "out");
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.folderAnswers.push_back(dir / "out");
    try {
        RunSpecialRestore(Inputs(dir / "data/joined.ini"), host);
        // Records the failure without leaving the test, so the checks on the first file below
        // still run.
        ADD_FAILURE() << "the second part was written over the first";
    } catch (const RunError& error) {
        EXPECT_EQ(std::string(error.what()), text::RestoreWouldReplaceOwn(dir / "out/part"));
    }
    EXPECT_EQ(ReadFile(dir / "out/part"), kA);
    // The clash ends the run without offering an overwrite question, so no answer from the user
    // could let the second entry through.
    EXPECT_TRUE(host.overwriteQuestions.empty());
}

TEST(SpecialRestore, DiskChangeSendsThisAndLaterFilesToTheNewFolder) {
    TempDir dir;
    const std::string data = MakeJoined(dir);
    MakeDir(dir / "first");
    MakeDir(dir / "second");
    ScriptedHost host;
    // a.dat needs 1000 bytes and fits, b.dat needs 1500 and does not, so the disk-change window
    // opens at the second file.
    host.freeSpace[dir / "first"] = 1200;  // room for a.dat only
    host.freeSpace[dir / "second"] = kPlenty;
    host.folderAnswers.push_back(dir / "first");
    host.diskChangeAnswers.push_back(DiskChangeResult{true, dir / "second", false});
    ASSERT_EQ(RunSpecialRestore(Inputs(data), host), RunEnding::Finished);
    ASSERT_EQ(host.diskChanges.size(), 1u);
    // The folder was chosen without a trailing slash and is reported with one.
    EXPECT_EQ(host.diskChanges[0].folder, dir / "first/");
    EXPECT_EQ(host.diskChanges[0].fileName, "b.dat");
    // 1500 / 1024 = 1.4648, shown with two decimals.
    EXPECT_EQ(host.diskChanges[0].sizeText, "1.46 KB");
    EXPECT_FALSE(host.diskChanges[0].sizeOptionEnabled);
    // Neither an empty nor a partial b.dat may stay behind here: the space is checked before the
    // output is created. What was already written is not moved.
    EXPECT_EQ(FilesUnder(dir / "first/"), std::set<std::string>{"a.dat"});
    EXPECT_EQ(FilesUnder(dir / "second/"), (std::set<std::string>{"b.dat", "c.txt"}));
    EXPECT_EQ(ReadFile(dir / "second/b.dat"), kB);
    EXPECT_EQ(ReadFile(dir / "second/c.txt"), kC);
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), "保存先:" + dir / "second/"),
              host.log.end());

    // Stop in the window ends the run.
    ScriptedHost stop;
    stop.freeSpace[dir.path()] = 0;
    stop.folderAnswers.push_back(dir / "first");
    stop.overwriteAnswers.push_back(Answer::No);  // a.dat is there already
    // A default-constructed result stands for Stop, in contrast to the one above whose first field
    // is true and which names a folder.
    stop.diskChangeAnswers.push_back(DiskChangeResult{});
    EXPECT_EQ(RunSpecialRestore(Inputs(data), stop), RunEnding::Stopped);
    EXPECT_EQ(stop.log.back(), "ユーザーによって中断されました。");
}

TEST(SpecialRestore, ShortJoinedFileStopsWithAMessage) {
    TempDir dir;
    const std::string data = MakeJoined(dir);
    // The joined file now ends at 1700 while b.dat should span 1000 to 2500. The combine data is
    // unchanged, so the shortage shows up only when the file's length is compared with the listed
    // sizes.
    WriteFile(dir / "data/joined.dat", kA + kB.substr(0, 700));
    MakeDir(dir / "out");
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.folderAnswers.push_back(dir / "out");
    try {
        RunSpecialRestore(Inputs(data), host);
        FAIL() << "a short joined file must stop the run";
    } catch (const RunError& error) {
        EXPECT_EQ(std::string(error.what()),
                  text::JoinedFileTooShort(dir / "data/joined.dat", "b.dat"));
    }
    // The length is judged file by file: a.dat lies wholly inside the 1700 bytes and is restored
    // before the run stops at b.dat.
    EXPECT_EQ(ReadFile(dir / "out/a.dat"), kA);
    EXPECT_FALSE(Exists(dir / "out/b.dat"));  // never a short file that looks restored
    // The closing call reaches the host even though the run ends by an exception.
    EXPECT_EQ(host.endCount, 1);

    // An empty joined file: nothing is written, and progress of a 0-byte joined file is fine.
    WriteFile(dir / "data/joined.dat", "");
    ScriptedHost empty;
    empty.freeSpace[dir.path()] = kPlenty;
    // out2 does not exist yet, so its absence afterwards shows that the run failed before it
    // created the destination folder.
    empty.folderAnswers.push_back(dir / "out2");
    EXPECT_THROW(RunSpecialRestore(Inputs(data), empty), RunError);
    EXPECT_FALSE(Exists(dir / "out2"));
}

// The host reports plenty of room, so the space check passes and the failure has to be noticed
// from the write itself.
TEST(SpecialRestore, ShortWriteEndsTheRun) {
    TempDir dir;
    const std::string data = MakeJoined(dir);
    MakeDir(dir / "out");
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.folderAnswers.push_back(dir / "out");
    testing::FaultStreamFactory streams;
    // The allowance is shared by the outputs: a.dat uses 1000 and b.dat gets the other 1000 of its
    // 1500. With 400-byte chunks the third write to b.dat is the one that falls short, after 200
    // bytes.
    streams.writableBytes = 1000 + 1000;  // the disk fills inside b.dat
    try {
        RunSpecialRestore(Inputs(data), host, streams);
        FAIL() << "a short write must end the run";
    } catch (const RunError& error) {
        EXPECT_EQ(std::string(error.what()), text::CannotWrite(dir / "out/b.dat"));
    }
    // The finishing message must not follow a failed write, as it would present a cut file as
    // complete.
    EXPECT_NE(host.log.back(), "処理が終了しました。");
    EXPECT_EQ(host.endCount, 1);
    EXPECT_FALSE(Exists(dir / "out/c.txt"));
    EXPECT_EQ(ReadFile(dir / "data/joined.dat"), kA + kB + kC);
}

TEST(SpecialRestore, SkipBeyondFourGibibytes) {
    TempDir dir;
    MakeDir(dir / "data");
    MakeDir(dir / "out");
    // The offset needs more than 32 bits: 5 GiB + 3 = 5368709123. Cut to 32 bits it would be
    // 1073741827, which lies in the zero-filled part, so "small" would come out as zeros.
    const int64_t big = (int64_t(5) << 30) + 3;
    WriteFile(dir / "data/j.bin", "");
    // Extending an empty file this way leaves a hole, which on file systems with sparse files
    // takes almost no disk space.
    ASSERT_EQ(::truncate((dir / "data/j.bin").c_str(), big), 0);
    {
        // Append mode puts the text at the very end, so its first byte is at offset big.
        std::ofstream out(dir / "data/j.bin", std::ios::binary | std::ios::app);
        out << "after the big one";
    }
    WriteFile(dir / "data/j.ini",
              "[Target]\r\nName=j.bin\r\nCount=2\r\n[File1]\r\nName=big\r\nSize=" +
                  std::to_string(big) + "\r\n[File2]\r\nName=small\r\nSize=9\r\n");
    WriteFile(dir / "out/big", "already restored elsewhere");
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.folderAnswers.push_back(dir / "out");
    // No makes the run pass over the 5 GiB by position instead of copying them.
    host.overwriteAnswers.push_back(Answer::No);
    ASSERT_EQ(RunSpecialRestore(Inputs(dir / "data/j.ini"), host), RunEnding::Finished);
    EXPECT_EQ(ReadFile(dir / "out/small"), "after the");
    EXPECT_EQ(ReadFile(dir / "out/big"), "already restored elsewhere");
    // The text after the hole has 17 bytes and "small" takes 9 of them, so the final count stays 8
    // short of the total.
    EXPECT_EQ(host.progress.back(), std::make_pair(big + 17, big + 9));
}

// A count below zero behaves like zero: the folder is still asked for and the run finishes with
// its usual messages. The missing Size line in the Target section does not matter either.
TEST(SpecialRestore, NegativeCountRestoresNothing) {
    TempDir dir;
    MakeDir(dir / "data");
    WriteFile(dir / "data/j.bin", "abc");
    WriteFile(dir / "data/j.ini", "[Target]\r\nName=j.bin\r\nCount=-1\r\n");
    ScriptedHost host;
    host.folderAnswers.push_back(dir.path());
    ASSERT_EQ(RunSpecialRestore(Inputs(dir / "data/j.ini"), host), RunEnding::Finished);
    EXPECT_EQ(host.log, (std::vector<std::string>{"0ファイル特殊復元", "保存先:" + dir.path(),
                                                  "処理が終了しました。"}));
}

TEST(SpecialRestore, PieceListJoinsIntoTheChosenTarget) {
    TempDir dir;
    MakeDir(dir / "pieces");
    MakeDir(dir / "default");
    const std::vector<std::string> names = {"動画.001", "動画.002", "表示.003"};
    const std::vector<std::string> bytes = {PatternBytes(700, 1), PatternBytes(1, 2),
                                            PatternBytes(900, 3)};
    std::vector<std::string> stored;
    for (size_t i = 0; i < names.size(); ++i) {
        WriteFile(dir / ("pieces/" + names[i]), bytes[i]);
        // The list stores the names in CP932 while the files on disk have UTF-8 names, so finding
        // a piece depends on the conversion.
        stored.push_back(Cp932(names[i]));
    }
    WriteFile(dir / "pieces/list.rez",
              PieceListBytes(Cp932("動画を3個から復元"), Cp932("動画.avi"), stored) + "ignored");

    // The preview takes the first text of the list as its information line. The second text is the
    // proposed name of the target.
    const RestorePreview preview = PreviewRestore(dir / "pieces/list.rez");
    EXPECT_EQ(preview.informationLine, "動画を3個から復元");
    ASSERT_EQ(preview.rows.size(), 3u);
    EXPECT_EQ(preview.rows[2].name, "表示.003");
    EXPECT_EQ(preview.rows[2].extension, ".003");
    // Pieces are looked for beside the list file, not in the default folder.
    EXPECT_EQ(preview.rows[2].path, dir / "pieces/表示.003");

    ScriptedHost host;
    host.saveAnswers.push_back(dir / "joined.avi");
    // With 256 bytes the pieces go as 256 + 256 + 188, then 1, then 256 + 256 + 256 + 132, so a
    // piece far smaller than the buffer is covered as well.
    RestoreInputs inputs = Inputs(dir / "pieces/list.rez", 256);
    inputs.useDefaultFolder = true;
    inputs.defaultFolder = dir / "default";
    ASSERT_EQ(RunSpecialRestore(inputs, host), RunEnding::Finished);
    // The default folder and the listed name only form the suggestion. The file is written where
    // the dialog answers, in joined.avi.
    EXPECT_EQ(host.saveDialogs, std::vector<std::string>{dir / "default/動画.avi"});
    EXPECT_EQ(ReadFile(dir / "joined.avi"), bytes[0] + bytes[1] + bytes[2]);
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"3ファイル特殊復元", "保存先:" + dir / "joined.avi",
                                        "結合中... 動画.001", "結合中... 動画.002",
                                        "結合中... 表示.003", "処理が終了しました。"}));
    // 700 + 1 + 900 = 1601 bytes.
    EXPECT_EQ(host.progress.back(), std::make_pair(int64_t(1601), int64_t(1601)));
    EXPECT_TRUE(host.resumeQuestions.empty());
    for (const std::string& name : names)
        EXPECT_TRUE(Exists(dir / ("pieces/" + name)));  // nothing deleted

    // A default folder that does not exist: the save dialog starts beside the list.
    inputs.defaultFolder = dir / "missing";
    // An answer without a value is a cancelled dialog, which ends in Refused. The host is reused,
    // so the new suggestion is the last of two.
    host.saveAnswers.push_back(std::nullopt);
    EXPECT_EQ(RunSpecialRestore(inputs, host), RunEnding::Refused);
    EXPECT_EQ(host.saveDialogs.back(), dir / "pieces/動画.avi");
}

TEST(SpecialRestore, PieceListWithNoPiecesAndItsFailures) {
    TempDir dir;
    // With a count of zero the list ends after the six bytes that follow the second text, and that
    // is a valid list.
    WriteFile(dir / "none.rez", PieceListBytes("empty", "out.bin", {}));
    WriteFile(dir / "out.bin", "old");
    ScriptedHost host;
    host.saveAnswers.push_back(dir / "out.bin");
    host.overwriteAnswers.push_back(Answer::Yes);
    ASSERT_EQ(RunSpecialRestore(Inputs(dir / "none.rez"), host), RunEnding::Finished);
    EXPECT_TRUE(Exists(dir / "out.bin"));
    // After the Yes, joining nothing still replaces the old three bytes with an empty file.
    EXPECT_EQ(GetFileSize64(dir / "out.bin"), 0);
    EXPECT_EQ(host.log.front(), "0ファイル特殊復元");

    // A missing piece: kind 1 before any dialog.
    WriteFile(dir / "p1", "1");
    WriteFile(dir / "two.rez", PieceListBytes("t", "o", {"p1", "p2"}));
    ScriptedHost missing;
    // No save answer is queued: the missing p2 has to be found before the dialog would open.
    EXPECT_EQ(RunSpecialRestore(Inputs(dir / "two.rez"), missing), RunEnding::Refused);
    EXPECT_EQ(missing.inputErrors, std::vector<InputError>{InputError::NoSourceFile});

    // Both pieces there, but the save dialog gives no name: kind 5, before anything is shown.
    WriteFile(dir / "p2", "2");
    ScriptedHost unnamed;
    // An empty name is distinct from a cancelled dialog: it produces an error message, whereas
    // cancelling gives no name to judge.
    unnamed.saveAnswers.push_back(std::string());
    EXPECT_EQ(RunSpecialRestore(Inputs(dir / "two.rez"), unnamed), RunEnding::Refused);
    EXPECT_EQ(unnamed.inputErrorMessages,
              std::vector<std::string>{"ファイルの保存先が設定されていません。"});
    EXPECT_EQ(unnamed.beginCount, 0);
    EXPECT_TRUE(unnamed.overwriteQuestions.empty());

    // Every file that ends before its fields do is refused with kind 7.
    const std::string full = PieceListBytes("text one", "two", {"p1", "p2"});
    // full is 8 + 10 + 5 + 6 + 2 * 10 = 49 bytes, so the lengths tried are 0 to 48. At 48 just the
    // last byte after the second name is missing, and that is refused too. Both pieces exist, so
    // the refusals come from the format.
    for (size_t length = 0; length < full.size(); ++length) {
        WriteFile(dir / "cut.rez", full.substr(0, length));
        ScriptedHost cut;
        EXPECT_EQ(RunSpecialRestore(Inputs(dir / "cut.rez"), cut), RunEnding::Refused) << length;
        EXPECT_EQ(cut.inputErrors, std::vector<InputError>{InputError::UnsupportedFormat})
            << length;
        EXPECT_EQ(cut.inputErrorMessages,
                  std::vector<std::string>{"対応していないファイル形式です。"});
    }
    PieceList list;
    // The uncut bytes do parse, which shows that the refusals in the loop are caused by the
    // cutting.
    EXPECT_TRUE(ParsePieceList(full, list));
    EXPECT_EQ(list.names, (std::vector<std::string>{"p1", "p2"}));
}

TEST(SpecialRestore, SignatureTestedFirst) {
    TempDir dir;
    // With p1 present the file could be carried out under either reading: as a list of one piece
    // or as combine data that cuts p1.
    WriteFile(dir / "p1", "1");
    // A piece list whose ignored tail reads as combine data.
    WriteFile(dir / "both.ini",
              PieceListBytes("list", "r", {"p1"}) +
                  "\r\n[Target]\r\nName=p1\r\nCount=1\r\n[File1]\r\nName=x\r\nSize=1\r\n");
    EXPECT_EQ(PreviewRestore(dir / "both.ini").informationLine, "list");
    ScriptedHost host;
    host.saveAnswers.push_back(std::nullopt);
    EXPECT_EQ(RunSpecialRestore(Inputs(dir / "both.ini"), host), RunEnding::Refused);
    // Combine data would ask for a folder and a piece list asks for a save name, so no folder
    // dialog proves which reading was taken.
    EXPECT_EQ(host.folderDialogs, 0);
}

TEST(SpecialRestore, Preview) {
    TempDir dir;
    const std::string data = MakeJoined(dir);
    const RestorePreview preview = PreviewRestore(data);
    EXPECT_EQ(preview.informationLine, "joined.datを3個に分割");
    ASSERT_EQ(preview.rows.size(), 3u);
    EXPECT_EQ(preview.rows[0].name, "a.dat");
    EXPECT_EQ(preview.rows[0].extension, ".dat");
    // The path is formed beside the data file although no a.dat exists there. The preview lists
    // outputs without needing them on disk.
    EXPECT_EQ(preview.rows[0].path, dir / "data/a.dat");
    EXPECT_EQ(preview.rows[2].extension, ".txt");

    // Four inputs that give no preview: a file in neither format, a missing file, an empty path
    // and a folder. They yield the fixed text and no rows instead of an error.
    for (const std::string& other :
         {dir / "data/joined.dat", dir / "missing.ini", std::string(), dir.path()}) {
        const RestorePreview none = PreviewRestore(other);
        EXPECT_EQ(none.informationLine, "処理できません") << other;
        EXPECT_TRUE(none.rows.empty());
    }
    ScriptedHost host;
    // An empty path and an unreadable format are refused with different kinds. Both runs share one
    // host, so the errors are collected in call order.
    EXPECT_EQ(RunSpecialRestore(Inputs(""), host), RunEnding::Refused);
    EXPECT_EQ(RunSpecialRestore(Inputs(dir / "data/joined.dat"), host), RunEnding::Refused);
    EXPECT_EQ(host.inputErrors,
              (std::vector<InputError>{InputError::NothingToJoin, InputError::UnsupportedFormat}));
}

TEST(SpecialRestore, NeverWritesOverTheFilesItReads) {
    TempDir dir;
    MakeDir(dir / "data");
    WriteFile(dir / "data/j.bin", "0123456789");
    // The listed output has the same name as the joined file and is restored into the same folder,
    // so opening it for writing would destroy the source before it is read.
    WriteFile(dir / "data/j.ini",
              "[Target]\r\nName=j.bin\r\nCount=1\r\n[File1]\r\nName=j.bin\r\nSize=4\r\n");
    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    host.folderAnswers.push_back(dir / "data");
    try {
        RunSpecialRestore(Inputs(dir / "data/j.ini"), host);
        FAIL();
    } catch (const RunError& error) {
        EXPECT_EQ(std::string(error.what()), text::TargetIsInput(dir / "data/j.bin"));
    }
    EXPECT_EQ(ReadFile(dir / "data/j.bin"), "0123456789");
    // j.bin exists and would normally raise the overwrite question. The clash with the input is
    // found first, so a Yes cannot destroy it.
    EXPECT_TRUE(host.overwriteQuestions.empty());
}

// One row of the table: a data file and the outcome expected of it. A value in refused means the
// run ends before it starts, runError means it ends by an exception, and the table does not
// combine the two. With neither, the run finishes and leaves exactly the files in written.
struct HostileCase {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    std::string data;  // the data file's bytes; "@BIG" makes a 10 MiB + 1 byte combine-data file
    // Decides which dialog gets an answer: the save dialog for a piece list, the folder dialog for
    // combine data.
    bool pieceList;
    std::optional<InputError> refused;
    bool runError;
    std::set<std::string> written;  // files that appear in the chosen folder
};

class HostileDataFiles : public ::testing::TestWithParam<HostileCase> {};

// Builds combine data with a single entry. size is a string so that a row can give negative or
// malformed values, and the defaults cut the first four bytes, "0123", out of j.bin.
std::string OneFile(const std::string& name, const std::string& size = "4",
                    const std::string& joined = "j.bin") {
    return "[Target]\r\nName=" + joined + "\r\nCount=1\r\n[File1]\r\nName=" + name +
           "\r\nSize=" + size + "\r\n";
}

TEST_P(HostileDataFiles, StayInsideTheChosenFolder) {
    const HostileCase& c = GetParam();
    TempDir dir;
    // The working folders sit one level below the temporary root, so a name such as ..\..\x, if
    // followed from box/out, would land where the later listing still sees it.
    MakeDir(dir / "box");
    MakeDir(dir / "box/data");
    MakeDir(dir / "box/out");
    WriteFile(dir / "box/data/j.bin", "0123456789");
    // Serves as the piece for the piece-list rows and sits beside the data file, where pieces are
    // looked for.
    WriteFile(dir / "box/data/x", "piece");
    std::string bytes = c.data;
    if (bytes == "@BIG") {
        bytes = OneFile("big.dat");
        // Fills up to exactly 10485761 bytes, with one subtracted for the semicolon. The text
        // begins as valid combine data, so the length is what causes the refusal.
        bytes += ";" + std::string(static_cast<size_t>(10485760 + 1) - bytes.size() - 1, 'x');
    }
    WriteFile(dir / "box/data/d.ini", bytes);
    // Taken after the inputs are written, so that they do not count as files the run produced.
    const std::set<std::string> before = FilesUnder(dir.path());

    ScriptedHost host;
    host.freeSpace[dir.path()] = kPlenty;
    // A row expected to be refused gets no dialog answer, since its refusal is due before a
    // destination is chosen.
    if (!c.refused) {
        if (c.pieceList)
            host.saveAnswers.push_back(dir / "box/out/result");
        else
            host.folderAnswers.push_back(dir / "box/out");
    }
    bool raised = false;
    try {
        const RunEnding result = RunSpecialRestore(Inputs(dir / "box/data/d.ini"), host);
        // Compared only when the run returns. If it throws, the flag set in the handler is checked
        // against runError instead.
        EXPECT_EQ(result, c.refused ? RunEnding::Refused : RunEnding::Finished);
    } catch (const RunError& error) {
        raised = true;
        EXPECT_FALSE(std::string(error.what()).empty());
    }
    EXPECT_EQ(raised, c.runError);
    if (c.refused) {
        EXPECT_EQ(host.inputErrors, std::vector<InputError>{*c.refused});
    } else {
        EXPECT_TRUE(host.inputErrors.empty());
    }
    // Nothing appears outside the chosen folder, and nothing there is changed.
    std::set<std::string> after = FilesUnder(dir.path());
    std::set<std::string> inOut;
    for (const std::string& file : after) {
        // Searching backwards from position 0 makes this a prefix test, and 8 is the length of
        // "box/out/".
        if (file.rfind("box/out/", 0) == 0)
            inOut.insert(file.substr(8));
        else
            EXPECT_TRUE(before.count(file)) << "written outside: " << file;
    }
    EXPECT_EQ(inOut, c.written);
    // The listings compare names only, so the content of the joined file is checked separately.
    EXPECT_EQ(ReadFile(dir / "box/data/j.bin"), "0123456789");
    // Holds for each outcome: after a refusal both may be 0, and after an exception the end must
    // still have been reported.
    EXPECT_EQ(host.beginCount, host.endCount);
}

// Names are reduced to their last part: "../x", "..\..\x" and "C:sub\x" all give x in the chosen
// folder. Names with no such part ("C:", ".", "..", "sub/") are refused as unsupported. Malformed
// sizes pass the format check and raise an error with nothing written, as does a 300-byte name,
// longer than the 255 bytes common file systems allow. A listed "/etc/passwd" piece becomes passwd
// beside the list, which is not there, hence NoSourceFile.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileDataFiles,
    ::testing::Values(
        HostileCase{"ParentReference", OneFile("../x"), false, std::nullopt, false, {"x"}},
        HostileCase{"AbsolutePath", OneFile("/etc/passwd"), false, std::nullopt, false, {"passwd"}},
        HostileCase{"BackslashParents", OneFile("..\\..\\x"), false, std::nullopt, false, {"x"}},
        // A Windows name may give a drive before its file-name part ("C:x").
        HostileCase{"DriveLetter", OneFile("C:x"), false, std::nullopt, false, {"x"}},
        HostileCase{"DriveAndFolder", OneFile("C:sub\\x"), false, std::nullopt, false, {"x"}},
        HostileCase{"DriveOnly", OneFile("C:"), false, InputError::UnsupportedFormat, false, {}},
        HostileCase{
            "DriveLetterOfJoined", OneFile("x", "4", "C:j.bin"), false, std::nullopt, false, {"x"}},
        HostileCase{"Dot", OneFile("."), false, InputError::UnsupportedFormat, false, {}},
        HostileCase{"DotDot", OneFile(".."), false, InputError::UnsupportedFormat, false, {}},
        HostileCase{
            "TrailingSeparator", OneFile("sub/"), false, InputError::UnsupportedFormat, false, {}},
        HostileCase{
            "ParentOfJoined", OneFile("x", "4", "../../j.bin"), false, std::nullopt, false, {"x"}},
        HostileCase{"JoinedDotDot",
                    OneFile("x", "4", "a/.."),
                    false,
                    InputError::UnsupportedFormat,
                    false,
                    {}},
        HostileCase{
            "NameOf300Bytes", OneFile(std::string(300, 'n')), false, std::nullopt, true, {}},
        HostileCase{"NegativeSize", OneFile("x", "-4"), false, std::nullopt, true, {}},
        HostileCase{"SizeNotANumber", OneFile("x", "4k"), false, std::nullopt, true, {}},
        HostileCase{
            "SizeBeyondJoined", OneFile("x", "9223372036854775807"), false, std::nullopt, true, {}},
        HostileCase{"CountMinusOne",
                    "[Target]\r\nName=j.bin\r\nCount=-1\r\n",
                    false,
                    std::nullopt,
                    false,
                    {}},
        HostileCase{"CountTwoBillion",
                    "[Target]\r\nName=j.bin\r\nCount=2000000000\r\n[File1]\r\nName=x\r\nSize=1\r\n",
                    false,
                    InputError::UnsupportedFormat,
                    false,
                    {}},
        HostileCase{"TenMebibytesAndOne", "@BIG", false, InputError::UnsupportedFormat, false, {}},
        HostileCase{"BinaryGarbage",
                    std::string("\x00\x01\xff\xfe[\x81\x40]\r\n=\x00", 13),
                    false,
                    InputError::UnsupportedFormat,
                    false,
                    {}},
        HostileCase{"PieceListParentName",
                    PieceListBytes("t", "r", {"../data/x"}),
                    true,
                    std::nullopt,
                    false,
                    {"result"}},
        HostileCase{"PieceListDriveLetter",
                    PieceListBytes("t", "r", {"C:x"}),
                    true,
                    std::nullopt,
                    false,
                    {"result"}},
        HostileCase{"PieceListDotDot",
                    PieceListBytes("t", "r", {".."}),
                    true,
                    InputError::UnsupportedFormat,
                    false,
                    {}},
        HostileCase{"PieceListOutside",
                    PieceListBytes("t", "r", {"/etc/passwd"}),
                    true,
                    InputError::NoSourceFile,
                    false,
                    {}}),
    [](const ::testing::TestParamInfo<HostileCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace partivo
