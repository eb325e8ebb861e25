// partivo-cli join / restore: the join engine and special restore from a terminal.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/term_host.h"
#include "core/io/file_status.h"
#include "core/join/join_engine.h"
#include "core/join/unjoin.h"
#include "core/text/byte_sizes.h"
#include "core/text/paths.h"
#include "core/text/translate.h"

namespace partivo {

namespace {

using cli::UsageError;

// TrNoop only marks the text. RunJoinCommand passes it through Tr() when it prints, because main
// picks the language after constants like this one are initialised.
const char* const kJoinHelp = TrNoop(
    "使い方: partivo-cli join OUT FILE... [OPTIONS]\n\n"
    "FILE... を指定した順に OUT へ結合します (＋結合)。OUT と同じ名前で拡張子を .ini にした\n"
    "結合元データファイルを作成し、restore で元のファイルに戻せます。\n"
    "  --delete-joined      結合した各ファイルを結合後に削除する\n"
    "  --no-combine-data    結合元データファイル (.ini) を作成しない\n"
    "  --repair ask|yes|no  最初のファイルの横にリカバリデータ (.par2) があれば par2 で検査し、\n"
    "                       欠けたり壊れたりした分割ファイルを修復してから結合する\n"
    "                       (ask: 端末で確認, no: リカバリデータを使わない)\n");

const char* const kRestoreHelp = TrNoop(
    "使い方: partivo-cli restore DATAFILE (--into DIR | --to FILE) [OPTIONS]\n\n"
    "結合用設定ファイル DATAFILE から復元します (特殊復元)。\n"
    "  --into DIR           結合元データファイル (.ini) のとき: 元のファイルを書き出すフォルダ\n"
    "  --to FILE            分割リストファイル (REZ) のとき: 結合したファイルの保存先\n");

// Join prints this list in place of cli::kExitCodesHelp because it has one more code, 3. Keep it
// in step with the last return of RunJoinCommand.
const char* const kJoinExitCodesHelp = TrNoop(
    "終了コード: 0 完了, 1 エラー・中止, 2 指定の誤り, 130 Ctrl+C による中断,\n"
    "            3 結合は完了したが結合元データファイル (.ini) を作成できなかった\n");

// Shared by both commands. ParseOptions registers the flags of one command at a time, so the
// fields of the other keep the defaults given here.
struct Options {
    std::vector<std::string> paths;  // join: OUT then FILE...; restore: DATAFILE
    std::string into;
    std::string to;
    bool deleteJoined = false;
    bool combineData = true;
    AnswerPolicy repair = AnswerPolicy::Ask;
    cli::RunOptions run;
};

// The handlers write into the local options through references, and Parse runs them before this
// function returns. The checks after Parse need the full word list, so a bad flag is reported
// before a wrong number of files. Errors leave as UsageError, which both callers turn into an exit
// code.
Options ParseOptions(bool join, int argc, char** argv) {
    Options options;
    cli::OptionParser parser;
    cli::AddRunOptions(parser, options.run);
    if (join) {
        parser.Flag("--delete-joined", [&] { options.deleteJoined = true; });
        parser.Flag("--no-combine-data", [&] { options.combineData = false; });
        parser.Value("--repair", [&](const std::string& text) {
            if (!ParseAnswerPolicy(text, options.repair))
                throw UsageError{Tr("--repair は ask, yes, no のどれかです。")};
        });
    } else {
        parser.Value("--into", [&](const std::string& value) { options.into = value; });
        parser.Value("--to", [&](const std::string& value) { options.to = value; });
    }
    options.paths = parser.Parse(argc, argv);
    // Two words are the least a join can take: "join out.bin" has one and is refused, "join
    // out.bin a.001" passes.
    if (join && options.paths.size() < 2)
        throw UsageError{Tr("結合先 OUT と結合するファイルを指定してください。")};
    if (!join && options.paths.size() != 1)
        throw UsageError{Tr("結合用設定ファイルを1つ指定してください。")};
    // An empty --into counts as not given and skips the test. A folder that does not exist is
    // refused here, not created.
    if (!options.into.empty() && !DirectoryExists(options.into)) {
        throw UsageError{Tr("--into のフォルダがありません: ") + options.into};
    }
    return options;
}

// The path made absolute, so that the destination's folder is known to the disk-change question.
std::string Absolute(const std::string& path) {
    // An empty path stays empty instead of turning into the current folder.
    if (path.empty() || path[0] == '/') return path;
    std::vector<char> buffer(4096);
    // getcwd reports ERANGE when the buffer is too short, so it doubles from 4096 bytes; 1 MiB
    // still passes the limit, which makes 2 MiB the last size tried. With another error, such as a
    // current folder that has been deleted, the path goes back relative as it came.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return path;
        buffer.resize(buffer.size() * 2);
    }
    // The parts are joined without being resolved: "../a" typed in /home/u becomes /home/u/../a.
    return WithTrailingSlash(buffer.data()) + path;
}

// The restore folder comes from --into; without it the terminal is asked, and without a terminal
// the flag is named.
class RestoreTermHost : public TermHost {
  public:
    explicit RestoreTermHost(std::string into) : into_(std::move(into)) {}
    std::optional<std::string> BrowseForFolder() override {
        // Already absolute, since RunRestoreCommand passes it through Absolute. The same folder
        // answers however often the question comes.
        if (!into_.empty()) return into_;
        if (!HasTerminal()) {
            // Ends with the exit code of a wrong command line, because the remedy is a flag and
            // not another try.
            throw TermStop(
                Tr("復元先のフォルダが必要です。\n端末がないので確認できません。--into DIR "
                   "を指定してください。"),
                kExitUsage);
        }
        return TermHost::BrowseForFolder();
    }

