/*
 * Builds, as one string, a shell script that joins split pieces back into the original file.
 * RestoreScriptText appends fixed shell text and generated lines in the order the shell must run
 * them: definitions, presence tests, optional digest checks, the join into a temporary file, a
 * check of the result, and the rename. Every name put into the script passes through ShellQuoted,
 * and ListedLine supplies the text around each digest that the script's check function searches
 * for.
 */
#include "core/split/restore_script.h"

#include "core/base/paths.h"

namespace partivo {

namespace {

// The script compares a computed digest with the checksum file by building the whole line the
// file holds for that name (ChecksumLine without its digest and LF), so that it never has to cut
// a name out of the file.
void ListedLine(const std::string& name, std::string& before, std::string& after) {
    // The 64 zeros hold the place of a SHA-256 digest in hex, so the line has its real layout
    // before any digest is known.
    const std::string line = ChecksumLine({std::string(64, '0'), name});
    const size_t digestAt = line[0] == '\\' ? 1 : 0;
    before = line.substr(0, digestAt);
    // For "a.001" the line is 64 zeros, two blanks, the name and LF, 72 bytes; 72 - 0 - 64 - 1
    // leaves the 7 bytes "  a.001", and before stays empty.
    after = line.substr(digestAt + 64, line.size() - digestAt - 64 - 1);
}

// need and check only set status, so one run reports every bad piece before the caller tests it;
// add exits at once, since a join with a gap is useless. tool and tmp start empty because set -u
// makes reading an unset variable an error.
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
    if [ ! -f "$1" ]; then
        printf 'ファイル %s がありません。\n' "$1" >&2
        status=1
    fi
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

add() {
    if ! cat -- "$1" >> "$tmp"; then
        printf 'ファイル %s を読み込めないので、復元を中止しました。\n' "$1" >&2
        rm -f -- "$tmp"
        exit 1
    fi
}

)";

}  // namespace

std::string ShellQuoted(const std::string& name) {
    std::string quoted = "'";
    for (char c : name) {
        // A single quote cannot be escaped inside single quotes, so it closes them, adds an
        // escaped quote and reopens them: it's becomes 'it'\''s'.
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

std::string RestoreScriptText(const std::vector<std::string>& pieces, const std::string& targetName,
                              const std::string& checksumName) {
    std::string s = kHead;
    s += "target=" + ShellQuoted(targetName) + "\n";
    s += "sums=" + ShellQuoted(checksumName) + "\n\n";

    for (const std::string& piece : pieces) s += "need " + ShellQuoted(piece) + "\n";
    s += R"(if [ "$status" -ne 0 ]; then
    printf '%s\n' '分割したファイルが足りないので、復元できません。' >&2
    exit 1
fi
if [ -e "$target" ] || [ -L "$target" ]; then
    printf 'ファイル %s は既にあるので、復元しません。\n' "$target" >&2
    exit 1
fi

if [ ! -f "$sums" ]; then
    printf 'チェックサムファイル %s がないので、検査せずに復元します。\n' "$sums" >&2
elif command -v sha256sum > /dev/null 2>&1; then
    tool=sha256sum
elif command -v shasum > /dev/null 2>&1; then
    tool=shasum
else
    printf '%s\n' 'sha256sum も shasum もないので、検査せずに復元します。' >&2
fi

if [ -n "$tool" ]; then
)";
    std::string before;
    std::string after;
    for (const std::string& piece : pieces) {
        ListedLine(piece, before, after);
        const std::string quoted = ShellQuoted(piece);
        s += "    check " + quoted + " " + quoted + " " + ShellQuoted(before) + " " +
             ShellQuoted(after) + "\n";
    }
    s += R"(    if [ "$status" -ne 0 ]; then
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

)";
    // The order of pieces is the order of the bytes in the restored file.
    for (const std::string& piece : pieces) s += "add " + ShellQuoted(piece) + "\n";
    ListedLine(targetName, before, after);
    // The temporary file is hashed but looked up and reported under the target's name, so a
    // mismatch removes it before the target exists.
    s += "\nif [ -n \"$tool\" ]; then\n    check \"$tmp\" \"$target\" " + ShellQuoted(before) +
         " " + ShellQuoted(after) + "\n";
    s += R"(    if [ "$status" -ne 0 ]; then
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
)";
    return s;
}

}  // namespace partivo
