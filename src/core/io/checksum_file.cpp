#include "core/io/checksum_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/io/regular_file.h"
#include "core/io/run_error.h"
#include "core/io/sha256.h"
#include "core/text/encoding.h"
#include "core/text/messages.h"
#include "core/text/paths.h"
#include "core/text/translate.h"

namespace partivo {

namespace text {
std::string ChecksumFileTooLarge(const std::string& path) {
    return Fill(Tr("ファイル %s はチェックサムファイルとして大きすぎます。"), {path});
}
}  // namespace text

namespace {

bool NeedsEscape(const std::string& name) {
    return name.find_first_of("\\\n\r") != std::string::npos;
}

std::string Lower(std::string hex) {
    for (char& c : hex) {
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    }
    return hex;
}

// Undoes ChecksumLine's escapes; false for a "\" followed by anything else.
bool Unescape(const std::string& escaped, std::string& name) {
    name.clear();
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\') {
            name += escaped[i];
            continue;
        }
        if (++i == escaped.size()) return false;
        switch (escaped[i]) {
            case '\\':
                name += '\\';
                break;
            case 'n':
                name += '\n';
                break;
            case 'r':
                name += '\r';
                break;
            default:
                return false;
        }
    }
    return true;
}

bool ParseLine(std::string line, ChecksumEntry& entry) {
    const bool escaped = !line.empty() && line[0] == '\\';
    if (escaped) line.erase(0, 1);
    // "<64 hex><space><space or *><name>": the second mark is text or binary mode, the same bytes
    // on this system.
    if (line.size() < 67 || line[64] != ' ' || (line[65] != ' ' && line[65] != '*')) return false;
    const std::string digest = line.substr(0, 64);
    if (!IsSha256Hex(digest)) return false;
    std::string name = line.substr(66);
    if (escaped && !Unescape(line.substr(66), name)) return false;
    name = FileNamePart(name);
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
        return false;
    entry.digest = Lower(digest);
    entry.name = name;
    return true;
}

}  // namespace

std::string ChecksumPathFor(const std::string& path) { return ChangeExtension(path, ".sha256"); }

std::string ChecksumLine(const ChecksumEntry& entry) {
    if (!NeedsEscape(entry.name)) return entry.digest + "  " + entry.name + "\n";
    std::string name;
    for (char c : entry.name) {
        if (c == '\\')
            name += "\\\\";
        else if (c == '\n')
            name += "\\n";
        else if (c == '\r')
            name += "\\r";
        else
            name += c;
    }
    return "\\" + entry.digest + "  " + name + "\n";
}

std::string ChecksumFileText(const std::vector<ChecksumEntry>& entries) {
    std::string text;
    for (const ChecksumEntry& entry : entries) text += ChecksumLine(entry);
    return text;
}

ChecksumList ParseChecksumText(const std::string& text) {
    ChecksumList list;
    for (const std::string& line : TextLines(text)) {
        if (line.empty()) continue;
        ChecksumEntry entry;
        if (ParseLine(line, entry))
            list.entries.push_back(entry);
        else
            ++list.badLines;
    }
    return list;
}

ChecksumList ReadChecksumFile(const std::string& path) {
    // Like every file from outside: only a regular file, looked at before it is opened, so that
    // a FIFO or a device named like a checksum file cannot hang the run; the bytes are counted as
    // they are read, the size from stat being only a hint.
    std::string text;
    switch (ReadRegularFile(path, kChecksumFileLimit, text)) {
        case RegularFileStatus::Ok:
            return ParseChecksumText(text);
        case RegularFileStatus::NotRegular:
            throw RunError(text::NotRegularFile(path));
        case RegularFileStatus::TooLarge:
            throw RunError(text::ChecksumFileTooLarge(path));
        case RegularFileStatus::ReadError:
            throw RunError(text::CannotRead(path, errno));
        case RegularFileStatus::CannotOpen:
            break;
    }
    throw RunError(text::CannotOpen(path, path.empty() ? 0 : errno));
}

}  // namespace partivo
