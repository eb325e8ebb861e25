/*
 * Holds an INI text as blocks of lines, edits it in memory and writes it back. Block 0 takes the
 * lines before the first section, and each section header starts another block. Lines keep their
 * text, so comments, blank lines and repeated sections come out of Serialise in their old order.
 * Two indexes, one of sections and one of section and key together, lead to the first occurrence
 * by its position in the blocks; every insertion has to keep those positions right. Load empties
 * the object first, so a failed Load leaves nothing of the earlier content. Writes reach the disk
 * only through Save.
 */
#include "core/io/inifile.h"

#include "core/io/regular_file.h"
#include "core/io/run_error.h"
#include "core/text/ascii.h"
#include "core/text/encoding.h"

namespace partivo {

namespace {

// Limits what a read returns, in characters rather than bytes; the stored line stays whole and is
// saved whole.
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
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls
        // just before a lead byte and splits no character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == chars) return text.substr(0, i);
            ++count;
        }
    }
    return text;
}

// A line break kept in a name or value would start another line at the next load. Each becomes one
// blank, so CR LF gives two.
std::string NoLineBreaks(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

}  // namespace

// Takes blanks around the number, one sign and a 0x prefix. Empty text, a bare "0x" or a stray
// character gives false, and value is then left alone.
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
        // Checked before multiplying, as the product would wrap: after 1844674407370955161 a
        // decimal 5 still fits in 64 bits, a 6 does not.
        if (magnitude > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
            return false;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    if (digits == 0) return false;
    if (base == 10) {
        // The negative side reaches one further: -9223372036854775808 is accepted,
        // 9223372036854775808 is not.
        const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
        if (magnitude > limit) return false;
    }
    // Hexadecimal texts give the bit pattern, as 0xFFFFFFFF reads as -1 for a 32-bit reader.
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

IniFile::IniFile(std::string path) : path_(std::move(path)) { Clear(); }

void IniFile::Clear() {
    // Block 0 is there even in an empty file, so AddLine can use blocks_.back() before any section
    // has been met.
    blocks_.assign(1, Block());
    sections_.clear();
    keys_.clear();
}

std::string IniFile::KeyOf(const std::string& lowerSection, const std::string& key) {
    // No section name holds a line break.
    return lowerSection + '\n' + LowerAscii(key);
}

namespace {

enum class LineKind { Other, Section, Key };

// What a line is, and the name of its section or key.
LineKind Classify(const std::string& text, std::string& name) {
    const char* blanks = " \t";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return LineKind::Other;
    if (text[first] == '[') {
        // A "[" without a "]" falls through to the key test, so "[a=1" is a key named "[a". Text
        // after the first "]" is not part of the name.
        const auto close = text.find(']', first);
        if (close != std::string::npos) {
            name = Trim(text.substr(first + 1, close - first - 1));
            return LineKind::Section;
        }
    }
    if (text[first] == ';') return LineKind::Other;
    const auto eq = text.find('=', first);
    // A line that starts with "=" has no key, so a key's name is never empty.
    if (eq == std::string::npos || eq == first) return LineKind::Other;
    name = Trim(text.substr(first, eq - first));
    return LineKind::Key;
}

}  // namespace

void IniFile::AddLine(const std::string& text) {
    std::string name;
    const LineKind kind = Classify(text, name);
    if (kind == LineKind::Section) {
        Block block;
        block.header = text;
        block.name = std::move(name);
        // emplace keeps an existing entry: a repeated section gets its own block, but its name
        // still leads to the first one.
        sections_.emplace(LowerAscii(block.name), blocks_.size());
        blocks_.push_back(std::move(block));
        return;
    }
    Block& block = blocks_.back();
    Line line;
    line.text = text;
    line.isKey = kind == LineKind::Key;
    // Keys before the first section belong to no section and are never looked up.
    if (line.isKey && blocks_.size() > 1) {
        // The first occurrence wins here too, even across repeated sections: after [a] x=1 and [A]
        // x=2, a lookup of x finds 1.
        keys_.emplace(KeyOf(LowerAscii(block.name), name),
                      Where{blocks_.size() - 1, block.lines.size()});
    }
    line.key = std::move(name);
    block.lines.push_back(std::move(line));
    // filled counts the lines up to the last one that is not blank; WriteString inserts new keys
    // there.
    if (text.find_first_not_of(" \t") != std::string::npos) block.filled = block.lines.size();
}

bool IniFile::Load() { return Load(kMaxIniFileBytes); }

bool IniFile::Load(int64_t maxBytes) {
    Clear();
    std::string bytes;
    if (ReadRegularFile(path_, maxBytes, bytes) != RegularFileStatus::Ok) return false;
    for (const std::string& lineText : TextLines(DecodeText(bytes))) AddLine(lineText);
    return true;
}

const IniFile::Line* IniFile::FindKey(const std::string& section, const std::string& key) const {
    const auto where = keys_.find(KeyOf(LowerAscii(section), key));
    if (where == keys_.end()) return nullptr;
    // Points into blocks_, so it holds only until the next load or write.
    return &blocks_[where->second.block].lines[where->second.line];
}

bool IniFile::SectionExists(const std::string& section) const {
    return sections_.count(LowerAscii(section)) != 0;
}

bool IniFile::KeyExists(const std::string& section, const std::string& key) const {
    return FindKey(section, key) != nullptr;
}

namespace {

std::string ValueOf(const std::string& lineText) {
    const std::string trimmed = Trim(lineText);
    // Splits at the first "=" only: "a = b=c" gives "b=c".
    return CutToChars(Trim(trimmed.substr(trimmed.find('=') + 1)), kMaxValueChars);
}

}  // namespace

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    const Line* line = FindKey(section, key);
    return line == nullptr ? defaultValue : ValueOf(line->text);
}

