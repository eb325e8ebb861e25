/*
 * Uses flock to tell files still in use from leftovers, and deletes only the latter. Probing and
 * deleting share one path: open the name without following links, try an exclusive lock that never
 * waits, and let closing the descriptor release it. Deletion also checks, once the lock is held,
 * that the name still leads to the opened file, since flock guards the file and not its name.
 */
#include "core/io/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/io/folder_names.h"

namespace partivo {

namespace {

// O_NOFOLLOW makes a symbolic link fail to open, and O_NONBLOCK keeps a FIFO without a writer from
// blocking the open.
int OpenForLock(const std::string& path, int extraFlags = 0) {
    int fd;
    do {
        fd = ::open(path.c_str(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extraFlags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Compares device and inode; lstat means a link now standing at path counts as different, even if
// it points to the opened file.
bool SameEntry(int fd, const std::string& path) {
    struct stat opened;
    struct stat named;
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

bool TryLock(int fd, LockKind kind) {
    const int operation = (kind == LockKind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    for (;;) {
        if (::flock(fd, operation) == 0) return true;
        if (errno == EINTR) continue;
        // Only a conflicting lock gives false; any other failure, such as a file system without
        // flock, counts as locked.
        return errno != EWOULDBLOCK;
    }
}

bool LockedByAnother(const std::string& path) {
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int fd = OpenForLock(path);
    if (fd < 0) return false;
    const bool locked = !TryLock(fd, LockKind::Exclusive);
    ::close(fd);  // the probe's lock, if it got one, ends here
    return locked;
}

HeldLock::~HeldLock() {
    if (fd_ >= 0) ::close(fd_);
}

// Closing the old descriptor gives up its lock, and setting other to -1 leaves a single owner to
// close the new one.
HeldLock& HeldLock::operator=(HeldLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
    for (const std::string& name : FolderNames(folder)) {
        // A name equal to the bare prefix is skipped too. The path is joined without a separator,
        // so folder must end in "/".
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string path = folder + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode)) {
            DeleteUnlessLocked(path);
        } else if (S_ISDIR(st.st_mode)) {
            // The run that owns a folder of this kind holds the folder itself locked.
            const int fd = OpenForLock(path, O_DIRECTORY);
            if (fd < 0) continue;
            if (TryLock(fd, LockKind::Exclusive) && SameEntry(fd, path)) {
                const std::string inside = path + "/";
                for (const std::string& file : FolderNames(inside)) {
                    struct stat fileStat;
                    // Only the files such a run makes; a folder that holds anything else is
                    // left alone (rmdir then fails).
                    if (::lstat((inside + file).c_str(), &fileStat) == 0 &&
                        S_ISREG(fileStat.st_mode))
                        ::unlink((inside + file).c_str());
                }
                ::rmdir(path.c_str());
            }
            ::close(fd);
        }
    }
}

bool DeleteUnlessLocked(const std::string& path) {
    const int fd = OpenForLock(path);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    if (!TryLock(fd, LockKind::Exclusive)) {
        ::close(fd);
        errno = EWOULDBLOCK;
        return false;
    }
    // Another name may have been put there between the open and the lock.
    const bool deleted = SameEntry(fd, path) && ::unlink(path.c_str()) == 0;
    // close may overwrite errno, so unlink's reason is kept for the caller.
    const int error = errno;
    ::close(fd);
    errno = error;
    return deleted;
}

}  // namespace partivo
