#include "core/io/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>

namespace partivo {

namespace {

// Reads into bytes until the end of the file or until limit bytes are there. The string grows by
// what each read brought, so a small file costs one small allocation.
bool ReadUpTo(int fd, int64_t limit, std::string& bytes) {
    bytes.clear();
    constexpr int64_t kStep = 64 * 1024;
    char chunk[kStep];
    while (static_cast<int64_t>(bytes.size()) < limit) {
        const int64_t left = limit - static_cast<int64_t>(bytes.size());
        const ssize_t n = ::read(fd, chunk, static_cast<size_t>(left < kStep ? left : kStep));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    return true;
}

RegularFileStatus Read(const std::string& path, int64_t limit, std::string& bytes) {
    bytes.clear();
    int fd = -1;
    const RegularFileStatus status = OpenRegularFile(path, fd);
    if (status != RegularFileStatus::Ok) return status;
    const bool read = ReadUpTo(fd, limit, bytes);
    const int error = errno;  // the read's, for the caller's message
    ::close(fd);
    if (!read) {
        bytes.clear();
        errno = error;
        return RegularFileStatus::ReadError;
    }
    return RegularFileStatus::Ok;
}

}  // namespace

RegularFileStatus OpenRegularFile(const std::string& path, int& fd) {
    fd = -1;
    if (path.empty()) return RegularFileStatus::CannotOpen;
    // Looked at before the open, so that a device is never opened at all (opening some has
    // effects of its own); looked at again on the descriptor, since the name may have changed
    // in between.
    struct stat st;
    // errno tells the caller why (a folder: EISDIR).
    if (::stat(path.c_str(), &st) != 0) return RegularFileStatus::CannotOpen;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return RegularFileStatus::CannotOpen;
    }
    if (!S_ISREG(st.st_mode)) return RegularFileStatus::NotRegular;
    int opened;
    do {
        opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0)
        return errno == ENXIO ? RegularFileStatus::NotRegular : RegularFileStatus::CannotOpen;
    if (::fstat(opened, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(opened);
        return RegularFileStatus::CannotOpen;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(opened);
        return RegularFileStatus::NotRegular;
    }
    const int flags = ::fcntl(opened, F_GETFL);
    if (flags < 0 || ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(opened);
        return RegularFileStatus::CannotOpen;
    }
    fd = opened;
    return RegularFileStatus::Ok;
}

RegularFileStatus ReadRegularFile(const std::string& path, int64_t maxBytes, std::string& bytes) {
    if (maxBytes < 0) maxBytes = 0;
    const int64_t limit = maxBytes < INT64_MAX ? maxBytes + 1 : maxBytes;
    const RegularFileStatus status = Read(path, limit, bytes);
    if (status == RegularFileStatus::Ok && static_cast<int64_t>(bytes.size()) > maxBytes) {
        bytes.clear();
        return RegularFileStatus::TooLarge;
    }
    return status;
}

RegularFileStatus ReadRegularFileHead(const std::string& path, int64_t maxBytes,
                                      std::string& bytes) {
    return Read(path, maxBytes < 0 ? 0 : maxBytes, bytes);
}

}  // namespace partivo
