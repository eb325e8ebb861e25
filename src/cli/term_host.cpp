/*
 * Carries a command-line run's conversation with its user. Each question with a policy consults
 * that first, then checks for a terminal, then repeats Prompt until the reply is understood. A
 * question that cannot go on may throw TermStop, which unwinds the engine call and becomes an exit
 * code in RunOnTerminal. The SIGINT handler only notes a stop; Interrupted hands that note to the
 * prompt, the engine and the exit code alike. Log lines, errors and questions clear the bar before
 * they write, and barShown_ records whether one is on the screen.
 */
#include "cli/term_host.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "core/io/file_status.h"
#include "core/io/mounts.h"
#include "core/io/run_error.h"
#include "core/io/stop_signal.h"
#include "core/io/write_all.h"
#include "core/text/ascii.h"
#include "core/text/byte_sizes.h"
#include "core/text/messages.h"
#include "core/text/translate.h"

namespace partivo {

namespace {

// Keeps the SIGINT action found by the constructor until the destructor puts it back. The process
// has one slot, so only one TermHost may live at a time.
struct sigaction previousAction;

// Runs in signal context, so it only leaves a note; the run polls it through AbortRequested.
extern "C" void OnInterrupt(int) { NoteStopSignal(); }

// Messages keep CR LF inside; a terminal wants LF.
std::string ForTerminal(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR or one
        // that ends the text stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

// The terminal shows what it can; a failed write to it changes nothing for the run.
void Show(int fd, const std::string& text) { (void)WriteAll(fd, text); }

// Blanks inside the text stay, so a folder name with spaces survives. A line of blanks comes back
// empty, which the callers take as Enter alone.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Builds the exception and leaves the throw to the caller. The usage code sets a missing flag
// apart from a run that failed.
TermStop NeedsFlag(const std::string& what, const std::string& flags) {
    return TermStop(
        what + "\n" + Fill(Tr("端末がないので確認できません。%s を指定してください。"), {flags}),
        kExitUsage);
}

// Prompt returns nothing both for Ctrl+C and for end of input; the stop note tells them apart,
// giving 130 or 1.
TermStop StoppedAtQuestion(const TermHost& host) {
    return TermStop(Tr(text::kStopped), host.Interrupted() ? kExitInterrupted : kExitFailed);
}

}  // namespace

// The match is exact, so "Yes" is refused, and policy keeps its old value when the result is
// false.
bool ParseAnswerPolicy(const std::string& text, AnswerPolicy& policy) {
    if (text == "ask")
        policy = AnswerPolicy::Ask;
    else if (text == "yes")
        policy = AnswerPolicy::Yes;
    else if (text == "no")
        policy = AnswerPolicy::No;
    else
        return false;
    return true;
}

TermHost::TermHost() : bar_(::isatty(STDERR_FILENO) == 1) {
    // An old stop must not end this run. Clearing comes before the handler is installed, since
    // clearing afterwards could wipe out a Ctrl+C that had just arrived.
    ClearStopSignal();
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a question waiting on the terminal, and an open waiting for the other end of
    // a FIFO, return at Ctrl+C. SA_RESETHAND: a second Ctrl+C ends the program even while one
    // long chunk is being copied.
    action.sa_flags = SA_RESETHAND;
    ::sigaction(SIGINT, &action, &previousAction);
}

TermHost::~TermHost() {
    ClearBar();
    ::sigaction(SIGINT, &previousAction, nullptr);
}

bool TermHost::Interrupted() const { return StopSignalArrived(); }

void TermHost::BeginProgress() {
    // No percent equals -1, so the first update of a run draws at once.
    lastPercent_ = -1;
    lastDraw_ = std::chrono::steady_clock::time_point();
}

void TermHost::EndProgress() { ClearBar(); }

void TermHost::AddLog(const std::string& line) {
    // Log and bar may share one screen line, so the bar is erased first and the text flushed
    // before a new bar can be drawn.
    ClearBar();
    std::fputs(ForTerminal(line).c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void TermHost::UpdateProgress(int64_t total, int64_t done) {
    if (!bar_) return;
    // A count can pass its total (a restore that skips a file counts it all the same); the bar
    // stays between empty and full whatever it is given.
    int percent = 100;
    // Done 50 of 200 gives 25, and a total of 0 counts as full. The product is taken in long
    // double because done * 100 could overflow int64_t for huge counts.
    if (total > 0 && done < total)
        percent = done <= 0 ? 0
                            : static_cast<int>(static_cast<long double>(done) * 100 /
                                               static_cast<long double>(total));
    const auto now = std::chrono::steady_clock::now();
    // Tiny buffers make many chunks; the bar is redrawn when its percent moves or now and then.
    if (percent == lastPercent_ && now - lastDraw_ < std::chrono::milliseconds(200)) return;
    lastPercent_ = percent;
    lastDraw_ = now;
    constexpr int kWidth = 30;
    // Integer division rounds down: 33 percent gives 990 / 100, so 9 marks and 21 dashes.
    const int filled = percent * kWidth / 100;
    std::string bar = "\r[" + std::string(static_cast<size_t>(filled), '#') +
                      std::string(static_cast<size_t>(kWidth - filled), '-') + "] ";
    char number[8];
    std::snprintf(number, sizeof number, "%3d%%", percent);
    bar += number;
    // The closing escape erases to the end of the line, or a shorter text would leave the tail of
    // the longer one before it.
    bar += "  " + FormatByteSizeJoined(done, SizePattern::TwoDecimals, " ") + " / " +
           FormatByteSizeJoined(total, SizePattern::TwoDecimals, " ") + "\033[K";
    // Text still buffered for stdout goes out ahead of the bar, which is written straight to the
    // descriptor.
    std::fflush(stdout);
    Show(STDERR_FILENO, bar);
    barShown_ = true;
}

void TermHost::ClearBar() {
    // Without a bar nothing is written, so a redirected stderr gets no escape codes from here.
    if (!barShown_) return;
    Show(STDERR_FILENO, "\r\033[K");
    barShown_ = false;
    // Makes the next update redraw even when its percent has not moved since the bar was erased.
    lastPercent_ = -1;
}

void TermHost::PrintError(const std::string& message) {
    ClearBar();
    std::fflush(stdout);
    Show(STDERR_FILENO, "partivo-cli: " + ForTerminal(message) + "\n");
}

void TermHost::ShowInputError(InputError, const std::string& message) { PrintError(message); }

bool TermHost::HasTerminal() const {
    // Opening /dev/tty fails without a controlling terminal, whatever stdin is. The descriptor is
    // only a test; Prompt opens its own.
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::optional<std::string> TermHost::Prompt(const std::string& question) {
    ClearBar();
    std::fflush(stdout);
    // Reading from /dev/tty rather than stdin lets a question be answered while stdin is a pipe or
    // a file.
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    Show(fd, ForTerminal(question));
    std::string line;
    for (;;) {
        char c;
        // One byte at a time takes nothing past the newline, so text typed ahead stays in the
        // terminal for the next question.
        const ssize_t n = ::read(fd, &c, 1);
        // A read broken off by another signal is tried again. After Ctrl+C the stop is already
        // noted, so control falls to the exit below and a half-typed line is dropped.
        if (n < 0 && errno == EINTR && !Interrupted()) continue;
        if (n <= 0) {
            // Ctrl+C or end of input: the user left the question.
            Show(fd, "\n");
            ::close(fd);
            return std::nullopt;
        }
        if (c == '\n') break;
        line += c;
    }
    ::close(fd);
    return Trim(line);
}

Answer TermHost::AskOverwrite(const std::string& path) {
    if (overwrite_ == AnswerPolicy::Yes) return Answer::Yes;
    if (overwrite_ == AnswerPolicy::No) return Answer::No;
    // Tested before asking, because Prompt also returns nothing when it has no terminal, and that
    // would pass for a cancel instead of naming the flag.
    if (!HasTerminal())
        throw NeedsFlag(Fill(Tr("%s は既に存在します。"), {path}),
                        Tr("--overwrite yes か --overwrite no"));
    for (;;) {
        const auto answer =
            Prompt(Fill(Tr("%s\r\nは既に存在します。\r\n上書きしてよろしいですか? "
                           "[y:はい/n:いいえ/a:以降すべてはい/k:以降すべていいえ/c:キャンセル] "),
                        {path}));
        // Leaving this question counts as Cancel, an answer that AskResume and AskRepair lack;
        // those two throw instead.
        if (!answer) return Answer::Cancel;
        // Case is ignored. An empty or unknown reply asks again, as there is no default.
        const std::string a = LowerAscii(*answer);
        if (a == "y" || a == "yes") return Answer::Yes;
        if (a == "n" || a == "no") return Answer::No;
        if (a == "c" || a == "cancel") return Answer::Cancel;
        // The answer for the rest of the run, as --overwrite yes or no would have given it.
        if (a == "a" || a == "all") {
            overwrite_ = AnswerPolicy::Yes;
            return Answer::Yes;
        }
        if (a == "k" || a == "keep") {
            overwrite_ = AnswerPolicy::No;
            return Answer::No;
        }
    }
}

bool TermHost::AskResume(const std::string& path) {
    if (resume_ == AnswerPolicy::Yes) return true;
    if (resume_ == AnswerPolicy::No) return false;
    if (!HasTerminal()) {
        throw NeedsFlag(Fill(Tr("%s は途中まで書かれています。"), {path}),
                        Tr("--resume yes か --resume no"));
    }
    for (;;) {
        const auto answer = Prompt(
            Fill(Tr("%s\r\nファイルサイズが小さいので\r\nレジューム(途中から再開)できます。\r\n"
                    "レジューム機能を使用しますか? [y:はい/n:いいえ] "),
                 {path}));
        // Neither answer fits a user who left: No would empty the partial piece.
        if (!answer) throw StoppedAtQuestion(*this);
        const std::string a = LowerAscii(*answer);
        if (a == "y" || a == "yes") return true;
        if (a == "n" || a == "no") return false;
    }
}

bool TermHost::AskRepair(const std::string& setPath, const std::string& damage) {
    if (repair_ == AnswerPolicy::Yes) return true;
    if (repair_ == AnswerPolicy::No) return false;
    if (!HasTerminal())
        throw NeedsFlag(damage + "\r\n" + Fill(Tr("リカバリデータ %s で修復できます。"), {setPath}),
                        Tr("--repair yes か --repair no"));
    for (;;) {
        const auto answer =
            Prompt(damage + "\r\n" +
                   Fill(Tr("リカバリデータ %s で修復してから結合しますか? [y:はい/n:いいえ] "),
                        {setPath}));
        // Leaving ends the run through TermStop, so neither repairing nor going on without repair
        // is chosen for the user.
        if (!answer) throw StoppedAtQuestion(*this);
        const std::string a = LowerAscii(*answer);
        if (a == "y" || a == "yes") return true;
        if (a == "n" || a == "no") return false;
    }
}

DiskChangeResult TermHost::ShowDiskChange(const DiskChangeRequest& request) {
    largestFiles_.Forget();  // another medium may come in at the same folder
    // A destination given without a folder lies in the current one.
    const std::string shownFolder = request.folder.empty() ? "./" : request.folder;
    // Measured here for the message without a terminal; the loop below measures again on every
    // round, since the disk or the folder may have changed.
    const std::string free =
        FormatByteSizeJoined(DriveFreeSpace(shownFolder), SizePattern::UpToTwoDecimals, " ");
    if (!HasTerminal()) {
        throw TermStop(
            Fill(Tr("保存先のディスクがいっぱいです。\n%s の空き容量 (%s) では %s (%s) "
                    "を作成できません。\n"),
                 {shownFolder, free, request.fileName, request.sizeText}) +
                fullAdvice_ +
                Tr("端末から実行すると、ディスクの取り替えや別の保存先の指定ができます。"),
            kExitFailed);
    }
    std::string folder = request.folder;  // Enter keeps it: the medium was swapped
    for (;;) {
        const std::string where = folder.empty() ? "./" : folder;
        const std::string shown =
            FormatByteSizeJoined(DriveFreeSpace(where), SizePattern::UpToTwoDecimals, " ");
        const auto answer =
            Prompt(Fill(Tr("保存先のディスクがいっぱいになりました。\r\n"
                           "ディスクを取り替えるか、別の保存先を指定してください。\r\n"
                           "  [作成するファイル] %s (%s)\r\n"
                           "  [保存先ディレクトリ] %s (空き容量 %s)\r\n"
                           "新しい保存先ディレクトリ (Enter: このまま再試行, q: 中止): "),
                        {request.fileName, request.sizeText, where, shown}));
        // A folder that is itself called q has to be typed as "./q".
        if (!answer || LowerAscii(*answer) == "q") return DiskChangeResult{};
        if (!answer->empty()) {
            if (!DirectoryExists(*answer)) {
                // This Prompt serves only as a pause. The folder keeps its last accepted value,
                // which the next round shows again.
                Prompt(Tr("有効なディレクトリではありません。(Enter) "));
                continue;
            }
            folder = *answer;
        }
        if (request.sizeOptionEnabled) {
            // The letter in parentheses is the current choice. Enter or an unknown reply keeps it,
            // and since it lives in a member, the next full disk starts from it.
            const auto same =
                Prompt(Fill(Tr("分割サイズをディスクの空き容量に合わせますか? [y/n] (%s) "),
                            {sameDiskSize_ ? "y" : "n"}));
            // Leaving here drops the folder just accepted as well.
            if (!same) return DiskChangeResult{};
            const std::string a = LowerAscii(*same);
            if (a == "y" || a == "yes") sameDiskSize_ = true;
            if (a == "n" || a == "no") sameDiskSize_ = false;
        }
        DiskChangeResult result;
        result.ok = true;
        // An untouched empty folder goes back empty; "./" was only for display and for measuring
        // the space.
        result.folder = folder;
        // A choice remembered from an earlier request must not apply to one that does not offer
        // the option.
        result.sameDiskSize = request.sizeOptionEnabled && sameDiskSize_;
        return result;
    }
}

std::optional<std::string> TermHost::AskSaveFile(const std::string& initialName) {
    // An answer set beforehand is returned as it is, even without a terminal and without looking
    // at initialName.
    if (saveAnswer_) return saveAnswer_;
    if (!HasTerminal()) throw NeedsFlag(Tr("保存するファイル名が必要です。"), saveFlag_);
    const auto answer = Prompt(Fill(Tr("保存するファイル名 [%s]: "), {initialName}));
    if (!answer) return std::nullopt;
    // Enter accepts the suggested name, whereas leaving the question returned nothing above.
    return answer->empty() ? initialName : *answer;
}

std::optional<std::string> TermHost::BrowseForFolder() {
    // Unlike the other questions, this one does not throw without a terminal; the caller sees the
    // same empty result as for a user who chose no folder.
    if (!HasTerminal()) return std::nullopt;
    for (;;) {
        const auto answer = Prompt(Tr("フォルダを選択してください。: "));
        if (!answer || answer->empty()) return std::nullopt;
        if (DirectoryExists(*answer)) return *answer;
        Prompt(Tr("有効なディレクトリではありません。(Enter) "));
    }
}

int RunOnTerminal(TermHost& host, const std::function<RunEnding()>& run) {
    // The order of the handlers matters: TermStop is a std::runtime_error, so behind the
    // std::exception handler it would lose its own exit code.
    try {
        switch (run()) {
            case RunEnding::Finished:
                return kExitOk;
            case RunEnding::Refused:
                return kExitFailed;
            case RunEnding::Stopped:
                return host.Interrupted() ? kExitInterrupted : kExitFailed;
        }
        return kExitFailed;
    } catch (const TermStop& stop) {
        host.PrintError(stop.what());
        return stop.ExitCode();
    } catch (const RunError& error) {
        if (host.Interrupted()) {
            // A stop the user asked for is logged on stdout, not reported as an error.
            host.AddLog(Tr(text::kStopped));
            return kExitInterrupted;
        }
        host.PrintError(error.what());
        return kExitFailed;
    } catch (const std::exception& error) {
        host.PrintError(error.what());
        return kExitFailed;
    }
}

// Asks the same object that ShowDiskChange resets when the medium may have changed.
int64_t TermHost::LargestFileSize(const std::string& path) { return largestFiles_.Of(path); }

}  // namespace partivo
