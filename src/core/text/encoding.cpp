#include "core/text/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace partivo {

namespace {

const std::string kByteOrderMark = "\xEF\xBB\xBF";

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

}  // namespace

bool IsValidUtf8(const std::string& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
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
            return false;
        }
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::string DecodeText(const std::string& bytes) {
    if (IsValidUtf8(bytes)) {
        if (bytes.compare(0, 3, kByteOrderMark) == 0) return bytes.substr(3);
        return bytes;
    }
    std::string out;
    const bool done = Convert("UTF-8", "CP932", bytes, out, [](size_t, std::string& text) {
        text += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not CP932
        return size_t{1};
    });
    return done ? out : std::string();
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
    // The reader drops one byte-order mark; a text that starts with one keeps it this way.
    if (utf8.compare(0, 3, kByteOrderMark) == 0) return kByteOrderMark + utf8;
    return utf8;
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
