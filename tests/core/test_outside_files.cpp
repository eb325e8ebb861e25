// Files that are no regular files (a FIFO, a device node, a socket) given as a source, an input
// or a data file: refused with a message before anything is read, asked or written, and never
// waited on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/io/file_status.h"
#include "core/io/file_stream.h"
#include "core/io/inifile.h"
#include "core/io/regular_file.h"
#include "core/io/run_error.h"
#include "core/join/combine_data.h"
#include "core/join/join_engine.h"
#include "core/join/piece_list.h"
#include "core/join/unjoin.h"
#include "core/split/split_engine.h"
#include "core/text/messages.h"
#include "scripted_host.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::PatternBytes;
using testing::ScriptedHost;
using testing::TempDir;
using testing::WriteFile;

enum class Special { Fifo, Device, Socket };

struct SpecialCase {
    const char* name;
    Special kind;
};

// Something at path that is no regular file. The device is the null device reached through a
// link, so that nothing here needs the right to make device nodes and a faulty deletion would
// only remove the link.
void MakeSpecial(Special kind, const std::string& path) {
    switch (kind) {
        case Special::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
            break;
        case Special::Device:
            ASSERT_EQ(::symlink("/dev/null", path.c_str()), 0) << path;
            break;
        case Special::Socket: {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(path.size(), sizeof(address.sun_path));
            std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
            ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
            ::close(fd);  // the socket's name stays in the folder
            break;
        }
    }
}

bool Present(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Runs body on another thread. When it has not come back within five seconds (an open that waits
// for a FIFO's writer), the FIFO is opened for writing again and again until the body returns,
// and the test fails: the program must never wait on a FIFO.
void MustNotBlock(const std::string& fifo, const std::function<void()>& body) {
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    std::thread runner([&] {
        body();
        finished.set_value();
    });
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        ADD_FAILURE() << "blocked on " << fifo;
        while (done.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
    }
    runner.join();
}

// The message a RunError raised by body carries; empty when none was raised.
std::string RunErrorOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const RunError& error) {
        return error.what();
    }
    return std::string();
}

class NotRegularFiles : public ::testing::TestWithParam<SpecialCase> {
  protected:
    void SetUp() override { MakeSpecial(GetParam().kind, special); }
    TempDir dir;
    const std::string special = dir / "special.dat";
};

TEST_P(NotRegularFiles, OpenReadRefusesWithAMessage) {
    MustNotBlock(special, [&] {
        EXPECT_EQ(RunErrorOf([&] { FileStream::OpenRead(special); }),
                  text::NotRegularFile(special));
    });
}

TEST_P(NotRegularFiles, SplitKeepsTheSourceAndWritesNothing) {
    for (SplitKind kind : {SplitKind::Normal, SplitKind::TwoPart}) {
        SplitInputs inputs;
        inputs.sourceFileName = special;
        inputs.batchPath = dir / "piece.bat";
        inputs.pieceSize = 10;
        inputs.cutSize = 0;
        inputs.deleteSourceAfterSplit = true;
        inputs.writeRestoreBatch = true;
        ScriptedHost host;
        MustNotBlock(special, [&] {
            SplitRun run(kind, inputs, host);
            EXPECT_EQ(RunErrorOf([&] { run.Run(); }), text::NotRegularFile(special));
        });
        EXPECT_TRUE(Present(special));
        EXPECT_FALSE(Present(dir / "piece.bat"));
        EXPECT_FALSE(Present(dir / "piece.000"));
    }
}

TEST_P(NotRegularFiles, EqualSplitCallsTheSourceNotValid) {
    SplitInputs inputs;
    inputs.sourceFileName = special;
    inputs.batchPath = dir / "piece.bat";
    inputs.pieceCount = 2;
    inputs.deleteSourceAfterSplit = true;
    ScriptedHost host;
    MustNotBlock(special, [&] { SplitRun(SplitKind::Equal, inputs, host).Run(); });
    EXPECT_EQ(host.inputErrors, std::vector<InputError>{InputError::SourceNotValid});
    EXPECT_EQ(host.beginCount, 0);
    EXPECT_TRUE(Present(special));
}

TEST_P(NotRegularFiles, JoinRefusesBeforeTheSaveDialog) {
    WriteFile(dir / "a.dat", PatternBytes(100));
    JoinInputs inputs;
    inputs.rows = {MakeJoinRow(dir / "a.dat"), MakeJoinRow(special)};
    inputs.initialTarget = dir / "joined.dat";
    inputs.deleteInputsAfterJoin = true;
    ScriptedHost host;  // no save answer: the dialog must not be shown
    MustNotBlock(special, [&] {
        EXPECT_EQ(RunErrorOf([&] { RunJoin(inputs, host); }), text::NotRegularFile(special));
    });
    EXPECT_TRUE(host.saveDialogs.empty());
    EXPECT_TRUE(Present(dir / "a.dat"));
    EXPECT_FALSE(Present(dir / "joined.dat"));
    EXPECT_FALSE(Present(dir / "joined.ini"));
}

