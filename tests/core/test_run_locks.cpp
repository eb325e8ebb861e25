// Two runs that meet on one file: the one that finds the file held stops before it writes, a
// file another run reads is never deleted under it, and what a killed run left is cleared by the
// next one. The "other run" is a stream or a lock held by the test itself (two windows of one
// process) or a partivo-cli process beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "core/io/file_lock.h"
#include "core/io/file_stream.h"
#include "core/io/folder_names.h"
#include "core/io/run_error.h"
#include "core/io/whole_file.h"
#include "core/split/split_engine.h"
#include "core/text/messages.h"
#include "scripted_host.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::CliResult;
using testing::Contains;
using testing::Exists;
using testing::PatternBytes;
using testing::ReadFile;
using testing::RunCliIn;
using testing::ScriptedHost;
using testing::TempDir;
using testing::WriteFile;

constexpr int64_t kSource = 300000;

SplitInputs SplitOf(const TempDir& dir) {
    WriteFile(dir / "movie.avi", PatternBytes(kSource));
    SplitInputs inputs;
    inputs.sourceFileName = dir / "movie.avi";
    inputs.batchPath = dir / "movie.bat";
    inputs.pieceSize = 100000;
    inputs.bufferSize = 32768;
    return inputs;
}

bool Logged(const ScriptedHost& host, const std::string& line) {
    return std::find(host.log.begin(), host.log.end(), line) != host.log.end();
}

// Another split of the same set holds its first piece; this one stops at it, asks nothing and
// writes nothing, whatever the other run holds there: a piece it writes, or one it keeps.
TEST(RunLocks, ASplitStopsAtASetAnotherRunWrites) {
    for (const bool otherWrites : {true, false}) {
        SCOPED_TRACE(otherWrites ? "the other run writes the first piece" : "it keeps it");
        TempDir dir;
        SplitInputs inputs = SplitOf(dir);
        inputs.deleteSourceAfterSplit = true;
        WriteFile(dir / "movie.000", "another run's piece");
        std::unique_ptr<FileStream> other = otherWrites ? FileStream::OpenWrite(dir / "movie.000")
                                                        : FileStream::OpenRead(dir / "movie.000");
        ScriptedHost host;
        try {
            NormalSplit(inputs, host);
            ADD_FAILURE() << "the split went on";
        } catch (const RunError& error) {
            EXPECT_EQ(std::string(error.what()), text::FileInUse(dir / "movie.000"));
        }
        EXPECT_TRUE(host.overwriteQuestions.empty());
        EXPECT_EQ(ReadFile(dir / "movie.000"), "another run's piece");
        EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"movie.000", "movie.avi"}));
    }
}

// The first piece stays locked while the run goes on to the others, so that a second run of
// the same set cannot start between two pieces of the first.
TEST(RunLocks, TheFirstPieceIsHeldForTheWholeRun) {
    TempDir dir;
    const SplitInputs inputs = SplitOf(dir);
    ScriptedHost host;
    bool heldAtTheLastPiece = false;
    host.onPump = [&](int) {
        if (Exists(dir / "movie.002")) heldAtTheLastPiece = LockedByAnother(dir / "movie.000");
    };
    EXPECT_EQ(NormalSplit(inputs, host).ending, RunEnding::Finished);
    EXPECT_TRUE(heldAtTheLastPiece);
    EXPECT_FALSE(LockedByAnother(dir / "movie.000")) << "released when the run ended";
}

