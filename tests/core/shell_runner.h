// Runs a shell command line for the tests of the restore script: in a folder, its output kept.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "core/split/shell_script.h"
#include "test_util.h"

namespace partivo::testing {

// Runs a shell command line in folder; its exit code, and its output in *out when asked.
inline int Shell(const std::string& folder, const std::string& command,
                 std::string* out = nullptr) {
    const TempDir captureDir;  // its own, so that tests running side by side never share it
    const std::string capture = captureDir / "out.txt";
    const std::string line = "cd " + ShellQuoted(folder) + " && { " + command + " ; } > " +
                             ShellQuoted(capture) + " 2>&1";
    const int status = std::system(line.c_str());
    if (out != nullptr) *out = ReadFile(capture);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace partivo::testing
