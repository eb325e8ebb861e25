#include "core/recovery/par2_index.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "core/io/regular_file.h"
#include "core/io/sha256.h"

namespace partivo {

namespace {

// An index of 32768 blocks holds about 1 MB of packets; a file far larger is not one.
constexpr int64_t kIndexLimit = 64 * 1024 * 1024;
// par2 reads a file in windows of this size; so does the scan.
constexpr int64_t kWindow = 1024 * 1024;
// The bodies kept for a look inside (main packets, file descriptions): a main packet of 32768
// files is half a MiB; a name longer than this names no file on any file system.
constexpr uint64_t kKeptBody = 4 * 1024 * 1024;

const char kMagic[8] = {'P', 'A', 'R', '2', '\0', 'P', 'K', 'T'};
const char kMainType[16] = {'P', 'A', 'R', ' ', '2',  '.',  '0',  '\0',
                            'M', 'a', 'i', 'n', '\0', '\0', '\0', '\0'};
const char kFileDescType[16] = {'P', 'A', 'R', ' ', '2', '.', '0', '\0',
                                'F', 'i', 'l', 'e', 'D', 'e', 's', 'c'};
const char kUnicodeNameType[16] = {'P', 'A', 'R', ' ', '2', '.', '0', '\0',
                                   'U', 'n', 'i', 'F', 'i', 'l', 'e', 'N'};
constexpr int64_t kHeader = 64;

uint64_t Little64(const char* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

uint32_t Little32(const char* bytes) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

// Where the bytes of a file come from: a string in memory or an open file.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual int64_t Size() const = 0;
    // count bytes at offset, all of them or false.
    virtual bool Read(int64_t offset, char* out, int64_t count) = 0;
};

class MemorySource : public ByteSource {
  public:
    explicit MemorySource(const std::string& bytes) : bytes_(bytes) {}
    int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
    bool Read(int64_t offset, char* out, int64_t count) override {
        if (offset < 0 || count < 0 || count > Size() - offset) return false;
        std::memcpy(out, bytes_.data() + offset, static_cast<size_t>(count));
        return true;
    }

  private:
    const std::string& bytes_;
};

class FileSource : public ByteSource {
  public:
    FileSource(int fd, int64_t size) : fd_(fd), size_(size) {}
    int64_t Size() const override { return size_; }
    bool Read(int64_t offset, char* out, int64_t count) override {
        while (count > 0) {
            const ssize_t got = ::pread(fd_, out, static_cast<size_t>(count), offset);
            if (got < 0 && errno == EINTR) continue;
            // A file that shrinks under the scan is read no further.
            if (got <= 0) return false;
            out += got;
            offset += got;
            count -= got;
        }
        return true;
    }

  private:
    int fd_;
    int64_t size_;
};

class FdCloser {
  public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser() { ::close(fd_); }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

