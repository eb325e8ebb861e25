#include "core/io/kernel_copy.h"

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/io/file_stream.h"
#include "core/io/run_error.h"
#include "core/text/messages.h"

namespace partivo {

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

}  // namespace partivo
