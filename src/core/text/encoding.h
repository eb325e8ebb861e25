// Text in files that Windows tools also read: Shift-JIS (code page 932) when the text comes back
// from it unchanged, UTF-8 with a mark otherwise. Inside the program all text is UTF-8.
#pragma once

#include <string>
#include <vector>

namespace partivo {

enum class TextEncoding { Cp932, Utf8 };

bool IsValidUtf8(const std::string& bytes);

// The mark that opens a file Partivo writes in UTF-8: a UTF-8 byte-order mark. A file that starts
// with it is UTF-8 whatever its bytes would also be in CP932.
extern const char kUtf8FileMark[];

// Bytes found in a file to UTF-8. A file that starts with the UTF-8 mark is UTF-8 (the mark is
// dropped; bytes that are not UTF-8 become U+FFFD). A file without the mark is CP932, the encoding
// Windows programs write these files in, unless its bytes are valid UTF-8 and CP932 could not
// have given them for a name: not valid CP932, or holding the user-defined characters (read as
// private-use characters) that every 4-byte UTF-8 sequence becomes. That keeps the files earlier
// versions wrote in UTF-8 without a mark readable whenever their bytes say so. Bytes that are
// neither become U+FFFD, so any input gives some text and nothing fails.
std::string DecodeText(const std::string& bytes);

// UTF-8 to CP932; false when some character has no CP932 form.
bool EncodeCp932(const std::string& utf8, std::string& out);

// The text in CP932 when reading those bytes back without a mark (DecodeText) gives exactly the
// same text. "No conversion error" is not enough: CP932 maps several characters one way ("〜"
// comes back as "～", "¥" as a backslash).
bool EncodeCp932Faithfully(const std::string& utf8, std::string& out);

// The bytes to write: CP932 when the text comes back from it unchanged, else the UTF-8 mark and
// the UTF-8 text (a text that starts with a byte-order mark of its own keeps it: the reader drops
// only the first). Text that is not valid UTF-8 has no faithful form: callers refuse it before
// writing.
std::string EncodeForFile(const std::string& utf8, TextEncoding* used = nullptr);

// The text's bytes in the given encoding (for limits counted in bytes). For CP932, characters
// without a CP932 form count as their UTF-8 bytes.
std::string EncodeAs(const std::string& utf8, TextEncoding encoding);

// The lines of a text, each without its LF and a CR before it (files from Windows end their lines
// in CR LF). A last line without LF counts; a text that ends in LF has no empty line after it.
std::vector<std::string> TextLines(const std::string& text);

}  // namespace partivo
