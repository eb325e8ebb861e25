/*
 * Holds an ini file as a list of lines in file order and works on that list. Load fills it, the
 * read methods search it, and the write methods replace or insert lines in memory; the disk
 * changes only when Save writes the list out through a temporary file. Each line keeps its raw
 * text, so comments, blank lines and unknown keys outlive a load and save. Section and key names
 * match without regard to ASCII case.
 */
#include "core/base/inifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/base/ascii.h"
#include "core/base/encoding.h"
#include "core/base/paths.h"
#include "core/base/write_all.h"

namespace partivo {

namespace {

// Applied when a value is read; a longer line stays whole in lines_ and in the saved file.
constexpr size_t kMaxValueChars = 2047;

std::string Trim(const std::string& text) {
    const char* blanks = " \t";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The first kMaxValueChars characters of a UTF-8 text.
std::string CutToChars(const std::string& text, size_t chars) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only the others are counted and the
        // cut never falls inside one: "aéb" cut to 2 characters ends after 3 bytes, before the b.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == chars) return text.substr(0, i);
            ++count;
        }
    }
    return text;
}

// A line break inside a name or value would start a new line at the next load.
std::string NoLineBreaks(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

}  // namespace

// Takes an optional sign, an optional 0x and digits up to the end of the text. Anything else, or
// no digits, gives false and leaves value untouched.
bool ParseIniInteger(const std::string& raw, int64_t& value) {
    const std::string text = Trim(raw);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    uint64_t magnitude = 0;
    size_t digits = 0;
    for (; i < text.size(); ++i, ++digits) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // Tested before multiplying, since unsigned arithmetic wraps silently: in base 10,
        // 1844674407370955161 may still take a final 5 but not a 6.
        if (magnitude > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
            return false;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    if (digits == 0) return false;
    if (base == 10) {
        // The negative side reaches one further: 9223372036854775808 is accepted only with a
        // minus, and 0 - magnitude then gives INT64_MIN without signed overflow.
        const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
        if (magnitude > limit) return false;
    }
    // Hexadecimal texts give the bit pattern, as 0xFFFFFFFF reads as -1 for a 32-bit reader.
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

// A section needs both brackets, and whatever follows the ] is ignored. A key needs a name before
// the =, so "=5" is neither and is kept only as text.
IniFile::Line IniFile::ParseLine(const std::string& text) {
    Line line;
    line.text = text;
    const std::string trimmed = Trim(text);
    if (!trimmed.empty() && trimmed[0] == '[') {
        const auto close = trimmed.find(']');
        if (close != std::string::npos) {
            line.isSection = true;
            line.section = Trim(trimmed.substr(1, close - 1));
            return line;
        }
    }
    if (!trimmed.empty() && trimmed[0] != ';') {
        const auto eq = trimmed.find('=');
        if (eq != std::string::npos && eq > 0) {
            line.isKey = true;
            line.key = Trim(trimmed.substr(0, eq));
        }
    }
    return line;
}

bool IniFile::Load() { return Load(-1); }

bool IniFile::Load(int64_t maxBytes) {
    // Cleared first, so a failed load leaves no lines and every read gives its default.
    lines_.clear();
    if (maxBytes >= 0 && GetFileSize64(path_) > maxBytes) return false;
    std::ifstream in(path_, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return false;
    const std::string bytes = content.str();
    // Checked again on the bytes really read, as the file may have grown since its size was taken.
    if (maxBytes >= 0 && static_cast<int64_t>(bytes.size()) > maxBytes) return false;
    const std::string text = DecodeText(bytes);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string lineText = text.substr(start, end - start);
        if (!lineText.empty() && lineText.back() == '\r') lineText.pop_back();
        lines_.push_back(ParseLine(lineText));
        start = end + 1;
    }
    return true;
}

// The first match wins. Each header switches the search on or off, so later blocks of the same
// section name are searched too, and keys above the first header are not found.
const IniFile::Line* IniFile::FindKey(const std::string& section, const std::string& key) const {
    bool inSection = false;
    for (const Line& line : lines_) {
        if (line.isSection) {
            inSection = EqualsIgnoringAsciiCase(line.section, section);
        } else if (inSection && line.isKey && EqualsIgnoringAsciiCase(line.key, key)) {
            return &line;
        }
    }
    return nullptr;
}

bool IniFile::SectionExists(const std::string& section) const {
    for (const Line& line : lines_) {
        if (line.isSection && EqualsIgnoringAsciiCase(line.section, section)) return true;
    }
    return false;
}

bool IniFile::KeyExists(const std::string& section, const std::string& key) const {
    return FindKey(section, key) != nullptr;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    const Line* line = FindKey(section, key);
    if (line == nullptr) return defaultValue;
    const std::string trimmed = Trim(line->text);
    // Splits at the first =, so a=b=c reads as b=c. FindKey returns only key lines, which have
    // one.
    const std::string value = Trim(trimmed.substr(trimmed.find('=') + 1));
    return CutToChars(value, kMaxValueChars);
}

int64_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                             int64_t defaultValue) const {
    int64_t value;
    if (!FindKey(section, key) || !ParseIniInteger(ReadString(section, key, ""), value))
        return defaultValue;
    return value;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key,
                       bool defaultValue) const {
    // Any number but 0 is true; a word such as "true" is no number and gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// Passes on repeated keys too, where FindKey stops at the first. The visitor must not write to
// this IniFile: section and line refer into lines_, which an insertion may move.
void IniFile::ForEachValue(
    const std::function<void(const std::string& section, const std::string& key,
                             const std::string& value)>& visit) const {
    const std::string* section = nullptr;
    for (const Line& line : lines_) {
        if (line.isSection) {
            section = &line.section;
        } else if (section != nullptr && line.isKey) {
            const std::string trimmed = Trim(line.text);
            visit(*section, line.key,
                  CutToChars(Trim(trimmed.substr(trimmed.find('=') + 1)), kMaxValueChars));
        }
    }
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    const std::string text = NoLineBreaks(key) + "=" + NoLineBreaks(value);
    bool inSection = false;
    size_t lastOfSection = 0;
    bool found = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        if (line.isSection) {
            // Only the first block of the name is searched. A key that stands solely in a later
            // block gets a new line in this one, which FindKey then meets first.
            if (inSection) break;
            inSection = EqualsIgnoringAsciiCase(line.section, section);
            if (inSection) {
                found = true;
                lastOfSection = i;
            }
        } else if (inSection) {
            if (line.isKey && EqualsIgnoringAsciiCase(line.key, key)) {
                line = ParseLine(text);
                return;
            }
            // Skipping blank lines puts a new key above the gap before the next section: with [A],
            // x=1, a blank line and [B], it is inserted at index 2.
            if (!Trim(line.text).empty()) lastOfSection = i;
        }
    }
    if (found) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastOfSection + 1),
                      ParseLine(text));
        return;
    }
    lines_.push_back(ParseLine("[" + NoLineBreaks(section) + "]"));
    lines_.push_back(ParseLine(text));
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int64_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

