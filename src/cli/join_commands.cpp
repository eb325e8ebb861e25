// partivo-cli join / restore: the join engine and special restore from a terminal.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/term_host.h"
#include "core/base/paths.h"
#include "core/base/sizes.h"
#include "core/join/join_engine.h"
#include "core/join/restore_engine.h"

namespace partivo {

namespace {

constexpr int64_t kMaxBuffer = 1024LL * 1024 * 1024;  // the settings page's largest, 1024 MB

const char* const kJoinHelp =
    "使い方: partivo-cli join OUT FILE... [OPTIONS]\n\n"
    "FILE... を指定した順に OUT へ結合します (＋結合)。OUT と同じ名前で拡張子を .ini にした\n"
    "結合元データファイルを作成し、restore で元のファイルに戻せます。\n"
    "  --delete-joined      結合した各ファイルを結合後に削除する\n"
    "  --no-combine-data    結合元データファイル (.ini) を作成しない\n";

const char* const kRestoreHelp =
    "使い方: partivo-cli restore DATAFILE (--into DIR | --to FILE) [OPTIONS]\n\n"
    "結合用設定ファイル DATAFILE から復元します (特殊復元)。\n"
    "  --into DIR           結合元データファイル (.ini) のとき: 元のファイルを書き出すフォルダ\n"
    "  --to FILE            分割リストファイル (REZ) のとき: 結合したファイルの保存先\n";

const char* const kCommonHelp =
    "  --buffer 1MB         一度に読み書きするサイズ (1B-1024MB)\n"
    "  --overwrite ask|yes|no  既存のファイルの上書き (ask: 端末で確認)\n"
    "  --resume ask|yes|no     小さい既存のファイルのレジューム (ask: 端末で確認)\n"
    "  --help               この説明を表示する\n"
    "\n"
    "終了コード: 0 完了, 1 エラー・中止, 2 指定の誤り, 130 Ctrl+C による中断\n";

struct Options {
    std::vector<std::string> paths;  // join: OUT then FILE...; restore: DATAFILE
    std::string into;
    std::string to;
    int64_t buffer = 1048576;
    bool deleteJoined = false;
    bool combineData = true;
    AnswerPolicy overwrite = AnswerPolicy::Ask;
    AnswerPolicy resume = AnswerPolicy::Ask;
};

struct UsageError {
    std::string message;
};

Options ParseOptions(bool join, int argc, char** argv) {
    Options options;
    bool onlyPaths = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (onlyPaths || arg == "-" || arg.empty() || arg[0] != '-') {
            options.paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyPaths = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        const auto equals = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
            hasValue = true;
        }
        auto next = [&]() -> std::string {
            if (hasValue) return value;
            if (i + 1 >= argc) throw UsageError{arg + " に値がありません。"};
            return argv[++i];
        };
        auto noValue = [&] {
            if (hasValue) throw UsageError{arg + " は値を取りません。"};
        };
        if (arg == "--buffer") {
            const std::string text = next();
            if (!ParseSizeWithUnit(text, options.buffer) || options.buffer < 1 ||
                options.buffer > kMaxBuffer)
                throw UsageError{"--buffer は 1B から 1024MB までで指定してください: " + text};
        } else if (arg == "--overwrite") {
            if (!ParseAnswerPolicy(next(), options.overwrite))
                throw UsageError{"--overwrite は ask, yes, no のどれかです。"};
        } else if (arg == "--resume") {
            if (!ParseAnswerPolicy(next(), options.resume))
                throw UsageError{"--resume は ask, yes, no のどれかです。"};
        } else if (join && arg == "--delete-joined") {
            noValue();
            options.deleteJoined = true;
        } else if (join && arg == "--no-combine-data") {
            noValue();
            options.combineData = false;
        } else if (!join && arg == "--into") {
            options.into = next();
        } else if (!join && arg == "--to") {
            options.to = next();
        } else {
            throw UsageError{"不明なオプションです: " + arg};
        }
    }
    if (join && options.paths.size() < 2)
        throw UsageError{"結合先 OUT と結合するファイルを指定してください。"};
    if (!join && options.paths.size() != 1)
        throw UsageError{"結合用設定ファイルを1つ指定してください。"};
    if (!options.into.empty() && !DirectoryExists(options.into)) {
        throw UsageError{"--into のフォルダがありません: " + options.into};
    }
    return options;
}

// The path made absolute, so that the destination's folder is known to the disk-change question.
std::string Absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return path;
        buffer.resize(buffer.size() * 2);
    }
    return IncludeTrailingSeparator(buffer.data()) + path;
}

bool WantsHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

int UsageFailure(const char* name, const std::string& message) {
    std::fprintf(stderr, "partivo-cli %s: %s\n(partivo-cli %s --help で使い方を表示します)\n", name,
                 message.c_str(), name);
    return kExitUsage;
}

// The restore folder comes from --into; without it the terminal is asked, and without a terminal
// the flag is named.
class RestoreTermHost : public TermHost {
  public:
    explicit RestoreTermHost(std::string into) : into_(std::move(into)) {}
    std::optional<std::string> BrowseForFolder() override {
        if (!into_.empty()) return into_;
        if (!TerminalAvailable()) {
            throw TermStop(
                "復元先のフォルダが必要です。\n端末がないので確認できません。--into DIR "
                "を指定してください。",
                kExitUsage);
        }
        return TermHost::BrowseForFolder();
    }

  private:
    static bool TerminalAvailable() {
        const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return false;
        ::close(fd);
        return true;
    }
    std::string into_;
};

}  // namespace

int RunJoinCommand(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        std::printf("%s%s", kJoinHelp, kCommonHelp);
        return kExitOk;
    }
    Options options;
    JoinInputs inputs;
    try {
        options = ParseOptions(true, argc, argv);
        for (size_t i = 1; i < options.paths.size(); ++i) {
            if (DirectoryExists(options.paths[i]))
                throw UsageError{"フォルダは結合できません: " + options.paths[i]};
            inputs.rows.push_back(MakeJoinRow(options.paths[i]));
        }
    } catch (const UsageError& error) {
        return UsageFailure("join", error.message);
    }
    const std::string target = Absolute(options.paths[0]);
    inputs.SaveDirectory = target;
    inputs.BufferSize = options.buffer;
    inputs.deleteInputsAfterJoin = options.deleteJoined;
    inputs.writeCombineData = options.combineData;
    TermHost host;
    host.SetOverwritePolicy(options.overwrite);
    host.SetResumePolicy(options.resume);
    host.SetSaveFileAnswer(target);
    return RunOnTerminal(host, [&] { return RunJoin(inputs, host); });
}

int RunRestoreCommand(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        std::printf("%s%s", kRestoreHelp, kCommonHelp);
        return kExitOk;
    }
    Options options;
    try {
        options = ParseOptions(false, argc, argv);
    } catch (const UsageError& error) {
        return UsageFailure("restore", error.message);
    }
    RestoreInputs inputs;
    inputs.dataFile = options.paths[0];
    inputs.BufferSize = options.buffer;
    RestoreTermHost host(options.into.empty() ? std::string() : Absolute(options.into));
    host.SetOverwritePolicy(options.overwrite);
    host.SetResumePolicy(options.resume);
    if (!options.to.empty()) host.SetSaveFileAnswer(Absolute(options.to));
    host.SetSaveFileFlag("--to FILE");
    return RunOnTerminal(host, [&] { return RunSpecialRestore(inputs, host); });
}

}  // namespace partivo
