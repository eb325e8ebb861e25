#include "core/split/shell_script.h"

#include "core/text/paths.h"
#include "core/text/translate.h"

namespace partivo {

namespace {

// The script finds a piece's line in the checksum file by everything the line holds but its
// digest: ChecksumLine without its digest and LF ("  name", or "\  name" with the name escaped),
// so that it never has to cut a name out of the file.
std::string ListedKey(const std::string& name) {
    const std::string line = ChecksumLine({std::string(64, '0'), name});
    const size_t digestAt = line[0] == '\\' ? 1 : 0;
    return line.substr(0, digestAt) + line.substr(digestAt + 64, line.size() - digestAt - 64 - 1);
}

void ListedLine(const std::string& name, std::string& before, std::string& after) {
    const std::string key = ListedKey(name);
    const size_t digestAt = key[0] == '\\' ? 1 : 0;
    before = key.substr(0, digestAt);
    after = key.substr(digestAt);
}

// The bytes of the names one command line of the script passes (need, add), with the pointer
// each takes: far below the smallest ARG_MAX of the systems the script runs on (256 KiB on old
// macOS), so that no "cat" of a group of pieces meets "argument list too long".
constexpr size_t kArgumentBytes = 64 * 1024;

// Lines "command 'a' 'b' ...", the names in order, as many on a line as kArgumentBytes allows:
// a command per piece costs a process per piece, which for 100,000 pieces is minutes.
std::string GroupedLines(const char* command, const std::vector<std::string>& names) {
    std::string lines;
    size_t bytes = 0;
    for (const std::string& name : names) {
        const size_t cost = name.size() + 1 + sizeof(char*);
        if (bytes > 0 && bytes + cost > kArgumentBytes) {
            lines += "\n";
            bytes = 0;
        }
        if (bytes == 0) lines += command;
        lines += " " + ShellQuoted(name);
        bytes += cost;
    }
    return lines + "\n";
}

// The end of the here-document of keys. A key starts with two blanks or with "\", so no key line
// can end it early.
const char* const kKeysEnd = "PARTIVO_KEYS";

const char* const kHead = R"(#!/bin/sh
# Partivo の復元用スクリプト: 分割したファイルをつないで元のファイルを復元します。
# 分割したファイルと同じフォルダで  sh このファイル名  のように実行してください。
# チェックサムファイルと sha256sum (または shasum) があれば、復元の前後に検査します。
set -u
case $0 in */*) cd -- "${0%/*}" || exit 1 ;; esac
status=0
tool=
tmp=

need() {
    for f do
        if [ ! -f "$f" ]; then
            printf 'ファイル %s がありません。\n' "$f" >&2
            status=1
        fi
    done
}

digest() {
    if [ "$tool" = sha256sum ]; then
        d=$(sha256sum < "$1") || return 1
    else
        d=$(shasum -a 256 < "$1") || return 1
    fi
    printf '%s' "${d%% *}"
}

# $1 the file to hash, $2 its name in the messages, $3 and $4 what stands before and after the
# digest on its line of the checksum file.
check() {
    if ! got=$(digest "$1"); then
        printf 'ファイル %s を読み込めません。\n' "$2" >&2
        status=1
    elif ! grep -Fqx -e "$3$got$4" -- "$sums"; then
        printf 'ファイル %s はチェックサムと一致しません。\n' "$2" >&2
        status=1
    else
        printf 'ファイル %s は正常です。\n' "$2"
    fi
}

# The pieces' lines of the checksum file, found in one pass. In: the keys of the pieces (their
# lines without the digest), one a line, in order. Out: one line a piece, in order: its line of
# the checksum file with the digest in lower case, or "-" and its key when the file has none.
pick='
{ n++; key[n] = $0; want[$0] = 1 }
END {
    f = ENVIRON["PARTIVO_SUMS"]
    while ((r = (getline line < f)) > 0) {
        sub(/\r$/, "", line)
        e = substr(line, 1, 1) == "\\"
        d = tolower(substr(line, 1 + e, 64))
        k = (e ? "\\" : "") substr(line, 65 + e)
        if (length(d) == 64 && d !~ /[^0-9a-f]/ && (k in want) && !(k in got)) got[k] = d
    }
    if (r < 0) exit 2
    for (i = 1; i <= n; i++) {
        k = key[i]
        if (!(k in got)) print "-" k
        else if (substr(k, 1, 1) == "\\") print "\\" got[k] substr(k, 2)
        else print got[k] k
    }
}'

# The result of every piece, from the lines of pick, an empty line, then what the tool printed
# for the lines it was given: a line each, ending in ": OK", ": FAILED" or ": FAILED open or
# read" (a name with a line break may take more than one line). When the tool printed more or
# fewer results than it was given lines, none can be trusted and the check fails as a whole.
report='
function unescape(s,    out, i, c) {
    out = ""
    for (i = 1; i <= length(s); i++) {
        c = substr(s, i, 1)
        if (c == "\\" && i < length(s)) {
            c = substr(s, ++i, 1)
            if (c == "n") c = "\n"
            else if (c == "r") c = "\r"
        }
        out = out c
    }
    return out
}
function name(k) {
    if (substr(k, 1, 1) == "\\") return unescape(substr(k, 4))
    return substr(k, 3)
}
phase == 0 {
    if ($0 == "") phase = 1
    else listed[++n] = $0
    next
}
{
    partial = 1
    if ($0 ~ /: OK$/) result[++m] = "ok"
    else if ($0 ~ /: FAILED open or read$/) result[++m] = "unreadable"
    else if ($0 ~ /: FAILED$/) result[++m] = "differs"
    else next
    partial = 0
}
END {
    for (i = 1; i <= n; i++) checked += substr(listed[i], 1, 1) != "-"
    if (partial || m != checked) {
        print "チェックサムの検査結果を読み取れません。" > "/dev/stderr"
        exit 1
    }
    for (i = 1; i <= n; i++) {
        l = listed[i]
        if (substr(l, 1, 1) == "-") {
            printf "ファイル %s はチェックサムと一致しません。\n", name(substr(l, 2)) > "/dev/stderr"
            bad = 1
            continue
        }
        k = (substr(l, 1, 1) == "\\") ? ("\\" substr(l, 66)) : substr(l, 65)
        r = result[++j]
        if (r == "ok") {
            printf "ファイル %s は正常です。\n", name(k)
        } else if (r == "unreadable") {
            printf "ファイル %s を読み込めません。\n", name(k) > "/dev/stderr"
            bad = 1
        } else {
            printf "ファイル %s はチェックサムと一致しません。\n", name(k) > "/dev/stderr"
            bad = 1
        }
    }
    exit bad
}'

# The lines the tool is given: the pieces' lines of the checksum file from pick, each name after
# "./", so that no name ("-") is taken for standard input or an option.
given='
/^-/ { next }
substr($0, 1, 1) == "\\" { print "\\" substr($0, 2, 64) "  ./" substr($0, 68); next }
{ print substr($0, 1, 64) "  ./" substr($0, 67) }'

# $@ pieces (each after "./"), appended to the temporary file in their order.
add() {
    if ! cat -- "$@" >> "$tmp"; then
        for f do
            if ! cat -- "$f" > /dev/null 2>&1; then
                printf 'ファイル %s を読み込めないので、復元を中止しました。\n' "$f" >&2
                rm -f -- "$tmp"
                exit 1
            fi
        done
        printf 'ファイル %s を書き込めないので、復元を中止しました。\n' "$target" >&2
        rm -f -- "$tmp"
        exit 1
    fi
}

)";

}  // namespace

std::string ShellQuoted(const std::string& name) {
    std::string quoted = "'";
    for (char c : name) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string RestoreScriptPathFor(const std::string& batchPath) {
    return ChangeExtension(batchPath, ".sh");
}

namespace {

// The script's comments and messages as it is written above, in Japanese. In another language
// each is replaced by its translation, which holds no quote of either kind: the texts stand inside
// the shell's and awk's quotes. The longest first, so that no text is cut by a shorter one.
const char* const kScriptTexts[] = {
    TrNoop("Partivo の復元用スクリプト: 分割したファイルをつないで元のファイルを復元します。"),
    TrNoop("分割したファイルと同じフォルダで  sh このファイル名  のように実行してください。"),
    TrNoop("チェックサムファイルと sha256sum (または shasum) があれば、復元の前後に検査します。"),
    TrNoop("チェックサムファイル %s がないので、検査せずに復元します。"),
    TrNoop("sha256sum も shasum もないので、検査せずに復元します。"),
    TrNoop("ファイル %s を読み込めないので、復元を中止しました。"),
    TrNoop("ファイル %s を書き込めないので、復元を中止しました。"),
    TrNoop("分割したファイルが足りないので、復元できません。"),
    TrNoop("ファイル %s はチェックサムと一致しません。"),
    TrNoop("チェックサムファイル %s を読み込めません。"),
    TrNoop("チェックサムの検査結果を読み取れません。"),
    TrNoop("ファイル %s は既にあるので、復元しません。"),
    TrNoop("一致しないファイルがあるので、復元しません。"),
    TrNoop("awk がないので、検査せずに復元します。"),
    TrNoop("一時ファイルを作成できません。"),
    TrNoop("ファイル %s を読み込めません。"),
    TrNoop("ファイル %s を復元しました。"),
    TrNoop("ファイル %s がありません。"),
    TrNoop("ファイル %s は正常です。"),
};

std::string InRunLanguage(std::string script) {
    if (CurrentLanguage() == UiLanguage::Japanese) return script;
    for (const char* text : kScriptTexts) {
        const std::string japanese = text;
        const std::string translated = Tr(text);
        for (size_t at = script.find(japanese); at != std::string::npos;
             at = script.find(japanese, at + translated.size()))
            script.replace(at, japanese.size(), translated);
    }
    return script;
}

}  // namespace

// $@ pieces (each after "./") appended to the temporary file without their first header_bytes
// bytes, the header that the first piece already brought.
const char* const kRest = R"sh(rest() {
    for f do
        if ! tail -c +"$((header_bytes + 1))" -- "$f" >> "$tmp"; then
            printf 'ファイル %s を読み込めないので、復元を中止しました。\n' "$f" >&2
            rm -f -- "$tmp"
            exit 1
        fi
    done
}

)sh";

std::string RestoreScriptText(const std::vector<std::string>& pieces, const std::string& targetName,
                              const std::string& checksumName, const std::string& recoverySetName,
                              int64_t header) {
    std::string s = InRunLanguage(kHead);
    // A name with a line break would end its comment line: the lines then name no file.
    bool nameFits = true;
    for (char c : recoverySetName) nameFits = nameFits && static_cast<unsigned char>(c) >= 0x20;
    const std::string set = nameFits ? ShellQuoted(recoverySetName) : "(.par2)";
    if (!recoverySetName.empty()) {
        const size_t afterTitle = s.find('\n', s.find('\n') + 1) + 1;
        s.insert(afterTitle,
                 "# " +
                     Fill(Tr("分割したファイルが欠けたり壊れたりしたときは、先にリカバリデータ %s "
                             "で修復してください:"),
                          {set}) +
                     "\n#   Linux/macOS: par2 r " + set + "   " +
                     Tr("(par2 パッケージ: sudo apt install par2 / brew install par2)") +
                     "\n#   Windows: " + Fill(Tr("MultiPar で %s を開いて修復します。"), {set}) +
                     "\n");
    }
    // The keys go in a here-document with a quoted end word: the shell takes its lines as they
    // are, expanding nothing, whatever bytes the names hold (a line break in a name is escaped
    // in its key).
    s += "keys() {\n    cat << '" + std::string(kKeysEnd) + "'\n";
    for (const std::string& piece : pieces) s += ListedKey(piece) + "\n";
    s += std::string(kKeysEnd) + "\n}\n\n";
    s += "target=" + ShellQuoted(targetName) + "\n";
    s += "sums=" + ShellQuoted(checksumName) + "\n";
    if (header > 0 && pieces.size() > 1) {
        s += std::string("# ") +
             Tr("2個目からの分割ファイルは、先頭の見出し行 (header_bytes バイト) "
                "を除いてつなぎます。") +
             "\n";
        s += std::string(kScriptHeaderKey) + std::to_string(header) + "\n\n" + InRunLanguage(kRest);
    } else {
        s += "\n";
    }

    s += GroupedLines("need", pieces);
    s += InRunLanguage(R"(if [ "$status" -ne 0 ]; then
    printf '%s\n' '分割したファイルが足りないので、復元できません。' >&2
)");
    if (!recoverySetName.empty())
        s += "    printf '%s\\n' '" + std::string(Tr("リカバリデータで修復できます: par2 r ")) +
             "'" + ShellQuoted(set) + " >&2\n";
    s += InRunLanguage(R"(    exit 1
fi
if [ -e "$target" ] || [ -L "$target" ]; then
    printf 'ファイル %s は既にあるので、復元しません。\n' "$target" >&2
    exit 1
fi

if [ ! -f "$sums" ]; then
    printf 'チェックサムファイル %s がないので、検査せずに復元します。\n' "$sums" >&2
elif ! command -v awk > /dev/null 2>&1; then
    printf '%s\n' 'awk がないので、検査せずに復元します。' >&2
elif command -v sha256sum > /dev/null 2>&1; then
    tool=sha256sum
elif command -v shasum > /dev/null 2>&1; then
    tool=shasum
else
    printf '%s\n' 'sha256sum も shasum もないので、検査せずに復元します。' >&2
fi

# Every piece checked by one run of the tool: a run per piece, each reading the whole checksum
# file, took minutes for ten thousand pieces. The C locale keeps the bytes of every name as they
# are and the tool's results in the words report reads.
if [ -n "$tool" ]; then
    if ! list=$(keys | PARTIVO_SUMS="./$sums" LC_ALL=C awk "$pick"); then
        printf 'チェックサムファイル %s を読み込めません。\n' "$sums" >&2
        exit 1
    fi
    # No pieces (the source was empty): nothing to give the tool, and report gets no lines.
    if [ -z "$list" ]; then
        results=
    elif [ "$tool" = sha256sum ]; then
        results=$(printf '%s\n' "$list" | LC_ALL=C awk "$given" | LC_ALL=C sha256sum -c 2> /dev/null)
    else
        results=$(printf '%s\n' "$list" | LC_ALL=C awk "$given" |
            LC_ALL=C shasum -a 256 -c 2> /dev/null)
    fi
    if ! { [ -z "$list" ] || printf '%s\n' "$list"; printf '\n'
        [ -z "$results" ] || printf '%s\n' "$results"; } | LC_ALL=C awk "$report"; then
        printf '%s\n' '一致しないファイルがあるので、復元しません。' >&2
        exit 1
    fi
fi

# A temporary name of our own, made only where nothing exists yet (noclobber).
n=0
while :; do
    tmp=".partivo-restore.$$.$n.tmp"
    if (set -C; : > "$tmp") 2> /dev/null; then
        break
    fi
    n=$((n + 1))
    if [ "$n" -ge 100 ]; then
        printf '%s\n' '一時ファイルを作成できません。' >&2
        exit 1
    fi
done
trap 'rm -f -- "$tmp"; exit 130' HUP INT TERM

)");
    std::vector<std::string> local;
    for (const std::string& piece : pieces) local.push_back("./" + piece);
    if (header > 0 && local.size() > 1) {
        s += GroupedLines("add", {local.front()});
        s += GroupedLines("rest", std::vector<std::string>(local.begin() + 1, local.end()));
    } else {
        s += GroupedLines("add", local);
    }
    std::string before;
    std::string after;
    ListedLine(targetName, before, after);
    s += "\nif [ -n \"$tool\" ]; then\n    check \"$tmp\" \"$target\" " + ShellQuoted(before) +
         " " + ShellQuoted(after) + "\n";
    s += InRunLanguage(R"(    if [ "$status" -ne 0 ]; then
        rm -f -- "$tmp"
        exit 1
    fi
fi
if ! mv -f -- "$tmp" "$target"; then
    rm -f -- "$tmp"
    exit 1
fi
trap - HUP INT TERM
printf 'ファイル %s を復元しました。\n' "$target"
exit 0
)");
    return s;
}

}  // namespace partivo
