// The chunk copy that every engine's transfer uses: one chunk from source to target, through the
// kernel where it can, through the run's buffer where it cannot.
#pragma once

#include <cstdint>
#include <memory>

#include "core/io/file_stream.h"
#include "core/io/kernel_copy.h"

namespace partivo {

class SliceHasher;

// How the chunks of one run move, and the one buffer they may need. By default the kernel moves
// the bytes from file to file through a pipe (KernelPipe): they never pass through this program,
// and a split, a join and a restore run at the speed of a copy. The buffer is used only where the
// kernel refuses (a file system without support, streams that are not files); it holds at most one
// slice (kTransferSlice, or less when BufferSize is smaller), is allocated on first use and kept
// until the run ends. A run that hashes what it writes reads into the hasher's buffers instead.
class TransferBuffer {
  public:
    explicit TransferBuffer(int64_t bufferSize);
    int64_t BufferSize() const { return bufferSize_; }
    char* Get(int64_t count);  // at least count bytes (count <= BufferSize)
    // A second buffer of at least count bytes, for the target's side of a comparison.
    char* GetSecond(int64_t count);

    // On by default. Off: every chunk goes through the buffer. The run also turns it off for good
    // when the kernel cannot copy between its files.
    void UseKernelCopy(bool on) { kernelCopy_ = on; }
    bool KernelCopy() const { return kernelCopy_; }
    // The first way the kernel is asked: copy_file_range, which lets the file system share
    // extents. The run turns it off for good when the kernel refuses it for its files; the pipe
    // then moves the bytes.
    void UseSharedExtents(bool on) { sharedExtents_ = on; }
    bool SharedExtents() const { return sharedExtents_; }

    // Hands every slice copied from now on to hasher (nullptr: none). The slices are then read
    // into the hasher's buffers, which the kernel copy would bypass, so it is off meanwhile.
    void HashWith(SliceHasher* hasher) { hasher_ = hasher; }
    SliceHasher* Hasher() const { return hasher_; }

    KernelPipe& Pipe() { return pipe_; }

  private:
    int64_t bufferSize_;
    int64_t capacity_ = 0;
    std::unique_ptr<char[]> data_;
    int64_t secondCapacity_ = 0;
    std::unique_ptr<char[]> second_;
    bool kernelCopy_ = true;
    bool sharedExtents_ = true;
    SliceHasher* hasher_ = nullptr;
    KernelPipe pipe_;
};

// The most bytes one read or write of the buffer moves. A chunk larger than this (the buffer
// setting goes up to 1024 MB) is moved in slices of this size through the same buffer, so memory
// stays far below the setting. The slice must stay in the processor's cache between its read and
// its write: on the 2-core development machine, busy with other builds, a read/write loop over
// 1 GiB took 1.2-1.4x the processor time of cp with 64 KiB slices, 1.6-2.0x with 128 KiB,
// 1.5-2.8x with 256 KiB and 3.5-4.2x with 1 MiB (medians of three runs of interleaved rounds);
// 32 KiB gained nothing more.
constexpr int64_t kTransferSlice = 64 * 1024;

// Moves min(limit - PieceDone, BufferSize) bytes from source to target and advances Done and
// PieceDone by that count: through the kernel when both are files on disk and the buffer allows
// it, through the buffer otherwise. A source that ends early (also one cut short by another
// program while it is read) or a write that falls short raises RunError; the counters then stay
// where they were.
void CopyChunk(int64_t& Done, int64_t& PieceDone, int64_t limit, Stream& source, Stream& target,
               TransferBuffer& buffer);

}  // namespace partivo
