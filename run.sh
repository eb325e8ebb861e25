#!/usr/bin/env bash
# Installs what is missing, builds Partivo and starts it with the given files.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

"$here/scripts/setup.sh" gui
cmake -S "$here" -B "$here/build" -G Ninja -DPARTIVO_GUI=ON >/dev/null
cmake --build "$here/build" -j "$(nproc 2>/dev/null || echo 2)" --target partivo partivo-cli

# Without a display (a server, a container), run under a virtual one.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting Partivo under xvfb-run (nothing will be visible)." >&2
  exec xvfb-run -a "$here/build/src/gui/partivo" "$@"
fi
exec "$here/build/src/gui/partivo" "$@"
