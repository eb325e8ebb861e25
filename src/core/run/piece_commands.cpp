#include "core/run/piece_commands.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/io/run_error.h"
#include "core/text/messages.h"
#include "core/text/paths.h"
#include "core/text/translate.h"

extern char** environ;

namespace partivo {

namespace {

constexpr const char* kShell = "/bin/sh";
// How often the host is pumped while a command is waited for.
constexpr int kPumpMilliseconds = 50;
// A stopped command that ignores SIGTERM this long gets SIGKILL.
constexpr auto kTermGrace = std::chrono::seconds(2);
// A longer line is passed on in parts: a command's output never grows the program.
constexpr size_t kLongestLine = 64 * 1024;
// The stderr lines that a failure's message shows.
constexpr size_t kErrorLinesShown = 10;

const char* const kVariables[] = {
    "PARTIVO_PIECE=", "PARTIVO_INDEX=", "PARTIVO_COUNT=", "PARTIVO_SOURCE="};

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The program's environment without any PARTIVO_ variables of ours, with the user's own
// LANGUAGE where the program set one for its texts, then the job's.
std::vector<std::string> JobEnvironment(const PieceCommandJob& job) {
    std::vector<std::string> entries;
    const std::optional<std::string> language = UsersLanguageEntry();
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        bool ours = language && std::strncmp(*entry, "LANGUAGE=", 9) == 0;
        for (const char* variable : kVariables)
            ours = ours || std::strncmp(*entry, variable, std::strlen(variable)) == 0;
        if (!ours) entries.emplace_back(*entry);
    }
    if (language && !language->empty()) entries.push_back(*language);
    entries.push_back(kVariables[0] + job.path);
    entries.push_back(kVariables[1] + std::to_string(job.index));
    entries.push_back(kVariables[2] + std::to_string(job.count));
    entries.push_back(kVariables[3] + job.source);
    return entries;
}

// The spawn's settings, released on every way out.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

// One running command: its process (the leader of a group of its own, so that a stop reaches
// whatever it started) and the two pipes of its output.
struct PieceCommands::Child {
    PieceCommandJob job;
    pid_t pid = -1;
    int out = -1;
    int err = -1;
    std::string outPartial;
    std::string errPartial;
    std::deque<std::string> errorLines;

    ~Child() {
        CloseFd(out);
        CloseFd(err);
    }

    // Reads what the pipe holds now; false once it is closed or failed.
    bool Drain(Host& host, int& fd, bool isError) {
        char buffer[16384];
        while (fd >= 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                Add(host, buffer, static_cast<size_t>(n), isError);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return true;
            Flush(host, isError);
            CloseFd(fd);
        }
        return false;
    }
    void DrainBoth(Host& host) {
        Drain(host, out, false);
        Drain(host, err, true);
    }
    // After the command ended: what it printed last, then no more (a process it left behind may
    // keep the pipes open).
    void Close(Host& host) {
        DrainBoth(host);
        Flush(host, false);
        Flush(host, true);
        CloseFd(out);
        CloseFd(err);
    }

