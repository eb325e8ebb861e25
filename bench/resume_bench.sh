#!/usr/bin/env bash
# A split that continues what a stopped split left against the same split from empty: the bytes
# already in the pieces are compared with the source's before the run builds on them, and that
# comparison is what the resumed split costs beyond writing the rest. Shuffled interleaved rounds,
# medians and their ratios, every output checked against the source.
#
#   bench/resume_bench.sh          (settings: see bench/bench_common.sh; BENCH_SIZE_MB=1024)
#
# Two stopped splits are laid out before each resumed run (untimed):
#   - 100 MB pieces, the first half of them whole and the next one half written: the whole ones
#     are written again (a piece of its full size is never continued), the half one is compared
#     and continued;
#   - one piece of the whole size, half written: half the source compared, half written.
# Goal: each resumed split at most 1.2 x the same split from empty.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench_setup resume_bench

src=$q_work/source.bin
o=$q_out
piece=$((100 * 1000 * 1000))
count=$((size_mb * 1024 * 1024 / piece))
whole=$((count / 2))
half=$((size_mb * 1024 * 1024 / 2))

# What the stopped splits left, made once; each resumed run starts from a copy.
mkdir "$work/left" "$work/left-one"
(cd "$work/left" && split -d -a 3 -b "$piece" "$src" p. && find . -name 'p.*' | sort | tail -n +$((whole + 2)) | xargs rm -f \
  && truncate -s $((piece / 2)) "p.$(printf %03d "$whole")")
head -c "$half" "$src" >"$work/left-one/p.000"
q_left=$(printf %q "$work/left")
q_left_one=$(printf %q "$work/left-one")

bench_command "split 100MB" "$q_cli split $src --size 100MB --to $o/p.bat >/dev/null" "pieces:p."
bench_command "split 100MB resumed" "$q_cli split $src --size 100MB --to $o/p.bat --overwrite yes --resume yes >/dev/null" "pieces:p."
bench_prepare "split 100MB resumed" "cp $q_left/p.* $o/"
bench_command "split one piece" "$q_cli split $src --size ${size_mb}MB --to $o/p.bat >/dev/null" "pieces:p."
bench_command "split one piece resumed" "$q_cli split $src --size ${size_mb}MB --to $o/p.bat --overwrite yes --resume yes >/dev/null" "pieces:p."
bench_prepare "split one piece resumed" "cp $q_left_one/p.000 $o/"

bench_ratio "split 100MB resumed" "split 100MB" 1.2
bench_ratio "split one piece resumed" "split one piece" 1.2

bench_run
