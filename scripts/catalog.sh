#!/usr/bin/env bash
# The message catalog of po/. The Japanese texts in the sources are the message ids: Tr, TrN,
# TrNoop (the core and partivo-cli) and QTr (the window) mark them for xgettext.
#   scripts/catalog.sh update   extracts the texts into po/partivo.pot and merges them into every
#                               po/LANG.po (new texts untranslated, vanished ones obsolete)
#   scripts/catalog.sh check    fails when a Japanese text of the sources is not marked (or a
#                               TrNoop constant is shown without Tr), or a
#                               marked one has no translation in a
#                               po/LANG.po, when one is fuzzy or obsolete, or when msgfmt --check
#                               finds a placeholder or line end that does not match its text
set -euo pipefail
cd "$(dirname "$0")/.."

# The program's messages break their lines with CR LF, as the files it writes do, on purpose:
# gettext's tools warn of every "\r", which says nothing here.
WithoutCrWarnings() { grep -v "should not contain the '.r' escape sequence" || true; }

# Extracts the marked texts into $1; further flags go to xgettext.
Extract() {
  local out=$1
  shift
  find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
    xgettext --files-from=- --output="$out" --from-code=UTF-8 --language=C++ \
      --keyword=Tr --keyword=TrNoop --keyword=TrN:1,2 --keyword=QTr --keyword=QTrN:1,2 \
      --package-name=Partivo --msgid-bugs-address=partivo@example.org --sort-by-file "$@" \
      2> >(WithoutCrWarnings >&2)
}

case "${1:-}" in
  update)
    Extract po/partivo.pot --add-location=file
    for po in po/*.po; do
      msgmerge --quiet --update --backup=none --no-fuzzy-matching --add-location=file "$po" \
        po/partivo.pot 2> >(WithoutCrWarnings >&2)
    done
    ;;
  check)
    pot=$(mktemp --suffix=.pot)
    marked=$(mktemp --suffix=.pot)
    all=$(mktemp --suffix=.pot)
    trap 'rm -f "$pot" "$marked" "$all"' EXIT
    Extract "$pot" --add-location=file
    status=0
    # Every Japanese text of the sources is marked: a literal left out would stay Japanese in
    # every language.
    Extract "$marked" --add-location=full
    Extract "$all" --add-location=full --extract-all 2>/dev/null
    scripts/unmarked_texts.py "$all" "$marked" || status=1
    for po in po/*.po; do
      # Every text of the sources in the catalog, translated (msgcmp counts untranslated and fuzzy
      # entries as missing); and no entry that the sources no longer have.
      msgcmp "$po" "$pot" 2> >(WithoutCrWarnings >&2) || status=1
      if obsolete=$(msgattrib --only-obsolete --no-wrap "$po" | grep -c '^#~ msgid' || true) &&
        [ "$obsolete" != 0 ]; then
        echo "$po: $obsolete obsolete entries (run scripts/catalog.sh update and delete them)" >&2
        status=1
      fi
      if stale=$(msgcomm --less-than=2 --unique "$po" "$pot" 2>/dev/null | msgattrib --no-obsolete |
        grep -c '^msgid "..*"' || true) && [ "$stale" != 0 ]; then
        echo "$po: $stale entries whose text is no longer in the sources" >&2
        status=1
      fi
      msgfmt --check --statistics --output-file=/dev/null "$po" 2> >(WithoutCrWarnings >&2) ||
        status=1
    done
    exit $status
    ;;
  *)
    echo "usage: scripts/catalog.sh update|check" >&2
    exit 2
    ;;
esac
