// Any bytes as text from a file: the decoder gives valid UTF-8, the UTF-8 check agrees with the
// table of well-formed byte sequences, and every text the writers may write reads back as itself
// (the CP932 form that the faithful encoder accepts, and whatever EncodeForFile chooses).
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
    if (valid) {
        // Valid UTF-8 is taken as it is, but for one leading byte-order mark.
        const bool mark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
        if (text != bytes.substr(mark ? 3 : 0)) std::abort();
        CheckWritable(bytes);
    }
    // Bytes read as CP932 give Japanese text to write back.
    CheckWritable(text);
    return 0;
}
