#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/transfer.h"
#include "fault_streams.h"
#include "scripted_host.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::FaultStreamFactory;
using testing::PatternBytes;
using testing::ReadFile;
using testing::ScriptedHost;
using testing::TempDir;
using testing::WriteFile;

struct ChunkCase {
    const char* name;
    int64_t size;
    int64_t bufferSize;
    std::vector<int64_t> dones;  // Done after each chunk
    int64_t reads;               // reads of the source in all
};

void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.name; }

class TransferLoopTest : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(TransferLoopTest, ChunksAndSlices) {
    const ChunkCase& c = GetParam();
    TempDir dir;
    const std::string bytes = PatternBytes(c.size, 5);
    WriteFile(dir / "in", bytes);
    FaultStreamFactory streams;
    auto source = streams.OpenRead(dir / "in");
    auto target = streams.Create(dir / "out");
    ScriptedHost host;
    TransferBuffer buffer(c.bufferSize);
    int64_t Done = 0;
    int64_t PieceDone = 0;
    ASSERT_TRUE(TransferLoop(host, Done, PieceDone, c.size, c.size, *source, *target, buffer));
    target->Close();
    std::vector<int64_t> dones;
    for (const auto& entry : host.progress) dones.push_back(entry.second);
    EXPECT_EQ(dones, c.dones);
    EXPECT_EQ(host.pumps, static_cast<int>(c.dones.size())) << "one pump per chunk";
    EXPECT_EQ(Done, c.size);
    EXPECT_EQ(PieceDone, c.size);
    EXPECT_EQ(streams.reads, c.reads);
    EXPECT_TRUE(ReadFile(dir / "out") == bytes);
}

constexpr int64_t kMiB = 1024 * 1024;

INSTANTIATE_TEST_SUITE_P(
    Table, TransferLoopTest,
    ::testing::Values(
        ChunkCase{"three_chunks_last_shorter", 250000, 102400, {102400, 204800, 250000}, 3},
        ChunkCase{"buffer_equal_to_the_piece", 250000, 250000, {250000}, 1},
        ChunkCase{"buffer_above_the_piece", 250000, 1 << 30, {250000}, 1},
        // A 1024 MB buffer: one chunk (one pump) moved in 1 MiB slices.
        ChunkCase{"large_chunk_moves_in_slices", 3 * kMiB + 5, 1 << 30, {3 * kMiB + 5}, 4}),
    [](const ::testing::TestParamInfo<ChunkCase>& row) { return std::string(row.param.name); });

TEST(CopyChunk, ShortWriteInALaterSliceLeavesTheCountersAlone) {
    TempDir dir;
    WriteFile(dir / "in", PatternBytes(3 * kMiB));
    FaultStreamFactory streams;
    streams.shortWriteAt = 2;
    auto source = streams.OpenRead(dir / "in");
    auto target = streams.Create(dir / "out");
    TransferBuffer buffer(1 << 30);
    int64_t Done = 7;
    int64_t PieceDone = 0;
    EXPECT_THROW(CopyChunk(Done, PieceDone, 3 * kMiB, *source, *target, buffer), RunError);
    EXPECT_EQ(Done, 7);
    EXPECT_EQ(PieceDone, 0);
}

// A join lets the kernel move the bytes between files on disk; counters, positions and the
// refusal of a source that ends early are the same as through the buffer.
TEST(KernelCopy, MovesChunksAndRefusesASourceThatEndsEarly) {
    TempDir dir;
    const std::string bytes = PatternBytes(250000, 9);
    WriteFile(dir / "in", bytes);
    WriteFile(dir / "out", "head");
    auto source = FileStream::OpenRead(dir / "in");
    auto target = FileStream::OpenWrite(dir / "out");
    target->Seek(4);
    source->Seek(1000);
    TransferBuffer buffer(102400);
    buffer.UseKernelCopy(true);
    int64_t Done = 1000;
    int64_t PieceDone = 0;
    CopyChunk(Done, PieceDone, 200000, *source, *target, buffer);
    EXPECT_EQ(Done, 103400);
    EXPECT_EQ(PieceDone, 102400);
    EXPECT_TRUE(buffer.KernelCopy());
    CopyChunk(Done, PieceDone, 200000, *source, *target, buffer);
    CopyChunk(Done, PieceDone, 200000, *source, *target, buffer);
    EXPECT_EQ(PieceDone, 200000);
    // Only 49000 bytes are left in the source; the chunk asks for more.
    EXPECT_THROW(CopyChunk(Done, PieceDone, 300000, *source, *target, buffer), RunError);
    EXPECT_EQ(PieceDone, 200000);
    target->Close();
    EXPECT_EQ(ReadFile(dir / "out").substr(0, 200004), "head" + bytes.substr(1000, 200000));
}

TEST(KernelCopy, StreamsThatAreNoFilesUseTheBuffer) {
    TempDir dir;
    const std::string bytes = PatternBytes(5000, 3);
    WriteFile(dir / "in", bytes);
    FaultStreamFactory streams;
    auto source = streams.OpenRead(dir / "in");
    auto target = streams.Create(dir / "out");
    TransferBuffer buffer(4096);
    buffer.UseKernelCopy(true);
    int64_t Done = 0;
    int64_t PieceDone = 0;
    CopyChunk(Done, PieceDone, 5000, *source, *target, buffer);
    CopyChunk(Done, PieceDone, 5000, *source, *target, buffer);
    EXPECT_FALSE(buffer.KernelCopy());
    target->Close();
    EXPECT_EQ(ReadFile(dir / "out"), bytes);
}

}  // namespace
}  // namespace partivo
