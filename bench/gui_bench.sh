#!/usr/bin/env bash
# The window program against partivo-cli on the same split, as a user runs it: on an X server of
# the bench's own (Xvfb) with a window manager (openbox), the file given on the command line and
# Alt+E (処理実行) pressed through xdotool. The window's time runs from the key until the batch
# file, written after the last piece, appears (bench/gui_run.py); partivo-cli's is its whole run,
# its start included, with its folder watched for the batch file as the window's is
# (bench/watched_run.py): the watcher wakes for every piece, on the same cores, and so costs both
# sides alike. Shuffled interleaved rounds, medians and their ratios, processor times,
# peak memory, and every output checked against its source.
#
#   bench/gui_bench.sh            (settings: see bench/bench_common.sh; BENCH_SIZE_MB=1024;
#                                  PARTIVO_GUI, the window program, default build/src/gui/partivo;
#                                  BENCH_SMALL_MB=128, the source of the 1 KB case)
#
# Goals (ratios of medians in one run): the window at most 1.10 x partivo-cli at the default
# memory setting (1 MB) and at the smallest the settings page offers (1 KB), both in 1457664-byte
# pieces (the floppy preset, the window's default).
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "gui_bench: $tool is missing (scripts/setup.sh gui bench)" >&2; exit 1; }
done
# Like partivo-cli's path, the window program's is taken from the project's folder.
gui=$(cd "$(dirname "$0")/.." && realpath -e "${PARTIVO_GUI:-build/src/gui/partivo}" 2>/dev/null) && [ -x "$gui" ] ||
  { echo "gui_bench: build the window program first (${PARTIVO_GUI:-build/src/gui/partivo})" >&2; exit 1; }
bench_setup gui_bench
small_mb=${BENCH_SMALL_MB:-128}
floppy=1457664

# The display and its window manager live as long as the bench.
x_pids=()
runtime=
stop_display() {
  local pid
  for pid in "${x_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${x_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
  [ -z "$runtime" ] || rm -rf "$runtime"
}
trap stop_display EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
x_pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "gui_bench: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
rm "$work/display" "$work/xvfb.log"
openbox --sm-disable >/dev/null 2>&1 &
x_pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
echo "   display $DISPLAY (Xvfb, openbox)"
# Qt wants a private runtime folder; one of the bench's own, outside the folder whose files are
# read into the cache before every run.
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime

# The second source: the first part of the first, random bytes too.
head -c "$((small_mb * 1024 * 1024))" "$work/source.bin" >"$work/small.bin"

# The window's settings: pieces into out/, and the memory setting (UseMem and UseMemCount, the
# unit's index: 1 KB, 2 MB) of each case, in folders of their own.
settings() {  # FOLDER USEMEM UNIT
  mkdir "$work/$1"
  printf '[Execute]\r\nUseDefaultDir=1\r\nDefaultDir=%s/\r\nUseMem=%s\r\nUseMemCount=%s\r\n' \
    "$work/out" "$2" "$3" >"$work/$1/partivo.ini"
}
settings config-1mb 1 2
settings config-1kb 1 1

src=$q_work/source.bin
small=$q_work/small.bin
o=$q_out
run_gui="python3 $(printf %q "$bench_root/bench/gui_run.py") $(printf %q "$gui")"
run_cli="python3 $(printf %q "$bench_root/bench/watched_run.py")"

# The commands, in one place: name, command line, what to check.
bench_command "window 1MB" "PARTIVO_CONFIG_DIR=$q_work/config-1mb $run_gui $src $o/source.bat" "pieces:source."
bench_command "partivo-cli 1MB" "$run_cli $o/p.bat $q_cli split $src --size ${floppy}B --to $o/p.bat" "pieces:p."
bench_command "window 1KB" "PARTIVO_CONFIG_DIR=$q_work/config-1kb $run_gui $small $o/small.bat" "pieces:small.:small.bin"
bench_command "partivo-cli 1KB" "$run_cli $o/q.bat $q_cli split $small --size ${floppy}B --buffer 1KB --to $o/q.bat" "pieces:q.:small.bin"

bench_ratio "window 1MB" "partivo-cli 1MB" 1.10
bench_ratio "window 1KB" "partivo-cli 1KB" 1.10

bench_run
