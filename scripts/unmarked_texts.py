#!/usr/bin/env python3
"""Japanese texts of the sources that no Tr, TrN, TrNoop or QTr marks for the catalog, and
constants marked with TrNoop that are shown without Tr.

Reads two catalogs that xgettext extracted with full locations: every string literal of the
sources (--extract-all) and the marked ones; prints each Japanese literal whose place is not among
the marked ones, and exits 1 when there is one. A few literals are Japanese on purpose in every
language, listed below; the restore script is written in Japanese as a whole and its texts are
replaced from a marked table (kScriptTexts in shell_script.cpp)."""
import re
import sys

# The Japanese name of a font, a sample that measures the file dialog's column, and the Japanese
# name of the language in the list of languages.
KEPT = {"IPA Pゴシック", "フォルダー", "日本語"}
KEPT_FILES = ("src/core/split/shell_script.cpp",)
JAPANESE = re.compile("[\u3000-\u30ff\u4e00-\u9fff\uff00-\uffef]")


def Unquote(text):
    escapes = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\"}
    return re.sub(r'\\(.)', lambda m: escapes.get(m.group(1), m.group(0)), text)


def Places(path, plurals=None):
    """msgid -> set of "file:line" where it stands; plurals, when given, gets msgid_plural ->
    set of files (the plural form stands a line or more below its msgid)."""
    places = {}
    for block in open(path, encoding="utf-8").read().split("\n\n"):
        where, msgid, plural, field = [], [], [], None
        for line in block.splitlines():
            if line.startswith("#:"):
                where += line[2:].split()
            elif line.startswith("msgid "):
                field = msgid
                field.append(line[6:].strip()[1:-1])
            elif line.startswith("msgid_plural "):
                field = plural
                field.append(line[13:].strip()[1:-1])
            elif line.startswith('"') and field is not None:
                field.append(line.strip()[1:-1])
            else:
                field = None
        text = Unquote("".join(msgid))
        if text:
            places.setdefault(text, set()).update(where)
        if plurals is not None and plural:
            files = {place.rsplit(":", 1)[0] for place in where}
            plurals.setdefault(Unquote("".join(plural)), set()).update(files)
    return places


def UntranslatedConstants(root="src"):
    """Constants defined as TrNoop(...) given to a call other than Tr or QTr, or added to a
    text, which would show the Japanese message id in every language. (Tables that hold them,
    translated where they are read, are no such use.)"""
    import pathlib
    texts = {str(f): f.read_text(encoding="utf-8")
             for f in sorted(pathlib.Path(root).rglob("*")) if f.suffix in (".cpp", ".h")}
    defined = set()
    for text in texts.values():
        defined.update(re.findall(r"\b(k\w+)\s*=\s*TrNoop\(", text))
    if not defined:
        return []
    names = "|".join(sorted(defined))
    called = re.compile(r"\b(\w+)\(\s*(?:\w+::)*(%s)\b" % names)
    added = re.compile(r"(?:\+\s*(?:\w+::)*(%s)\b|\b(?:\w+::)*(%s)\s*\+)" % (names, names))
    found = []
    for name, text in texts.items():
        for number, line in enumerate(text.splitlines(), 1):
            code = line.split("//")[0]
            for use in called.finditer(code):
                if use.group(1) not in ("Tr", "QTr", "TrNoop"):
                    found.append(f"{name}:{number}: {use.group(2)} given to {use.group(1)} without Tr")
            for use in added.finditer(code):
                found.append(f"{name}:{number}: {use.group(1) or use.group(2)} added without Tr")
    return found


def main():
    plurals = {}
    everything, marked = Places(sys.argv[1]), Places(sys.argv[2], plurals)
    found = []
    for text, where in everything.items():
        if not JAPANESE.search(text) or text in KEPT:
            continue
        for place in sorted(where - marked.get(text, set())):
            if place.rsplit(":", 1)[0] in plurals.get(text, set()):
                continue
            if not place.startswith(KEPT_FILES):
                found.append(f"{place}: {text!r}")
    constants = UntranslatedConstants()
    for line in sorted(found) + constants:
        print(line)
    found += constants
    if found:
        print("Japanese texts above are not marked for the catalog (Tr, TrN, TrNoop, QTr), or "
              "a TrNoop constant is shown without Tr", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
