#!/usr/bin/env bash
# Checks the house rules that a compiler does not: every project include names its library, the
# core never includes Qt, and the core's folders include one way, never in a cycle (text <- io <-
# run <- recovery <- split, join; io <- presets; all of them <- app).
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

# Which core folder may include which. A folder may always include itself.
declare -A allowed=(
  [text]=""
  [io]="text"
  [run]="text io"
  [recovery]="text io run"
  [split]="text io run recovery"
  [join]="text io run recovery"
  [presets]="text io"
  [app]="text io run recovery split join presets"
)
while IFS= read -r line; do
  file=${line%%:*}
  target=${line#*\"core/}
  target=${target%%/*}
  folder=${file#src/core/}
  folder=${folder%%/*}
  [ "$folder" = "$target" ] && continue
  if [ -z "${allowed[$folder]+x}" ]; then
    echo "$file: core folder '$folder' has no place in the include rules (scripts/check_layout.sh)" >&2
    status=1
  elif [[ " ${allowed[$folder]} " != *" $target "* ]]; then
    echo "$file: core/$folder may not include core/$target" >&2
    status=1
  fi
done < <(grep -rn --include='*.h' --include='*.cpp' '#include "core/' src/core)

exit $status
