/*
 * Checks the files listed in a checksum file against their recorded digests and sorts each into
 * one of four result lists. The sizes are summed first to give the progress display its total;
 * then each entry in turn is opened, read slice by slice into a hasher and its digest compared. A
 * missing or unreadable file is noted and the check moves on, while a stop by the user ends it at
 * once.
 */
#include "core/join/checksum_verify.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "core/io/checksum_file.h"
#include "core/io/file_status.h"
#include "core/io/slice_hasher.h"
#include "core/text/messages.h"
#include "core/text/paths.h"
#include "core/text/translate.h"

namespace partivo {

namespace text {
std::string Verified(const std::string& name) { return Tr("検証済み... ") + name; }
std::string DiffersFromChecksum(const std::string& name) {
    return Fill(Tr("ファイル %s はチェックサムと一致しません。"), {name});
}
std::string NotCheckedMissing(const std::string& name) {
    return Fill(Tr("ファイル %s がないので、検査していません。"), {name});
}
std::string NotCheckedUnreadable(const std::string& name) {
    return Fill(Tr("ファイル %s を読み込めないので、検査していません。"), {name});
}
std::string ChecksumLinesUnread(const std::string& path, int64_t lines) {
    return Fill(
        Tr("チェックサムファイル %s に読み取れない行が %s 行あります。\r\n"
           "壊れているか途中で切れている可能性があり、すべてのファイルを検査できたとは言えま"
           "せん。"),
        {path, std::to_string(lines)});
}
}  // namespace text

namespace {

// A regular file opened for reading without blocking (a FIFO or device named like a listed file
// must not hang the check); -1 for anything else.
int OpenRegular(const std::string& path, int64_t& size) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    // The type is taken from the open descriptor, not the path, so it belongs to the very file
    // that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = static_cast<int64_t>(st.st_size);
    return fd;
}

// Owns one descriptor and closes it when the scope ends; copying is barred because two owners
// would close it twice.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

enum class FileCheck { Hashed, Unreadable, Stopped };

// Hashes the file to its end (its size from stat is only what the progress expects).
FileCheck HashFile(Host& host, int fd, SliceHasher& hasher, int64_t total, int64_t& done) {
    for (;;) {
        char* data = hasher.NextBuffer();
        ssize_t n = 0;
        do {
            n = ::read(fd, data, static_cast<size_t>(kHashSlice));
        } while (n < 0 && errno == EINTR);
        // The part stays unended here, so the caller must not ask for a digest; the same holds for
        // a stop.
        if (n < 0) return FileCheck::Unreadable;
        if (n == 0) break;
        hasher.Submit(n);
        // The count runs on across files: with files of 100 and 50 bytes, the second starts at 100
        // of 150.
        done += n;
        host.Pump();
        if (host.AbortRequested()) return FileCheck::Stopped;
        host.UpdateProgress(total, done);
    }
    // An empty file comes here without a Submit, so it is still compared, by the digest of zero
    // bytes.
    hasher.EndPart();
    return FileCheck::Hashed;
}

}  // namespace

RunEnding VerifyChecksumFile(const std::string& path, Host& host, VerifyOutcome& outcome) {
    // Cleared before the list is read, so results of an earlier run are gone even if reading
    // raises.
    outcome = VerifyOutcome();
    ProgressScope progress(host);
    const ChecksumList list = ReadChecksumFile(path);
    outcome.badLines = list.badLines;
    const std::string folder = DirectoryPart(path);

    host.AddLog(Tr("チェックサムファイル: ") + path);
    int64_t total = 0;
    for (const ChecksumEntry& entry : list.entries) total += GetFileSize64(folder + entry.name);

    int64_t done = 0;
    for (const ChecksumEntry& entry : list.entries) {
        int64_t size = 0;
        // Kept apart from unreadable because Passed() tolerates missing files but not unreadable
        // ones.
        if (!FileExists(folder + entry.name)) {
            outcome.missing.push_back(entry.name);
            host.AddWarning(text::NotCheckedMissing(entry.name));
            continue;
        }
        FileDescriptor file(OpenRegular(folder + entry.name, size));
        if (file.get() < 0) {
            outcome.unreadable.push_back(entry.name);
            host.AddWarning(text::NotCheckedUnreadable(entry.name));
            continue;
        }
        // One thread reads while the other hashes.
        SliceHasher hasher(kHashSlice, false);
        const FileCheck check = HashFile(host, file.get(), hasher, total, done);
        // The file being hashed at a stop enters none of the lists; earlier results stay in
        // outcome.
        if (check == FileCheck::Stopped) {
            host.AddLog(Tr(text::kStopped));
            return RunEnding::Stopped;
        }
        if (check == FileCheck::Unreadable) {
            outcome.unreadable.push_back(entry.name);
            host.AddWarning(text::NotCheckedUnreadable(entry.name));
            continue;
        }
        // Each entry has its own hasher with a single ended part, so the front digest covers the
        // whole file.
        if (hasher.PartDigests().front() == entry.digest) {
            outcome.matching.push_back(entry.name);
            host.AddLog(text::Verified(entry.name));
        } else {
            outcome.differing.push_back(entry.name);
            host.AddWarning(text::DiffersFromChecksum(entry.name));
        }
    }
    // Finished says only that the list was worked through; whether the files match is told by
    // outcome.Passed().
    return RunEnding::Finished;
}

}  // namespace partivo
