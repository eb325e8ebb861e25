#include "core/text/paths.h"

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

std::string WithTrailingSlash(const std::string& text) {
    if (text.empty() || text.back() == '/') return text;
    return text + '/';
}

std::string NormaliseAbsolutePath(const std::string& absolutePath) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= absolutePath.size()) {
        size_t end = absolutePath.find('/', start);
        if (end == std::string::npos) end = absolutePath.size();
        const std::string part = absolutePath.substr(start, end - start);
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

std::string SafeStoredName(const std::string& stored) {
    // A drive letter ends the folder part as a separator does: "C:a.bin" is a.bin in the current
    // folder of drive C, on the machine that wrote the name.
    const auto cut = stored.find_last_of("/\\:");
    std::string name = cut == std::string::npos ? stored : stored.substr(cut + 1);
    if (name == "." || name == ".." || name.find('\0') != std::string::npos) return std::string();
    return name;
}

}  // namespace partivo
