#include "core/recovery/par2_index.h"

#include <cstdint>
#include <cstring>
#include <map>

#include "core/io/regular_file.h"
#include "core/io/sha256.h"

namespace partivo {

namespace {

// An index of 32768 blocks holds about 1 MB of packets; a file far larger is not one.
constexpr int64_t kIndexLimit = 64 * 1024 * 1024;

const char kMagic[8] = {'P', 'A', 'R', '2', '\0', 'P', 'K', 'T'};
const char kMainType[16] = {'P', 'A', 'R', ' ', '2',  '.',  '0',  '\0',
                            'M', 'a', 'i', 'n', '\0', '\0', '\0', '\0'};
const char kFileDescType[16] = {'P', 'A', 'R', ' ', '2', '.', '0', '\0',
                                'F', 'i', 'l', 'e', 'D', 'e', 's', 'c'};
constexpr size_t kHeader = 64;

uint64_t Little64(const std::string& bytes, size_t at) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

uint32_t Little32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

struct Description {
    std::string name;
    int64_t length = 0;
};

}  // namespace

bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

Par2IndexStatus ParsePar2Index(const std::string& bytes, Par2Listing& listing,
                               std::string* unsafeName) {
    listing = Par2Listing();
    std::string setId;
    std::vector<std::string> fileIds;
    bool haveMain = false;
    // Descriptions by set and file ID: the main packet, which names the set, may come after them.
    std::map<std::string, Description> descriptions;
    size_t at = 0;
    while (at + kHeader <= bytes.size()) {
        if (std::memcmp(bytes.data() + at, kMagic, sizeof kMagic) != 0) {
            // Packets start on 4-byte boundaries; a damaged one is stepped over to the next magic.
            at += 4;
            continue;
        }
        const uint64_t length = Little64(bytes, at + 8);
        if (length < kHeader || length % 4 != 0 || length > bytes.size() - at) {
            at += 4;
            continue;
        }
        const size_t size = static_cast<size_t>(length);
        if (Md5Raw(bytes.data() + at + 32, static_cast<int64_t>(size - 32)) !=
            bytes.substr(at + 16, 16)) {
            at += 4;
            continue;
        }
        const std::string packetSet = bytes.substr(at + 32, 16);
        const char* type = bytes.data() + at + 48;
        const size_t body = at + kHeader;
        const size_t bodySize = size - kHeader;
        if (!haveMain && std::memcmp(type, kMainType, 16) == 0 && bodySize >= 12) {
            const uint64_t blockSize = Little64(bytes, body);
            const uint32_t count = Little32(bytes, body + 8);
            if (blockSize > 0 && blockSize <= (uint64_t(1) << 40) &&
                count <= (bodySize - 12) / 16) {
                haveMain = true;
                setId = packetSet;
                listing.blockSize = static_cast<int64_t>(blockSize);
                for (uint32_t i = 0; i < count; ++i)
                    fileIds.push_back(bytes.substr(body + 12 + 16 * size_t(i), 16));
            }
        } else if (std::memcmp(type, kFileDescType, 16) == 0 && bodySize >= 56) {
            Description description;
            const uint64_t fileLength = Little64(bytes, body + 48);
            std::string name = bytes.substr(body + 56, bodySize - 56);
            // The name is padded with zero bytes to a multiple of four.
            const size_t end = name.find('\0');
            if (end != std::string::npos) name.resize(end);
            if (fileLength <= static_cast<uint64_t>(INT64_MAX)) {
                description.name = name;
                description.length = static_cast<int64_t>(fileLength);
                descriptions.emplace(packetSet + bytes.substr(body, 16), description);
            }
        }
        at += size;
    }
    if (!haveMain) return Par2IndexStatus::NotASet;
    for (const std::string& id : fileIds) {
        const auto found = descriptions.find(setId + id);
        if (found == descriptions.end()) return Par2IndexStatus::NotASet;
        if (!IsPlainFileName(found->second.name)) {
            if (unsafeName != nullptr) *unsafeName = found->second.name;
            listing.files.clear();
            return Par2IndexStatus::UnsafeName;
        }
        listing.files.push_back({found->second.name, found->second.length});
    }
    return Par2IndexStatus::Ok;
}

Par2IndexStatus ReadPar2Index(const std::string& path, Par2Listing& listing,
                              std::string* unsafeName) {
    listing = Par2Listing();
    std::string bytes;
    if (ReadRegularFile(path, kIndexLimit, bytes) != RegularFileStatus::Ok)
        return Par2IndexStatus::Unreadable;
    return ParsePar2Index(bytes, listing, unsafeName);
}

}  // namespace partivo
