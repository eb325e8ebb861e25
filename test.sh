#!/usr/bin/env bash
# Installs what is missing, checks the layout and the format, builds the full program and runs
# every test; builds it again with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test again, the window tests among them; and builds the core and partivo-cli without the GUI.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup.sh gui

jobs=$(nproc 2>/dev/null || echo 2)

echo "== layout and format"
scripts/check_layout.sh
if ! scripts/format.sh --check; then
  echo "Files above differ from .clang-format: run scripts/format.sh" >&2
  exit 1
fi

echo "== desktop entry, file manager menu and metainfo"
desktop-file-validate data/partivo.desktop
# KDE's service menu is a desktop file of KDE's type Service, whose MimeType and Actions the
# validator knows only for applications: those two findings are the format, anything else fails.
findings=$(desktop-file-validate data/partivo-servicemenu.desktop 2>&1 || true)
if others=$(printf '%s\n' "$findings" | grep -v -e '^$' \
    -e 'key "\(MimeType\|Actions\)" is present in group "Desktop Entry", but the type is "Service"'); then
  echo "$others" >&2
  exit 1
fi
appstreamcli validate --no-net data/org.partivo.Partivo.metainfo.xml

echo "== full build (core, CLI, window program)"
cmake -S . -B build -G Ninja -DPARTIVO_GUI=ON -DPARTIVO_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

echo "== Debian package and lintian"
rm -f build/partivo_*.deb
(cd build && cpack -G DEB >/dev/null)
lintian --fail-on error build/partivo_*.deb

echo "== full build with sanitizers (every test again, the window tests among them)"
# An UndefinedBehaviorSanitizer report ends the test (-fno-sanitize-recover); the window tests
# take the leak suppressions of tests/gui/lsan.supp through ctest's environment.
cmake -S . -B build-san -G Ninja -DPARTIVO_GUI=ON -DPARTIVO_SANITIZE=ON -DPARTIVO_WERROR=ON >/dev/null
cmake --build build-san -j "$jobs"
(cd build-san && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

echo "== GUI-free build (core and CLI)"
# The two builds above ran the core's tests. This one configures without the GUI, so that Qt
# never reaching the core's compile commands is seen, and builds what a machine without Qt
# builds: the core and partivo-cli. No sanitizers: they ran above.
cmake -S . -B build-nogui -G Ninja -DPARTIVO_GUI=OFF -DPARTIVO_SANITIZE=OFF -DPARTIVO_WERROR=ON >/dev/null
if grep -q -i 'qt6' build-nogui/compile_commands.json; then
  echo "Qt appears on the include path of the GUI-free build" >&2
  exit 1
fi
cmake --build build-nogui -j "$jobs" --target partivo_core partivo-cli

echo "All tests passed."
