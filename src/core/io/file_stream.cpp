#include "core/io/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/io/file_status.h"
#include "core/io/regular_file.h"
#include "core/io/run_error.h"
#include "core/io/stop_signal.h"
#include "core/io/write_all.h"
#include "core/text/messages.h"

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
    // another run (one that writes the file or is about to delete it) refuses the file.
    if (!TryLock(fd, LockKind::Shared)) {
        ::close(fd);
        throw RunError(text::FileInUse(path));
    }
    return std::unique_ptr<FileStream>(new FileStream(fd, path, false));
}

std::unique_ptr<FileStream> FileStream::Create(const std::string& path) {
    if (path.empty()) throw RunError(text::CannotCreate(path));
    // Whoever calls this has settled that the target may be replaced. The usual case, nothing
    // there, costs one call: a new file is made exclusively and never truncated after it was
    // made, which also keeps ext4 from flushing it to disk at close.
    int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    if (fd >= 0) return Locked(fd, path, false);
    int error = errno;  // why, for the message's second line
    if (error != EEXIST) throw RunError(text::CannotCreate(path, error));
    // Something is there. A symbolic link is replaced itself: a new file goes where the user
    // chose, never where a link points.
    struct stat st;
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode) && ::unlink(path.c_str()) != 0)
        throw RunError(text::CannotCreate(path, errno));
    bool empty = false;
    if (exists && S_ISREG(st.st_mode)) {
        // Emptied in place (its other names and rights stay), but only once it is locked: a file
        // another run writes or reads keeps its bytes.
        fd = OpenRetrying(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) error = errno;
        empty = true;
    } else if (!exists || S_ISLNK(st.st_mode)) {
        // Gone meanwhile, or the link is gone now. A link planted after the check makes it fail.
        fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
        if (fd < 0) error = errno;
    } else {
        // Anything else (a folder, a FIFO, a device) is never a target.
        error = S_ISDIR(st.st_mode) ? EISDIR : 0;
    }
    if (fd < 0) throw RunError(text::CannotCreate(path, error));
    return Locked(fd, path, empty);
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
    return Locked(fd, path, false);
}

std::unique_ptr<FileStream> FileStream::Locked(int fd, const std::string& path, bool empty) {
    if (!TryLock(fd, LockKind::Exclusive)) {
        ::close(fd);
        throw RunError(text::FileInUse(path));
    }
    std::unique_ptr<FileStream> stream(new FileStream(fd, path, true));
    if (empty) {
        // Opened without blocking so that no FIFO planted meanwhile holds the run; only a regular
        // file is emptied and written.
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
            throw RunError(text::CannotCreate(path));
        stream->Truncate(0);
    }
    return stream;
}

HeldLock FileStream::KeepLock() {
    if (fd_ < 0) return HeldLock();
    return HeldLock(::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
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

}  // namespace partivo
