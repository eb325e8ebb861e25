// Any bytes as a checksum file: the reader must neither crash nor let a listed name reach outside
// the checksum file's folder, and what it accepts is written back into lines that read the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/io/checksum_file.h"
#include "core/io/sha256.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const partivo::ChecksumList list = partivo::ParseChecksumText(text);
    for (const partivo::ChecksumEntry& entry : list.entries) {
        if (!partivo::IsSha256Hex(entry.digest)) std::abort();
        for (char c : entry.digest) {
            if (c >= 'A' && c <= 'F') std::abort();  // digests come back in lowercase
        }
        if (entry.name.empty() || entry.name == "." || entry.name == ".." ||
            entry.name.find('/') != std::string::npos || entry.name.find('\0') != std::string::npos)
            std::abort();
    }
    const partivo::ChecksumList again =
        partivo::ParseChecksumText(partivo::ChecksumFileText(list.entries));
    if (again.badLines != 0 || again.entries.size() != list.entries.size()) std::abort();
    for (size_t i = 0; i < list.entries.size(); ++i) {
        if (again.entries[i].name != list.entries[i].name ||
            again.entries[i].digest != list.entries[i].digest)
            std::abort();
    }
    return 0;
}
