// partivo-cli split / equal / two / lines: the split engines from a terminal.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/term_host.h"
#include "core/app/config.h"
#include "core/io/file_status.h"
#include "core/io/inifile.h"
#include "core/presets/cut_sizes.h"
#include "core/split/piece_math.h"
#include "core/split/split_engine.h"
#include "core/text/byte_sizes.h"
#include "core/text/limits.h"
#include "core/text/paths.h"
#include "core/text/translate.h"

namespace partivo {

namespace {

using cli::UsageError;

// The flags that the four split commands share. PrintHelp puts this after the part that belongs to
// one command, so a flag registered for a single kind is described there instead.
const char* const kSplitHelp = TrNoop(
    "  --to DEST.bat        バッチファイルの保存先 (分割したファイルも同じフォルダへ)\n"
    "                       省略時: 元ファイルの拡張子を .bat にしたもの\n"
    "                       フォルダを指定すると、その中に省略時の名前で\n"
    "  --ext-format 000     拡張子の書式 (0, 00, 000, 0000, 00000, 000000)\n"
    "  --ext-init 0         拡張子の初期値 (0-10000)\n"
    "  --keep-extension     元ファイルの拡張子を残す (movie.avi.001, movie.avi.002, ...)\n"
    "                       初期値が 0 のときは 001 から\n"
    "  --no-batch           復元用バッチファイルを作成しない\n"
    "  --checksum           チェックサムファイル (DEST.sha256, sha256sum -c の形式) を作成する\n"
    "  --sh-script          Linux/macOS 用の復元スクリプト (DEST.sh) を作成する\n"
    "  --recovery [N]       リカバリデータ (DEST.par2 など、par2 で作成) も作成する。欠けたり\n"
    "                       壊れたりした分割ファイルを N 個 (1-9, 省略時 1) まで修復できる\n"
    "  --delete-source      分割後に元ファイルを削除する\n"
    "  --each 'COMMAND'     分割ファイルが1つできるごとに /bin/sh -c で COMMAND を実行する。\n"
    "                       ファイルは環境変数で渡す: PARTIVO_PIECE (パス), PARTIVO_INDEX\n"
    "                       (1 から), PARTIVO_COUNT (個数), PARTIVO_SOURCE (元ファイル)。\n"
    "                       最後にバッチファイル・.sh・.sha256 も PARTIVO_INDEX=0 で渡す。\n"
    "                       次のファイルを書く間に実行し、失敗 (0 以外で終了) で中止する\n"
    "                       例: --each 'cp \"$PARTIVO_PIECE\" /mnt/usb/'\n"
    "  --each-jobs N        同時に実行するコマンドの数 (1-16, 省略時 1)\n"
    "  --each-then-delete   コマンドが 0 で終了した分割ファイルを削除する\n"
    "                       (--recovery とは併用できない)\n");

// Printed for all four kinds, after the run options, because --buffer takes a size too.
const char* const kSizeHelp = TrNoop("SIZE は整数と単位 (B, KB, MB, GB; 1KB = 1024B)。例: 650MB\n");

// Filled by ParseOptions and turned into SplitInputs by MakeInputs. The fields that say where to
// cut stay as text, with empty meaning not given, because their rules depend on the kind: --count
// starts at 1 for lines but at limits::kMinPieceCount for equal.
struct Options {
    std::string file;
    std::string to;
    std::string extFormat = limits::kExtFormats[limits::kDefaultExtFormat];
    int64_t extInit = 0;
    bool keepExtension = false;
    bool batch = true;
    bool checksum = false;
    bool script = false;
    bool deleteSource = false;
    // 0 means no recovery data; the flag without a number sets 1.
    int64_t recovery = 0;
    std::string each;
    bool eachGiven = false;
    // The default doubles as "not given" in the check at the end of ParseOptions.
    int64_t eachJobs = 1;
    bool eachThenDelete = false;
    cli::RunOptions run;
    // split
    std::string size;
    std::string preset;
    // equal
    std::string count;
    // two
    std::string offset;
    bool fromBack = false;
    // lines: one of size, lineCount and count, and the CSV and header options
    std::string lineCount;
    bool csv = false;
    bool header = false;
};

// Registers the shared flags, then those of the kind, and parses. Values with a fixed range are
// checked in their handlers, while rules that join two flags wait until Parse is done, so the
// order of flags on the command line does not matter. Throws UsageError for the caller to report.
Options ParseOptions(SplitKind kind, int argc, char** argv) {
    Options options;
    cli::OptionParser parser;
    parser.Value("--to", [&](const std::string& value) { options.to = value; });
    parser.Value("--ext-format", [&](const std::string& value) {
        if (!limits::IsExtFormat(value))
            throw UsageError{Tr("--ext-format は 0, 00, 000, 0000, 00000, 000000 のどれかです。")};
        options.extFormat = value;
    });
    parser.Value("--ext-init", [&](const std::string& value) {
        options.extInit =
            cli::ParseRange("--ext-init", value, limits::kMinExtInit, limits::kMaxExtInit);
    });
    parser.Flag("--keep-extension", [&] { options.keepExtension = true; });
    parser.Flag("--no-batch", [&] { options.batch = false; });
    parser.Flag("--checksum", [&] { options.checksum = true; });
    parser.Flag("--sh-script", [&] { options.script = true; });
    parser.Flag("--delete-source", [&] { options.deleteSource = true; });
    // Parse passes an empty string when no number follows, which stands for one piece.
    // "--recovery=" ends up the same way.
    parser.OptionalNumber("--recovery", [&](const std::string& value) {
        options.recovery = value.empty()
                               ? 1
                               : cli::ParseRange("--recovery", value, limits::kMinRecoveryPieces,
                                                 limits::kMaxRecoveryPieces);
    });
    parser.Value("--each", [&](const std::string& value) {
        // Refused here because an empty command would otherwise look like no command at all in
        // SplitInputs.
        if (value.empty()) throw UsageError{Tr("--each のコマンドが空です。")};
        options.each = value;
        options.eachGiven = true;
    });
    parser.Value("--each-jobs", [&](const std::string& value) {
        options.eachJobs = cli::ParseRange("--each-jobs", value, 1, 16);
    });
    parser.Flag("--each-then-delete", [&] { options.eachThenDelete = true; });
    cli::AddRunOptions(parser, options.run);
    // A flag of another kind stays unregistered, so "equal FILE --size 1MB" fails as an unknown
    // option instead of being ignored.
    switch (kind) {
        case SplitKind::Normal:
            parser.Value("--size", [&](const std::string& value) { options.size = value; });
            parser.Value("--preset", [&](const std::string& value) { options.preset = value; });
            break;
        case SplitKind::Equal:
            parser.Value("--count", [&](const std::string& value) { options.count = value; });
            break;
        case SplitKind::TwoPart:
            parser.Value("--offset", [&](const std::string& value) { options.offset = value; });
            parser.Flag("--from-back", [&] { options.fromBack = true; });
            break;
        case SplitKind::Lines:
            parser.Value("--size", [&](const std::string& value) { options.size = value; });
            parser.Value("--lines", [&](const std::string& value) { options.lineCount = value; });
            parser.Value("--count", [&](const std::string& value) { options.count = value; });
            parser.Flag("--csv", [&] { options.csv = true; });
            parser.Flag("--header", [&] { options.header = true; });
            break;
    }
    const std::vector<std::string> files = parser.Parse(argc, argv);
    // Tested before the empty case so that the message can name the second file.
    if (files.size() > 1)
        throw UsageError{Tr("分割するファイルは1つだけ指定してください: ") + files[1]};
    if (files.empty() || files[0].empty())
        throw UsageError{Tr("分割するファイルを指定してください。")};
    options.file = files[0];
    // "--each-jobs 1" without --each passes, since it equals the default; "--each-jobs 2" is
    // refused.
    if ((options.eachThenDelete || options.eachJobs != 1) && !options.eachGiven)
        throw UsageError{
            Tr("--each-then-delete と --each-jobs は --each と一緒に指定してください。")};
    // Recovery data is made from every piece at the end: a piece deleted on the way is missing.
    if (options.eachThenDelete && options.recovery > 0)
        throw UsageError{Tr("--each-then-delete と --recovery は一緒に指定できません。")};
    return options;
}

// Declared ahead because PrintHelp inserts the list into the text for split.
std::string BuiltInPresetHelp();

// Prints the part for the kind first, then the shared flags, the run options, the size units and
// the exit codes.
void PrintHelp(SplitKind kind) {
    switch (kind) {
        case SplitKind::Normal:
            // This text is a printf format, so a translation has to keep its single %s and double
            // a literal percent sign. The other kinds go through fputs, where a percent sign
            // stands for itself.
            std::printf(Tr("使い方: partivo-cli split FILE (--size SIZE | --preset N) [OPTIONS]\n\n"
                           "FILE を SIZE ごとのファイルに分割します (単純分割)。\n"
                           "  --size SIZE          分割サイズ\n"
                           "  --preset N           分割サイズの一覧の行番号 N (0 から数える):\n"
                           "%s"
                           "                       7 からは cutsize.ini のユーザー定義\n"),
                        BuiltInPresetHelp().c_str());
            break;
        case SplitKind::Equal:
            std::fputs(Tr("使い方: partivo-cli equal FILE --count N [OPTIONS]\n\n"
                          "FILE をサイズの差が1バイト以内の N 個のファイルに分割します (等分割)。\n"
                          "  --count N            分割後のファイル数 (2-100000)\n"),
                       stdout);
            break;
        case SplitKind::TwoPart:
            std::fputs(Tr("使い方: partivo-cli two FILE --offset SIZE [--from-back] [OPTIONS]\n\n"
                          "FILE を SIZE の位置で2つのファイルに分割します (2分割)。\n"
                          "  --offset SIZE        区切りバイト数 (前から)\n"
                          "  --from-back          区切りバイト数を後ろから数える\n"),
                       stdout);
            break;
        case SplitKind::Lines:
            std::fputs(
                Tr("使い方: partivo-cli lines FILE (--size SIZE | --lines N | --count N) [--csv]\n"
                   "                          [--header] [OPTIONS]\n\n"
                   "FILE を行の途中で切らずに分割します (行分割)。\n"
                   "行は改行 (LF, CR LF) の後で区切ります。\n"
                   "  --size SIZE          SIZE 以下ずつ、行の区切りで分割する。\n"
                   "                       SIZE より長い行は SIZE で区切る (ログに行番号と長さ)\n"
                   "  --lines N            N 行ごとに分割する (--header では見出し行のほかに N "
                   "行)\n"
                   "  --count N            行の区切りでほぼ等しい N 個 (1-100000) に分割する\n"
                   "  --csv                CSV のレコードで数える。引用符 (\") の中の改行は\n"
                   "                       区切りにしない\n"
                   "  --header             先頭行 (CSV では最初のレコード、UTF-8 の BOM も) を\n"
                   "                       各ファイルに付ける。分割サイズに含める。\n"
                   "                       結合・バッチファイル・復元スクリプトは2個目からの\n"
                   "                       先頭行を除いてつなぐ\n"
                   "UTF-16 のテキストは分割しません (UTF-8 に変換してください)。\n"),
                stdout);
            break;
    }
    std::printf("%s%s\n%s%s", Tr(kSplitHelp), Tr(cli::kRunOptionsHelp), Tr(kSizeHelp),
                Tr(cli::kExitCodesHelp));
}

// Numbers the lines from 0, the way PresetBytes counts them, so the printed number can be typed
// after --preset.
std::string BuiltInPresetHelp() {
    std::string lines;
    for (int i = 0; i < kBuiltInCutSizeCount; ++i) {
        lines += "                         " + std::to_string(i) + ": " +
                 Tr(kBuiltInCutSizes[i].line) + "\n";
    }
    return lines;
}

// The preset list: the seven built-in lines, then the user's presets from cutsize.ini.
int64_t PresetBytes(const std::string& text) {
    // cutsize.ini is read again at each call, so a preset number refers to the file as it is when
    // the command starts.
    IniFile ini(ConfigDirectory(ExecutableDirectory()) + "cutsize.ini");
    ini.Load();
    const std::vector<typCutSize> user = ReadUserCutSizes(ini);
    // User presets follow the built-in lines without a gap: with seven built-in lines and three
    // user presets the valid numbers run from 0 to 9, and 7 is the first user preset.
    const int64_t lines = kBuiltInCutSizeCount + static_cast<int64_t>(user.size());
    int64_t line = 0;
    if (!ParseInt64(text, line) || line < 0 || line >= lines) {
        throw UsageError{
            Fill(Tr("--preset %s はありません。0 から %s までの行番号を指定してください。"),
                 {text, std::to_string(lines - 1)})};
    }
    // The range check comes first, so the cast to int works on a number within the list.
    return PresetLineBytes(static_cast<int>(line), user);
}

// Sets the mode and the one number that goes with it: a size in pieceSize, a number of lines in
// lines.lineCount or a number of pieces in pieceCount. The other two keep the defaults of
// SplitInputs.
void MakeLineInputs(const Options& options, SplitInputs& inputs) {
    LineSplitSettings& lines = inputs.lines;
    const int given = (options.size.empty() ? 0 : 1) + (options.lineCount.empty() ? 0 : 1) +
                      (options.count.empty() ? 0 : 1);
    if (given != 1)
        throw UsageError{Tr("--size, --lines, --count のどれか1つを指定してください。")};
    if (!options.size.empty()) {
        lines.mode = LineSplitMode::UnderSize;
        if (!ParseSizeWithUnit(options.size, inputs.pieceSize) || inputs.pieceSize < 1)
            throw UsageError{Tr("--size は1以上の整数と単位 (B, KB, MB, GB) で指定してください: ") +
                             options.size};
    } else if (!options.lineCount.empty()) {
        lines.mode = LineSplitMode::LineCount;
        // The upper end is the largest int64_t, so only zero, negative numbers and text that does
        // not parse are refused.
        lines.lineCount = cli::ParseRange("--lines", options.lineCount, 1, INT64_MAX);
    } else {
        lines.mode = LineSplitMode::Equal;
        // One piece is allowed here, unlike in the equal command, which has its own lower limit.
        inputs.pieceCount = cli::ParseRange("--count", options.count, 1, limits::kMaxPieceCount);
    }
    lines.csv = options.csv;
    lines.header = options.header;
}

// Checks what ParseOptions could not, since it needs the disk or the kind's own rules, and copies
// the rest. The destination is settled first because the comparison with the source depends on it.
// Throws UsageError, so nothing has been split when a value is refused.
SplitInputs MakeInputs(SplitKind kind, const Options& options) {
    SplitInputs inputs;
    inputs.sourceFileName = options.file;
    // The default lies beside the source: /data/movie.avi gives /data/movie.bat.
    const std::string defaultTarget = ChangeExtension(options.file, ".bat");
    // For movie.avi, "--to /mnt/usb/" becomes /mnt/usb/movie.bat. A trailing slash is enough to
    // mean a folder; without one, the folder has to exist, or the text is taken as the file's
    // name.
    inputs.batchPath = options.to.empty() ? defaultTarget : options.to;
    // A folder given as the destination receives the batch file under its default name.
    if (!options.to.empty() && (options.to.back() == '/' || DirectoryExists(options.to)))
        inputs.batchPath = WithTrailingSlash(options.to) + FileNamePart(defaultTarget);
    inputs.extFormat = options.extFormat;
    inputs.extInit = static_cast<int32_t>(options.extInit);
    inputs.keepExtension = options.keepExtension;
    inputs.bufferSize = options.run.buffer;
    inputs.deleteSourceAfterSplit = options.deleteSource;
    inputs.writeRestoreBatch = options.batch;
    inputs.writeChecksumFile = options.checksum;
    inputs.writeRestoreScript = options.script;
    inputs.recoveryPieces = static_cast<int>(options.recovery);
    inputs.eachPiece.command = options.each;
    inputs.eachPiece.jobs = static_cast<int>(options.eachJobs);
    inputs.eachPiece.deleteAfter = options.eachThenDelete;
    // Splitting movie.bat without --to would put the batch file over its own source. With
    // --no-batch that file is not written, so the same path is accepted.
    if (options.batch && SameFile(inputs.batchPath, inputs.sourceFileName)) {
        throw UsageError{
            Tr("バッチファイルの保存先が分割するファイルと同じです。--to "
               "で別の名前を指定してください。")};
    }
    switch (kind) {
        case SplitKind::Normal:
            // The two sides are equal when both flags are missing and when both are given, so one
            // test covers both errors.
            if (options.size.empty() == options.preset.empty())
                throw UsageError{Tr("--size か --preset のどちらか1つを指定してください。")};
            if (!options.size.empty()) {
                if (!ParseSizeWithUnit(options.size, inputs.pieceSize))
                    throw UsageError{
                        Tr("--size は整数と単位 (B, KB, MB, GB) で指定してください: ") +
                        options.size};
            } else {
                // The preset is looked up here and not while parsing, so cutsize.ini is read only
                // once the rest of the line has been accepted.
                inputs.pieceSize = PresetBytes(options.preset);
            }
            break;
        case SplitKind::Equal:
            if (options.count.empty()) throw UsageError{Tr("--count を指定してください。")};
            // The message of ParseRange names the flag and both limits, so the text needs no check
            // of its own.
            inputs.pieceCount = cli::ParseRange("--count", options.count, limits::kMinPieceCount,
                                                limits::kMaxPieceCount);
            break;
        case SplitKind::TwoPart: {
            if (options.offset.empty()) throw UsageError{Tr("--offset を指定してください。")};
            // Number and unit are kept apart because SplitInputs carries both, next to the byte
            // size worked out below.
            if (!ParseValueAndUnit(options.offset, inputs.cutSize, inputs.cutUnit) ||
                inputs.cutSize < 1)
                throw UsageError{
                    Tr("--offset は1以上の整数と単位 (B, KB, MB, GB) で指定してください: ") +
                    options.offset};
            inputs.fromBack = options.fromBack;
            // Turns the offset into the size of the first piece. An offset counted from the back
            // depends on the length of the file, so that is read here, before the engine runs.
            inputs.pieceSize = CutHurfFirstSize(GetFileSize64(options.file), inputs.cutSize,
                                                inputs.cutUnit, inputs.fromBack);
            break;
        }
        case SplitKind::Lines:
            MakeLineInputs(options, inputs);
            break;
    }
    return inputs;
}

// The common path of the four split commands: help, parsing, inputs, host, run. The name appears
// only in usage errors, while the kind decides flags, help text and engine.
int RunSplitKind(SplitKind kind, const char* name, int argc, char** argv) {
    if (cli::WantsHelp(argc, argv)) {
        PrintHelp(kind);
        return kExitOk;
    }
    // Declared before the try block because the host setup and the run below still need both.
    SplitInputs inputs;
    Options options;
    try {
        // Both steps throw UsageError and share one handler. MakeInputs relies on ParseOptions
        // having made sure of a non-empty file name.
        options = ParseOptions(kind, argc, argv);
        inputs = MakeInputs(kind, options);
    } catch (const UsageError& error) {
        return cli::UsageFailure(name, error.message);
    }
    TermHost host;
    host.SetOverwritePolicy(options.run.overwrite);
    host.SetResumePolicy(options.run.resume);
    host.SetFullDestinationAdvice(Tr("空きのある保存先を --to で指定してください。"));
    // SplitRun is built inside the lambda, so its constructor runs under RunOnTerminal as well as
    // Run(). The references to inputs and host hold because RunOnTerminal returns before this
    // function does.
    return RunOnTerminal(host, [&] {
        SplitRun run(kind, inputs, host);
        return run.Run();
    });
}

}  // namespace

// The name passed on must match the row in main.cpp's table, since usage errors tell the user to
// type it with --help.
int RunSplitCommand(int argc, char** argv) {
    return RunSplitKind(SplitKind::Normal, "split", argc, argv);
}
int RunEqualCommand(int argc, char** argv) {
    return RunSplitKind(SplitKind::Equal, "equal", argc, argv);
}
int RunTwoCommand(int argc, char** argv) {
    return RunSplitKind(SplitKind::TwoPart, "two", argc, argv);
}
// Of the four kinds, this one hands its cutting flags to MakeLineInputs, where --size, --lines and
// --count exclude one another.
int RunLinesCommand(int argc, char** argv) {
    return RunSplitKind(SplitKind::Lines, "lines", argc, argv);
}

}  // namespace partivo
