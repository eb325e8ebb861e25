// Checking files against a checksum file (NAME.sha256): every listed file that lies beside it is
// hashed and compared; files that are not there are only reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/host.h"

namespace partivo {

struct VerifyOutcome {
    std::vector<std::string> matching;    // checked, the digest is the listed one
    std::vector<std::string> differing;   // checked, the digest differs
    std::vector<std::string> missing;     // nothing beside the checksum file: not checked
    std::vector<std::string> unreadable;  // there, but no regular file or not readable
    int64_t badLines = 0;                 // lines of the checksum file that list nothing
    // Every file there was checked and matches, and at least one was checked.
    bool Passed() const { return !matching.empty() && differing.empty() && unreadable.empty(); }
};

// Reads the checksum file at path and checks its files in its order, with a progress display
// over the bytes of the files that are there. Each file's result is logged as it is known. A
// stop of the user ends the run (Stopped) with what was checked so far in outcome. A checksum
// file that cannot be read raises RunError.
RunEnding VerifyChecksumFile(const std::string& path, Host& host, VerifyOutcome& outcome);

namespace text {
std::string Verified(const std::string& name);  // "検証済み... " name
std::string DiffersFromChecksum(const std::string& name);
std::string NotCheckedMissing(const std::string& name);
std::string NotCheckedUnreadable(const std::string& name);
}  // namespace text

}  // namespace partivo
