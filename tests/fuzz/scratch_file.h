// One fuzz input as a file: the readers under test take paths. The file is an anonymous one in
// memory (memfd) that no folder lists; the readers reach it as /proc/self/fd/N. It goes away with
// its descriptor, so that nothing is left behind even when a run is killed in the middle of an
// input.
#pragma once

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace partivo::fuzz {

class ScratchFile {
  public:
    ScratchFile(const uint8_t* data, size_t size) {
        fd_ = ::memfd_create("partivo-fuzz", MFD_CLOEXEC);
        if (fd_ < 0) Fail("memfd_create");
        size_t written = 0;
        while (written < size) {
            const ssize_t n =
                ::pwrite(fd_, data + written, size - written, static_cast<off_t>(written));
            if (n <= 0) Fail("write");
            written += static_cast<size_t>(n);
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
        struct stat st;
        if (::stat(path_.c_str(), &st) != 0 || static_cast<size_t>(st.st_size) != size)
            Fail(path_.c_str());
    }
    explicit ScratchFile(const std::string& bytes)
        : ScratchFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) {}
    ~ScratchFile() { ::close(fd_); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }

  private:
    // A target that skipped every input for want of a file would check nothing and still pass:
    // a failure here stops the run instead.
    [[noreturn]] static void Fail(const char* what) {
        std::perror(what);
        std::abort();
    }

    int fd_ = -1;
    std::string path_;
};

}  // namespace partivo::fuzz
