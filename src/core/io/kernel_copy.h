// The kernel copy: bytes moved from file to file inside the kernel, through a pipe (splice) or
// with copy_file_range, so that they never pass through this program. The FileStream members that
// do it (CopyFrom, ShareFrom, SharesExtents) live in kernel_copy.cpp.
#pragma once

#include <cstdint>

namespace partivo {

// The pipe through which the kernel moves a run's bytes from file to file: a slice of the source
// goes in as references to its pages in the page cache and comes out into the target, one copy
// in all, and the bytes never pass through this program. Opened at the first kernel copy, as
// large as the chunk allows up to kPipeCapacity, and closed with the run.
class KernelPipe {
  public:
    KernelPipe() = default;
    ~KernelPipe();
    KernelPipe(const KernelPipe&) = delete;
    KernelPipe& operator=(const KernelPipe&) = delete;

    // A pipe of about capacity bytes (the system may give less); false when none can be made.
    bool Open(int64_t capacity);
    bool IsOpen() const { return in_ >= 0; }
    // Drops the pipe and whatever is still in it.
    void Close();
    int In() const { return in_; }    // the end the source is spliced into
    int Out() const { return out_; }  // the end the target is spliced from
    int64_t Capacity() const { return capacity_; }

  private:
    int in_ = -1;
    int out_ = -1;
    int64_t capacity_ = 0;
};

// The pipe's size, and the most bytes one trip out of it writes. A large pipe takes few trips in;
// small writes out keep the file system from giving the target large blocks of memory at once,
// which on the 2-core development machine (a virtual machine) made every write of a large piece
// three to four times slower with 1 MiB writes. Processor time of splitting 1 GiB into
// 1457664-byte pieces, medians of six interleaved runs: 0.345 s with a 1 MiB pipe and 256 KiB
// writes, 0.365 s with 512 KiB and 256 KiB, 0.375 s with 256 KiB and 256 KiB, 0.43 s with
// copy_file_range (a 64 KiB pipe inside the kernel), 0.63 s for GNU split; with 512 MiB pieces
// all but the 1 MiB writes took the time of cp. 1 MiB is also the most an ordinary user may ask
// for (/proc/sys/fs/pipe-max-size).
constexpr int64_t kPipeCapacity = 1024 * 1024;
constexpr int64_t kPipeWrite = 256 * 1024;

}  // namespace partivo