// Each line gets CR LF, the last one too, whatever line ends the loaded file had.
std::string IniFile::Serialise() const {
    std::string text;
    for (const Line& line : lines_) text += line.text + "\r\n";
    return EncodeForFile(text);
}

bool IniFile::Save() {
    if (path_.empty()) return false;
    struct stat st;
    mode_t mode = 0644;
    bool replacing = false;
    if (::stat(path_.c_str(), &st) == 0) {
        // The rights this process writes with (effective and file-system ids), not the real
        // user's: the rename below would otherwise replace a file that may not be written.
        if (S_ISDIR(st.st_mode) || ::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0)
            return false;
        mode = st.st_mode & 07777;
        replacing = true;
    }
    const std::string bytes = Serialise();
    // Lies in the same folder as the target, as rename cannot cross file systems.
    const std::string temp = DirectoryPart(path_) + "." + FileNamePart(path_) + ".partivo-tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    // The new text reaches the disk before it replaces an old file, so that a crash leaves one
    // or the other. A new file has nothing to lose, and there the flush is left out: on ext4 it
    // commits the journal and waits for every file written before it, which after a join means
    // the whole joined file.
    const bool written = WriteAll(fd, bytes) && (!replacing || ::fsync(fd) == 0);
    // Closed even after a failed write, so the descriptor is not leaked; close can itself report a
    // write error.
    const bool closed = ::close(fd) == 0;
    // rename swaps the file in one step, so a reader finds the old text or the new one. If any
    // step fails, the temporary is removed and the old file stays.
    if (!written || !closed || ::rename(temp.c_str(), path_.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace partivo
