// Checking files against a checksum file (NAME.sha256): every listed file that lies beside it is
// hashed and compared; files that are not there are only reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/run/host.h"

namespace partivo {

struct VerifyOutcome {
    std::vector<std::string> matching;    // checked, the digest is the listed one
    std::vector<std::string> differing;   // checked, the digest differs
    std::vector<std::string> missing;     // nothing beside the checksum file: not checked
    std::vector<std::string> unreadable;  // there, but no regular file or not readable
    int64_t badLines = 0;                 // lines of the checksum file that list nothing
    // Every file there was checked and matches, at least one was checked, and every line of the
    // checksum file was read: a line that cannot be read may be a file the check never saw (a
    // checksum file cut short ends in half a line).
    bool Passed() const {
        return !matching.empty() && differing.empty() && unreadable.empty() && badLines == 0;
    }
};

// Reads the checksum file at path and checks its files in its order, with a progress display
// over the bytes of the files that are there. Each file's result is logged as it is known, and
// lines of the checksum file that list no file are counted in badLines and logged. A
// stop of the user ends the run (Stopped) with what was checked so far in outcome. A checksum
// file that cannot be read raises RunError.
RunEnding VerifyChecksumFile(const std::string& path, Host& host, VerifyOutcome& outcome);

namespace text {
std::string Verified(const std::string& name);  // "検証済み... " name
std::string DiffersFromChecksum(const std::string& name);
std::string NotCheckedMissing(const std::string& name);
std::string NotCheckedUnreadable(const std::string& name);
// The checksum file holds lines that list no file: the check cannot pass.
std::string ChecksumLinesUnread(const std::string& path, int64_t lines);
}  // namespace text

}  // namespace partivo