TEST_P(NotRegularFiles, RestoreDataFileIsNeverRead) {
    ScriptedHost host;
    RestoreInputs inputs;
    inputs.dataFile = special;
    MustNotBlock(special, [&] {
        // The window's preview runs on every keystroke in the data file's field.
        const RestorePreview preview = PreviewRestore(special);
        EXPECT_EQ(preview.informationLine, "処理できません");
        EXPECT_TRUE(preview.rows.empty());
        PieceList list;
        EXPECT_FALSE(ReadPieceList(special, list));
        CombineData data;
        EXPECT_FALSE(ReadCombineData(special, data));
        IniFile ini(special);
        EXPECT_FALSE(ini.Load());
        EXPECT_EQ(RunErrorOf([&] { RunSpecialRestore(inputs, host); }),
                  text::NotRegularFile(special));
    });
    EXPECT_EQ(host.folderDialogs, 0);
    EXPECT_TRUE(host.inputErrors.empty());
}

TEST_P(NotRegularFiles, PieceListPieceRefusedBeforeTheSaveDialog) {
    std::string bytes("REZ\0\x01\0\0\0\x00\0\x00\0\0\0\0\0\0\0", 18);
    bytes += std::string("\x0b\0special.dat", 13) + std::string(6, '\0');
    WriteFile(dir / "list.rez", bytes);
    ScriptedHost host;
    RestoreInputs inputs;
    inputs.dataFile = dir / "list.rez";
    MustNotBlock(special, [&] {
        EXPECT_EQ(RunErrorOf([&] { RunSpecialRestore(inputs, host); }),
                  text::NotRegularFile(special));
    });
    EXPECT_TRUE(host.saveDialogs.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotRegularFiles,
                         ::testing::Values(SpecialCase{"fifo", Special::Fifo},
                                           SpecialCase{"device", Special::Device},
                                           SpecialCase{"socket", Special::Socket}),
                         [](const ::testing::TestParamInfo<SpecialCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(RegularFileReader, CountsBytesInsteadOfTrustingTheSize) {
    // Files under /proc report a size of 0 and hold more.
    const std::string proc = "/proc/self/maps";
    struct stat st;
    ASSERT_EQ(::stat(proc.c_str(), &st), 0);
    ASSERT_EQ(st.st_size, 0);
    std::string bytes;
    EXPECT_EQ(ReadRegularFile(proc, 16, bytes), RegularFileStatus::TooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadRegularFileHead(proc, 16, bytes), RegularFileStatus::Ok);
    EXPECT_EQ(bytes.size(), 16u);
    EXPECT_EQ(ReadRegularFile(proc, 1 << 24, bytes), RegularFileStatus::Ok);
    EXPECT_GT(bytes.size(), 16u);
    EXPECT_FALSE(IniFile(proc).Load(16));

    TempDir dir;
    struct Case {
        const char* name;
        int64_t size;
        int64_t limit;
        RegularFileStatus status;
    } cases[] = {
        {"empty", 0, 0, RegularFileStatus::Ok},
        {"at_the_limit", 100, 100, RegularFileStatus::Ok},
        {"one_past_the_limit", 101, 100, RegularFileStatus::TooLarge},
        {"larger_than_a_read_step", 200000, 200000, RegularFileStatus::Ok},
    };
    for (const Case& c : cases) {
        WriteFile(dir / c.name, PatternBytes(c.size));
        EXPECT_EQ(ReadRegularFile(dir / c.name, c.limit, bytes), c.status) << c.name;
        if (c.status == RegularFileStatus::Ok) {
            EXPECT_EQ(bytes, PatternBytes(c.size)) << c.name;
        }
    }
    EXPECT_EQ(ReadRegularFile(dir / "missing", 10, bytes), RegularFileStatus::CannotOpen);
    EXPECT_EQ(ReadRegularFile(dir.path(), 10, bytes), RegularFileStatus::CannotOpen);
}

TEST(RegularFileChecks, DevicesAndFifosHaveNoSizeAndAreNoSource) {
    TempDir dir;
    MakeSpecial(Special::Fifo, dir / "fifo");
    WriteFile(dir / "file", "abc");
    EXPECT_TRUE(IsRegularFile(dir / "file"));
    EXPECT_FALSE(IsRegularFile(dir / "fifo"));
    EXPECT_FALSE(IsRegularFile("/dev/null"));
    EXPECT_FALSE(IsRegularFile(dir.path()));
    EXPECT_EQ(GetFileSize64(dir / "file"), 3);
    EXPECT_EQ(GetFileSize64(dir / "fifo"), 0);
    // A name taken by a FIFO still counts as taken for the overwrite question.
    EXPECT_TRUE(FileExists(dir / "fifo"));
}

}  // namespace
}  // namespace partivo
