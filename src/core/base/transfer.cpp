#include "core/base/transfer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "core/base/paths.h"
#include "core/base/regular_file.h"
#include "core/base/slice_hasher.h"
#include "core/base/stop_signal.h"
#include "core/base/write_all.h"

namespace partivo {

namespace {

// Again after a signal, unless the signal asked to stop: the run then ends at this open.
int OpenRetrying(const std::string& path, int flags, mode_t mode = 0666) {
    for (;;) {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EINTR || StopSignalArrived()) return fd;
    }
}

}  // namespace

std::unique_ptr<FileStream> FileStream::OpenRead(const std::string& path) {
    // Only a regular file is read: a FIFO would block the run at its open, a device would feed
    // it without end (or, reporting a size of 0, split into no pieces and then be deleted).
    int fd = -1;
    switch (OpenRegularFile(path, fd)) {
        case RegularFileStatus::Ok:
            break;
        case RegularFileStatus::NotRegular:
            throw RunError(text::NotRegularFile(path));
        default: {
            const int error = errno;
            // A folder is refused before any open: errno says nothing then.
            if (path.empty()) throw RunError(text::CannotOpen(path));
            throw RunError(text::CannotOpen(path, DirectoryExists(path) ? EISDIR : error));
        }
    }
    // Linux has no share modes; an advisory lock is the nearest thing. Only a lock held by
    // another program refuses the file; file systems without locks are read all the same.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        throw RunError(text::CannotOpen(path));
    }
    return std::unique_ptr<FileStream>(new FileStream(fd, path, false));
}

std::unique_ptr<FileStream> FileStream::Create(const std::string& path) {
    if (path.empty()) throw RunError(text::CannotCreate(path));
    // Whoever calls this has settled that the target may be replaced. The usual case, nothing
    // there, costs one call: a new file is made exclusively and never truncated after it was
    // made, which also keeps ext4 from flushing it to disk at close.
    int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    if (fd >= 0) return std::unique_ptr<FileStream>(new FileStream(fd, path, true));
    int error = errno;  // why, for the message's second line
    if (error != EEXIST) throw RunError(text::CannotCreate(path, error));
    // Something is there. A symbolic link is replaced itself: a new file goes where the user
    // chose, never where a link points.
    struct stat st;
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode) && ::unlink(path.c_str()) != 0)
        throw RunError(text::CannotCreate(path, errno));
    if (exists && S_ISREG(st.st_mode)) {
        // O_TRUNC empties the existing file in place (its other names and rights stay).
        fd = OpenRetrying(path, O_WRONLY | O_TRUNC | O_NOFOLLOW);
        if (fd < 0) error = errno;
    } else if (!exists || S_ISLNK(st.st_mode)) {
        // Gone meanwhile, or the link is gone now. A link planted after the check makes it fail.
        fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
        if (fd < 0) error = errno;
    } else {
        // Anything else (a folder, a FIFO, a device) is never a target.
        error = S_ISDIR(st.st_mode) ? EISDIR : 0;
    }
    if (fd < 0) throw RunError(text::CannotCreate(path, error));
    return std::unique_ptr<FileStream>(new FileStream(fd, path, true));
}

