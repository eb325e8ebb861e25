// The restore script NAME.sh: the batch file's counterpart for Linux and macOS. A POSIX sh script
// that, when the checksum file and a SHA-256 tool are there, checks every piece against it with
// one run of the tool, joins the pieces with cat into a temporary name beside them, checks the
// result too, and only then gives it the source's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/io/checksum_file.h"
#include "core/io/header_join_line.h"

namespace partivo {

// The name between single quotes, each "'" written as '\'' : inside single quotes the shell
// expands nothing, so no name can run a command.
std::string ShellQuoted(const std::string& name);

// The script's text (UTF-8, LF). pieces are the piece names in order, targetName the restored
// file's name and checksumName the checksum file's name, all beside the script. recoverySetName,
// when not empty, is the recovery data beside them: the first comment lines say how to repair a
// piece with it. header, when above 0, is the header a split at line ends repeated at the start
// of every piece after the first: the script leaves it out of them (tail -c), and its line
// "header_bytes=N" records it for the join of the set.
std::string RestoreScriptText(const std::vector<std::string>& pieces, const std::string& targetName,
                              const std::string& checksumName,
                              const std::string& recoverySetName = std::string(),
                              int64_t header = 0);

// The script that goes with a batch path: the same folder and name with the extension ".sh".
std::string RestoreScriptPathFor(const std::string& batchPath);

}  // namespace partivo
