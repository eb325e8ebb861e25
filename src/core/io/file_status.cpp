/*
 * Answers questions about paths with stat calls, and makes paths absolute by joining them to the
 * working directory and normalising the text. The yes-or-no questions and the size follow links
 * and turn a failed stat, whatever its errno, into false or 0. LongPathName looks with lstat
 * instead, so a dangling link still counts as present there.
 */
#include "core/io/file_status.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/text/paths.h"

namespace partivo {

namespace {

std::string CurrentDirectory() {
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // ERANGE means the buffer is too small: it doubles from 4096 bytes up to 2 MiB before "/"
        // is settled for.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool Stat(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

}  // namespace

std::string AbsolutePath(const std::string& path) {
    return NormaliseAbsolutePath(path[0] == '/' ? path
                                                : WithTrailingSlash(CurrentDirectory()) + path);
}

std::string LongPathName(const std::string& path) {
    if (path.empty()) return path;
    const std::string normal = AbsolutePath(path);
    if (normal == "/") return normal;
    struct stat st;
    if (lstat(normal.c_str(), &st) != 0) return DirectoryPart(normal);
    return normal;
}

int64_t GetFileSize64(const std::string& path) {
    struct stat st;
    if (path.empty() || !Stat(path, st) || !S_ISREG(st.st_mode)) return 0;
    return static_cast<int64_t>(st.st_size);
}

bool FileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && Stat(path, st) && !S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return !path.empty() && Stat(path, st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return !path.empty() && Stat(path, st) && S_ISDIR(st.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    // Inode numbers are unique only within one device, so both have to match.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace partivo
