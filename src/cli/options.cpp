/*
 * Turns a command line into plain words and calls to handlers. A command registers its flags with
 * handlers that write into its own options, then Parse walks argv once, runs the handlers as it
 * meets their flags and returns the remaining words. Handlers and parser report trouble by
 * throwing UsageError, which the command catches and passes to UsageFailure for the message and
 * exit code. WantsHelp scans the line on its own and has to come before Parse, which knows --help
 * only as an unknown flag.
 */
#include "cli/options.h"

#include <cstdio>
#include <cstring>

#include "core/text/byte_sizes.h"
#include "core/text/limits.h"
#include "core/text/translate.h"

namespace partivo::cli {

const char* const kRunOptionsHelp = TrNoop(
    "  --buffer 1MB         一度に読み書きするサイズ (1B-1024MB)\n"
    "  --overwrite ask|yes|no  既存のファイルの上書き (ask: 端末で確認)\n"
    "  --resume ask|yes|no     小さい既存のファイルのレジューム (ask: 端末で確認)\n"
    "  --help               この説明を表示する\n");

const char* const kExitCodesHelp =
    TrNoop("終了コード: 0 完了, 1 エラー・中止, 2 指定の誤り, 130 Ctrl+C による中断\n");

// The wrapper drops the string so that flags with and without a value share one handler type.
// Parse has refused a value before it gets here.
void OptionParser::Flag(const std::string& name, std::function<void()> apply) {
    options_.push_back({name, false, false, [apply](const std::string&) { apply(); }});
}

void OptionParser::Value(const std::string& name, std::function<void(const std::string&)> apply) {
    options_.push_back({name, true, false, std::move(apply)});
}

void OptionParser::OptionalNumber(const std::string& name,
                                  std::function<void(const std::string&)> apply) {
    options_.push_back({name, true, true, std::move(apply)});
}

std::vector<std::string> OptionParser::Parse(int argc, char** argv) const {
    std::vector<std::string> words;
    bool onlyWords = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone "-" and an empty argument are both shorter than two characters and count as
        // words, so callers have to check for an empty file name themselves.
        if (onlyWords || arg.size() < 2 || arg[0] != '-') {
            words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyWords = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        // The first "=" splits name from value: "--each=A=1 cmd" gives "--each" and "A=1 cmd".
        // Single-dash words are not split.
        const auto equals = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
            hasValue = true;
        }
        const Option* option = nullptr;
        for (const Option& candidate : options_) {
            if (candidate.name == arg) option = &candidate;
        }
        if (option == nullptr) throw UsageError{Tr("不明なオプションです: ") + arg};
        if (!option->takesValue && hasValue)
            throw UsageError{Fill(Tr("%s は値を取りません。"), {arg})};
        if (option->takesValue && !hasValue) {
            // True for a non-empty word of digits alone. "--recovery 2" takes the 2 and
            // "--recovery movie.avi" leaves the file as a word, but a file named 2024 right after
            // the flag would be taken as its value.
            const bool nextIsNumber =
                i + 1 < argc && argv[i + 1][0] != '\0' &&
                std::strspn(argv[i + 1], "0123456789") == std::strlen(argv[i + 1]);
            if (option->valueOptional) {
                if (nextIsNumber) value = argv[++i];
            } else {
                // The next word is taken whatever it looks like, so "--to --csv" makes "--csv" the
                // value.
                if (i + 1 >= argc) throw UsageError{Fill(Tr("%s に値がありません。"), {arg})};
                value = argv[++i];
            }
        }
        // Handlers run in command-line order: a repeated flag overwrites its earlier value, and
        // the first refused value ends the parse.
        option->apply(value);
    }
    return words;
}

// The handlers keep a reference to options, which must therefore outlive the call to Parse.
void AddRunOptions(OptionParser& parser, RunOptions& options) {
    parser.Value("--buffer", [&options](const std::string& text) {
        if (!ParseSizeWithUnit(text, options.buffer) || options.buffer < 1 ||
            options.buffer > limits::kMaxBufferBytes)
            throw UsageError{Tr("--buffer は 1B から 1024MB までで指定してください: ") + text};
    });
    parser.Value("--overwrite", [&options](const std::string& text) {
        if (!ParseAnswerPolicy(text, options.overwrite))
            throw UsageError{Tr("--overwrite は ask, yes, no のどれかです。")};
    });
    parser.Value("--resume", [&options](const std::string& text) {
        if (!ParseAnswerPolicy(text, options.resume))
            throw UsageError{Tr("--resume は ask, yes, no のどれかです。")};
    });
}

// Both ends belong to the range. Text that is no number and a number outside the range get the
// same message.
int64_t ParseRange(const std::string& flag, const std::string& text, int64_t low, int64_t high) {
    int64_t value = 0;
    if (!ParseInt64(text, value) || value < low || value > high) {
        throw UsageError{Fill(Tr("%s は %s から %s までの整数で指定してください: %s"),
                              {flag, std::to_string(low), std::to_string(high), text})};
    }
    return value;
}

// Looks at words without knowing which flags take values, so "--to --help" also asks for help.
bool WantsHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

int UsageFailure(const char* command, const std::string& message) {
    std::fprintf(stderr, Tr("partivo-cli %s: %s\n(partivo-cli %s --help で使い方を表示します)\n"),
                 command, message.c_str(), command);
    return kExitUsage;
}

bool ReadDataFileArgument(int argc, char** argv, const DataFileCommand& command, std::string& path,
                          int& exitCode) {
    if (WantsHelp(argc, argv)) {
        std::printf("%s", Tr(command.help));
        exitCode = kExitOk;
        return false;
    }
    try {
        // No flags are registered, so Parse itself refuses whatever looks like one.
        const std::vector<std::string> paths = OptionParser().Parse(argc, argv);
        if (paths.size() > 1) throw UsageError{Tr(command.oneOnly) + paths[1]};
        if (paths.empty() || paths[0].empty()) throw UsageError{Tr(command.noFile)};
        path = paths[0];
        return true;
    } catch (const UsageError& error) {
        exitCode = UsageFailure(command.name, error.message);
        return false;
    }
}

}  // namespace partivo::cli
