// One fuzz input as a file: the readers under test take paths. The file lies in memory-backed
// scratch space (/dev/shm when it can be written, else /tmp) under a name of its own, and is
// removed when the input is done, so that a run leaves nothing behind.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace partivo::fuzz {

class ScratchFile {
  public:
    ScratchFile(const uint8_t* data, size_t size, const char* suffix) {
        const char* folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(folder) + "/partivo-fuzz-XXXXXX" + suffix;
        const int fd = ::mkstemps(&pattern[0], static_cast<int>(std::strlen(suffix)));
        if (fd < 0) return;
        path_ = pattern;
        size_t written = 0;
        while (written < size) {
            const ssize_t n = ::write(fd, data + written, size - written);
            if (n <= 0) break;
            written += static_cast<size_t>(n);
        }
        ok_ = written == size;
        ::close(fd);
    }
    ~ScratchFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // False when the file could not be made or filled; the input is then skipped.
    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    bool ok_ = false;
};

}  // namespace partivo::fuzz