std::unique_ptr<FileStream> FileStream::OpenWrite(const std::string& path) {
    // Continuing a file writes to the regular file at path only, never through a link. It is read
    // too: its bytes are compared before they are continued.
    const int fd = path.empty() ? -1 : OpenRetrying(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) throw RunError(text::CannotOpen(path, path.empty() ? 0 : errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        throw RunError(text::CannotOpen(path));
    }
    return std::unique_ptr<FileStream>(new FileStream(fd, path, true));
}

FileStream::~FileStream() {
    if (fd_ >= 0) ::close(fd_);
}

int64_t FileStream::Read(char* buffer, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, buffer + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw RunError(text::CannotRead(path_, errno));
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

int64_t FileStream::Write(const char* buffer, int64_t count) {
    bool failed = false;
    const int64_t done = WriteAll(fd_, buffer, count, &failed);
    // errno still holds the failed write\'s error.
    if (failed) throw RunError(text::CannotWrite(path_, errno));
    return done;
}

namespace {

// What splice answers for files it cannot move between; anything else is a real failure.
bool KernelRefuses(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

}  // namespace

int64_t FileStream::CopyFrom(FileStream& source, int64_t count, KernelPipe& pipe) {
    int64_t done = 0;
    while (done < count) {
        const int64_t ask = std::min(count - done, pipe.Capacity());
        const ssize_t in =
            ::splice(source.fd_, nullptr, pipe.In(), nullptr, static_cast<size_t>(ask), 0);
        if (in < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            if (done == 0 && KernelRefuses(error)) return -1;
            pipe.Close();
            throw RunError(text::CannotRead(source.path_, error));
        }
        if (in == 0) break;  // the source's end
        for (int64_t left = in; left > 0;) {
            const ssize_t out = ::splice(pipe.Out(), nullptr, fd_, nullptr,
                                         static_cast<size_t>(std::min(left, kPipeWrite)), 0);
            if (out > 0) {
                left -= out;
                continue;
            }
            if (out < 0 && errno == EINTR) continue;
            const int error = out < 0 ? errno : 0;
            // What is still in the pipe never reached this file: it goes with the pipe.
            pipe.Close();
            if (done == 0 && left == in && KernelRefuses(error)) {
                // Nothing was written: the source goes back to where the chunk starts, and the
                // buffer takes over.
                if (::lseek(source.fd_, -static_cast<off_t>(in), SEEK_CUR) < 0)
                    throw RunError(text::CannotRead(source.path_, errno));
                return -1;
            }
            throw RunError(text::CannotWrite(path_, error));
        }
        done += in;
    }
    return done;
}

int64_t FileStream::ShareFrom(FileStream& source, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::copy_file_range(source.fd_, nullptr, fd_, nullptr,
                                            static_cast<size_t>(count - done), 0);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n == 0) break;  // the source's end
        if (errno == EINTR) continue;
        const int error = errno;
        // Refused (another file system, one without support): the pipe takes over from where
        // this stopped, so what was moved so far stands.
        if (KernelRefuses(error) || error == EXDEV) return done == 0 ? -1 : done;
        // The error may be the source's or the target's; a full or failing disk is the usual one.
        throw RunError(text::CannotWrite(path_, error));
    }
    return done;
}

bool FileStream::SharesExtents() {
    if (sharesExtents_ < 0) {
        struct statfs fs;
        sharesExtents_ = 0;
        if (::fstatfs(fd_, &fs) == 0) {
            switch (static_cast<uint64_t>(fs.f_type)) {
                case 0x9123683EU:  // btrfs
                case 0x58465342U:  // XFS
                case 0xCA451A4EU:  // bcachefs
                case 0x7461636FU:  // OCFS2
                case 0x6969U:      // NFS
                case 0xFE534D42U:  // SMB2
                case 0xFF534D42U:  // CIFS
                    sharesExtents_ = 1;
                    break;
                default:
                    break;
            }
        }
    }
    return sharesExtents_ == 1;
}

void FileStream::Seek(int64_t position) {
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
        const int error = errno;
        throw RunError(writable_ ? text::CannotWrite(path_, error)
                                 : text::CannotRead(path_, error));
    }
}

int64_t FileStream::Size() {
    struct stat st;
    if (::fstat(fd_, &st) != 0) throw RunError(text::CannotRead(path_, errno));
    return static_cast<int64_t>(st.st_size);
}

bool FileStream::ExtentAt(int64_t position, bool& hole, int64_t& end) {
    const off_t here = ::lseek(fd_, 0, SEEK_CUR);
    if (here < 0) return false;
    bool known = true;
    const off_t data = ::lseek(fd_, static_cast<off_t>(position), SEEK_DATA);
    if (data < 0) {
        // No data from position to the end: a hole up to the end of the file, if anything.
        struct stat st;
        known = errno == ENXIO && ::fstat(fd_, &st) == 0 && st.st_size > position;
        hole = true;
        end = known ? static_cast<int64_t>(st.st_size) : position;
    } else if (data > position) {
        hole = true;
        end = static_cast<int64_t>(data);
    } else {
        const off_t next = ::lseek(fd_, static_cast<off_t>(position), SEEK_HOLE);
        known = next > position;
        hole = false;
        end = known ? static_cast<int64_t>(next) : position;
    }
    // Where the stream stood is where the next read must go on.
    if (::lseek(fd_, here, SEEK_SET) < 0) {
        const int error = errno;
        throw RunError(writable_ ? text::CannotWrite(path_, error)
                                 : text::CannotRead(path_, error));
    }
    return known;
}

