// The files a recovery set covers, read from its index file (NAME.par2), and what each other file
// of the set (NAME.vol00+28.par2) holds. The files may come from anywhere, so they are read the
// way par2 reads them: a packet is taken wherever its magic starts and its own MD5 holds, and par2
// works on the set of the first packet it takes. A file with packets of two sets, or a file
// description whose name is not a plain file name beside the set, is refused, so that no repair
// ever writes outside the set's folder.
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
    std::string setId;  // 16 bytes
    int64_t blockSize = 0;
    std::vector<Par2ListedFile> files;  // in the order of the set's main packet, each once
    std::vector<std::string> repeated;  // names the main packet gave more than once
};

enum class Par2IndexStatus {
    Ok,
    Unreadable,  // missing, not a regular file, too large, or a read error
    NotASet,     // no main packet, or a file of the main packet without its description
    UnsafeName,  // a file description whose name is not a plain file name
    MixedSets,   // packets of more than one set
};

// The listing held by bytes, the whole content of an index file. unsafeName receives the first
// refused name. The listing stays empty unless the status is Ok.
Par2IndexStatus ParsePar2Index(const std::string& bytes, Par2Listing& listing,
                               std::string* unsafeName = nullptr);

// The same for the file at path, read as a file from outside (a regular file, bounded).
Par2IndexStatus ReadPar2Index(const std::string& path, Par2Listing& listing,
                              std::string* unsafeName = nullptr);

// What another file of a set (a volume) holds, every packet read as par2 reads it.
struct Par2VolumeScan {
    std::string setId;  // the set of its packets; "" when it holds none
    int64_t packets = 0;
};

// Ok (setId "" for a file without packets), Unreadable (also a file whose scan would cost far
// more than its size: packets that claim to reach its end at every byte), MixedSets, UnsafeName.
Par2IndexStatus ScanPar2Volume(const std::string& path, Par2VolumeScan& scan,
                               std::string* unsafeName = nullptr);

// The most bytes a volume of the set can usefully hold: a recovery packet for every block of the
// listed files, twice over, and the set's description many times. A larger file is no volume of
// it. indexSize is the size of the index file.
int64_t Par2VolumeBound(const Par2Listing& listing, int64_t indexSize);

// A name a set may list: a file name without a folder ("/" or "\"), not "." or "..", no control
// character.
bool IsPlainFileName(const std::string& name);

}  // namespace partivo
