// partivo-cli: the engines of Partivo from a terminal.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "core/app/config.h"
#include "core/text/translate.h"

namespace {

using partivo::Tr;
using partivo::TrNoop;

// One row serves both the usage list and the dispatch in main, so a new command needs its function
// in commands.h and a row here. The summary is only marked for translation and goes through Tr()
// when printed.
struct Command {
    const char* name;
    const char* summary;
    int (*run)(int argc, char** argv);  // argv[0] is the command's name
};

// Each command lives in its own file; the table names them.
const Command kCommands[] = {
    {"split", TrNoop("ファイルを指定したサイズで分割します (単純分割)"), partivo::RunSplitCommand},
    {"equal", TrNoop("ファイルを指定した個数に等しく分割します (等分割)"),
     partivo::RunEqualCommand},
    {"two", TrNoop("ファイルを指定したバイト位置で2つに分割します (2分割)"),
     partivo::RunTwoCommand},
    {"lines", TrNoop("テキストや CSV を行の途中で切らずに分割します (行分割)"),
     partivo::RunLinesCommand},
    {"join", TrNoop("ファイルを指定した順に1つに結合します (＋結合)"), partivo::RunJoinCommand},
    {"restore", TrNoop("結合用設定ファイルから元のファイルを復元します (特殊復元)"),
     partivo::RunRestoreCommand},
    {"verify", TrNoop("チェックサムファイル (.sha256) にあるファイルを検査します"),
     partivo::RunVerifyCommand},
    {"repair", TrNoop("リカバリデータ (.par2) で分割ファイルを検査し、欠けや壊れを修復します"),
     partivo::RunRepairCommand},
};

// The caller picks the stream: stdout when help was asked for, stderr when the usage follows an
// error. Names are padded to eight columns, so a longer one would push its summary out of line.
void PrintUsage(FILE* out) {
    std::fputs(Tr("使い方: partivo-cli COMMAND [OPTIONS]\n\nCOMMAND:\n"), out);
    for (const Command& command : kCommands) {
        if (command.name != nullptr)
            std::fprintf(out, "  %-8s %s\n", command.name, Tr(command.summary));
    }
    std::fputs(Tr("\npartivo-cli COMMAND --help で各コマンドの説明を表示します。\n"), out);
    std::fputs(Tr("partivo-cli --version でバージョンを表示します。\n"), out);
}

}  // namespace

int main(int argc, char** argv) {
    // The user's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) before any text is made.
    partivo::UseLanguage(partivo::UiLanguage::Automatic,
                         partivo::LocaleDirectory(partivo::ExecutableDirectory()));
    // argc is tested first, so argv[1] is not read when it is absent. A bare call is a usage
    // error, with exit code 2 on stderr; asking for help returns 0.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("partivo-cli (Partivo) %s\n", PARTIVO_VERSION);
        return 0;
    }
    // The command's view starts at its own name: "partivo-cli join out a" has argc 4 here, and
    // join sees argc 3 with "join" in argv[0].
    for (const Command& command : kCommands) {
        if (command.name != nullptr && std::strcmp(argv[1], command.name) == 0)
            return command.run(argc - 1, argv + 1);
    }
    // Flags placed before the command end here too, since argv[1] is looked up as a command name.
    std::fprintf(stderr, Tr("partivo-cli: 不明なコマンドです: %s\n"), argv[1]);
    PrintUsage(stderr);
    return 2;
}