  private:
    std::string into_;
};

}  // namespace

int RunJoinCommand(int argc, char** argv) {
    if (cli::WantsHelp(argc, argv)) {
        std::printf("%s%s\n%s", Tr(kJoinHelp), Tr(cli::kRunOptionsHelp), Tr(kJoinExitCodesHelp));
        return kExitOk;
    }
    Options options;
    JoinInputs inputs;
    try {
        options = ParseOptions(true, argc, argv);
        // Starts at 1 because paths[0] is OUT. Rows are added in command-line order, which is the
        // order of the join. One folder among the files stops the command before the engine
        // starts; a path that does not exist passes this test.
        for (size_t i = 1; i < options.paths.size(); ++i) {
            if (DirectoryExists(options.paths[i]))
                throw UsageError{Tr("フォルダは結合できません: ") + options.paths[i]};
            inputs.rows.push_back(MakeJoinRow(options.paths[i]));
        }
    } catch (const UsageError& error) {
        return cli::UsageFailure("join", error.message);
    }
    const std::string target = Absolute(options.paths[0]);
    inputs.initialTarget = target;
    inputs.bufferSize = options.run.buffer;
    inputs.deleteInputsAfterJoin = options.deleteJoined;
    inputs.writeCombineData = options.combineData;
    // Two booleans carry the three answers: ask gives true and false, yes gives true and true, no
    // gives false and false. The host also gets the policy below, for the question itself.
    inputs.useRecoveryData = options.repair != AnswerPolicy::No;
    inputs.recoveryRequired = options.repair == AnswerPolicy::Yes;
    TermHost host;
    host.SetOverwritePolicy(options.run.overwrite);
    host.SetResumePolicy(options.run.resume);
    host.SetRepairPolicy(options.repair);
    // The same path as initialTarget, so a question for the save name gets the OUT of the command
    // line.
    host.SetSaveFileAnswer(target);
    // The join has no destination flag: its target is the first path.
    host.SetFullDestinationAdvice(Tr("結合先 OUT に空きのある保存先を指定してください。"));
    // Stands outside the lambda because RunOnTerminal hands back only the exit code, and the test
    // after it needs combineDataFailed.
    JoinOutcome outcome;
    const int code =
        RunOnTerminal(host, [&] { return RunJoin(inputs, host, DefaultStreamFactory(), outcome); });
    // A restore would need the combine-data file: a join without it has an exit code of its own.
    return code == kExitOk && outcome.combineDataFailed ? kExitNoCombineData : code;
}

// Neither --into nor --to is demanded up front: which one is needed depends on the kind of data
// file, and the command line does not tell that. The host holds whichever answers were given and
// deals with the rest when the engine asks.
int RunRestoreCommand(int argc, char** argv) {
    if (cli::WantsHelp(argc, argv)) {
        std::printf("%s%s\n%s", Tr(kRestoreHelp), Tr(cli::kRunOptionsHelp),
                    Tr(cli::kExitCodesHelp));
        return kExitOk;
    }
    Options options;
    try {
        options = ParseOptions(false, argc, argv);
    } catch (const UsageError& error) {
        return cli::UsageFailure("restore", error.message);
    }
    RestoreInputs inputs;
    inputs.dataFile = options.paths[0];
    inputs.bufferSize = options.run.buffer;
    // An empty string tells the host that --into was absent, and BrowseForFolder then asks the
    // terminal or stops.
    RestoreTermHost host(options.into.empty() ? std::string() : Absolute(options.into));
    host.SetOverwritePolicy(options.run.overwrite);
    host.SetResumePolicy(options.run.resume);
    // Set only when --to has a value, so that an absent flag is not taken for an empty file name.
    if (!options.to.empty()) host.SetSaveFileAnswer(Absolute(options.to));
    host.SetSaveFileFlag("--to FILE");
    // Only the files of a combine-data file meet the free-space test; they go to --into.
    host.SetFullDestinationAdvice(Tr("空きのある復元先のフォルダを --into で指定してください。"));
    return RunOnTerminal(host, [&] { return RunSpecialRestore(inputs, host); });
}

}  // namespace partivo
