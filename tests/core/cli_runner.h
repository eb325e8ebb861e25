// Runs the built partivo-cli for end-to-end tests: without a controlling terminal (as from a
// script or a service), stdin from /dev/null, stdout and stderr captured.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "test_util.h"

namespace partivo::testing {

struct CliResult {
    int exitCode = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
    // Both streams, stdout first.
    std::string Output() const { return out + err; }
};

// whileRunning, when given, is called with the child's id once it runs (to send it signals).
// folder, when given, is the program's current folder (relative paths in args start there).
// The program speaks Japanese whatever the test's own locale says (LANGUAGE=ja decides before
// LC_ALL and LANG); environment, when given, replaces that: "NAME=VALUE" sets a variable,
// "NAME" alone removes it.
inline CliResult RunCli(const std::vector<std::string>& args,
                        const std::function<void(pid_t)>& whileRunning = nullptr,
                        const std::string& folder = std::string(),
                        const std::vector<std::string>& environment = {"LANGUAGE=ja"}) {
    TempDir capture;
    const std::string outPath = capture / "stdout";
    const std::string errPath = capture / "stderr";
    std::vector<std::string> all = {PARTIVO_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // no controlling terminal: /dev/tty cannot be opened
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
        for (const std::string& entry : environment) {
            const size_t equals = entry.find('=');
            if (equals == std::string::npos)
                ::unsetenv(entry.c_str());
            else
                ::setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
        }
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (whileRunning) whileRunning(pid);
    int status = 0;
    ::waitpid(pid, &status, 0);
    CliResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

// Runs partivo-cli on a terminal of its own (a pseudo-terminal), typed already waiting in its
// input as if the user had typed it ahead; what the terminal showed (the program's output and
// the echo of what was typed) and the exit code.
inline CliResult RunCliOnTerminal(const std::vector<std::string>& args, const std::string& typed) {
    std::vector<std::string> all = {PARTIVO_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    CliResult result;
    if (pid < 0) return result;
    if (!typed.empty() && ::write(master, typed.data(), typed.size()) < 0) result.err = "write";
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the program and its terminal are gone
        result.out.append(buffer, static_cast<size_t>(n));
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The same, run in folder.
inline CliResult RunCliIn(const std::string& folder, const std::vector<std::string>& args) {
    return RunCli(args, nullptr, folder);
}

}  // namespace partivo::testing
