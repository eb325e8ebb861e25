#include "core/run/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>

extern char** environ;

namespace partivo {

namespace {

// How often the host is pumped while the child says nothing.
constexpr int kPumpMilliseconds = 50;
// A stopped child that ignores SIGTERM this long gets SIGKILL.
constexpr auto kTermGrace = std::chrono::seconds(2);
// A line longer than this is passed on in parts: the child's output never grows the program.
constexpr size_t kLongestLine = 64 * 1024;
constexpr size_t kKeptLines = 20;

bool IsExecutableFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

class Pipe {
  public:
    Pipe() {
        if (::pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool Ok() const { return fds_[0] >= 0; }
    int Read() const { return fds_[0]; }
    int Write() const { return fds_[1]; }
    void CloseRead() { Close(fds_[0]); }
    void CloseWrite() { Close(fds_[1]); }

  private:
    static void Close(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int fds_[2];
};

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

// Splits what the child printed into lines at LF and CR.
class LineSplitter {
  public:
    LineSplitter(const std::function<void(const std::string&)>& onLine,
                 std::deque<std::string>& kept)
        : onLine_(onLine), kept_(kept) {}

    void Add(const char* data, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const char c = data[i];
            if (c == '\n' || c == '\r') {
                Emit();
            } else {
                partial_ += c;
                if (partial_.size() >= kLongestLine) Emit();
            }
        }
    }
    void Finish() { Emit(); }

  private:
    void Emit() {
        if (partial_.empty()) return;
        std::string line;
        line.swap(partial_);
        kept_.push_back(line);
        if (kept_.size() > kKeptLines) kept_.pop_front();
        if (onLine_) onLine_(line);
    }
    const std::function<void(const std::string&)>& onLine_;
    std::deque<std::string>& kept_;
    std::string partial_;
};

// Waits for the child without blocking the host for long. True when it was reaped.
bool Reap(pid_t pid, int& status) {
    for (;;) {
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid) return true;
        if (got == 0) return false;
        if (errno != EINTR) return true;  // nothing left to wait for
    }
}

// Starts the command with standard input from /dev/null and standard output and error into
// output's writing end; 0, or the error posix_spawn gave.
int Spawn(const ChildCommand& command, const Pipe& output, pid_t& pid) {
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, output.Write(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, output.Write(), STDERR_FILENO);
    // The child starts with the signals a program expects, whatever this one blocks or ignores.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(command.program.c_str()));
    for (const std::string& argument : command.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return ::posix_spawn(&pid, command.program.c_str(), &setup.actions, &setup.attributes,
                         argv.data(), environ);
}

// What the child printed just before it ended, read until the pipe has no more.
void ReadToEnd(int fd, LineSplitter& lines) {
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            lines.Add(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    lines.Finish();
}

// Reads the child's output from fd (non-blocking) into lines until the child is reaped, pumping
// the host meanwhile. When the host asks for a stop, the child gets SIGTERM, then SIGKILL after
// the grace time, and stopped is set. Returns the child's wait status.
int FollowChild(Host& host, pid_t pid, int fd, LineSplitter& lines, bool& stopped) {
    bool open = true;
    bool reaped = false;
    int status = 0;
    std::chrono::steady_clock::time_point termSent;
    char buffer[16384];
    while (!reaped) {
        if (!stopped && host.AbortRequested()) {
            stopped = true;
            ::kill(pid, SIGTERM);
            termSent = std::chrono::steady_clock::now();
        }
        if (stopped && std::chrono::steady_clock::now() - termSent > kTermGrace)
            ::kill(pid, SIGKILL);
        if (open) {
            pollfd wait{fd, POLLIN, 0};
            const int ready = ::poll(&wait, 1, kPumpMilliseconds);
            if (ready > 0) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    lines.Add(buffer, static_cast<size_t>(n));
                } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                    open = false;
                    lines.Finish();
                }
            }
        } else {
            // The child closed its output but may still be working.
            ::usleep(kPumpMilliseconds * 1000);
        }
        host.Pump();
        reaped = Reap(pid, status);
    }
    if (open) ReadToEnd(fd, lines);
    return status;
}

}  // namespace

std::string FindProgram(const std::string& name) {
    if (name.empty()) return std::string();
    if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end == std::string::npos ? end : end - start);
        // An empty entry is the current folder, which a program of ours never searches.
        if (!folder.empty() && folder[0] == '/') {
            if (folder.back() != '/') folder += '/';
            if (IsExecutableFile(folder + name)) return folder + name;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return std::string();
}

ChildResult RunChild(Host& host, const ChildCommand& command,
                     const std::function<void(const std::string& line)>& onLine) {
    ChildResult result;
    Pipe output;
    if (!output.Ok()) {
        result.startError = errno;
        return result;
    }
    pid_t pid = 0;
    const int spawned = Spawn(command, output, pid);
    output.CloseWrite();
    if (spawned != 0) {
        result.startError = spawned;
        return result;
    }
    result.started = true;
    // A grandchild that keeps the pipe open must not hold the last read after the child ended.
    ::fcntl(output.Read(), F_SETFL, ::fcntl(output.Read(), F_GETFL) | O_NONBLOCK);

    std::deque<std::string> kept;
    LineSplitter lines(onLine, kept);
    const int status = FollowChild(host, pid, output.Read(), lines, result.stopped);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    // Ctrl+C reaches the child as well; it may have ended before the host saw the stop.
    if (!result.stopped && result.signal != 0 && host.AbortRequested()) result.stopped = true;
    result.lastLines.assign(kept.begin(), kept.end());
    return result;
}

}  // namespace partivo
