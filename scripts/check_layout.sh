#!/usr/bin/env bash
# Checks the house rules that a compiler does not: every project include names its library, the
# core never includes Qt, gui and cli never include each other, and the folders of the core and
# of the GUI include one way, never in a cycle. The core: text <- io <- run <- recovery <- split,
# join; io <- presets; all of them <- app. The GUI: common <- controls <- run <- split, join,
# settings <- app.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0

# A project include starts with its library's folder.
if bad=$(grep -rn --include='*.h' --include='*.cpp' '#include "' src | grep -v '#include "\(core\|gui\|cli\)/'); then
  echo "Includes that do not name their library (core/, gui/ or cli/):" >&2
  echo "$bad" >&2
  status=1
fi

if bad=$(grep -rn --include='*.h' --include='*.cpp' -E '#include [<"](Q|gui/)' src/core src/cli); then
  echo "Qt or GUI includes outside src/gui:" >&2
  echo "$bad" >&2
  status=1
fi

if bad=$(grep -rn --include='*.h' --include='*.cpp' '#include "cli/' src/core src/gui); then
  echo "CLI includes outside src/cli:" >&2
  echo "$bad" >&2
  status=1
fi

# Checks one library's folders against its table: every include of "<lib>/<folder>/..." from a
# file in src/<lib>/<folder>/ must name the folder itself or one listed for it. Files directly in
# src/<lib>/ (the program's main) stand above every folder.
check_folders() {
  local lib=$1
  local -n rules=$2
  local line file folder target
  while IFS= read -r line; do
    file=${line%%:*}
    target=${line#*\"$lib/}
    target=${target%%/*}
    folder=${file#src/$lib/}
    [[ "$folder" != */* ]] && continue
    folder=${folder%%/*}
    [ "$folder" = "$target" ] && continue
    if [ -z "${rules[$folder]+x}" ]; then
      echo "$file: $lib folder '$folder' has no place in the include rules (scripts/check_layout.sh)" >&2
      status=1
    elif [ -z "${rules[$target]+x}" ]; then
      echo "$file: $lib folder '$target' has no place in the include rules (scripts/check_layout.sh)" >&2
      status=1
    elif [[ " ${rules[$folder]} " != *" $target "* ]]; then
      echo "$file: $lib/$folder may not include $lib/$target" >&2
      status=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' "#include \"$lib/" "src/$lib")
}

# Which core folder may include which. A folder may always include itself.
declare -A core_allowed=(
  [text]=""
  [io]="text"
  [run]="text io"
  [recovery]="text io run"
  [split]="text io run recovery"
  [join]="text io run recovery"
  [presets]="text io"
  [app]="text io run recovery split join presets"
)
check_folders core core_allowed

# Which GUI folder may include which: app -> the pages (split, join, settings) -> run ->
# controls -> common, and every one of them the core. The pages never include each other.
declare -A gui_allowed=(
  [common]=""
  [controls]="common"
  [run]="common controls"
  [split]="common controls run"
  [join]="common controls run"
  [settings]="common controls run"
  [app]="common controls run split join settings"
)
check_folders gui gui_allowed

exit $status
