#include "core/io/whole_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <vector>

#include "core/io/file_lock.h"
#include "core/io/run_error.h"
#include "core/io/write_all.h"
#include "core/text/messages.h"
#include "core/text/paths.h"

namespace partivo {

namespace {

// The temporary file's stream. Its messages name the target: the temporary name means nothing
// to the user, and it is gone once the write fails.
class TemporaryFileStream : public Stream {
  public:
    TemporaryFileStream(int fd, std::string path, std::string target)
        : fd_(fd), path_(std::move(path)), target_(std::move(target)) {}
    ~TemporaryFileStream() override {
        if (fd_ >= 0) ::close(fd_);
    }
    TemporaryFileStream(const TemporaryFileStream&) = delete;
    TemporaryFileStream& operator=(const TemporaryFileStream&) = delete;

    int64_t Read(char* buffer, int64_t count) override {
        int64_t done = 0;
        while (done < count) {
            const ssize_t n = ::read(fd_, buffer + done, static_cast<size_t>(count - done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw RunError(text::CannotRead(target_, errno));
            if (n == 0) break;
            done += n;
        }
        return done;
    }
    int64_t Write(const char* buffer, int64_t count) override {
        bool failed = false;
        const int64_t done = WriteAll(fd_, buffer, count, &failed);
        if (failed) throw RunError(text::CannotWrite(target_, errno));
        return done;
    }
    void Seek(int64_t position) override {
        if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0)
            throw RunError(text::CannotWrite(target_, errno));
    }
    int64_t Size() override {
        struct stat st;
        if (::fstat(fd_, &st) != 0) throw RunError(text::CannotWrite(target_, errno));
        return static_cast<int64_t>(st.st_size);
    }
    void Truncate(int64_t size) override {
        if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
            throw RunError(text::CannotWrite(target_, errno));
    }
    void Close() override {
        if (fd_ < 0) return;
        const int fd = fd_;
        fd_ = -1;
        // A delayed write error (NFS, a full disk found late) shows only here.
        if (::close(fd) != 0 && errno != EINTR) throw RunError(text::CannotWrite(target_, errno));
    }
    void Sync() override {
        while (::fsync(fd_) != 0) {
            if (errno != EINTR) throw RunError(text::CannotWrite(target_, errno));
        }
    }
    const std::string& Path() const override { return path_; }
    HeldLock KeepLock() override {
        return fd_ < 0 ? HeldLock() : HeldLock(::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
    }

  private:
    int fd_;
    std::string path_;
    std::string target_;
};

// Removes the temporary file on every way out but the one that gave it the target's name.
class TemporaryName {
  public:
    explicit TemporaryName(std::string path) : path_(std::move(path)) {}
    ~TemporaryName() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    void Keep() { path_.clear(); }

  private:
    std::string path_;
};

// The longest file name a folder takes on the file systems the program meets.
constexpr size_t kNameMax = NAME_MAX;
const std::string kTemporaryMark = ".partivo-";
constexpr size_t kRandomLetters = 8;

// The file the chain of symbolic links at path ends at: path itself when it is no link, and a
// name that does not exist (yet) where the last link points nowhere. A relative link is read
// against the folder of the link that holds it. 0, or the reason there is no end (ELOOP for a
// chain that goes round).
int EndOfLinkChain(const std::string& path, std::string& end) {
    end = path;
    // The kernel's own bound on the links it follows for one name.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(end.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
        std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(end.c_str(), buffer.data(), buffer.size());
        if (n < 0) return errno;
        // Filled to the last byte: the link changed since lstat, and what it says now is unknown.
        if (static_cast<size_t>(n) == buffer.size()) return EAGAIN;
        const std::string link(buffer.data(), static_cast<size_t>(n));
        if (link.empty()) return ENOENT;
        end = link[0] == '/' ? link : DirectoryPart(end) + link;
    }
    return ELOOP;
}

}  // namespace

std::unique_ptr<Stream> CreateTemporaryFile(const std::string& target,
                                            std::optional<mode_t> permissions) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = FileNamePart(target);
    const size_t room = kNameMax - 1 - kTemporaryMark.size() - kRandomLetters;
    if (name.size() > room) name.resize(room);
    const std::string stem = DirectoryPart(target) + "." + name + kTemporaryMark;
    // What a killed run left under this name: no run holds it any more.
    RemoveStaleTemporaries(DirectoryPart(target), "." + name + kTemporaryMark);
    std::random_device random;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        std::string temp = stem;
        for (size_t i = 0; i < kRandomLetters; ++i)
            temp += kLetters[random() % (sizeof(kLetters) - 1)];
        int fd;
        do {
            fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        permissions ? *permissions : 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            error = errno;
            continue;
        }
        // Locked while it is written, so that the next run that meets it after a crash knows it
        // for a leftover. Another run's clean-up that took it between the open and the lock is
        // a lost race: another name is tried.
        if (!TryLock(fd, LockKind::Exclusive)) {
            ::close(fd);
            continue;
        }
        // Exactly the bits of the file it replaces: the umask took some of them at the open.
        if (permissions && ::fchmod(fd, *permissions) != 0) {
            error = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            break;
        }
        return std::make_unique<TemporaryFileStream>(fd, temp, target);
    }
    throw RunError(text::CannotCreate(target, error));
}

void WriteWholeFile(const std::string& path, const std::string& bytes, LinkAtTarget links,
                    StreamFactory& streams) {
    if (path.empty()) throw RunError(text::CannotCreate(path));
    std::string target = path;
    if (links == LinkAtTarget::WriteThrough) {
        if (const int error = EndOfLinkChain(path, target); error != 0)
            throw RunError(text::CannotCreate(path, error));
    }
    std::optional<mode_t> permissions;
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw RunError(text::CannotCreate(path, EISDIR));
        if (S_ISREG(st.st_mode)) {
            // The rights this process writes with (effective and file-system ids), not the real
            // user's: the rename would otherwise replace a file that may not be written.
            if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
                throw RunError(text::CannotCreate(path, errno));
            // The set-id bits are left out, as a write to the old file would have cleared them.
            permissions = st.st_mode & 0777;
        } else if (!S_ISLNK(st.st_mode)) {
            // A FIFO, a device or a socket is never a target.
            throw RunError(text::CannotCreate(path));
        }
    }

    // A file another run writes (or reads to delete after) is not replaced under it.
    if (LockedByAnother(target)) throw RunError(text::FileInUse(path));

    std::unique_ptr<Stream> file = streams.CreateTemporary(target, permissions);
    TemporaryName temporary(file->Path());
    // Held until the file has its name: unlocked, it would look left over to another run.
    const HeldLock lock = file->KeepLock();
    const int64_t size = static_cast<int64_t>(bytes.size());
    if (file->Write(bytes.data(), size) != size) throw RunError(text::CannotWrite(path));
    // On the disk before it takes the name, so that a crash leaves the old file or the new one.
    file->Sync();
    file->Close();
    if (::rename(file->Path().c_str(), target.c_str()) != 0)
        throw RunError(text::CannotCreate(path, errno));
    temporary.Keep();
}

}  // namespace partivo