void FileStream::Truncate(int64_t size) {
    while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        if (errno != EINTR) throw RunError(text::CannotWrite(path_, errno));
    }
}

void FileStream::Sync() {
    while (::fsync(fd_) != 0) {
        if (errno != EINTR) throw RunError(text::CannotWrite(path_, errno));
    }
}

void FileStream::Close() {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    // A delayed write error (NFS, a full disk found late) shows only here.
    if (::close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        throw RunError(writable_ ? text::CannotWrite(path_, error)
                                 : text::CannotRead(path_, error));
    }
}

namespace {
const char* const kOutOfMemory =
    "メモリが不足しています。\r\n分割/結合に使用するメモリのサイズを小さくしてください。";
}  // namespace

TransferBuffer::TransferBuffer(int64_t bufferSize) : bufferSize_(bufferSize < 1 ? 1 : bufferSize) {}

KernelPipe::~KernelPipe() { Close(); }

bool KernelPipe::Open(int64_t capacity) {
    Close();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    out_ = ends[0];
    in_ = ends[1];
    // A smaller pipe than asked for (the system's limit, or a user who has many) still works,
    // in more trips.
    if (capacity > 0) ::fcntl(in_, F_SETPIPE_SZ, static_cast<int>(capacity));
    const int size = ::fcntl(in_, F_GETPIPE_SZ);
    if (size <= 0) {
        Close();
        return false;
    }
    capacity_ = size;
    return true;
}

void KernelPipe::Close() {
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
    in_ = out_ = -1;
    capacity_ = 0;
}

