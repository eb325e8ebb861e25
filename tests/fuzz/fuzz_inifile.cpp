// Any bytes as an INI file, then writes into it: what is written reads back as written, both at
// once and from the saved text; every other key reads as it did; a refused write changes nothing;
// and the saved text loads into the same sections and keys and saves again as the same bytes.
//
// The input is parts parted by 0xFF bytes: the file, then section, key and value of each write.
// A value part that starts with 0x01 writes the integer of its next (up to eight) bytes instead.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/io/inifile.h"
#include "core/text/encoding.h"
#include "scratch_file.h"

namespace {

std::vector<std::string> Parts(const std::string& bytes) {
    std::vector<std::string> parts(1);
    for (const char c : bytes) {
        if (c == '\xFF')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return text;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string WithoutLineBreaks(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

// A value as read: trimmed and cut after 2047 characters.
std::string AsRead(const std::string& value) {
    const std::string text = Trimmed(WithoutLineBreaks(value));
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (characters == 2047) return text.substr(0, i);
        ++characters;
    }
    return text;
}

// Names the reader can only take as themselves: letters, digits, "_" and blanks.
bool IsPlainName(const std::string& name) {
    bool letter = false;
    for (const char c : name) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!alnum && c != ' ') return false;
        letter = letter || alnum;
    }
    return letter;
}

using Entries = std::vector<std::tuple<std::string, std::string, std::string>>;

Entries EntriesOf(const partivo::IniFile& ini) {
    Entries entries;
    ini.ForEachSection([&](const std::string& section) { entries.emplace_back(section, "", ""); });
    ini.ForEachValue([&](const std::string& section, const std::string& key,
                         const std::string& value) { entries.emplace_back(section, key, value); });
    return entries;
}

struct Written {
    std::string section;
    std::string key;
    std::string value;  // as it reads back
    bool isInteger = false;
    int64_t integer = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts =
        Parts(std::string(reinterpret_cast<const char*>(data), size));
    const partivo::fuzz::ScratchFile file(parts[0]);
    partivo::IniFile before(file.path());
    if (!before.Load()) std::abort();
    partivo::IniFile ini = before;

    std::map<std::string, Written> written;  // by lower-case section and key
    for (size_t p = 1; p + 2 < parts.size() && p < 1 + 3 * 16; p += 3) {
        const std::string& section = parts[p];
        const std::string& key = parts[p + 1];
        const std::string& value = parts[p + 2];
        const std::string old = ini.Serialise();
        // The names as they stand in the file: blanks around them dropped, line breaks blanks.
        Written w{Trimmed(WithoutLineBreaks(section)), Trimmed(WithoutLineBreaks(key)),
                  AsRead(value)};
        bool accepted;
        if (value.compare(0, 1, "\x01") == 0) {
            uint64_t bits = 0;
            for (size_t i = 1; i < value.size() && i <= 8; ++i)
                bits |= uint64_t(static_cast<unsigned char>(value[i])) << (8 * (i - 1));
            w.isInteger = true;
            w.integer = static_cast<int64_t>(bits);
            w.value = std::to_string(w.integer);
            accepted = ini.WriteInteger(section, key, w.integer);
        } else {
            accepted = ini.WriteString(section, key, value);
            if (!accepted && IsPlainName(section) && IsPlainName(key) &&
                partivo::IsValidUtf8(value))
                std::abort();
        }
        if (!accepted) {
            if (ini.Serialise() != old) std::abort();
            continue;
        }
        written[Lower(w.section) + '\n' + Lower(w.key)] = w;
    }

    const std::string saved = ini.Serialise();
    const partivo::fuzz::ScratchFile savedFile(saved);
    partivo::IniFile again(savedFile.path());
    if (!again.Load()) std::abort();
    for (const auto& entry : written) {
        const Written& w = entry.second;
        for (const partivo::IniFile* reader : {&ini, &again}) {
            if (reader->ReadString(w.section, w.key, "\x01") != w.value) std::abort();
            if (w.isInteger && reader->ReadInteger(w.section, w.key, ~w.integer) != w.integer)
                std::abort();
        }
    }
    before.ForEachValue(
        [&](const std::string& section, const std::string& key, const std::string&) {
            if (written.count(Lower(section) + '\n' + Lower(key)) != 0) return;
            if (again.ReadString(section, key, "\x01") != before.ReadString(section, key, "\x02"))
                std::abort();
        });
    if (EntriesOf(again) != EntriesOf(ini) || again.Serialise() != saved) std::abort();
    return 0;
}
