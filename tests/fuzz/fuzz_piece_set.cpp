// A folder of files made from the input (names and bytes: pieces, batches, checksum files,
// recovery indexes, anything), and the set found from each of them. Properties: the set lies in
// the folder (every piece a plain name in it, the recovery index a file in it), names each piece
// once, and `missing` is exactly the pieces that are not files there, in their order.
// The input: records of a length byte, a name of that many bytes ("/" and NUL read as "_"), two
// bytes of length and the file's bytes.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/io/folder_names.h"
#include "core/join/piece_set.h"

namespace {

bool IsFile(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class Folder {
  public:
    Folder() {
        std::string pattern = "/tmp/partivo-fuzz-set-XXXXXX";
        if (::mkdtemp(&pattern[0]) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = pattern + "/";
    }
    ~Folder() {
        for (const std::string& name : partivo::FolderNames(path_))
            ::unlink((path_ + name).c_str());
        ::rmdir(path_.c_str());
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

void Write(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;  // a name the file system refuses (too long)
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        std::abort();
    if (std::fclose(file) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const Folder folder;
    std::vector<std::string> names;
    size_t at = 0;
    while (at < bytes.size() && names.size() < 24) {
        const size_t nameLength = static_cast<unsigned char>(bytes[at++]) % 64;
        std::string name = bytes.substr(at, nameLength);
        at += name.size();
        size_t length = 0;
        if (at + 2 <= bytes.size()) {
            length = static_cast<unsigned char>(bytes[at]) |
                     static_cast<size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
            at += 2;
        } else {
            at = bytes.size();
        }
        const std::string content = bytes.substr(at, length);
        at += content.size();
        for (char& c : name) c = c == '/' || c == '\0' ? '_' : c;
        if (name.empty() || name == "." || name == "..") continue;
        Write(folder.path() + name, content);
        names.push_back(name);
    }
    names.push_back("absent.001");  // a name that is not there
    for (const std::string& picked : names) {
        const std::optional<partivo::PieceSet> set = partivo::FindPieceSet(folder.path() + picked);
        if (!set) continue;
        if (set->folder != folder.path() || set->pieces.empty()) std::abort();
        std::set<std::string> seen;
        std::vector<std::string> missing;
        for (const std::string& piece : set->pieces) {
            if (piece.compare(0, folder.path().size(), folder.path()) != 0) std::abort();
            const std::string name = piece.substr(folder.path().size());
            if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
                std::abort();
            if (!seen.insert(name).second) std::abort();
            if (!IsFile(piece)) missing.push_back(name);
        }
        if (missing != set->missing) std::abort();
        if (!set->recoverySet.empty() &&
            (set->recoverySet.compare(0, folder.path().size(), folder.path()) != 0 ||
             !IsFile(set->recoverySet)))
            std::abort();
    }
    return 0;
}
