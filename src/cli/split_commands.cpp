// partivo-cli split / equal / two: the three split engines from a terminal.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/term_host.h"
#include "core/app/config.h"
#include "core/app/forecast.h"
#include "core/base/inifile.h"
#include "core/base/paths.h"
#include "core/base/sizes.h"
#include "core/sizes/cut_sizes.h"
#include "core/split/split_engine.h"

namespace partivo {

namespace {

constexpr int64_t kMaxBuffer = 1024LL * 1024 * 1024;  // the settings page's largest, 1024 MB
constexpr int64_t kMinCount = 2;                      // speCutCount2's range
constexpr int64_t kMaxCount = 100000;
constexpr int64_t kMaxExtInit = 10000;  // speExtInit's range

const char* const kCommonHelp =
    "  --to DEST.bat        バッチファイルの保存先 (分割したファイルも同じフォルダへ)\n"
    "                       省略時: 元ファイルの拡張子を .bat にしたもの\n"
    "                       フォルダを指定すると、その中に省略時の名前で\n"
    "  --ext-format 000     拡張子の書式 (0, 00, 000, 0000, 00000, 000000)\n"
    "  --ext-init 0         拡張子の初期値 (0-10000)\n"
    "  --buffer 1MB         一度に読み書きするサイズ (1B-1024MB)\n"
    "  --no-batch           復元用バッチファイルを作成しない\n"
    "  --checksum           チェックサムファイル (DEST.sha256, sha256sum -c の形式) を作成する\n"
    "  --sh-script          Linux/macOS 用の復元スクリプト (DEST.sh) を作成する\n"
    "  --delete-source      分割後に元ファイルを削除する\n"
    "  --overwrite ask|yes|no  既存のファイルの上書き (ask: 端末で確認)\n"
    "  --resume ask|yes|no     小さい既存のファイルのレジューム (ask: 端末で確認)\n"
    "  --help               この説明を表示する\n"
    "\n"
    "SIZE は整数と単位 (B, KB, MB, GB; 1KB = 1024B)。例: 650MB\n"
    "終了コード: 0 完了, 1 エラー・中止, 2 指定の誤り, 130 Ctrl+C による中断\n";

struct Options {
    std::string file;
    std::string to;
    std::string extFormat = "000";
    int64_t extInit = 0;
    int64_t buffer = 1048576;
    bool batch = true;
    bool checksum = false;
    bool script = false;
    bool deleteSource = false;
    AnswerPolicy overwrite = AnswerPolicy::Ask;
    AnswerPolicy resume = AnswerPolicy::Ask;
    // split
    std::string size;
    std::string preset;
    // equal
    std::string count;
    // two
    std::string offset;
    bool fromBack = false;
};

class UsageError {
  public:
    explicit UsageError(std::string text) : message(std::move(text)) {}
    std::string message;
};

// A whole number with an optional unit, kept apart so that a product past 64 bits reaches the
// engine, which refuses it with the program's own message.
bool ParseValueAndUnit(const std::string& text, int64_t& value, int& unit) {
    size_t end = 0;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end == 0 || !ParseInt64(text.substr(0, end), value)) return false;
    size_t u = end;
    while (u < text.size() && text[u] == ' ') ++u;
    std::string name;
    for (; u < text.size(); ++u)
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(text[u])));
    if (name.empty() || name == "B")
        unit = 0;
    else if (name == "KB" || name == "K")
        unit = 1;
    else if (name == "MB" || name == "M")
        unit = 2;
    else if (name == "GB" || name == "G")
        unit = 3;
    else
        return false;
    return true;
}

int64_t ParseRange(const std::string& flag, const std::string& text, int64_t low, int64_t high) {
    int64_t value = 0;
    if (!ParseInt64(text, value) || value < low || value > high) {
        throw UsageError(flag + " は " + std::to_string(low) + " から " + std::to_string(high) +
                         " までの整数で指定してください: " + text);
    }
    return value;
}

