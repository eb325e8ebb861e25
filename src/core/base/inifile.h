// INI files as Windows tools read and write them: "[Section]" lines and "Key=Value" lines.
//
// Sections and keys match without regard to ASCII case, values are trimmed of blanks, a missing
// key or file reads as the caller's default. Writing replaces one key and keeps every other line
// of the file as it was. Files are written in CP932 when every character fits, else in UTF-8,
// with CR LF line ends; they are read in either encoding.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace partivo {

class IniFile {
  public:
    explicit IniFile(std::string path);

    // Reads the file. A missing file reads as empty (false); an unreadable one too.
    bool Load();
    // Reads the file only when it is no larger than maxBytes; false (and empty) otherwise.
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
    // it). For readers of large files that would otherwise look up key after key.
    void ForEachValue(const std::function<void(const std::string& section, const std::string& key,
                                               const std::string& value)>& visit) const;

    // Changes the text in memory; Save() writes it. CR and LF in a value become blanks, so a
    // value can never add lines to the file.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int64_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

    // Writes the whole text to the file (creating it), through a temporary file in the same
    // folder that replaces the old one only when completely written. False on any failure,
    // including a read-only file or folder; the file on disk is then as it was.
    bool Save();

    // The file's bytes as Save() would write them.
    std::string Serialise() const;

  private:
    struct Line {
        std::string text;     // the line as read or written (UTF-8, without line end)
        std::string section;  // for a section header: its name
        std::string key;      // for a key line: its name
        bool isSection = false;
        bool isKey = false;
    };

    const Line* FindKey(const std::string& section, const std::string& key) const;
    static Line ParseLine(const std::string& text);

    std::string path_;
    std::vector<Line> lines_;
};

// Integer text as the INI readers take it; false when the text is no number.
bool ParseIniInteger(const std::string& text, int64_t& value);

}  // namespace partivo
