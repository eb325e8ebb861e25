// A recovery set's files built packet by packet, each with a valid MD5, so that mutation reaches
// past the checksum gate to what the packets say. The input is a list of packets: a byte for the
// type (main, file description, unicode name, another), a byte for the set (one of three) and
// for the junk before the packet (0 to 3 bytes: packets off the 4-byte grid, as par2 finds them),
// two bytes of body length, then the body. Properties: a listing is given only for an index of
// one set whose every name is plain, each file once; a refusal lists nothing; the reader of a
// volume (read from a file, in windows) says what the reader of an index says about sets and
// names.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "core/io/sha256.h"
#include "core/recovery/par2_index.h"
#include "scratch_file.h"

namespace {

std::string Little(uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

const char* const kTypes[] = {"PAR 2.0\0Main\0\0\0\0", "PAR 2.0\0FileDesc", "PAR 2.0\0UniFileN",
                              "PAR 2.0\0RecvSlic"};

std::string Packets(const uint8_t* data, size_t size) {
    std::string out;
    size_t at = 0;
    while (at + 4 <= size) {
        const uint8_t kind = data[at];
        const uint8_t set = data[at + 1];
        size_t length = static_cast<size_t>(data[at + 2]) | static_cast<size_t>(data[at + 3]) << 8;
        at += 4;
        length = std::min(length, size - at);
        std::string body(reinterpret_cast<const char*>(data) + at, length);
        at += length;
        while (body.size() % 4 != 0) body += '\0';
        out += std::string(set >> 6, 'j');
        const std::string rest = std::string(16, static_cast<char>('A' + set % 3)) +
                                 std::string(kTypes[kind % 4], 16) + body;
        out += std::string("PAR2\0PKT", 8) + Little(64 + body.size(), 8) +
               partivo::Md5Raw(rest.data(), static_cast<int64_t>(rest.size())) + rest;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = Packets(data, size);
    partivo::Par2Listing listing;
    std::string unsafe;
    const partivo::Par2IndexStatus status = partivo::ParsePar2Index(bytes, listing, &unsafe);
    if (status == partivo::Par2IndexStatus::Ok) {
        if (listing.blockSize <= 0 || listing.setId.size() != 16) std::abort();
        std::set<std::string> names;
        for (const partivo::Par2ListedFile& file : listing.files) {
            if (!partivo::IsPlainFileName(file.name) || file.length < 0) std::abort();
            if (!names.insert(file.name).second) std::abort();
        }
    } else if (!listing.files.empty() || listing.blockSize != 0) {
        std::abort();
    }
    if (status == partivo::Par2IndexStatus::UnsafeName && partivo::IsPlainFileName(unsafe) &&
        unsafe != "...")
        std::abort();

    const partivo::fuzz::ScratchFile file(bytes);
    partivo::Par2VolumeScan scan;
    const partivo::Par2IndexStatus volume = partivo::ScanPar2Volume(file.path(), scan);
    switch (status) {
        case partivo::Par2IndexStatus::MixedSets:
        case partivo::Par2IndexStatus::UnsafeName:
            if (volume != status) std::abort();
            break;
        case partivo::Par2IndexStatus::Ok:
            if (volume != status || scan.setId != listing.setId) std::abort();
            break;
        case partivo::Par2IndexStatus::Unreadable:
            if (volume != status) std::abort();
            break;
        case partivo::Par2IndexStatus::NotASet:
            if (volume != partivo::Par2IndexStatus::Ok) std::abort();
            break;
    }
    return 0;
}
