// The program's languages: the rule that picks one from the environment, the placeholders of a
// translated text, the core's messages in English and Japanese, and partivo-cli in both, run
// under locales that this system has not generated.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "core/app/config.h"
#include "core/app/forecast.h"
#include "core/presets/cut_sizes.h"
#include "core/text/encoding.h"
#include "core/text/messages.h"
#include "core/text/translate.h"

namespace partivo {
namespace {

using testing::CliResult;
using testing::Contains;
using testing::RunCli;

// ---- The rule ---------------------------------------------------------------------------------

struct RuleCase {
    // Becomes the last part of the test's name, so it must be unique in its table and hold nothing
    // but ASCII letters, digits and underscores; GoogleTest refuses other names.
    const char* name;
    // An empty string is a case apart from nullptr: the variable is then set, but the rule passes
    // over it as if it were not.
    const char* language;  // nullptr: not set
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    UiLanguage expected;
};
// GoogleTest finds this by argument-dependent lookup and prints a failing row by its name; without
// it the report would show the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }
class LanguageRuleTest : public ::testing::TestWithParam<RuleCase> {};
TEST_P(LanguageRuleTest, FirstSetVariableDecides) {
    const RuleCase& c = GetParam();
    // The four values go in as plain arguments in order of precedence, so the rule is tested
    // without touching the environment of the test process.
    EXPECT_EQ(LanguageFromVariables(c.language, c.lcAll, c.lcMessages, c.lang), c.expected);
}
constexpr auto kJa = UiLanguage::Japanese;
constexpr auto kEn = UiLanguage::English;
// Unset variables, C and POSIX give Japanese, and a language other than Japanese gives English.
// The first variable with a value ends the search even when it is C: LC_ALL=C with
// LANG=en_US.UTF-8 is Japanese. "jav_ID" shows that a match on the first two letters would not do,
// and "de_AT:ja" that later entries of a LANGUAGE list have no say.
INSTANTIATE_TEST_SUITE_P(
    Table, LanguageRuleTest,
    ::testing::Values(
        RuleCase{"nothing_set", nullptr, nullptr, nullptr, nullptr, kJa},
        RuleCase{"lang_japanese", nullptr, nullptr, nullptr, "ja_JP.UTF-8", kJa},
        RuleCase{"lang_ja_alone", nullptr, nullptr, nullptr, "ja", kJa},
        RuleCase{"lang_english", nullptr, nullptr, nullptr, "en_US.UTF-8", kEn},
        RuleCase{"lang_german", nullptr, nullptr, nullptr, "de_DE.UTF-8", kEn},
        RuleCase{"lang_c", nullptr, nullptr, nullptr, "C", kJa},
        RuleCase{"lang_c_utf8", nullptr, nullptr, nullptr, "C.UTF-8", kJa},
        RuleCase{"lang_posix", nullptr, nullptr, nullptr, "POSIX", kJa},
        RuleCase{"java_is_not_japanese", nullptr, nullptr, nullptr, "jav_ID", kEn},
        RuleCase{"lc_messages_before_lang", nullptr, nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", kEn},
        RuleCase{"lc_all_before_lc_messages", nullptr, "ja_JP.UTF-8", "fr_FR", "fr_FR", kJa},
        RuleCase{"lc_all_c_before_lang", nullptr, "C", nullptr, "en_US.UTF-8", kJa},
        RuleCase{"language_first", "en", "ja_JP.UTF-8", nullptr, nullptr, kEn},
        RuleCase{"language_over_c", "fr", "C", nullptr, nullptr, kEn},
        RuleCase{"language_list_first_entry", "ja:en", nullptr, nullptr, "en_US.UTF-8", kJa},
        RuleCase{"language_list_english_first", "de_AT:ja", nullptr, nullptr, "ja_JP.UTF-8", kEn},
        RuleCase{"empty_counts_as_unset", "", "", "", "ja_JP.UTF-8", kJa}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- Placeholders -----------------------------------------------------------------------------

struct FillCase {
    const char* name;
    const char* pattern;
    // Holds at most two values; the switch in the test has no branch that passes on a third.
    std::vector<std::string> values;
    const char* expected;
};
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }
class FillTest : public ::testing::TestWithParam<FillCase> {};
TEST_P(FillTest, Fills) {
    const FillCase& c = GetParam();
    std::string filled;
    // The length of a braced argument list is fixed in the source, so the row's vector is unpacked
    // by its size. A row with three values would land in the default branch and lose the third
    // without a word; it needs a case of its own.
    switch (c.values.size()) {
        case 0:
            filled = Fill(c.pattern, {});
            break;
        case 1:
            filled = Fill(c.pattern, {c.values[0]});
            break;
        default:
            filled = Fill(c.pattern, {c.values[0], c.values[1]});
            break;
    }
    EXPECT_EQ(filled, c.expected);
}
// "%2$s then %1$s" with x and y gives "y then x", as a translation may need another word order. A
// value is inserted as it stands: "%s%1$s" put into "[%s]" keeps its percent signs, which matters
// for file names that contain them. A placeholder without a value turns into nothing, so "%s-%s"
// with just "a" gives "a-".
INSTANTIATE_TEST_SUITE_P(
    Table, FillTest,
    ::testing::Values(FillCase{"in_order", "a %s b %s", {"1", "2"}, "a 1 b 2"},
                      FillCase{"by_place", "%2$s then %1$s", {"x", "y"}, "y then x"},
                      FillCase{"one_value_twice", "%1$s/%1$s", {"v"}, "v/v"},
                      FillCase{"percent_sign", "100%% of %s", {"it"}, "100% of it"},
                      FillCase{"value_not_read_again", "[%s]", {"%s%1$s"}, "[%s%1$s]"},
                      FillCase{"missing_value_empty", "%s-%s", {"a"}, "a-"},
                      FillCase{"lone_percent_kept", "50% %", {}, "50% %"}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- The core's messages in both languages ------------------------------------------------------

// English for the time of a test, from the build tree's catalog, and Japanese again after it,
// with the environment and locale the test had.
class InEnglish {
  public:
    // Saves the environment and the locale before UseLanguage runs, because the switch may change
    // both and the old values could not be read back afterwards.
    InEnglish() {
        // Copied into a string at once: the pointer from getenv refers to the environment itself
        // and may not outlive a later change of the variable.
        if (const char* language = std::getenv("LANGUAGE")) savedLanguage_ = language;
        // Kept apart from the saved text because an unset LANGUAGE and an empty one both leave
        // that text empty, yet have to be restored differently.
        hadLanguage_ = std::getenv("LANGUAGE") != nullptr;
        // With nullptr setlocale changes nothing and returns the current name. That string may be
        // overwritten by the next call, so it is copied here.
        savedMessages_ = std::setlocale(LC_MESSAGES, nullptr);
        UseLanguage(UiLanguage::English, LocaleDirectory(std::string()));
    }
    // Runs also when a failed ASSERT leaves the test early, so a failure in the English part does
    // not spill over into later tests of the same process.
    ~InEnglish() {
        // Goes to Japanese whatever the language was before, so the class suits tests that start
        // in Japanese; an inner object would end the English of an outer one. The switch comes
        // first, so that the saved LANGUAGE and locale, put back below, have the last word.
        UseLanguage(UiLanguage::Japanese, std::string());
        if (hadLanguage_)
            ::setenv("LANGUAGE", savedLanguage_.c_str(), 1);
        else
            ::unsetenv("LANGUAGE");
        // The name that a setlocale query returned is valid as an argument for setting the same
        // locale again.
        std::setlocale(LC_MESSAGES, savedMessages_.c_str());
    }

  private:
    std::string savedLanguage_;
    // Decides in the destructor between setting LANGUAGE again and removing it.
    bool hadLanguage_ = false;
    std::string savedMessages_;
};

struct MessageCase {
    const char* name;
    // A function and not a finished string, because the text has to be built anew under each
    // language; a string stored in the table would be fixed when the table is made.
    std::function<std::string()> make;
    const char* japanese;
    const char* english;
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }
class CoreMessageTest : public ::testing::TestWithParam<MessageCase> {};
// Builds the same message three times: in Japanese, in English and in Japanese again. A text that
// was translated once and then kept would fail the second or the third comparison.
TEST_P(CoreMessageTest, JapaneseAsItWasEnglishFromTheCatalog) {
    const MessageCase& c = GetParam();
    EXPECT_EQ(c.make(), c.japanese);
    {
        // The inner block ends the object's life, and with it the English, before the last
        // comparison.
        InEnglish english;
        // Stops here if the switch did not take, so that the cause is reported and not just a
        // Japanese text where an English one was expected.
        ASSERT_EQ(CurrentLanguage(), UiLanguage::English);
        EXPECT_EQ(c.make(), c.english);
    }
    EXPECT_EQ(c.make(), c.japanese);
}
// The rows pick messages whose translation can go wrong in different ways. The 3 of the too small
// source fills two places. For p.001 and 512 the Japanese names the file first and the English the
// number. The forecast has a singular and a plural in English ("1 file", "3 pieces"), and its
// 1457664 bytes divided by 1048576 are 1.3901, shown as 1.39MB. 99999 is no error number with a
// reason of its own, so it gets the general line.
INSTANTIATE_TEST_SUITE_P(
    Table, CoreMessageTest,
    ::testing::Values(
        MessageCase{"cannot_open_with_reason", [] { return text::CannotOpen("/x/a.bin", ENOENT); },
                    "ファイル /x/a.bin は開けません\r\nフォルダまたはファイルが存在しません。",
                    "Cannot open the file /x/a.bin\r\nNo such file or folder."},
        MessageCase{"number_used_twice",
                    [] { return InputErrorMessage(InputError::SourceTooSmall, "", 3); },
                    "ファイルサイズが3Byteより小さいので、\r\n3分割できません。",
                    "The file is smaller than 3 bytes,\r\nso it cannot be split into 3 pieces."},
        MessageCase{"placeholders_reordered", [] { return text::ResumeMatches("p.001", 512); },
                    "ファイル p.001 の既存のデータ 512 "
                    "バイトは元のデータと一致したので、続きから書き込みます。",
                    "The existing 512 bytes of p.001 match; continuing after them."},
        MessageCase{"forecast_plural", [] { return ForecastText(3, ForecastMode::Split, 1457664); },
                    "1.39MBで3個に分割", "Split into 3 pieces of 1.39MB"},
        MessageCase{"forecast_singular", [] { return ForecastText(1, ForecastMode::Join, 5); },
                    "5Bで1個に結合", "Join 1 file (5B)"},
        MessageCase{"forecast_nothing", [] { return ForecastText(0, ForecastMode::Join, 5); },
                    "処理できません", "Nothing to do"},
        MessageCase{"constant_through_tr", [] { return std::string(Tr(text::kStopped)); },
                    "ユーザーによって中断されました。", "Stopped by the user."},
        MessageCase{"preset_name", [] { return DefaultCutSizeName(2); }, "ユーザー定義2",
                    "Custom 2"},
        MessageCase{"unknown_error_number", [] { return text::ErrorReason(99999); },
                    "システムエラーです (エラー番号 99999)。",
                    "System error (error number 99999)."}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- partivo-cli in both languages
// ---------------------------------------------------------------

// Only C, C.UTF-8 and POSIX need exist here: the other locales below are not generated, and the
// rule holds all the same.
const std::vector<std::string> kEnglishUs = {"LANGUAGE", "LC_ALL", "LC_MESSAGES",
                                             "LANG=en_US.UTF-8"};
// An entry without "=" removes the variable, and one with "=" sets it. Each of these lists names
// all four variables, so that a value from the shell that started the tests cannot decide the
// language.
const std::vector<std::string> kGerman = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG=de_DE.UTF-8"};
// gettext itself ignores LANGUAGE when the locale is C, while the program's rule lets it win; fr
// is not Japanese, so English is expected.
const std::vector<std::string> kLanguageOverC = {"LANGUAGE=fr", "LC_ALL=C", "LC_MESSAGES", "LANG"};
const std::vector<std::string> kJapanese = {"LANGUAGE", "LC_ALL", "LC_MESSAGES",
                                            "LANG=ja_JP.UTF-8"};
const std::vector<std::string> kPosix = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG=C"};
const std::vector<std::string> kNothing = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

struct CliCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> environment;
    // 0 for help that was asked for, 1 for a run that fails, such as a missing file, and 2 for
    // arguments that are refused.
    int exitCode;
    const char* expected;  // the whole of stdout and stderr, stdout first
};
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }
class CliLanguageTest : public ::testing::TestWithParam<CliCase> {};
TEST_P(CliLanguageTest, SpeaksTheLanguageOfTheEnvironment) {
    const CliCase& c = GetParam();
    const CliResult result = RunCli(c.args, nullptr, std::string(), c.environment);
    EXPECT_EQ(result.exitCode, c.exitCode);
    // Compares the whole output, so one extra line, for instance a warning about a missing locale,
    // is a failure as well.
    EXPECT_EQ(result.Output(), c.expected);
}
// The core's messages separate their two lines with "\r\n", as the table of core messages shows,
// but a terminal is to get "\n" alone; the missing file rows cover that conversion too. The same
// command appears under six environments to show that English comes also for locales that are not
// generated here, and Japanese for C and for nothing set.
INSTANTIATE_TEST_SUITE_P(
    Table, CliLanguageTest,
    ::testing::Values(
        CliCase{"missing_file_english",
                {"split", "/nonexistent/a.bin", "--size", "1MB"},
                kEnglishUs,
                1,
                "partivo-cli: Cannot open the file /nonexistent/a.bin\nNo such file or folder.\n"},
        CliCase{"missing_file_german_not_generated",
                {"split", "/nonexistent/a.bin", "--size", "1MB"},
                kGerman,
                1,
                "partivo-cli: Cannot open the file /nonexistent/a.bin\nNo such file or folder.\n"},
        CliCase{"missing_file_language_over_c",
                {"split", "/nonexistent/a.bin", "--size", "1MB"},
                kLanguageOverC,
                1,
                "partivo-cli: Cannot open the file /nonexistent/a.bin\nNo such file or folder.\n"},
        CliCase{"missing_file_japanese",
                {"split", "/nonexistent/a.bin", "--size", "1MB"},
                kJapanese,
                1,
                "partivo-cli: ファイル /nonexistent/a.bin は開けません\n"
                "フォルダまたはファイルが存在しません。\n"},
        CliCase{"missing_file_posix",
                {"split", "/nonexistent/a.bin", "--size", "1MB"},
                kPosix,
                1,
                "partivo-cli: ファイル /nonexistent/a.bin は開けません\n"
                "フォルダまたはファイルが存在しません。\n"},
        CliCase{"missing_file_nothing_set",
                {"split", "/nonexistent/a.bin", "--size", "1MB"},
                kNothing,
                1,
                "partivo-cli: ファイル /nonexistent/a.bin は開けません\n"
                "フォルダまたはファイルが存在しません。\n"},
        CliCase{"unknown_option_english",
                {"join", "--bogus"},
                kEnglishUs,
                2,
                "partivo-cli join: Unknown option: --bogus\n(Run partivo-cli join --help for "
                "usage.)\n"},
        CliCase{"unknown_option_japanese",
                {"join", "--bogus"},
                kJapanese,
                2,
                "partivo-cli join: 不明なオプションです: --bogus\n(partivo-cli join --help "
                "で使い方を表示します)\n"},
        CliCase{"range_english",
                {"equal", "a.bin", "--count", "1"},
                kEnglishUs,
                2,
                "partivo-cli equal: --count must be a whole number from 2 to 100000: 1\n(Run "
                "partivo-cli equal --help for usage.)\n"},
        CliCase{"range_japanese",
                {"equal", "a.bin", "--count", "1"},
                kJapanese,
                2,
                "partivo-cli equal: --count は 2 から 100000 までの整数で指定してください: 1\n"
                "(partivo-cli equal --help で使い方を表示します)\n"},
        CliCase{"unknown_command_english",
                {"frobnicate"},
                kEnglishUs,
                2,
                "partivo-cli: unknown command: frobnicate\n"
                "Usage: partivo-cli COMMAND [OPTIONS]\n\nCOMMAND:\n"
                "  split    Split a file into pieces of a given size\n"
                "  equal    Split a file into a given number of equal pieces\n"
                "  two      Split a file in two at a given position\n"
                "  lines    Split text or CSV at line ends, never inside a line\n"
                "  join     Join files into one in the order given\n"
                "  restore  Restore the original files from a join data file\n"
                "  verify   Check the files listed in a checksum file (.sha256)\n"
                "  repair   Check pieces with recovery data (.par2) and repair missing or damaged "
                "ones\n"
                "\nRun partivo-cli COMMAND --help for help on a command.\n"
                "Run partivo-cli --version to show the version.\n"},
        CliCase{"verify_help_english",
                {"verify", "--help"},
                kEnglishUs,
                0,
                "Usage: partivo-cli verify NAME.sha256\n\n"
                "Checks the files listed in the checksum file NAME.sha256 that are in its "
                "folder.\n"
                "A missing file is reported as not checked, not as a failure (so the pieces can "
                "be\n"
                "checked alone before a join).\n"
                "  --help               show this help\n\n"
                "Exit status: 0 at least one file checked and all match, 1 a file does not match "
                "or\n"
                "             cannot be read, the checksum file has unreadable lines, nothing was\n"
                "             checked, or an error, 2 invalid arguments, 130 interrupted by "
                "Ctrl+C\n"}),
    [](const auto& row) { return std::string(row.param.name); });

// A UTF-8 text holds a Japanese character: E3 (kana, punctuation) or E4-E9 (kanji) as its lead
// byte, or EF BC-BD (full-width forms).
bool HasJapanese(const std::string& text) {
    // Written as i + 2 < size because size() - 2 would wrap around to a huge number for texts of
    // fewer than two bytes. The bound also leaves room for the whole three-byte character, so
    // reading text[i + 1] stays inside the string.
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        // char may be signed; 0xE3 would then be negative and the comparisons below would never
        // hold.
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // Clearing the lowest bit makes BC and BD equal to BC, while BE stays BE and does not
        // match. Continuation bytes lie between 80 and BF, so a scan that lands in the middle of a
        // character cannot take them for one of these lead bytes.
        if ((lead >= 0xE3 && lead <= 0xE9) ||
            (lead == 0xEF && (static_cast<unsigned char>(text[i + 1]) & 0xFE) == 0xBC))
            return true;
    }
    return false;
}

// The restore script of an English run speaks English in its comments and messages, and still
// restores: a missing piece is named, the whole set rebuilds the file.
TEST(RestoreScriptLanguage, EnglishRunWritesAnEnglishScriptThatWorks) {
    testing::TempDir dir;
    // Kept in memory because the file itself is deleted further down. With 100KB to a piece,
    // 250000 bytes make three: x.000, x.001 and a shorter x.002.
    const std::string source = testing::PatternBytes(250000, 7);
    testing::WriteFile(dir / "x.bin", source);
    // An ASSERT, since everything below reads what this run leaves behind.
    ASSERT_EQ(RunCli({"split", dir / "x.bin", "--size", "100KB", "--checksum", "--sh-script"},
                     nullptr, std::string(), kEnglishUs)
                  .exitCode,
              0);
    const std::string script = testing::ReadFile(dir / "x.sh");
    EXPECT_FALSE(HasJapanese(script)) << script;
    EXPECT_TRUE(Contains(script, "# Partivo restore script: "));
    ::unlink((dir / "x.bin").c_str());
    // The source has been deleted by now, so an x.bin found at the end can come from nowhere but
    // the script.
    std::string out;
    ::rename((dir / "x.002").c_str(), (dir / "x.002.away").c_str());
    // The last piece is hidden under another name: the script has to name it and end with 1
    // instead of building a shorter file.
    EXPECT_EQ(testing::Shell(dir.path(), "sh x.sh", &out), 1);
    EXPECT_TRUE(Contains(out, "The file x.002 is missing.")) << out;
    EXPECT_TRUE(Contains(out, "Pieces are missing, so the file cannot be restored.")) << out;
    ::rename((dir / "x.002.away").c_str(), (dir / "x.002").c_str());
    // With the piece back under its name, the same script has to succeed, which also shows that
    // the refused attempt left nothing in its way.
    EXPECT_EQ(testing::Shell(dir.path(), "sh x.sh", &out), 0) << out;
    EXPECT_TRUE(Contains(out, "Restored the file x.bin.")) << out;
    EXPECT_EQ(testing::ReadFile(dir / "x.bin"), source);
}

// The command after each piece sees the user's own LANGUAGE, not the one the program sets for
// its English texts.
TEST(EachCommandLanguage, CommandSeesTheUsersLanguage) {
    struct Run {
        const char* name;
        std::vector<std::string> environment;
        // What the command reports: its own LANGUAGE, or "none" if the variable is not set at all.
        const char* seen;
    };
    // The list de:fr makes the program speak English and still has to reach the command unchanged.
    // In the first row the user has no LANGUAGE; a value set by the program for itself would show
    // up here in place of "none".
    for (const Run& run :
         {Run{"english_without_language", kEnglishUs, "none"},
          Run{"german_list", {"LANGUAGE=de:fr", "LC_ALL", "LC_MESSAGES", "LANG"}, "de:fr"},
          Run{"japanese", kJapanese, "none"}}) {
        testing::TempDir dir;
        // 1000 bytes fit into a single piece of 1KB, so the command runs for x.000 and leaves one
        // file to check.
        testing::WriteFile(dir / "x.bin", testing::PatternBytes(1000, 5));
        const CliResult result =
            RunCli({"split", dir / "x.bin", "--size", "1KB", "--each",
                    "printf %s \"${LANGUAGE-none}\" > \"$PARTIVO_PIECE.language\""},
                   nullptr, std::string(), run.environment);
        ASSERT_EQ(result.exitCode, 0) << run.name << ": " << result.Output();
        // "${LANGUAGE-none}" gives "none" just for an unset variable; an empty one would give an
        // empty file, so the two cannot be confused. printf %s adds no line end, hence the exact
        // comparison.
        EXPECT_EQ(testing::ReadFile(dir / "x.000.language"), run.seen) << run.name;
    }
}

// The batch file's comment lines follow the run's language; its COPY line is the same in both.
TEST(BatchLanguage, CommentLinesFollowTheRunCopyLineStays) {
    struct Run {
        std::vector<std::string> environment;
        // The text that the batch file has to begin with, up to the point where the line goes on
        // with details.
        const char* comment;
    };
    for (const Run& run :
         {Run{kJapanese, "REM 分割ファイルが欠けたり壊れたりしたときは、先にリカバリデータ "},
          Run{kEnglishUs,
              "REM If pieces are missing or damaged, first repair them with the "
              "recovery data "}}) {
        // A fresh folder for each language, so that the second run does not meet the pieces and
        // the batch file of the first.
        testing::TempDir dir;
        testing::WriteFile(dir / "x.bin", testing::PatternBytes(250000, 3));
        const CliResult result = RunCli({"split", dir / "x.bin", "--size", "100KB", "--recovery"},
                                        nullptr, std::string(), run.environment);
        // Recovery data needs the par2 program. A failure that mentions it ends the whole test as
        // skipped, the other language included; any other failure goes on to the ASSERT below and
        // is reported.
        if (result.exitCode != 0 && Contains(result.Output(), "par2"))
            GTEST_SKIP() << "par2 is not installed: " << result.Output();
        ASSERT_EQ(result.exitCode, 0) << result.Output();
        // The batch file is CP932 where its text fits, UTF-8 otherwise: read as text.
        const std::string batch = DecodeText(testing::ReadFile(dir / "x.bat"));
        // rfind with position 0 can match at the very start and nowhere else, so this is a test
        // for a prefix without a search through the rest of the file.
        EXPECT_EQ(batch.rfind(run.comment, 0), 0u) << batch;
        // The line ends on both sides are part of the pattern, so the COPY line has to stand alone
        // and complete: the three pieces in order, then the target.
        EXPECT_TRUE(Contains(batch, "\r\nCOPY /B \"x.000\"+\"x.001\"+\"x.002\" \"x.bin\"\r\n"))
            << batch;
    }
}

// Every command's help in English holds no Japanese character: each of its texts is in the
// catalog (the preset lines among them).
TEST(CliLanguage, EveryHelpInEnglishIsEnglish) {
    for (const char* command : {"split", "equal", "two", "join", "restore", "verify", "repair"}) {
        // LANG names a locale that need not be generated here; the texts have to come out in
        // English regardless.
        const CliResult result = RunCli({command, "--help"}, nullptr, std::string(), kEnglishUs);
        EXPECT_EQ(result.exitCode, 0) << command;
        // Looks at stdout alone, where help belongs. It also keeps the next check meaningful,
        // since an empty output holds no Japanese either.
        EXPECT_TRUE(Contains(result.out, "Usage: partivo-cli ")) << command;
        // A text without a catalog entry would appear in Japanese; the output is printed on
        // failure so that it can be found.
        EXPECT_FALSE(HasJapanese(result.out)) << command << ": " << result.out;
    }
}

}  // namespace
}  // namespace partivo
