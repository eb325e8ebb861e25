/*
 * Repeats write(2) from the first byte not yet stored, until all are stored or no progress is
 * possible.
 */
#include "core/io/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace partivo {

int64_t WriteAll(int fd, const char* data, int64_t count, bool* failed) {
    if (failed != nullptr) *failed = false;
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, data + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            if (failed != nullptr) *failed = true;
            break;
        }
        // Trying again could loop for ever. failed stays false here, so callers must also compare
        // the returned count.
        if (n == 0) break;
        done += n;
    }
    return done;
}

bool WriteAll(int fd, const std::string& text) {
    const int64_t size = static_cast<int64_t>(text.size());
    return WriteAll(fd, text.data(), size) == size;
}

}  // namespace partivo