Options ParseOptions(SplitKind kind, int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const auto equals = arg.find('=');
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
                arg = arg.substr(0, equals);
                hasValue = true;
            }
        }
        auto next = [&]() -> std::string {
            if (hasValue) return value;
            if (i + 1 >= argc) throw UsageError(arg + " に値がありません。");
            return argv[++i];
        };
        auto noValue = [&] {
            if (hasValue) throw UsageError(arg + " は値を取りません。");
        };
        if (arg == "--to")
            options.to = next();
        else if (arg == "--ext-format")
            options.extFormat = next();
        else if (arg == "--ext-init")
            options.extInit = ParseRange(arg, next(), 0, kMaxExtInit);
        else if (arg == "--buffer") {
            const std::string text = next();
            if (!ParseSizeWithUnit(text, options.buffer) || options.buffer < 1 ||
                options.buffer > kMaxBuffer)
                throw UsageError("--buffer は 1B から 1024MB までで指定してください: " + text);
        } else if (arg == "--no-batch")
            noValue(), options.batch = false;
        else if (arg == "--checksum")
            noValue(), options.checksum = true;
        else if (arg == "--sh-script")
            noValue(), options.script = true;
        else if (arg == "--delete-source")
            noValue(), options.deleteSource = true;
        else if (arg == "--overwrite") {
            if (!ParseAnswerPolicy(next(), options.overwrite))
                throw UsageError("--overwrite は ask, yes, no のどれかです。");
        } else if (arg == "--resume") {
            if (!ParseAnswerPolicy(next(), options.resume))
                throw UsageError("--resume は ask, yes, no のどれかです。");
        } else if (kind == SplitKind::Normal && arg == "--size")
            options.size = next();
        else if (kind == SplitKind::Normal && arg == "--preset")
            options.preset = next();
        else if (kind == SplitKind::Equal && arg == "--count")
            options.count = next();
        else if (kind == SplitKind::TwoPart && arg == "--offset")
            options.offset = next();
        else if (kind == SplitKind::TwoPart && arg == "--from-back")
            noValue(), options.fromBack = true;
        else if (arg.size() > 1 && arg[0] == '-')
            throw UsageError("不明なオプションです: " + arg);
        else if (options.file.empty())
            options.file = arg;
        else
            throw UsageError("分割するファイルは1つだけ指定してください: " + arg);
    }
    bool formatKnown = false;
    for (int zeros = 1; zeros <= 6; ++zeros)
        formatKnown = formatKnown || options.extFormat == std::string(zeros, '0');
    if (!formatKnown)
        throw UsageError("--ext-format は 0, 00, 000, 0000, 00000, 000000 のどれかです。");
    if (options.file.empty()) throw UsageError("分割するファイルを指定してください。");
    return options;
}

std::string BuiltInPresetHelp();

void PrintHelp(SplitKind kind) {
    switch (kind) {
        case SplitKind::Normal:
            std::printf(
                "使い方: partivo-cli split FILE (--size SIZE | --preset N) [OPTIONS]\n\n"
                "FILE を SIZE ごとのファイルに分割します (単純分割)。\n"
                "  --size SIZE          分割サイズ\n"
                "  --preset N           分割サイズの一覧の行番号 N (0 から数える):\n"
                "%s"
                "                       7 からは cutsize.ini のユーザー定義\n",
                BuiltInPresetHelp().c_str());
            break;
        case SplitKind::Equal:
            std::printf(
                "使い方: partivo-cli equal FILE --count N [OPTIONS]\n\n"
                "FILE をサイズの差が1バイト以内の N 個のファイルに分割します (等分割)。\n"
                "  --count N            分割後のファイル数 (2-100000)\n");
            break;
        case SplitKind::TwoPart:
            std::printf(
                "使い方: partivo-cli two FILE --offset SIZE [--from-back] [OPTIONS]\n\n"
                "FILE を SIZE の位置で2つのファイルに分割します (2分割)。\n"
                "  --offset SIZE        区切りバイト数 (前から)\n"
                "  --from-back          区切りバイト数を後ろから数える\n");
            break;
    }
    std::printf("%s", kCommonHelp);
}

std::string BuiltInPresetHelp() {
    std::string lines;
    for (int i = 0; i < kBuiltInCutSizeCount; ++i) {
        lines += "                         " + std::to_string(i) + ": " + kBuiltInCutSizes[i].line +
                 "\n";
    }
    return lines;
}

bool WantsHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

