#!/usr/bin/env bash
# Installs what Partivo needs on Debian 12, skipping what is already there.
# Usage: scripts/setup.sh [gui] [bench]   ("gui" adds Qt 6, a Japanese font, a session bus for the
# desktop notice tests and xdotool for the focus test on a real X server; "bench" adds GNU time,
# and an X server, a window manager and a key sender for the window bench)
set -euo pipefail

# xfsprogs and btrfs-progs make the file systems that share extents, for the copy tests; par2
# makes and repairs the recovery data; dosfstools and fusefat a FAT32 image mounted without the
# kernel's driver, for the largest-file tests; man-db formats the manual pages in their test;
# gettext extracts and compiles the message catalog (po/).
packages=(g++ cmake ninja-build pkg-config libgtest-dev libssl-dev clang-format xfsprogs btrfs-progs
  par2 dosfstools fusefat man-db gettext)
if [ "${1:-}" = "gui" ]; then
  packages+=(qt6-base-dev libgl-dev fonts-noto-cjk xvfb xauth qt6-translations-l10n
    appstream desktop-file-utils x11-utils xdotool dpkg-dev lintian dbus-daemon)
fi
if [ "${2:-}" = "bench" ] || [ "${1:-}" = "bench" ]; then
  packages+=(time xvfb xauth openbox xdotool)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
