// INI files as Windows tools read and write them: "[Section]" lines and "Key=Value" lines.
//
// Sections and keys match without regard to ASCII case, values are trimmed of blanks, a missing
// key or file reads as the caller's default. Writing replaces one key and keeps every other line
// of the file as it was. Files are written in CP932 when the text reads back from it unchanged,
// else in UTF-8 behind a byte-order mark, with CR LF line ends; they are read in either encoding
// (DecodeText: the mark says UTF-8, a file without it is CP932 where its bytes can be).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/io/whole_file.h"

namespace partivo {

// The largest settings file that is read (16 MiB): ten thousand presets take about 500 KB.
constexpr int64_t kMaxIniFileBytes = 16 * 1024 * 1024;

class IniFile {
  public:
    explicit IniFile(std::string path);

    // Reads the file when it is a regular file of at most kMaxIniFileBytes bytes. A missing file
    // reads as empty (false); an unreadable one, one of another kind (FIFO, device) or a larger
    // one too.
    bool Load();
    // The same with the caller's limit; a file of exactly maxBytes bytes is read.
    bool Load(int64_t maxBytes);

    const std::string& path() const { return path_; }

    bool SectionExists(const std::string& section) const;
    bool KeyExists(const std::string& section, const std::string& key) const;
    // A value longer than 2047 characters is cut there, as the Windows profile functions do.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // Decimal, or hexadecimal after "0x"/"0X", with an optional sign; anything else the default.
    int64_t ReadInteger(const std::string& section, const std::string& key,
                        int64_t defaultValue) const;
    // An integer key: 0 is false, any other number true.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

    // Every key line in file order with its section, key and value (the value as ReadString gives
    // it).
    void ForEachValue(const std::function<void(const std::string& section, const std::string& key,
                                               const std::string& value)>& visit) const;
    // Every section header in file order (a name given twice is visited twice).
    void ForEachSection(const std::function<void(const std::string& section)>& visit) const;

    // Changes the text in memory; Save() writes it. CR and LF in a value become blanks, so a
    // value can never add lines to the file. A text that is not valid UTF-8 could not be written
    // faithfully in either file encoding, and a section or key that would not read back as itself
    // (a "]" in a section, a key starting with "[" or ";"...) would change the file's shape:
    // both are refused (false) and nothing changes.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteInteger(const std::string& section, const std::string& key, int64_t value);
    bool WriteBool(const std::string& section, const std::string& key, bool value);

    // Writes the whole text to the file (creating it) with WriteWholeFile: through a temporary
    // file of a name of its own beside it, which replaces the old one only when completely
    // written and synced. False on any failure, including a read-only file or folder; the file on
    // disk is then as it was. By default a symbolic link at the path is written through and stays
    // a link, as the settings files (partivo.ini, cutsize.ini) are often links kept by a dotfile
    // manager; a file a run writes (the combine-data file) asks for LinkAtTarget::Replace.
    bool Save(LinkAtTarget links = LinkAtTarget::WriteThrough);

    // The file's bytes as Save() would write them.
    std::string Serialise() const;

  private:
    // A line that is not a section header: a key line, a comment, a blank line, or anything else
    // kept as it was.
    struct Line {
        std::string text;  // the line as read or written (UTF-8, without line end)
        std::string key;   // for a key line: its name
        bool isKey = false;
    };
    // A section header and the lines up to the next one. The first block holds the lines before
    // any header and has no header itself.
    struct Block {
        std::string header;  // the header line as read or written
        std::string name;    // the section's name
        std::vector<Line> lines;
        size_t filled = 0;  // lines before this index hold all but the block's trailing blank lines
    };
    // Lookups go through an index, so that reading or writing a key costs the same in a file of
    // ten thousand sections as in one of three. Sections and keys are indexed by their lower-case
    // names. A name given to several sections reads from all of them, the first key found wins,
    // and writes go to the first of them, as a walk through the file would.
    struct Where {
        size_t block;
        size_t line;
    };
    static std::string KeyOf(const std::string& lowerSection, const std::string& key);

    void Clear();
    void AddLine(const std::string& text);
    const Line* FindKey(const std::string& section, const std::string& key) const;

    std::string path_;
    std::vector<Block> blocks_;
    std::unordered_map<std::string, size_t> sections_;  // the first block of each section
    std::unordered_map<std::string, Where> keys_;       // the first line of each key (KeyOf)
};

// Integer text as the INI readers take it; false when the text is no number.
bool ParseIniInteger(const std::string& text, int64_t& value);

}  // namespace partivo
