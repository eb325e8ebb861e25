// Advisory locks on the files a run reads, writes and may delete. flock() locks belong to an open
// file description, so two runs conflict whether they are two processes or two windows of one
// process: a reader takes a shared lock, a writer (and a run about to delete a file) an exclusive
// one. A run that meets a file another run holds stops before it writes anything. File systems
// without locks are used all the same: nothing else on them could have locked the file either.
#pragma once

#include <string>

namespace partivo {

enum class LockKind { Shared, Exclusive };

// Takes kind's lock on fd without waiting. False only when another open description holds a lock
// that conflicts; true on success and where the file system keeps no locks.
bool TryLock(int fd, LockKind kind);

// Something holds a lock on the regular file at path that a writer would wait for (a reader or a
// writer of another run). False for no file there, anything but a regular file, and a file that
// cannot be opened (the open that follows will say why). Never follows a link at path.
bool LockedByAnother(const std::string& path);

// A descriptor kept open only for the lock it holds; the lock ends with the last descriptor of
// its open description, so a dup of a stream's descriptor keeps the stream's lock after the
// stream is closed.
class HeldLock {
  public:
    HeldLock() = default;
    explicit HeldLock(int fd) : fd_(fd) {}
    ~HeldLock();
    HeldLock(HeldLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    HeldLock& operator=(HeldLock&& other) noexcept;
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// Removes what an earlier run that was killed left in folder (ending in "/") under prefix: files
// and folders named prefix + letters ("." + name + ".partivo-" + random letters) that no run holds
// locked any more. A folder goes with the files in it. What is locked, or not ours, stays.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix);

// Deletes the regular file at path when no other run holds it: an exclusive lock is taken on the
// file first, and the name must still lead to the locked file. False when the file is in use or
// cannot be deleted; errno holds the reason (EWOULDBLOCK for a file in use).
bool DeleteUnlessLocked(const std::string& path);

}  // namespace partivo
