#!/usr/bin/env bash
# Installs what is missing; checks the layout, the format and the desktop files; builds the core
# and partivo-cli without the GUI (Qt never reaches the core), adds the window program in the same
# build and makes the Debian package that lintian checks; then builds everything with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test there, the window tests
# among them. Each stage prints its time at its end.
set -euo pipefail
cd "$(dirname "$0")"

started=$SECONDS
scripts/setup.sh gui
echo "-- set-up: $((SECONDS - started)) s"

jobs=$(nproc 2>/dev/null || echo 2)
total_started=$SECONDS
stage_name=""
stage_started=$SECONDS
stage() {
  if [ -n "$stage_name" ]; then echo "-- $stage_name: $((SECONDS - stage_started)) s"; fi
  stage_name=$1
  stage_started=$SECONDS
  [ -z "$stage_name" ] || echo "== $stage_name"
}

stage "layout and format"
scripts/check_layout.sh
if ! scripts/format.sh --check; then
  echo "Files above differ from .clang-format: run scripts/format.sh" >&2
  exit 1
fi

stage "desktop entry, file manager menu and metainfo"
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

stage "GUI-free build (core and partivo-cli)"
# Configured without the GUI, so that Qt never reaching the core's compile commands is seen. The
# package build below is the same folder with the GUI turned on: the core and partivo-cli are
# compiled once, with the flags the package ships: optimised, without debugging information, which
# the package's stripped programs would not carry.
cmake -S . -B build -G Ninja -DPARTIVO_GUI=OFF -DPARTIVO_TESTS=OFF -DPARTIVO_SANITIZE=OFF \
  -DPARTIVO_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
if grep -q -i 'qt6' build/compile_commands.json; then
  echo "Qt appears on the include path of the GUI-free build" >&2
  exit 1
fi
cmake --build build -j "$jobs"

stage "package build (the window program added), Debian package and lintian"
cmake -S . -B build -G Ninja -DPARTIVO_GUI=ON >/dev/null
cmake --build build -j "$jobs"
rm -f build/partivo_*.deb
(cd build && cpack -G DEB >/dev/null)
lintian --fail-on error build/partivo_*.deb

stage "sanitizer build and every test"
# Unoptimised, where the sanitizers miss least and the compiler is quickest, with line tables for
# their reports. An UndefinedBehaviorSanitizer report ends the test (-fno-sanitize-recover); the
# window tests take the leak suppressions of tests/gui/lsan.supp through ctest's environment and
# leave their screenshots in build/screenshots. The core's tests run in a few processes, each a
# share of them: a process per test would spend more on starting than on testing.
cmake -S . -B build-san -G Ninja -DPARTIVO_GUI=ON -DPARTIVO_TESTS=ON -DPARTIVO_SANITIZE=ON \
  -DPARTIVO_WERROR=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
  -DPARTIVO_SCREENSHOT_DIR="$PWD/build/screenshots" -DPARTIVO_TEST_SHARDS=$((jobs * 2)) >/dev/null
cmake --build build-san -j "$jobs"
(cd build-san && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

stage ""
echo "All tests passed in $((SECONDS - total_started)) s (set-up not counted)."