namespace {

// buffer holding at least count bytes: grown (never shrunk) once for the run.
char* Reserve(std::unique_ptr<char[]>& buffer, int64_t& capacity, int64_t count) {
    if (count > capacity) {
        buffer.reset();
        capacity = 0;
        try {
            buffer.reset(new char[static_cast<size_t>(count)]);
        } catch (const std::bad_alloc&) {
            throw RunError(kOutOfMemory);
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

void CopyChunk(int64_t& Done, int64_t& PieceDone, int64_t limit, Stream& source, Stream& target,
               TransferBuffer& buffer) {
    int64_t n = limit - PieceDone;
    if (n >= buffer.BufferSize()) n = buffer.BufferSize();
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

bool TransferLoop(Host& host, int64_t& Done, int64_t& PieceDone, int64_t limit, int64_t total,
                  Stream& source, Stream& target, TransferBuffer& buffer) {
    while (PieceDone < limit) {
        CopyChunk(Done, PieceDone, limit, source, target, buffer);
        host.Pump();
        if (host.AbortRequested()) {
            host.AddLog(text::kStopped);
            return false;
        }
        host.UpdateProgress(total, Done);
    }
    return true;
}

namespace {

// Where a file's holes are, as far as its file system tells (SEEK_DATA, SEEK_HOLE), so that a
// comparison passes over a range that is a hole in both files without reading zeros from both: a
// continued piece of a sparse disk image would otherwise read gigabytes of zeros twice.
class Extents {
  public:
    explicit Extents(Stream& stream) : file_(&stream) {}
    // The bytes from position on that are known to read as zeros (0 for data, or when unknown).
    int64_t HoleAt(int64_t position) {
        if (file_ == nullptr) return 0;
        if (position < from_ || position >= end_) {
            from_ = position;
            if (!file_->ExtentAt(position, hole_, end_)) {
                file_ = nullptr;  // the file system cannot tell: compare every byte
                return 0;
            }
        }
        return hole_ ? end_ - position : 0;
    }

  private:
    Stream* file_;
    int64_t from_ = 0;
    int64_t end_ = 0;
    bool hole_ = false;
};

// One comparison of a target's bytes with a source's, in slices through the run's buffers.
class Comparison {
  public:
    Comparison(Stream& source, int64_t sourceAt, Stream& target, int64_t targetAt,
               TransferBuffer& buffer)
        : source_(source),
          target_(target),
          sourceAt_(sourceAt),
          targetAt_(targetAt),
          sourceHoles_(source),
          targetHoles_(target),
          hasher_(buffer.Hasher()),
          sliceSize_(hasher_ != nullptr                     ? hasher_->SliceSize()
                     : buffer.BufferSize() < kTransferSlice ? buffer.BufferSize()
                                                            : kTransferSlice),
          theirs_(buffer.GetSecond(sliceSize_)),
          own_(hasher_ != nullptr ? nullptr : buffer.Get(sliceSize_)) {}

    // Compares the next count bytes; the count of equal bytes before the first that differs
    // (count when all are equal). The source's bytes go to the hasher as far as they are equal.
    int64_t Next(int64_t count) {
        for (int64_t compared = 0; compared < count;) {
            const int64_t left = count - compared;
            const int64_t hole = std::min({left, sourceHoles_.HoleAt(sourceAt_ + compared_),
                                           targetHoles_.HoleAt(targetAt_ + compared_)});
            if (hole > 0) {
                PassHole(hole);
                compared += hole;
                continue;
            }
            const int64_t slice = std::min(left, sliceSize_);
            char* data = hasher_ != nullptr ? hasher_->NextBuffer() : own_;
            if (source_.Read(data, slice) != slice)
                throw RunError(text::CannotRead(source_.Path()));
            const int64_t got = target_.Read(theirs_, slice);  // less where the target ends
            // memcmp runs over whole words; the byte that differs is looked for only when one does.
            const int64_t equal =
                got == slice && std::memcmp(data, theirs_, static_cast<size_t>(slice)) == 0
                    ? slice
                    : std::mismatch(data, data + got, theirs_).first - data;
            if (hasher_ != nullptr && equal > 0) hasher_->Submit(equal);
            compared += equal;
            compared_ += equal;
            if (equal < slice) {
                // From the first byte that differs the target is written again.
                source_.Seek(sourceAt_ + compared_);
                target_.Seek(targetAt_ + compared_);
                return compared;
            }
        }
        return count;
    }

  private:
    // count bytes that are zeros in both files: nothing to read, only zeros to hash.
    void PassHole(int64_t count) {
        for (int64_t passed = 0; hasher_ != nullptr && passed < count;) {
            const int64_t slice = std::min(count - passed, sliceSize_);
            std::memset(hasher_->NextBuffer(), 0, static_cast<size_t>(slice));
            hasher_->Submit(slice);
            passed += slice;
        }
        compared_ += count;
        source_.Seek(sourceAt_ + compared_);
        target_.Seek(targetAt_ + compared_);
    }

    Stream& source_;
    Stream& target_;
    const int64_t sourceAt_;
    const int64_t targetAt_;
    int64_t compared_ = 0;  // equal bytes so far
    Extents sourceHoles_;
    Extents targetHoles_;
    SliceHasher* hasher_;
    const int64_t sliceSize_;
    char* theirs_;
    char* own_;
};

}  // namespace

bool CompareLoop(Host& host, int64_t& Done, int64_t& PieceDone, int64_t limit, int64_t total,
                 Stream& source, int64_t sourceAt, Stream& target, int64_t targetAt,
                 TransferBuffer& buffer) {
    if (PieceDone >= limit) return true;
    Comparison comparison(source, sourceAt, target, targetAt, buffer);
    while (PieceDone < limit) {
        const int64_t n = std::min(limit - PieceDone, buffer.BufferSize());
        const int64_t equal = comparison.Next(n);
        Done += equal;
        PieceDone += equal;
        if (equal < n) return true;
        host.Pump();
        if (host.AbortRequested()) {
            host.AddLog(text::kStopped);
            return false;
        }
        host.UpdateProgress(total, Done);
    }
    return true;
}

void DeleteSourceFile(Host& host, const std::string& path) {
    host.AddLog("元ファイルを削除しています..." + FileNamePart(path));
    ::unlink(path.c_str());
}

}  // namespace partivo
