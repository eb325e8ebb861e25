// Streams over files: the Stream interface that engines read and write through, and FileStream,
// the files on disk, with the ways they are opened for a run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/io/file_lock.h"

namespace partivo {

class KernelPipe;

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
    // The stream's lock, kept after the stream is closed (nothing where the stream holds none).
    virtual HeldLock KeepLock() { return HeldLock(); }
};

class FileStream : public Stream {
  public:
    // The source of a run: read-only, under a shared lock, so that no other run writes or deletes
    // it meanwhile. RunError(CannotOpen) on failure, RunError(FileInUse) when another run writes
    // it.
    static std::unique_ptr<FileStream> OpenRead(const std::string& path);
    // A new target: created, or emptied when it exists, under an exclusive lock taken before a
    // byte of it changes. RunError(CannotCreate) on failure, RunError(FileInUse) when another run
    // reads or writes it.
    static std::unique_ptr<FileStream> Create(const std::string& path);
    // An existing target continued: opened for reading and writing, its bytes kept, so that they
    // can be compared before the run continues them; locked as Create locks.
    // RunError(CannotOpen), RunError(FileInUse).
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
    HeldLock KeepLock() override;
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
    // Takes the writer's lock on fd (closing it and raising FileInUse when another run holds the
    // file), then empties the file when empty is set.
    static std::unique_ptr<FileStream> Locked(int fd, const std::string& path, bool empty);
    FileStream(int fd, std::string path, bool writable)
        : fd_(fd), path_(std::move(path)), writable_(writable) {}
    int fd_;
    std::string path_;
    bool writable_;  // a failure to close a file that was only read is a failure to read it
    int sharesExtents_ = -1;  // not yet known
};

}  // namespace partivo