  private:
    int fd_;
};

struct Packet {
    std::string setId;
    const char* kind = nullptr;  // kMainType, kFileDescType, kUnicodeNameType or nullptr
    std::string body;            // for the kinds above
    bool bodyKept = false;       // false when the body was longer than kKeptBody
};

enum class ScanEnd { Done, ReadError, TooMuchWork };

// Every packet of the source, found as par2 finds them: from the start, the next magic; a packet
// whose length fits the file and whose MD5 holds is taken and stepped over whole, anything else
// is stepped over by one byte. Each packet whose length reaches far is hashed whole, so a file
// of such claims at every byte costs the square of its size: the scan gives up past a few times
// the size.
ScanEnd ScanPackets(ByteSource& source, const std::function<void(const Packet&)>& take) {
    const int64_t size = source.Size();
    if (size < kHeader) return ScanEnd::Done;
    std::string window(static_cast<size_t>(std::min(kWindow, size)), '\0');
    const int64_t budget = 8 * std::min(size, INT64_MAX / 16) + 16 * kWindow;
    int64_t hashed = 0;
    int64_t at = 0;
    while (at <= size - kHeader) {
        // The next magic at or after at.
        const int64_t want = std::min(kWindow, size - at);
        if (!source.Read(at, &window[0], want)) return ScanEnd::ReadError;
        const char* begin = window.data();
        const char* end = begin + want;
        const char* found = std::search(begin, end, kMagic, kMagic + sizeof kMagic);
        if (found == end) {
            at += want - static_cast<int64_t>(sizeof kMagic) + 1;
            continue;
        }
        at += found - begin;
        if (at > size - kHeader) break;
        char header[kHeader];
        if (!source.Read(at, header, kHeader)) return ScanEnd::ReadError;
        const uint64_t length = Little64(header + 8);
        if (length < static_cast<uint64_t>(kHeader) || length % 4 != 0 ||
            length > static_cast<uint64_t>(size - at)) {
            ++at;
            continue;
        }
        hashed += static_cast<int64_t>(length);
        if (hashed > budget) return ScanEnd::TooMuchWork;
        Packet packet;
        const char* type = header + 48;
        for (const char* kind : {kMainType, kFileDescType, kUnicodeNameType}) {
            if (std::memcmp(type, kind, 16) == 0) packet.kind = kind;
        }
        const uint64_t bodySize = length - static_cast<uint64_t>(kHeader);
        packet.bodyKept = packet.kind != nullptr && bodySize <= kKeptBody;
        Md5 md5;
        md5.Update(header + 32, kHeader - 32);
        for (int64_t done = 0; done < static_cast<int64_t>(bodySize);) {
            const int64_t part = std::min(kWindow, static_cast<int64_t>(bodySize) - done);
            if (!source.Read(at + kHeader + done, &window[0], part)) return ScanEnd::ReadError;
            md5.Update(window.data(), part);
            if (packet.bodyKept) packet.body.append(window.data(), static_cast<size_t>(part));
            done += part;
        }
        if (md5.FinishRaw() != std::string(header + 16, 16)) {
            ++at;
            continue;
        }
        packet.setId.assign(header + 32, 16);
        take(packet);
        at += static_cast<int64_t>(length);
    }
    return ScanEnd::Done;
}

// The name a file description gives, cut at its zero padding as par2 cuts it. false when the
// packet is too short to be one, or its name too long to have been kept.
bool DescriptionName(const Packet& packet, std::string& name) {
    if (!packet.bodyKept) {
        name = "...";
        return false;
    }
    if (packet.body.size() < 56) return false;
    name = packet.body.substr(56);
    const size_t end = name.find('\0');
    if (end != std::string::npos) name.resize(end);
    return true;
}

// A name in UTF-16 (a unicode file name packet: the file ID, then the name) held to the same
// rule, unit by unit; the name comes back in ASCII with "?" for the rest, for a message.
bool UnicodeNameIsPlain(const Packet& packet, std::string& name) {
    name.clear();
    if (!packet.bodyKept) return false;
    if (packet.body.size() < 16) return true;  // par2 takes no name from it
    std::string plain;
    for (size_t i = 16; i + 1 < packet.body.size(); i += 2) {
        const unsigned unit = static_cast<unsigned char>(packet.body[i]) |
                              static_cast<unsigned>(static_cast<unsigned char>(packet.body[i + 1]))
                                  << 8;
        if (unit == 0) break;
        plain += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    name = plain;
    return IsPlainFileName(plain);
}

// Whether the packet may name a file outside the folder; name receives the name for a message.
bool NamesOutside(const Packet& packet, std::string& name) {
    if (packet.kind == kFileDescType) {
        if (!DescriptionName(packet, name)) return !packet.bodyKept;
        return !IsPlainFileName(name);
    }
    if (packet.kind == kUnicodeNameType) return !UnicodeNameIsPlain(packet, name);
    return false;
}

struct Description {
    std::string name;
    int64_t length = 0;
};

// What a whole file holds: its packets' sets, the first name that reaches outside, and (for an
// index) its main packet and descriptions as par2 takes them: the first of each.
struct FileContent {
    std::vector<std::string> setIds;  // distinct, in the order met
    std::string unsafeName;
    bool unsafe = false;
    int64_t packets = 0;
    bool haveMain = false;
    int64_t blockSize = 0;
    std::vector<std::string> fileIds;
    std::map<std::string, Description> descriptions;  // by file ID
};

ScanEnd ReadContent(ByteSource& source, FileContent& content) {
    return ScanPackets(source, [&](const Packet& packet) {
        ++content.packets;
        if (std::find(content.setIds.begin(), content.setIds.end(), packet.setId) ==
            content.setIds.end())
            content.setIds.push_back(packet.setId);
        std::string name;
        if (!content.unsafe && NamesOutside(packet, name)) {
            content.unsafe = true;
            content.unsafeName = name;
        }
        if (!packet.bodyKept) return;
        const std::string& body = packet.body;
        if (packet.kind == kMainType && !content.haveMain && body.size() >= 12) {
            const uint64_t blockSize = Little64(body.data());
            const uint32_t count = Little32(body.data() + 8);
            if (blockSize > 0 && blockSize <= (uint64_t(1) << 40) &&
                count <= (body.size() - 12) / 16) {
                content.haveMain = true;
                content.blockSize = static_cast<int64_t>(blockSize);
                for (uint32_t i = 0; i < count; ++i)
                    content.fileIds.push_back(body.substr(12 + 16 * size_t(i), 16));
            }
        } else if (packet.kind == kFileDescType && DescriptionName(packet, name)) {
            const uint64_t fileLength = Little64(body.data() + 48);
            if (fileLength <= static_cast<uint64_t>(INT64_MAX))
                content.descriptions.emplace(body.substr(0, 16),
                                             Description{name, static_cast<int64_t>(fileLength)});
        }
    });
}

// What par2 would act on that no run may give it: packets of two sets, or a name that is not a
// plain name in the folder. Ok when neither.
Par2IndexStatus Refusal(const FileContent& content, std::string* unsafeName) {
    if (content.setIds.size() > 1) return Par2IndexStatus::MixedSets;
    if (content.unsafe) {
        if (unsafeName != nullptr) *unsafeName = content.unsafeName;
        return Par2IndexStatus::UnsafeName;
    }
    return Par2IndexStatus::Ok;
}

Par2IndexStatus ListingOf(ByteSource& source, Par2Listing& listing, std::string* unsafeName) {
    listing = Par2Listing();
    FileContent content;
    if (ReadContent(source, content) != ScanEnd::Done) return Par2IndexStatus::Unreadable;
    if (const Par2IndexStatus refused = Refusal(content, unsafeName);
        refused != Par2IndexStatus::Ok)
        return refused;
    if (!content.haveMain) return Par2IndexStatus::NotASet;
    Par2Listing made;
    made.setId = content.setIds.front();
    made.blockSize = content.blockSize;
    std::set<std::string> seen;
    std::set<std::string> seenNames;
    for (const std::string& id : content.fileIds) {
        const auto found = content.descriptions.find(id);
        if (found == content.descriptions.end()) return Par2IndexStatus::NotASet;
        // A main packet that names a file twice (by its ID, or two IDs by one name) lists it
        // once: a repair has one file to make, a join one piece to take.
        const bool again = !seen.insert(id).second;
        if (!seenNames.insert(found->second.name).second || again) {
            if (std::find(made.repeated.begin(), made.repeated.end(), found->second.name) ==
                made.repeated.end())
                made.repeated.push_back(found->second.name);
            continue;
        }
        made.files.push_back({found->second.name, found->second.length});
    }
    listing = made;
    return Par2IndexStatus::Ok;
}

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
    MemorySource source(bytes);
    return ListingOf(source, listing, unsafeName);
}

Par2IndexStatus ReadPar2Index(const std::string& path, Par2Listing& listing,
                              std::string* unsafeName) {
    listing = Par2Listing();
    std::string bytes;
    if (ReadRegularFile(path, kIndexLimit, bytes) != RegularFileStatus::Ok)
        return Par2IndexStatus::Unreadable;
    return ParsePar2Index(bytes, listing, unsafeName);
}

Par2IndexStatus ScanPar2Volume(const std::string& path, Par2VolumeScan& scan,
                               std::string* unsafeName) {
    scan = Par2VolumeScan();
    int fd = -1;
    if (OpenRegularFile(path, fd) != RegularFileStatus::Ok) return Par2IndexStatus::Unreadable;
    FdCloser closer(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) return Par2IndexStatus::Unreadable;
    FileSource source(fd, static_cast<int64_t>(st.st_size));
    FileContent content;
    if (ReadContent(source, content) != ScanEnd::Done) return Par2IndexStatus::Unreadable;
    if (const Par2IndexStatus refused = Refusal(content, unsafeName);
        refused != Par2IndexStatus::Ok)
        return refused;
    scan.setId = content.setIds.empty() ? std::string() : content.setIds.front();
    scan.packets = content.packets;
    return Par2IndexStatus::Ok;
}

int64_t Par2VolumeBound(const Par2Listing& listing, int64_t indexSize) {
    // Counted in long double: a hostile index may claim any lengths.
    const long double block = static_cast<long double>(std::max<int64_t>(listing.blockSize, 4));
    long double blocks = 1;
    for (const Par2ListedFile& file : listing.files)
        blocks += static_cast<long double>(file.length) / block + 1;
    // A recovery packet: its header and exponent, then a block.
    const long double bound =
        2 * blocks * (block + kHeader + 4) + 64.0L * std::max<int64_t>(indexSize, 0) + kWindow;
    return bound >= static_cast<long double>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bound);
}

}  // namespace partivo