// A source that another run reads (a second split of it elsewhere) is not deleted under it; a
// source that another run writes is not read at all.
TEST(RunLocks, ASourceInUseIsNeitherDeletedNorReadHalfWritten) {
    TempDir dir;
    SplitInputs inputs = SplitOf(dir);
    inputs.deleteSourceAfterSplit = true;
    {
        std::unique_ptr<FileStream> reader = FileStream::OpenRead(inputs.sourceFileName);
        ScriptedHost host;
        EXPECT_EQ(NormalSplit(inputs, host).ending, RunEnding::Finished);
        EXPECT_TRUE(Exists(inputs.sourceFileName));
        EXPECT_TRUE(Logged(host, text::InUseNotDeleted(inputs.sourceFileName)));
    }
    TempDir other;
    SplitInputs second = SplitOf(other);
    std::unique_ptr<FileStream> writer = FileStream::OpenWrite(second.sourceFileName);
    ScriptedHost host;
    EXPECT_THROW(NormalSplit(second, host), RunError);
    EXPECT_EQ(FolderNames(other.path()), std::vector<std::string>{"movie.avi"});
}

// Two joins to one target, the second from another process: it stops before it touches the
// target or deletes an input.
TEST(RunLocks, ASecondJoinToOneTargetStopsBeforeItWrites) {
    TempDir dir;
    WriteFile(dir / "a", PatternBytes(5000, 1));
    WriteFile(dir / "b", PatternBytes(7000, 2));
    WriteFile(dir / "J", "the first join's bytes");
    std::unique_ptr<FileStream> first = FileStream::OpenWrite(dir / "J");
    CliResult second =
        RunCliIn(dir.path(), {"join", "J", "a", "b", "--overwrite", "yes", "--delete-joined"});
    EXPECT_EQ(second.exitCode, 1) << second.Output();
    EXPECT_TRUE(Contains(second.Output(), "は別の処理が使用中なので、処理を中止しました。"))
        << second.Output();
    EXPECT_EQ(ReadFile(dir / "J"), "the first join's bytes");
    EXPECT_TRUE(Exists(dir / "a"));
    EXPECT_TRUE(Exists(dir / "b"));
    EXPECT_FALSE(Exists(dir / "J.ini"));
}

// With deletion on, the source goes after every file of the set: a checksum file that cannot be
// written ends the run with the source still there.
TEST(RunLocks, TheSourceGoesOnlyAfterTheLastFileOfTheSet) {
    TempDir dir;
    SplitInputs inputs = SplitOf(dir);
    inputs.deleteSourceAfterSplit = true;
    inputs.writeChecksumFile = true;
    inputs.writeRestoreScript = true;
    ASSERT_EQ(::mkdir((dir / "movie.sh").c_str(), 0755), 0);
    ScriptedHost host;
    host.overwriteAnswers = {Answer::Yes};  // something is at movie.sh: a folder
    EXPECT_THROW(NormalSplit(inputs, host), RunError);
    EXPECT_TRUE(ReadFile(inputs.sourceFileName) == PatternBytes(kSource));
    EXPECT_TRUE(Exists(dir / "movie.sha256"));
}

// What a killed run left beside a file it wrote whole, or where par2 worked, goes with the next
// run that writes that file; what a living run holds stays.
TEST(RunLocks, LeftoversOfAKilledRunAreRemovedUnlessHeld) {
    TempDir dir;
    WriteFile(dir / ".movie.bat.partivo-AbCdEfGh", "");
    WriteFile(dir / ".movie.bat.partivo-HeldHeld", "");
    ASSERT_EQ(::mkdir((dir / ".movie.partivo-x1Y2z3").c_str(), 0700), 0);
    WriteFile(dir / ".movie.partivo-x1Y2z3/movie.par2", "");
    WriteFile(dir / ".movie.partivo-x1Y2z3/movie.vol0+1.par2", "");
    WriteFile(dir / ".other.partivo-AbCdEfGh", "");
    const int held = ::open((dir / ".movie.bat.partivo-HeldHeld").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    WriteWholeFile(dir / "movie.bat", "COPY /B\r\n");
    RemoveStaleTemporaries(dir.path(), ".movie.partivo-");
    ::close(held);
    EXPECT_EQ(FolderNames(dir.path()),
              (std::vector<std::string>{".movie.bat.partivo-HeldHeld", ".other.partivo-AbCdEfGh",
                                        "movie.bat"}));
}

}  // namespace
}  // namespace partivo
