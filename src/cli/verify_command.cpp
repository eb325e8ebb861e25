// partivo-cli verify: the files of a checksum file (NAME.sha256) checked where they lie.
#include <string>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/term_host.h"
#include "core/join/checksum_verify.h"
#include "core/text/translate.h"

namespace partivo {

namespace {

const char* const kVerifyHelp = TrNoop(
    "使い方: partivo-cli verify NAME.sha256\n\n"
    "チェックサムファイル NAME.sha256 にあるファイルのうち、同じフォルダにあるものを検査します。\n"
    "ないファイルは「検査していません」と表示し、失敗にはしません (結合の前に分割ファイル\n"
    "だけを検査できます)。\n"
    "  --help               この説明を表示する\n"
    "\n"
    "終了コード: 0 1つ以上検査してすべて一致, 1 一致しないファイル・読み込めないファイルや\n"
    "            チェックサムファイルに読み取れない行がある・検査したファイルがない・エラー,\n"
    "            2 指定の誤り, 130 Ctrl+C による中断\n");

const cli::DataFileCommand kVerifyCommand{"verify", kVerifyHelp,
                                          TrNoop("チェックサムファイルは1つだけ指定してください: "),
                                          TrNoop("チェックサムファイルを指定してください。")};

}  // namespace

int RunVerifyCommand(int argc, char** argv) {
    std::string path;
    int exitCode = kExitOk;
    if (!cli::ReadDataFileArgument(argc, argv, kVerifyCommand, path, exitCode)) return exitCode;

    TermHost host;
    VerifyOutcome outcome;
    const int code = RunOnTerminal(host, [&] { return VerifyChecksumFile(path, host, outcome); });
    if (code != kExitOk) return code;

    host.AddLog(
        Fill(Tr("一致: %s, 不一致: %s, 検査していない: %s"),
             {std::to_string(outcome.matching.size()), std::to_string(outcome.differing.size()),
              std::to_string(outcome.missing.size() + outcome.unreadable.size())}));
    // A line that lists no file may be one the check never saw: a checksum file cut short ends
    // in half a line, and the files of the lines after it were never listed at all.
    if (outcome.badLines > 0) host.PrintError(text::ChecksumLinesUnread(path, outcome.badLines));
    if (outcome.Passed()) return kExitOk;
    if (outcome.matching.empty() && outcome.differing.empty())
        host.PrintError(Tr("検査できたファイルがありません。"));
    return kExitFailed;
}

}  // namespace partivo
