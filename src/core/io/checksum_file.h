// The checksum file NAME.sha256: one line per piece in order, then one for the source, in the
// format that `sha256sum -c` reads, so that the receiving side checks the pieces with the tools
// it already has. UTF-8 with LF line ends, unlike the files meant for Windows tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace partivo {

struct ChecksumEntry {
    std::string digest;  // 64 lowercase hex digits
    std::string name;    // the file's name as it is on disk, beside the checksum file
};

// The checksum file that goes with a batch path or a first piece: the same folder and name, its
// last extension replaced by ".sha256" (movie.bat and movie.000 both give movie.sha256).
std::string ChecksumPathFor(const std::string& path);

// One line: "<digest>  <name>\n". A name holding "\", a line feed or a carriage return is
// written the way sha256sum writes it: the line starts with "\" and those characters are escaped
// as "\\", "\n" and "\r".
std::string ChecksumLine(const ChecksumEntry& entry);
std::string ChecksumFileText(const std::vector<ChecksumEntry>& entries);

// What a checksum file lists, in its order.
struct ChecksumList {
    std::vector<ChecksumEntry> entries;  // names reduced to a name beside the checksum file
    int64_t badLines = 0;                // lines that are not "<64 hex>  <name>" (nor " *<name>")
};

// The largest checksum file read: far beyond any split's list, small enough to hold in memory.
constexpr int64_t kChecksumFileLimit = 16 * 1024 * 1024;

// Parses a checksum file's text. Digests come back in lowercase. A listed name is reduced to its
// part after the last "/", so that no entry reaches outside the checksum file's folder; "", "."
// and ".." count as bad lines. Blank lines are skipped; a CR before a line's LF is dropped (the
// file may have passed through a Windows editor).
ChecksumList ParseChecksumText(const std::string& text);

// Reads the file at path: a regular file of at most kChecksumFileLimit bytes. RunError with the
// user's message when it cannot be opened or read, is no regular file or is too large.
ChecksumList ReadChecksumFile(const std::string& path);

namespace text {
std::string ChecksumFileTooLarge(const std::string& path);
}  // namespace text

}  // namespace partivo
