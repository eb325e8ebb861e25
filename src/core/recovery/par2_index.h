// The files a recovery set covers, read from its index file (NAME.par2). The set may come from
// anywhere: only packets whose own MD5 holds are taken, and a name that is not a plain file name
// beside the set is refused, so that no repair ever writes outside the set's folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace partivo {

struct Par2ListedFile {
    std::string name;  // a plain file name, beside the index file
    int64_t length = 0;
};

struct Par2Listing {
    int64_t blockSize = 0;
    std::vector<Par2ListedFile> files;  // in the order of the set's main packet
};

enum class Par2IndexStatus {
    Ok,
    Unreadable,  // missing, not a regular file, too large, or a read error
    NotASet,     // no main packet, or a file of the main packet without its description
    UnsafeName,  // a listed name that is not a plain file name
};

// The listing held by bytes, the whole content of an index file. unsafeName receives the first
// refused name.
Par2IndexStatus ParsePar2Index(const std::string& bytes, Par2Listing& listing,
                               std::string* unsafeName = nullptr);

// The same for the file at path, read as a file from outside (a regular file, bounded).
Par2IndexStatus ReadPar2Index(const std::string& path, Par2Listing& listing,
                              std::string* unsafeName = nullptr);

// A name a set may list: a file name without a folder ("/" or "\"), not "." or "..", no control
// character.
bool IsPlainFileName(const std::string& name);

}  // namespace partivo
