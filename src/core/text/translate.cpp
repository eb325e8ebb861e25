#include "core/text/translate.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace partivo {

namespace {

const char* const kDomain = "partivo";

// Set once at start-up, before any other thread runs; read by every thread afterwards.
UiLanguage current = UiLanguage::Japanese;
std::optional<std::string> usersLanguage;

bool IsSet(const char* value) { return value != nullptr && value[0] != '\0'; }

UiLanguage LanguageOfName(const std::string& name) {
    if (name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0 ||
        name.rfind("POSIX.", 0) == 0)
        return UiLanguage::Japanese;
    if (name.rfind("ja", 0) == 0 && (name.size() == 2 || std::strchr("_.@", name[2]) != nullptr))
        return UiLanguage::Japanese;
    return UiLanguage::English;
}

}  // namespace

UiLanguage LanguageFromVariables(const char* language, const char* lcAll, const char* lcMessages,
                                 const char* lang) {
    if (IsSet(language)) {
        // LANGUAGE is a list of preferences ("de:en"); its first entry is the one asked for.
        const std::string list = language;
        return LanguageOfName(list.substr(0, list.find(':')));
    }
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (IsSet(value)) return LanguageOfName(value);
    }
    return UiLanguage::Japanese;
}

UiLanguage LanguageFromEnvironment() {
    return LanguageFromVariables(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                 std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

UiLanguage UseLanguage(UiLanguage wanted, const std::string& localeDir) {
    const UiLanguage chosen = wanted == UiLanguage::Automatic ? LanguageFromEnvironment() : wanted;
    current = chosen;
    if (chosen != UiLanguage::English) return chosen;
    bindtextdomain(kDomain, localeDir.c_str());
    // The catalog's UTF-8 as it is, whatever LC_CTYPE says: the program's texts are UTF-8.
    bind_textdomain_codeset(kDomain, "UTF-8");
    // glibc's gettext picks the catalog by LANGUAGE, but ignores LANGUAGE while the LC_MESSAGES
    // locale is "C" (nothing set, or the user's locale is not generated here). The locale C.UTF-8
    // is built into every Debian system and is not "C", so English is found either way.
    const char* messages = std::setlocale(LC_MESSAGES, "");
    if (messages == nullptr || std::strcmp(messages, "C") == 0 ||
        std::strcmp(messages, "POSIX") == 0)
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    if (!usersLanguage) {
        const char* before = std::getenv("LANGUAGE");
        usersLanguage = before != nullptr ? std::string("LANGUAGE=") + before : std::string();
    }
    setenv("LANGUAGE", "en", 1);
    return chosen;
}

UiLanguage CurrentLanguage() { return current; }

std::optional<std::string> UsersLanguageEntry() { return usersLanguage; }

const char* Tr(const char* japanese) {
    if (current != UiLanguage::English || japanese == nullptr || japanese[0] == '\0')
        return japanese;
    return dgettext(kDomain, japanese);
}

const char* TrN(const char* japanese, const char* japanesePlural, unsigned long n) {
    if (current != UiLanguage::English) return japanese;
    return dngettext(kDomain, japanese, japanesePlural, n);
}

std::string Fill(const std::string& pattern, std::initializer_list<std::string> values) {
    const std::vector<std::string> list(values);
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            out += pattern[i];
            continue;
        }
        const char c = pattern[i + 1];
        if (c == '%') {
            out += '%';
            ++i;
        } else if (c == 's') {
            if (next < list.size()) out += list[next];
            ++next;
            ++i;
        } else if (c >= '1' && c <= '9' && i + 3 < pattern.size() && pattern[i + 2] == '$' &&
                   pattern[i + 3] == 's') {
            const size_t place = static_cast<size_t>(c - '1');
            if (place < list.size()) out += list[place];
            i += 3;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace partivo
