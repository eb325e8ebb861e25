// Programs that Partivo runs to do a job they were made for (par2 for recovery volumes): started
// with an argument vector, never through a shell, their output read line by line while the run's
// host keeps its window alive and its stop button working.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/run/host.h"

namespace partivo {

// The program's path found on PATH (a name with a "/" is taken as it is), or "" when there is no
// such executable file.
std::string FindProgram(const std::string& name);

struct ChildCommand {
    std::string program;                 // a path, as FindProgram gives it
    std::vector<std::string> arguments;  // argv[1] onwards
};

struct ChildResult {
    bool stopped = false;  // the user stopped the run: the child was ended
    bool started = false;  // false: it could not be started (startError says why)
    int startError = 0;    // errno of the failed start
    int exitCode = -1;     // the exit status, when it exited
    int signal = 0;        // the signal that ended it, when one did
    // Its last lines (stdout and stderr together), for the message of a failure.
    std::vector<std::string> lastLines;

    bool Succeeded() const { return started && !stopped && signal == 0 && exitCode == 0; }
};

// Runs the command with standard input from /dev/null and standard output and error into one
// pipe. Every line it prints (ended by LF or by CR, as progress counters are) goes to onLine as
// it arrives. Meanwhile the host is pumped a few times a second; when it asks for a stop, the
// child gets SIGTERM (SIGKILL if it is still there two seconds later), is waited for, and the
// result says stopped. A child ended by a signal after the user's stop (Ctrl+C reaches the whole
// process group) counts as stopped too.
ChildResult RunChild(Host& host, const ChildCommand& command,
                     const std::function<void(const std::string& line)>& onLine);

}  // namespace partivo
