// partivo-cli repair: the pieces of a recovery set checked and repaired where they lie, by par2.
#include <string>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/term_host.h"
#include "core/recovery/recovery_set.h"
#include "core/text/translate.h"

namespace partivo {

namespace {

const char* const kRepairHelp = TrNoop(
    "使い方: partivo-cli repair NAME.par2\n\n"
    "リカバリデータ NAME.par2 (分割時に --recovery で作成) で、同じフォルダにある分割ファイルを\n"
    "検査し、欠けているファイルや壊れているファイルをその場で修復します (par2 を使います)。\n"
    "壊れていたファイルは NAME.001.1 のような名前で残ります。\n"
    "  --help               この説明を表示する\n"
    "\n"
    "終了コード: 0 すべて正常・すべて修復した, 1 修復できない・エラー,\n"
    "            2 指定の誤り, 130 Ctrl+C による中断\n");

// The texts are only marked here; ReadDataFileArgument translates them. oneOnly ends in a colon
// because the second file's name is appended to it.
const cli::DataFileCommand kRepairCommand{"repair", kRepairHelp,
                                          TrNoop("リカバリデータは1つだけ指定してください: "),
                                          TrNoop("リカバリデータ (.par2) を指定してください。")};

}  // namespace

int RunRepairCommand(int argc, char** argv) {
    std::string path;
    int exitCode = kExitOk;
    if (!cli::ReadDataFileArgument(argc, argv, kRepairCommand, path, exitCode)) return exitCode;

    TermHost host;
    SetCheck check;
    // The progress scope lives inside the lambda, so it has ended before the tally below is
    // logged. The result comes back through check, since the lambda returns only a code.
    const int code = RunOnTerminal(host, [&] {
        ProgressScope progress(host);
        return CheckRecoverySet(host, path, true, check);
    });
    // A run that did not finish keeps its own code and prints no tally.
    if (code != kExitOk) return code;
    // Missing and damaged pieces share the last number: five whole, one repaired, one missing and
    // one damaged print as 5, 1 and 2.
    host.AddLog(Fill(Tr("正常: %s, 修復: %s, 修復できない: %s"),
                     {std::to_string(check.Named(PieceState::Whole).size()),
                      std::to_string(check.Named(PieceState::Repaired).size()),
                      std::to_string(check.Named(PieceState::Missing).size() +
                                     check.Named(PieceState::Damaged).size())}));
    // A finished run is not yet success; the state of the pieces decides between kExitOk and
    // kExitFailed.
    if (check.AllWhole()) return kExitOk;
    // The reason again on stderr, where a script looks for the error.
    host.PrintError(text::RepairImpossible(check.blocksMissing));
    return kExitFailed;
}

}  // namespace partivo