// The preset list: the seven built-in lines, then the user's presets from cutsize.ini.
int64_t PresetBytes(const std::string& text) {
    IniFile ini(ConfigDirectory(ExecutableDirectory()) + "cutsize.ini");
    ini.Load();
    const std::vector<typCutSize> user = ReadUserCutSizes(ini);
    const int64_t lines = kBuiltInCutSizeCount + static_cast<int64_t>(user.size());
    int64_t line = 0;
    if (!ParseInt64(text, line) || line < 0 || line >= lines) {
        throw UsageError("--preset " + text + " はありません。0 から " + std::to_string(lines - 1) +
                         " までの行番号を指定してください。");
    }
    return PresetLineBytes(static_cast<int>(line), user);
}

SplitInputs MakeInputs(SplitKind kind, const Options& options) {
    SplitInputs inputs;
    inputs.SourceFileName = options.file;
    const std::string defaultTarget = ChangeExtension(options.file, ".bat");
    inputs.SaveDirectory = options.to.empty() ? defaultTarget : options.to;
    // A folder given as the destination receives the batch file under its default name.
    if (!options.to.empty() && (options.to.back() == '/' || DirectoryExists(options.to)))
        inputs.SaveDirectory = IncludeTrailingSeparator(options.to) + FileNamePart(defaultTarget);
    inputs.ExtFormat = options.extFormat;
    inputs.ExtInit = static_cast<int32_t>(options.extInit);
    inputs.BufferSize = options.buffer;
    inputs.deleteSourceAfterSplit = options.deleteSource;
    inputs.writeRestoreBatch = options.batch;
    inputs.writeChecksumFile = options.checksum;
    inputs.writeRestoreScript = options.script;
    if (options.batch && SameFile(inputs.SaveDirectory, inputs.SourceFileName)) {
        throw UsageError(
            "バッチファイルの保存先が分割するファイルと同じです。--to "
            "で別の名前を指定してください。");
    }
    switch (kind) {
        case SplitKind::Normal:
            if (options.size.empty() == options.preset.empty())
                throw UsageError("--size か --preset のどちらか1つを指定してください。");
            if (!options.size.empty()) {
                if (!ParseSizeWithUnit(options.size, inputs.PieceSize))
                    throw UsageError("--size は整数と単位 (B, KB, MB, GB) で指定してください: " +
                                     options.size);
            } else {
                inputs.PieceSize = PresetBytes(options.preset);
            }
            break;
        case SplitKind::Equal:
            if (options.count.empty()) throw UsageError("--count を指定してください。");
            inputs.CutCount = ParseRange("--count", options.count, kMinCount, kMaxCount);
            break;
        case SplitKind::TwoPart: {
            if (options.offset.empty()) throw UsageError("--offset を指定してください。");
            if (!ParseValueAndUnit(options.offset, inputs.CutSize, inputs.CutUnit) ||
                inputs.CutSize < 1)
                throw UsageError(
                    "--offset は1以上の整数と単位 (B, KB, MB, GB) で指定してください: " +
                    options.offset);
            inputs.FromBack = options.fromBack;
            inputs.PieceSize = CutHurfFirstSize(GetFileSize64(options.file), inputs.CutSize,
                                                inputs.CutUnit, inputs.FromBack);
            break;
        }
    }
    return inputs;
}

int RunSplitKind(SplitKind kind, const char* name, int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        PrintHelp(kind);
        return kExitOk;
    }
    SplitInputs inputs;
    Options options;
    try {
        options = ParseOptions(kind, argc, argv);
        inputs = MakeInputs(kind, options);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "partivo-cli %s: %s\n(partivo-cli %s --help で使い方を表示します)\n",
                     name, error.message.c_str(), name);
        return kExitUsage;
    }
    TermHost host;
    host.SetOverwritePolicy(options.overwrite);
    host.SetResumePolicy(options.resume);
    return RunOnTerminal(host, [&] {
        SplitRun run(kind, inputs, host);
        return run.Run();
    });
}

}  // namespace

int RunSplitCommand(int argc, char** argv) {
    return RunSplitKind(SplitKind::Normal, "split", argc, argv);
}
int RunEqualCommand(int argc, char** argv) {
    return RunSplitKind(SplitKind::Equal, "equal", argc, argv);
}
int RunTwoCommand(int argc, char** argv) {
    return RunSplitKind(SplitKind::TwoPart, "two", argc, argv);
}

}  // namespace partivo
