/*
 * Reads a whole folder into a sorted list, so that the result does not depend on the order readdir
 * delivers.
 */
#include "core/io/folder_names.h"

#include <dirent.h>

#include <algorithm>
#include <memory>

namespace partivo {

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    // unique_ptr skips its deleter for null, so a failed opendir closes nothing.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                                  &::closedir);
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace partivo
