// Any bytes as text from a file: the decoder gives valid UTF-8 and reads the encoding the bytes
// say (the UTF-8 mark; else CP932 where a Windows program could have written the bytes), the UTF-8
// check agrees with the table of well-formed byte sequences, and every text the writers may write
// reads back as itself (the CP932 form that the faithful encoder accepts, and whatever
// EncodeForFile chooses).
#include <iconv.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/text/encoding.h"

namespace {

// The well-formed UTF-8 sequences as ranges of each of their bytes, written out on their own so
// that the check does not share the product's arithmetic on code points.
struct SequenceRanges {
    size_t length;
    unsigned char low[4];
    unsigned char high[4];
};
constexpr SequenceRanges kWellFormed[] = {
    {1, {0x00}, {0x7F}},
    {2, {0xC2, 0x80}, {0xDF, 0xBF}},
    {3, {0xE0, 0xA0, 0x80}, {0xE0, 0xBF, 0xBF}},
    {3, {0xE1, 0x80, 0x80}, {0xEC, 0xBF, 0xBF}},
    {3, {0xED, 0x80, 0x80}, {0xED, 0x9F, 0xBF}},  // no surrogates
    {3, {0xEE, 0x80, 0x80}, {0xEF, 0xBF, 0xBF}},
    {4, {0xF0, 0x90, 0x80, 0x80}, {0xF0, 0xBF, 0xBF, 0xBF}},
    {4, {0xF1, 0x80, 0x80, 0x80}, {0xF3, 0xBF, 0xBF, 0xBF}},
    {4, {0xF4, 0x80, 0x80, 0x80}, {0xF4, 0x8F, 0xBF, 0xBF}},  // up to U+10FFFF
};

bool WellFormedUtf8(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    while (i < text.size()) {
        size_t length = 0;
        for (const SequenceRanges& ranges : kWellFormed) {
            if (s[i] < ranges.low[0] || s[i] > ranges.high[0]) continue;
            if (i + ranges.length > text.size()) return false;
            for (size_t k = 1; k < ranges.length; ++k) {
                if (s[i + k] < ranges.low[k] || s[i + k] > ranges.high[k]) return false;
            }
            length = ranges.length;
            break;
        }
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// The bytes read as CP932 by iconv itself; false at the first byte that is no CP932.
bool StrictCp932(const std::string& bytes, std::string& text) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) std::abort();
    std::string out(bytes.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outPtr = &out[0];
    size_t outLeft = out.size();
    const bool ok = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    text = out.substr(0, out.size() - outLeft);
    return ok;
}

// Whether well-formed UTF-8 text holds a code point from U+E000 to U+F8FF.
bool HoldsPrivateUse(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size(); ++i) {
        if ((s[i] & 0xF0) != 0xE0 || i + 2 >= text.size()) continue;
        const unsigned codePoint =
            ((s[i] & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
        if (codePoint >= 0xE000 && codePoint <= 0xF8FF) return true;
    }
    return false;
}

// What the writers promise for a valid UTF-8 text.
void CheckWritable(const std::string& text) {
    std::string cp932;
    partivo::TextEncoding used = partivo::TextEncoding::Utf8;
    const std::string forFile = partivo::EncodeForFile(text, &used);
    if (partivo::DecodeText(forFile) != text) std::abort();
    if (partivo::EncodeCp932Faithfully(text, cp932)) {
        std::string plain;
        if (partivo::DecodeText(cp932) != text || !partivo::EncodeCp932(text, plain) ||
            plain != cp932 || used != partivo::TextEncoding::Cp932 || forFile != cp932)
            std::abort();
    } else if (!cp932.empty() || used != partivo::TextEncoding::Utf8) {
        std::abort();
    }
    if (partivo::EncodeAs(text, partivo::TextEncoding::Utf8) != text) std::abort();
    std::string encoded;
    if (partivo::EncodeCp932(text, encoded) &&
        partivo::EncodeAs(text, partivo::TextEncoding::Cp932) != encoded)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool valid = WellFormedUtf8(bytes);
    if (partivo::IsValidUtf8(bytes) != valid) std::abort();

    const std::string text = partivo::DecodeText(bytes);
    if (!WellFormedUtf8(text)) std::abort();
    const bool mark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (mark) {
        // A file with the UTF-8 mark is UTF-8 whatever else its bytes could be.
        if (WellFormedUtf8(bytes.substr(3)) && text != bytes.substr(3)) std::abort();
    } else if (valid) {
        // Without the mark, valid UTF-8 is CP932 exactly when CP932 reads it whole and into no
        // user-defined character; else it is taken as it is.
        std::string cp932;
        const bool windowsText = StrictCp932(bytes, cp932) && !HoldsPrivateUse(cp932);
        if (text != (windowsText ? cp932 : bytes)) std::abort();
    }
    if (valid) CheckWritable(bytes);
    // Bytes read as CP932 give Japanese text to write back.
    CheckWritable(text);
    return 0;
}
