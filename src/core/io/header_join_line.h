// The batch line that appends the pieces after the first without the header a split at line ends
// repeated at their start: COPY /B cannot leave bytes out, so the batch runs PowerShell (on
// Windows since Windows 7) for them. The split's batch writes the line and the join reads it
// back, which is how a join of the whole set learns the header's length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace partivo {

// One line that appends the pieces (names beside the batch), each from byte header on, to the
// file target that the COPY line before it made. "%" is doubled for the command interpreter and
// "'" for PowerShell, inside whose single quotes nothing else is read.
std::string HeaderJoinLine(int64_t header, const std::string& target,
                           const std::vector<std::string>& pieces);

// The restore script's line that records the same header: this key and the number.
inline const char* const kScriptHeaderKey = "header_bytes=";

// The header, target and pieces of a line of exactly that form; false for any other line.
bool ParseHeaderJoinLine(const std::string& line, int64_t& header, std::string& target,
                         std::vector<std::string>& pieces);

}  // namespace partivo
