// Moving bytes: streams over files, the chunk copy and the transfer loop that every engine uses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/host.h"

namespace partivo {

class SliceHasher;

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

// A file being read or written. Read and Write move what they can and report the count; the
// callers treat anything short as an error. Errors raise RunError with the user's message.
class Stream {
  public:
    virtual ~Stream() = default;
    virtual int64_t Read(char* buffer, int64_t count) = 0;  // fewer only at the end
    virtual int64_t Write(const char* buffer,
                          int64_t count) = 0;  // fewer means the write fell short
    virtual void Seek(int64_t position) = 0;
    virtual int64_t Size() = 0;
    // Cuts the file to size bytes (a target whose last bytes must not stay).
    virtual void Truncate(int64_t size) = 0;
    // The stretch of the file at position: a hole (reads as zeros) or data, and where it ends.
    // The stream's position stays. False when it cannot tell (then every byte is data).
    virtual bool ExtentAt(int64_t position, bool& hole, int64_t& end) { return false; }
    virtual void Close() = 0;  // idempotent; raises when the last bytes could not be stored
    // Puts the bytes written so far on the disk; raises when they could not be stored. Called
    // before a file whose bytes these are is deleted.
    virtual void Sync() = 0;
    virtual const std::string& Path() const = 0;
};

class FileStream : public Stream {
  public:
    // The source of a run: read-only, with an advisory lock so that a cooperating program that
    // writes the file cannot hold it at the same time. RunError(CannotOpen) on failure.
    static std::unique_ptr<FileStream> OpenRead(const std::string& path);
    // A new target: created, or emptied when it exists. RunError(CannotCreate) on failure.
    static std::unique_ptr<FileStream> Create(const std::string& path);
    // An existing target continued: opened for reading and writing, its bytes kept, so that they
    // can be compared before the run continues them. RunError(CannotOpen).
    static std::unique_ptr<FileStream> OpenWrite(const std::string& path);

    ~FileStream() override;
    int64_t Read(char* buffer, int64_t count) override;
    int64_t Write(const char* buffer, int64_t count) override;
    void Seek(int64_t position) override;
    int64_t Size() override;
    void Truncate(int64_t size) override;
    // From the file system (SEEK_DATA, SEEK_HOLE); false where it cannot tell.
    bool ExtentAt(int64_t position, bool& hole, int64_t& end) override;
    void Close() override;
    void Sync() override;
    const std::string& Path() const override { return path_; }
    // Moves up to count bytes from source's position to this file's position inside the kernel,
    // through pipe (open, empty); fewer only at the source's end. -1, with nothing moved and both
    // positions as they were, when the kernel cannot move bytes between these two files (a file
    // system without support); RunError on any other failure, and the pipe is closed then.
    int64_t CopyFrom(FileStream& source, int64_t count, KernelPipe& pipe);
    // Moves up to count bytes from source's position to this file's position with
    // copy_file_range: where the file system can, the two files then share the bytes' extents (a
    // reflink on btrfs and XFS: nothing is copied, and a later change to either file does not
    // reach the other); elsewhere the kernel copies them. Fewer only at the source's end. -1,
    // with nothing moved, when the kernel cannot do it for these two files; RunError on any other
    // failure.
    int64_t ShareFrom(FileStream& source, int64_t count);
    // This file lies on a file system where copy_file_range does better than the pipe: one that
    // shares extents (btrfs, XFS, bcachefs, OCFS2) or copies on the server (NFS, SMB). Elsewhere
    // (ext4 above all) the kernel copies the bytes either way, and the pipe measured faster.
    bool SharesExtents();

  private:
    FileStream(int fd, std::string path, bool writable)
        : fd_(fd), path_(std::move(path)), writable_(writable) {}
    int fd_;
    std::string path_;
    bool writable_;  // a failure to close a file that was only read is a failure to read it
    int sharesExtents_ = -1;  // not yet known
};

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

// Fills target from source until PieceDone reaches limit: per chunk one CopyChunk, one Pump, one
// AbortRequested check and one UpdateProgress(total, Done). A stop logs
// "ユーザーによって中断されました。" and returns false; the caller then ends the run.
bool TransferLoop(Host& host, int64_t& Done, int64_t& PieceDone, int64_t limit, int64_t total,
                  Stream& source, Stream& target, TransferBuffer& buffer);

// Resume compares before it continues: the bytes already in a target count only when they are
// the bytes this run would write there. Reads the target and the source side by side from their
// positions (targetAt and sourceAt, where the comparison starts), chunk by chunk as TransferLoop
// copies (one Pump, one AbortRequested check and one UpdateProgress(total, Done) per chunk), and
// advances Done and PieceDone over the bytes that are equal, up to limit. The source's bytes go to
// the buffer's hasher as a copy's would. False after a stop (logged). Otherwise PieceDone < limit
// means the target differs (or ends) at PieceDone: both streams are then positioned at that
// byte, and the copy writes the rest from there.
bool CompareLoop(Host& host, int64_t& Done, int64_t& PieceDone, int64_t limit, int64_t total,
                 Stream& source, int64_t sourceAt, Stream& target, int64_t targetAt,
                 TransferBuffer& buffer);

// Logs "元ファイルを削除しています..." with the file's name and deletes it; the outcome is not
// reported.
void DeleteSourceFile(Host& host, const std::string& path);

}  // namespace partivo