int64_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                             int64_t defaultValue) const {
    const Line* line = FindKey(section, key);
    int64_t value;
    // A value that is no complete number, such as "12abc", counts like a missing key.
    if (line == nullptr || !ParseIniInteger(ValueOf(line->text), value)) return defaultValue;
    return value;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key,
                       bool defaultValue) const {
    // Any number but 0 is true; a word such as "yes" does not parse and gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::ForEachValue(
    const std::function<void(const std::string& section, const std::string& key,
                             const std::string& value)>& visit) const {
    // Walks the blocks rather than the indexes, so repeated keys are visited too, in file order.
    // Block 0 is skipped, as its keys have no section.
    for (size_t b = 1; b < blocks_.size(); ++b) {
        for (const Line& line : blocks_[b].lines) {
            if (line.isKey) visit(blocks_[b].name, line.key, ValueOf(line.text));
        }
    }
}

void IniFile::ForEachSection(const std::function<void(const std::string& section)>& visit) const {
    for (size_t b = 1; b < blocks_.size(); ++b) visit(blocks_[b].name);
}

// Every check comes before the first change, so false means the content is as it was. After that
// the line starts a new section at the end, replaces the indexed line, or joins the section's
// first block.
bool IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    if (!IsValidUtf8(section) || !IsValidUtf8(key) || !IsValidUtf8(value)) return false;
    const std::string sectionName = NoLineBreaks(section);
    const std::string header = "[" + sectionName + "]";
    Line line;
    line.text = NoLineBreaks(key) + "=" + NoLineBreaks(value);
    line.isKey = true;
    // Both lines must read back as this section and this key once in the file.
    std::string readName;
    // A section named "a]b" would read back as "a" and is refused.
    if (Classify(header, readName) != LineKind::Section || readName != Trim(sectionName))
        return false;
    // Refuses keys that would read back differently: "a=b" as "a", ";x" as a comment, an empty key
    // as no key at all.
    if (Classify(line.text, line.key) != LineKind::Key || line.key != Trim(NoLineBreaks(key)))
        return false;
    const std::string lowerSection = LowerAscii(readName);
    // Built now because line is moved away below.
    std::string indexKey = KeyOf(lowerSection, line.key);

    const auto found = sections_.find(lowerSection);
    if (found == sections_.end()) {
        const size_t index = blocks_.size();
        Block block;
        block.header = header;
        block.name = readName;
        block.lines.push_back(std::move(line));
        block.filled = 1;
        blocks_.push_back(std::move(block));
        sections_.emplace(lowerSection, index);
        keys_.emplace(std::move(indexKey), Where{index, 0});
        return true;
    }
    const size_t firstBlock = found->second;
    Block& first = blocks_[firstBlock];
    const auto where = keys_.find(indexKey);
    // A key indexed in a later block of the same section is not replaced: the new line goes into
    // the first block, where a reload finds it first as well.
    if (where != keys_.end() && where->second.block == firstBlock) {
        first.lines[where->second.line] = std::move(line);
        return true;
    }
    // A new key goes after the last line of the section's first block that is not blank, so
    // that blank lines between sections stay where they were. Only blank lines follow it, so no
    // indexed key moves.
    const size_t at = first.filled;
    // With the lines "a=1" and "" filled is 1, so "b=2" lands between them and filled becomes 2.
    first.lines.insert(first.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    first.filled = at + 1;
    // Assigned rather than emplaced, because an entry for a later block must give way to this
    // earlier line.
    keys_[indexKey] = Where{firstBlock, at};
    return true;
}

bool IniFile::WriteInteger(const std::string& section, const std::string& key, int64_t value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

std::string IniFile::Serialise() const {
    std::string text;
    for (size_t b = 0; b < blocks_.size(); ++b) {
        // Block 0 has no header to write. Every line ends in CR LF, the last one included,
        // whatever ending it was loaded with.
        if (b > 0) text += blocks_[b].header + "\r\n";
        for (const Line& line : blocks_[b].lines) text += line.text + "\r\n";
    }
    return EncodeForFile(text);
}

bool IniFile::Save(LinkAtTarget links) {
    if (path_.empty()) return false;
    try {
        // Only RunError becomes false; other exceptions pass on to the caller.
        WriteWholeFile(path_, Serialise(), links);
    } catch (const RunError&) {
        return false;
    }
    return true;
}

}  // namespace partivo
