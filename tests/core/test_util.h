// Real files in a temporary folder for the core tests.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace partivo::testing {

class TempDir {
  public:
    TempDir() {
        std::string pattern = "/tmp/partivo-test-XXXXXX";
        char* made = ::mkdtemp(pattern.data());
        path_ = made ? std::string(made) + "/" : std::string();
    }
    ~TempDir() {
        if (!path_.empty()) {
            // The system's PATH, not the test's: a test may narrow PATH to a folder of stand-ins
            // while one of its folders goes.
            const std::string command = "PATH=/usr/bin:/bin; chmod -R u+w '" + path_ +
                                        "' 2>/dev/null; rm -rf '" + path_ + "'";
            (void)std::system(command.c_str());
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, ending in "/".
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

  private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// size bytes where byte i is a function of i, so that misplaced ranges show.
inline std::string PatternBytes(int64_t size, unsigned seed = 0) {
    std::string bytes(static_cast<size_t>(size), '\0');
    for (int64_t i = 0; i < size; ++i) {
        bytes[static_cast<size_t>(i)] = static_cast<char>((i * 131 + (i >> 8) * 7 + seed) & 0xFF);
    }
    return bytes;
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Runs a shell command line in folder; its exit code, and its output and errors in *out when
// asked. The folder goes between single quotes, each "'" in it written as '\''.
inline int Shell(const std::string& folder, const std::string& command,
                 std::string* out = nullptr) {
    const TempDir captureDir;  // its own, so that tests running side by side never share it
    const std::string capture = captureDir / "out.txt";
    auto quoted = [](const std::string& text) {
        std::string q = "'";
        for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    const std::string line =
        "cd " + quoted(folder) + " && { " + command + " ; } > " + quoted(capture) + " 2>&1";
    const int status = std::system(line.c_str());
    if (out != nullptr) *out = ReadFile(capture);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Runs attempt() with the rights of an ordinary user, so that read-only files and folders refuse
// writes also when the tests run as root. Nothing when no ordinary user could be taken on.
inline std::optional<bool> RunWithoutRootRights(const std::function<bool()>& attempt) {
    if (::geteuid() != 0) return attempt();
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(attempt() ? 1 : 0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2)
        return std::nullopt;
    return WEXITSTATUS(status) == 1;
}

}  // namespace partivo::testing
