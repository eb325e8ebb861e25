/*
 * Finds the program's folders by trying candidates in a fixed order, the first match winning, and
 * creates folders when asked. ConfigDirectory and LocaleDirectory take the executable's folder as
 * an argument, and an empty one skips the candidates beside the program.
 */
#include "core/app/config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "core/io/file_status.h"
#include "core/text/paths.h"

namespace partivo {

std::string ConfigDirectory(const std::string& executableDir) {
    // A variable set to an empty string counts as unset.
    if (const char* dir = std::getenv("PARTIVO_CONFIG_DIR"); dir != nullptr && *dir != '\0') {
        return WithTrailingSlash(dir);
    }
    if (!executableDir.empty() && IsRegularFile(WithTrailingSlash(executableDir) + "partivo.ini")) {
        return WithTrailingSlash(executableDir);
    }
    // A relative path is ignored, as it would depend on the current folder.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
        return WithTrailingSlash(xdg) + "partivo/";
    }
    const char* home = std::getenv("HOME");
    return WithTrailingSlash(home != nullptr && *home != '\0' ? home : "/tmp") + ".config/partivo/";
}

std::string ExecutableDirectory() {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return std::string();
    // readlink adds no terminating zero, so n sets the length.
    return DirectoryPart(std::string(buffer.data(), static_cast<size_t>(n)));
}

std::string LocaleDirectory(const std::string& executableDir) {
    const std::string catalog = "/en/LC_MESSAGES/partivo.mo";
    if (!executableDir.empty()) {
        const std::string beside = WithTrailingSlash(executableDir) + "../share/locale";
        if (IsRegularFile(beside + catalog)) return beside;
    }
    if (IsRegularFile(std::string(PARTIVO_LOCALE_BUILD_DIR) + catalog))
        return PARTIVO_LOCALE_BUILD_DIR;
    return PARTIVO_LOCALE_INSTALL_DIR;
}

bool MakeDirectories(const std::string& path) {
    if (path.empty()) return false;
    if (DirectoryExists(path)) return true;
    std::string current;
    size_t start = 0;
    // Each round takes a longer prefix: "/a//b" gives "", "/a", "/a/" and "/a//b". The empty one
    // is skipped.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        current = path.substr(0, end);
        if (!current.empty() && !DirectoryExists(current)) {
            // EEXIST is accepted because another process may have made the folder meanwhile; the
            // final check still rejects a plain file of that name.
            if (::mkdir(current.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        start = end + 1;
    }
    return DirectoryExists(path);
}

}  // namespace partivo
