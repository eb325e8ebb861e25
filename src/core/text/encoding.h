// Text in files that Windows tools also read: Shift-JIS (code page 932) when the text comes back
// from it unchanged, UTF-8 otherwise. Inside the program all text is UTF-8.
#pragma once

#include <string>
#include <vector>

namespace partivo {

enum class TextEncoding { Cp932, Utf8 };

bool IsValidUtf8(const std::string& bytes);

// Bytes found in a file to UTF-8: valid UTF-8 is taken as it is (a leading byte-order mark is
// dropped), anything else is read as CP932. Bytes that are not CP932 either become U+FFFD, so
// any input gives some text and nothing fails.
std::string DecodeText(const std::string& bytes);

// UTF-8 to CP932; false when some character has no CP932 form.
bool EncodeCp932(const std::string& utf8, std::string& out);

// The text in CP932 when reading those bytes back as the readers do (DecodeText: UTF-8 when the
// bytes are valid UTF-8, else CP932) gives exactly the same text. "No conversion error" is not
// enough: CP932 maps several characters one way ("〜" comes back as "～", "¥" as a backslash), and
// half-width katakana such as "ﾃｱ" encode to bytes that are valid UTF-8 ("ñ").
bool EncodeCp932Faithfully(const std::string& utf8, std::string& out);

// The bytes to write: CP932 when the text comes back from it unchanged, UTF-8 otherwise. The
// UTF-8 form reads back unchanged too, as long as the text is valid UTF-8 (a leading byte-order
// mark of the text itself is kept by writing one more in front of it). Text that is not valid
// UTF-8 has no faithful form: callers refuse it before writing.
std::string EncodeForFile(const std::string& utf8, TextEncoding* used = nullptr);

// The text's bytes in the given encoding (for limits counted in bytes). For CP932, characters
// without a CP932 form count as their UTF-8 bytes.
std::string EncodeAs(const std::string& utf8, TextEncoding encoding);

// The lines of a text, each without its LF and a CR before it (files from Windows end their lines
// in CR LF). A last line without LF counts; a text that ends in LF has no empty line after it.
std::vector<std::string> TextLines(const std::string& text);

}  // namespace partivo
