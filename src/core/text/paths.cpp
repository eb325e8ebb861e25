#include "core/text/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace partivo {

std::string FileNamePart(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirectoryPart(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtensionPart(const std::string& path) {
    const std::string name = FileNamePart(path);
    const auto dot = name.rfind('.');
    // A dotfile (".hidden") is all name: its dot starts no extension.
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

std::string ChangeExtension(const std::string& path, const std::string& ext) {
    const std::string dir = DirectoryPart(path);
    std::string name = FileNamePart(path);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return dir + name + ext;
}

std::string IncludeTrailingSeparator(const std::string& text) {
    if (text.empty() || text.back() == '/') return text;
    return text + '/';
}

namespace {

std::string CurrentDirectory() {
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string NormaliseAbsolute(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == ".") {
            // nothing
        } else if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const auto& part : parts) result += "/" + part;
    return result.empty() ? "/" : result;
}

bool Stat(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

}  // namespace

std::string AbsolutePath(const std::string& path) {
    return NormaliseAbsolute(path[0] == '/' ? path
                                            : IncludeTrailingSeparator(CurrentDirectory()) + path);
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
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string SafeStoredName(const std::string& stored) {
    // A drive letter ends the folder part as a separator does: "C:a.bin" is a.bin in the current
    // folder of drive C, on the machine that wrote the name.
    const auto cut = stored.find_last_of("/\\:");
    std::string name = cut == std::string::npos ? stored : stored.substr(cut + 1);
    if (name == "." || name == ".." || name.find('\0') != std::string::npos) return std::string();
    return name;
}

}  // namespace partivo
