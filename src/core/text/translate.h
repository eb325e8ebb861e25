// The program's texts in the user's language. Japanese is the program's own language: its texts
// are written in the source as they are shown, and they are the message ids of the one catalog
// (po/, GNU gettext) that the core, partivo-cli and the window share. Another language comes from
// its compiled catalog (LOCALEDIR/LANG/LC_MESSAGES/partivo.mo) through glibc's gettext.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

namespace partivo {

// The language the user reads. Automatic follows the environment (LanguageFromEnvironment).
enum class UiLanguage { Automatic = 0, Japanese = 1, English = 2 };

// The language the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set and not empty
// asks for (LANGUAGE's first entry of its list): ja... is Japanese, C and POSIX (or nothing set)
// are Japanese, the program's own language, and any other language is English, the one
// translation. A null pointer is a variable that is not set.
UiLanguage LanguageFromVariables(const char* language, const char* lcAll, const char* lcMessages,
                                 const char* lang);
// The same from this process's environment.
UiLanguage LanguageFromEnvironment();

// Shows the texts in the given language from now on (Automatic is decided by the environment)
// and gives the language decided. English reads the catalog under localeDir, whichever locales
// the system has generated. Called once at start-up, before any text is made and before a
// second thread runs: it may set LANGUAGE and the LC_MESSAGES locale of the process.
UiLanguage UseLanguage(UiLanguage wanted, const std::string& localeDir);
// The language UseLanguage decided; Japanese before it is called.
UiLanguage CurrentLanguage();
// The environment's "LANGUAGE=..." entry as the user gave it, before UseLanguage set its own for
// gettext ("" when the user had none); nullopt while UseLanguage has not changed it. The
// commands the user runs through the program get the user's own back.
std::optional<std::string> UsersLanguageEntry();

// The text in the language in use; japanese is the message id, given as it is shown in Japanese.
const char* Tr(const char* japanese);
// A text that names a count: japanese and japanesePlural are the same Japanese text (Japanese
// has one form); the catalog gives English its singular and plural forms, chosen by n.
const char* TrN(const char* japanese, const char* japanesePlural, unsigned long n);
// A text marked for the catalog where it is defined and translated where it is used with Tr
// (texts in tables and constants made before the language is chosen).
constexpr const char* TrNoop(const char* japanese) { return japanese; }

// The pattern with its placeholders filled: "%s" takes the next value, "%1$s" ... "%9$s" a value
// by its place (so that a translation may reorder them), "%%" is one "%". The values are text
// already (numbers formatted by the caller).
std::string Fill(const std::string& pattern, std::initializer_list<std::string> values);

}  // namespace partivo
