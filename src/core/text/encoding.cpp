#include "core/text/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace partivo {

const char kUtf8FileMark[] = "\xEF\xBB\xBF";

namespace {

const std::string kByteOrderMark = kUtf8FileMark;
const char* const kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One iconv conversion descriptor, closed on every way out.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

  private:
    iconv_t cd_;
};

bool IsAscii(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Converts as much as it can. On a byte sequence that has no form in the target, calls
// onInvalid(position of the bad input) which returns how many input bytes to skip and appends
// its own replacement to out.
template <typename OnInvalid>
bool Convert(const char* to, const char* from, const std::string& in, std::string& out,
             OnInvalid onInvalid) {
    // UTF-8 and CP932, the two encodings this program converts between, both keep ASCII as it
    // is. A text of ASCII alone (most names) needs no converter: opening one loads the CP932
    // tables, about 2 ms of every join that writes its combine-data file.
    if (IsAscii(in)) {
        out = in;
        return true;
    }
    Converter converter(to, from);
    if (!converter.ok()) return false;
    out.clear();
    std::vector<char> buffer(4096);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        const size_t rc = iconv(converter.get(), &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), buffer.size() - outLeft);
        if (rc != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (a sequence cut off at the end).
        const size_t position = in.size() - inLeft;
        size_t skip = onInvalid(position, out);
        if (skip == 0) return false;
        if (skip > inLeft) skip = inLeft;
        inPtr += skip;
        inLeft -= skip;
        iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
    }
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    iconv(converter.get(), nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer.data(), buffer.size() - outLeft);
    return true;
}

size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// The length of the well-formed UTF-8 sequence at bytes[i]; 0 when there is none.
size_t ValidSequenceAt(const std::string& bytes, size_t i) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    const unsigned char c = s[i];
    if (c < 0x80) return 1;
    size_t len;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > n) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Bytes that say they are UTF-8: each byte that starts no well-formed sequence becomes U+FFFD.
std::string Utf8OrReplacement(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t length = ValidSequenceAt(bytes, i);
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        out.append(bytes, i, length);
        i += length;
    }
    return out;
}

// The bytes read as CP932 into text, a byte that is not CP932 becoming U+FFFD; false when there
// was such a byte.
bool ReadCp932(const std::string& bytes, std::string& text) {
    bool valid = true;
    const bool done = Convert("UTF-8", "CP932", bytes, text, [&](size_t, std::string& out) {
        out += kReplacement;
        valid = false;
        return size_t{1};
    });
    if (!done) text.clear();
    return done && valid;
}

// Whether the text holds a character of the private use area (U+E000 to U+F8FF, UTF-8 EE 80 80
// to EF A3 BF): CP932 reads its user-defined characters as these.
bool HoldsPrivateUse(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (s[i] == 0xEE || (s[i] == 0xEF && s[i + 1] >= 0x80 && s[i + 1] <= 0xA3)) return true;
    }
    return false;
}

}  // namespace

bool IsValidUtf8(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t length = ValidSequenceAt(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string DecodeText(const std::string& bytes) {
    if (bytes.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0)
        return Utf8OrReplacement(bytes.substr(kByteOrderMark.size()));
    if (IsAscii(bytes)) return bytes;
    std::string cp932;
    const bool validCp932 = ReadCp932(bytes, cp932);
    // A name a Windows program wrote in CP932 is valid CP932 and holds no user-defined character;
    // bytes that are also valid UTF-8 are then still CP932, as a file without the mark is.
    if (IsValidUtf8(bytes) && !(validCp932 && !HoldsPrivateUse(cp932))) return bytes;
    return cp932;
}

bool EncodeCp932(const std::string& utf8, std::string& out) {
    bool allFit = true;
    const bool done = Convert("CP932", "UTF-8", utf8, out, [&](size_t, std::string&) {
        allFit = false;
        return size_t{0};
    });
    return done && allFit;
}

bool EncodeCp932Faithfully(const std::string& utf8, std::string& out) {
    if (!IsValidUtf8(utf8) || !EncodeCp932(utf8, out) || DecodeText(out) != utf8) {
        out.clear();
        return false;
    }
    return true;
}

std::string EncodeForFile(const std::string& utf8, TextEncoding* used) {
    std::string cp932;
    if (EncodeCp932Faithfully(utf8, cp932)) {
        if (used) *used = TextEncoding::Cp932;
        return cp932;
    }
    if (used) *used = TextEncoding::Utf8;
    // Without the mark the reader could take these bytes for CP932 (UTF-8 "é" is CP932 "ﾃｩ").
    return kByteOrderMark + utf8;
}

std::string EncodeAs(const std::string& utf8, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8) return utf8;
    std::string out;
    Convert("CP932", "UTF-8", utf8, out, [&](size_t position, std::string& text) {
        const size_t len = Utf8SequenceLength(static_cast<unsigned char>(utf8[position]));
        text.append(utf8, position, len);
        return len;
    });
    return out;
}

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace partivo
