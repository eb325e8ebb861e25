// Any bytes as a mountinfo line: the reader must neither crash nor take a mount point that is not
// absolute. And the same bytes as a mount point, a source and a type: the line the kernel would
// write for such a mount reads back as exactly them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/io/mounts.h"

namespace {

// As the kernel writes paths, sources and types into mountinfo: blank, tab, newline and
// backslash as three octal digits, every other byte as it is.
std::string EscapeAsKernel(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            const unsigned char u = static_cast<unsigned char>(c);
            out += '\\';
            out += static_cast<char>('0' + (u >> 6));
            out += static_cast<char>('0' + ((u >> 3) & 7));
            out += static_cast<char>('0' + (u & 7));
        } else {
            out += c;
        }
    }
    return out;
}

// The next part of text up to a NUL (the kernel's strings end there), moving start past it.
std::string NextPart(const std::string& text, size_t& start) {
    const size_t end = std::min(text.find('\0', start), text.size());
    std::string part = text.substr(start, end - start);
    start = end < text.size() ? end + 1 : end;
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    partivo::MountEntry entry;
    std::string majorMinor;
    if (partivo::ParseMountinfoLine(bytes, entry, majorMinor) &&
        (entry.mountPoint.empty() || entry.mountPoint[0] != '/'))
        std::abort();

    if (size == 0) return 0;
    // The first byte chooses how many optional fields ("shared:N") the line carries; the rest
    // is mount point, source and type, parted by NULs.
    const unsigned optional = data[0] % 4;
    size_t start = 1;
    std::string mountPoint = NextPart(bytes, start);
    if (mountPoint.empty() || mountPoint[0] != '/') mountPoint.insert(0, "/");
    const std::string source = NextPart(bytes, start);
    std::string type = NextPart(bytes, start);
    if (type.empty()) type = "ext4";  // the kernel names every type

    std::string line = "36 25 8:17 / " + EscapeAsKernel(mountPoint) + " rw,relatime";
    for (unsigned i = 1; i <= optional; ++i) line += " shared:" + std::to_string(i);
    line += " - " + EscapeAsKernel(type) + " " + EscapeAsKernel(source) + " rw,errors=remount-ro";
    if (!partivo::ParseMountinfoLine(line, entry, majorMinor)) std::abort();
    if (entry.mountPoint != mountPoint || entry.source != source || entry.fsType != type ||
        majorMinor != "8:17")
        std::abort();
    return 0;
}
