#include "core/io/chunk_copy.h"

#include <algorithm>
#include <new>

#include "core/io/run_error.h"
#include "core/io/slice_hasher.h"
#include "core/text/messages.h"
#include "core/text/translate.h"

namespace partivo {

namespace {
const char* const kOutOfMemory =
    TrNoop("メモリが不足しています。\r\n分割/結合に使用するメモリのサイズを小さくしてください。");
}  // namespace

TransferBuffer::TransferBuffer(int64_t bufferSize) : bufferSize_(bufferSize < 1 ? 1 : bufferSize) {}

namespace {

// buffer holding at least count bytes: grown (never shrunk) once for the run.
char* Reserve(std::unique_ptr<char[]>& buffer, int64_t& capacity, int64_t count) {
    if (count > capacity) {
        buffer.reset();
        capacity = 0;
        try {
            buffer.reset(new char[static_cast<size_t>(count)]);
        } catch (const std::bad_alloc&) {
            throw RunError(Tr(kOutOfMemory));
        }
        capacity = count;
    }
    return buffer.get();
}

}  // namespace

char* TransferBuffer::Get(int64_t count) { return Reserve(data_, capacity_, count); }

char* TransferBuffer::GetSecond(int64_t count) { return Reserve(second_, secondCapacity_, count); }

namespace {

// Moves count bytes through the buffer in slices; false when the source ends first.
bool CopyThroughBuffer(int64_t count, Stream& source, Stream& target, TransferBuffer& buffer) {
    // One size for every chunk of the run, so that the buffer is allocated once.
    const int64_t sliceSize =
        buffer.BufferSize() < kTransferSlice ? buffer.BufferSize() : kTransferSlice;
    char* data = buffer.Get(sliceSize);
    for (int64_t moved = 0; moved < count;) {
        const int64_t slice = count - moved < sliceSize ? count - moved : sliceSize;
        if (source.Read(data, slice) != slice) return false;
        if (target.Write(data, slice) != slice) throw RunError(text::CannotWrite(target.Path()));
        moved += slice;
    }
    return true;
}

// Moves count bytes inside the kernel. The count it moved, or -1 (nothing moved) when these
// streams cannot be copied that way.
int64_t CopyThroughKernel(int64_t count, Stream& source, Stream& target, TransferBuffer& buffer) {
    auto* from = dynamic_cast<FileStream*>(&source);
    auto* to = dynamic_cast<FileStream*>(&target);
    if (from == nullptr || to == nullptr) return -1;
    if (buffer.SharedExtents() && to->SharesExtents()) {
        const int64_t shared = to->ShareFrom(*from, count);
        if (shared >= 0) return shared;
        buffer.UseSharedExtents(false);
    }
    KernelPipe& pipe = buffer.Pipe();
    if (!pipe.IsOpen() && !pipe.Open(std::min(buffer.BufferSize(), kPipeCapacity))) return -1;
    return to->CopyFrom(*from, count, pipe);
}

}  // namespace

namespace {

// Where the target's file system shares extents, no byte of a chunk passes through memory and
// each copy_file_range costs about the same few microseconds whatever it covers: the chunk is then
// not bounded by the memory setting, so that a 1 GiB split takes 16 calls instead of 1024. Where
// the offsets make the file system copy after all, 64 MiB still ends within a frame or two, so the
// stop button and the progress keep up.
constexpr int64_t kSharedChunk = 64 << 20;

int64_t ChunkSize(Stream& target, TransferBuffer& buffer) {
    if (buffer.Hasher() != nullptr || !buffer.KernelCopy() || !buffer.SharedExtents() ||
        buffer.BufferSize() >= kSharedChunk)
        return buffer.BufferSize();
    auto* to = dynamic_cast<FileStream*>(&target);
    return to != nullptr && to->SharesExtents() ? kSharedChunk : buffer.BufferSize();
}

}  // namespace

void CopyChunk(int64_t& Done, int64_t& PieceDone, int64_t limit, Stream& source, Stream& target,
               TransferBuffer& buffer) {
    int64_t n = limit - PieceDone;
    const int64_t chunk = ChunkSize(target, buffer);
    if (n >= chunk) n = chunk;
    if (n <= 0) return;
    if (SliceHasher* hasher = buffer.Hasher()) {
        for (int64_t moved = 0; moved < n;) {
            const int64_t slice = std::min(n - moved, hasher->SliceSize());
            char* data = hasher->NextBuffer();
            if (source.Read(data, slice) != slice) throw RunError(text::CannotRead(source.Path()));
            if (target.Write(data, slice) != slice)
                throw RunError(text::CannotWrite(target.Path()));
            hasher->Submit(slice);
            moved += slice;
        }
        Done += n;
        PieceDone += n;
        return;
    }
    int64_t copied = 0;
    if (buffer.KernelCopy()) {
        copied = CopyThroughKernel(n, source, target, buffer);
        // Refused (-1): these files need the buffer, and so will the rest of the run. Short: the
        // kernel found the source's end early. The read below then either confirms the end (the
        // source was cut short) or finds bytes the kernel would not copy, and the run keeps to
        // the buffer from then on.
        if (copied != n) buffer.UseKernelCopy(false);
        if (copied < 0) copied = 0;
    }
    if (copied < n && !CopyThroughBuffer(n - copied, source, target, buffer))
        throw RunError(text::CannotRead(source.Path()));
    Done += n;
    PieceDone += n;
}

}  // namespace partivo
