#!/usr/bin/env bash
# partivo-cli against GNU split on a 2 GiB file: wall time with hyperfine (one run, every
# command), the ratios, and the peak memory of each command with GNU time.
#
#   bench/split_bench.sh [FOLDER]
#
# FOLDER holds the source and the pieces (default: build/bench); it needs 5 GiB free. RUNS sets
# the timed runs per command (default 5), PARTIVO_CLI the program (default build/src/cli/partivo-cli).
# The source is read once before timing so that every command reads it from the page cache, and
# before every run the output folder is emptied and the disk synced (hyperfine --prepare), so no
# run pays for the previous one's writeback.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mkdir -p "${1:-$root/build/bench}" && cd "${1:-$root/build/bench}" && pwd)
cli=${PARTIVO_CLI:-$root/build/src/cli/partivo-cli}
runs=${RUNS:-5}

for tool in hyperfine jq /usr/bin/time split; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "build partivo-cli first: cmake -S . -B build -G Ninja && ninja -C build partivo-cli" >&2; exit 1; }

src=$work/source.bin
out=$work/out
size=$((2 * 1024 * 1024 * 1024))
floppy=1457664
cd650=$((650 * 1024 * 1024))
if [ "$(stat -c %s "$src" 2>/dev/null || echo 0)" != "$size" ]; then
  echo "creating a 2 GiB source in $src"
  head -c "$size" /dev/urandom >"$src"
fi
cat "$src" >/dev/null

# name | command | buffer bytes (for the memory goal; 0 for GNU split)
commands=(
  "partivo split 1457664|$cli split $src --size $floppy --to $out/p.bat|1048576"
  "split -b 1457664|split -b $floppy $src $out/g.|0"
  "partivo split 650MiB|$cli split $src --size 650MB --to $out/p.bat|1048576"
  "split -b 650MiB|split -b $cd650 $src $out/g.|0"
  "partivo two 1GiB|$cli two $src --offset 1GB --to $out/p.bat|1048576"
  "split -n 2|split -n 2 $src $out/g.|0"
  "partivo split 650MiB buffer 1024MB|$cli split $src --size 650MB --buffer 1024MB --to $out/p.bat|1073741824"
  "partivo two 1GiB buffer 1024MB|$cli two $src --offset 1GB --buffer 1024MB --to $out/p.bat|1073741824"
)

prepare="rm -rf '$out' && mkdir -p '$out' && sync"
# Other work on the machine shows in the wall times: the copy itself is CPU-bound in the kernel.
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
args=()
for entry in "${commands[@]}"; do
  IFS='|' read -r name cmd _ <<<"$entry"
  args+=(-n "$name" "$cmd >/dev/null")
done
hyperfine --warmup 1 --runs "$runs" --prepare "$prepare" --export-json "$work/results.json" "${args[@]}"

stat_of() { jq -r --arg n "$1" --arg k "$2" '.results[] | select(.command == $n) | .[$k]' "$work/results.json"; }

echo
echo "Peak memory (GNU time, maximum resident set size):"
for entry in "${commands[@]}"; do
  IFS='|' read -r name cmd buffer <<<"$entry"
  eval "$prepare"
  kib=$(/usr/bin/time -f '%M' bash -c "exec $cmd >/dev/null" 2>&1 | tail -n 1)
  limit=$(( (buffer + 32 * 1024 * 1024) / 1024 ))
  verdict=""
  [ "$buffer" -gt 0 ] && { [ "$kib" -lt "$limit" ] && verdict="ok (< buffer + 32 MiB)" || verdict="OVER buffer + 32 MiB"; }
  printf '  %-36s %8.1f MiB  %s\n' "$name" "$(echo "$kib / 1024" | bc -l)" "$verdict"
done
rm -rf "$out"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "Wall time, partivo-cli / GNU split (goal: at most 0.80):"
ratio() {
  local p g r pmin gmin
  p=$(stat_of "$1" mean); g=$(stat_of "$2" mean)
  pmin=$(stat_of "$1" min); gmin=$(stat_of "$2" min)
  r=$(echo "$p / $g" | bc -l)
  printf '  %-36s %6.3f s / %6.3f s = %.2f  %-10s (fastest runs: %.2f)\n' "$1" "$p" "$g" "$r" \
    "$( [ "$(echo "$r <= 0.8" | bc -l)" = 1 ] && echo ok || echo 'ABOVE 0.80')" "$(echo "$pmin / $gmin" | bc -l)"
}
ratio "partivo split 1457664" "split -b 1457664"
ratio "partivo split 650MiB" "split -b 650MiB"
ratio "partivo two 1GiB" "split -n 2"
ratio "partivo split 650MiB buffer 1024MB" "split -b 650MiB"
ratio "partivo two 1GiB buffer 1024MB" "split -n 2"