  private:
    void Add(Host& host, const char* data, size_t count, bool isError) {
        std::string& partial = isError ? errPartial : outPartial;
        for (size_t i = 0; i < count; ++i) {
            const char c = data[i];
            if (c == '\n' || c == '\r') {
                Emit(host, isError);
            } else {
                partial += c;
                if (partial.size() >= kLongestLine) Emit(host, isError);
            }
        }
    }
    void Flush(Host& host, bool isError) { Emit(host, isError); }
    void Emit(Host& host, bool isError) {
        std::string& partial = isError ? errPartial : outPartial;
        if (partial.empty()) return;
        std::string line;
        line.swap(partial);
        if (isError) {
            errorLines.push_back(line);
            if (errorLines.size() > kErrorLinesShown) errorLines.pop_front();
        }
        host.AddLog(line);
    }
};

PieceCommands::PieceCommands(Host& host, const PieceCommandSettings& settings)
    : host_(host), settings_(settings) {
    if (settings_.jobs < 1) settings_.jobs = 1;
}

PieceCommands::~PieceCommands() {
    // Only on a way out that did not end them (an error): nothing may keep running after the run.
    for (std::unique_ptr<Child>& child : running_) {
        try {
            EndChild(*child);
        } catch (...) {
            // The log may be gone with the run; the process is ended and reaped all the same.
        }
    }
}

bool PieceCommands::Start(const PieceCommandJob& job) {
    if (!WaitForFewerThan(settings_.jobs)) return false;

    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        throw RunError(text::PieceCommandNotStarted(job.path, errno));
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        throw RunError(text::PieceCommandNotStarted(job.path, error));
    }
    std::unique_ptr<Child> child(new Child);
    child->job = job;
    child->out = outPipe[0];
    child->err = errPipe[0];

    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, errPipe[1], STDERR_FILENO);
    // A group of its own: a stop ends the command and what it started, and the terminal's Ctrl+C
    // reaches only Partivo, which then ends it and says so.
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setflags(
        &setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The file's path travels in the environment only; "$0" names the command in sh's messages.
    std::vector<std::string> arguments = {"sh", "-c", settings_.command, "partivo-each"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = JobEnvironment(job);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const int spawned = ::posix_spawn(&child->pid, kShell, &setup.actions, &setup.attributes,
                                      argv.data(), envp.data());
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (spawned != 0) throw RunError(text::PieceCommandNotStarted(job.path, spawned));
    for (int fd : {child->out, child->err}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    host_.AddLog(text::PieceCommandRunning(FileNamePart(job.path), job.index, job.count));
    running_.push_back(std::move(child));
    return true;
}

void PieceCommands::Poll() {
    for (size_t i = 0; i < running_.size();) {
        Child& child = *running_[i];
        child.DrainBoth(host_);
        int status = 0;
        pid_t got;
        do {
            got = ::waitpid(child.pid, &status, WNOHANG);
        } while (got < 0 && errno == EINTR);
        if (got == 0) {
            ++i;
            continue;
        }
        // Out of the list before its result can raise: a failed command is over either way.
        std::unique_ptr<Child> ended = std::move(running_[i]);
        running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
        ended->Close(host_);
        // Reaped elsewhere, its status is unknown: it counts as failed, and its file stays.
        if (got != ended->pid) status = W_EXITCODE(255, 0);
        Finished(*ended, status);
    }
}

void PieceCommands::Finished(Child& child, int status) {
    const PieceCommandJob& job = child.job;
    const bool exited = WIFEXITED(status);
    const int exitCode = exited ? WEXITSTATUS(status) : -1;
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (!exited || exitCode != 0)
        throw RunError(text::PieceCommandFailed(job.path, exitCode, signal, child.errorLines));
    if (!job.deleteAfter) return;
    if (job.releaseBeforeDelete) job.releaseBeforeDelete();
    // Its bytes are elsewhere now: the room goes to the next piece. A command that moved the
    // piece away has done the deleting itself.
    if (::unlink(job.path.c_str()) == 0)
        host_.AddLog(text::PieceDeletedAfterCommand(FileNamePart(job.path)));
    else if (errno != ENOENT)
        host_.AddWarning(text::PieceNotDeleted(job.path, errno));
}

bool PieceCommands::WaitForFewerThan(int count) {
    for (;;) {
        Poll();
        if (Running() < count) return true;
        if (host_.AbortRequested()) return false;
        std::vector<pollfd> fds;
        for (const std::unique_ptr<Child>& child : running_) {
            if (child->out >= 0) fds.push_back({child->out, POLLIN, 0});
            if (child->err >= 0) fds.push_back({child->err, POLLIN, 0});
        }
        // A command's end shows as its pipes closing; one that closed them early is reaped on
        // the next round.
        if (fds.empty())
            ::usleep(kPumpMilliseconds * 1000);
        else
            ::poll(fds.data(), fds.size(), kPumpMilliseconds);
        host_.Pump();
    }
}

bool PieceCommands::WaitAll() { return WaitForFewerThan(1); }

void PieceCommands::StopAll() {
    while (!running_.empty()) {
        std::unique_ptr<Child> child = std::move(running_.front());
        running_.erase(running_.begin());
        EndChild(*child);
        host_.AddLog(text::PieceCommandStopped(FileNamePart(child->job.path)));
    }
}

void PieceCommands::EndChild(Child& child) {
    ::kill(-child.pid, SIGTERM);
    const auto termSent = std::chrono::steady_clock::now();
    bool killed = false;
    for (;;) {
        int status = 0;
        const pid_t got = ::waitpid(child.pid, &status, WNOHANG);
        if (got == child.pid || (got < 0 && errno != EINTR)) break;
        if (!killed && std::chrono::steady_clock::now() - termSent > kTermGrace) {
            ::kill(-child.pid, SIGKILL);
            killed = true;
        }
        child.DrainBoth(host_);
        ::usleep(10 * 1000);
    }
    // What the leader left behind in its group goes too.
    ::kill(-child.pid, SIGKILL);
    child.Close(host_);
}

namespace text {

std::string PieceCommandRunning(const std::string& name, int64_t index, int64_t count) {
    if (index == 0) return Tr("コマンド実行中... ") + name;
    return Fill(Tr("コマンド実行中 (%s/%s)... "), {std::to_string(index), std::to_string(count)}) +
           name;
}
std::string PieceCommandStopped(const std::string& name) {
    return Tr("コマンドを中止しました: ") + name;
}
std::string PieceDeletedAfterCommand(const std::string& name) {
    return Tr("コマンドが終わったので削除しました: ") + name;
}
std::string PieceNotDeleted(const std::string& path, int error) {
    return Fill(Tr("ファイル %s を削除できません。"), {path}) + ErrorReason(error);
}
std::string PieceCommandFailed(const std::string& path, int exitCode, int signal,
                               const std::deque<std::string>& errorLines) {
    std::string message = signal != 0
                              ? Fill(Tr("ファイル %s のコマンドがシグナル %s で終了しました。"),
                                     {path, std::to_string(signal)})
                              : Fill(Tr("ファイル %s のコマンドが終了コード %s で終わりました。"),
                                     {path, std::to_string(exitCode)});
    message += "\r\n";
    message += Tr("ファイルは残して、処理を中止しました。");
    if (!errorLines.empty()) {
        message += "\r\n";
        message += Tr("エラー出力:");
        for (const std::string& line : errorLines) message += "\r\n" + line;
    }
    return message;
}
std::string PieceCommandNotStarted(const std::string& path, int error) {
    return Fill(Tr("ファイル %s のコマンドを開始できません。"), {path}) + ErrorReason(error);
}

}  // namespace text

}  // namespace partivo
