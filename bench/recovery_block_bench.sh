#!/usr/bin/env bash
# The block size of the recovery data, measured: par2 c over a source split into 10 pieces, for
# a set that rebuilds one whole piece (the blocks of a piece plus Partivo's margin: 5 %, at least
# 2 blocks) at several block sizes, and at 4 MiB with less memory than one pass needs and with
# par2's own memory setting. Shuffled interleaved rounds, medians (bench/rounds.py).
#
#   bench/recovery_block_bench.sh   (settings: bench/bench_common.sh; BENCH_ROUNDS=3 is plenty:
#                                    the sizes differ by far more than the noise)
#
# Needs par2 (scripts/setup.sh). What it measured decides kRecoveryBlockSize and
# kMaxPar2MemoryMiB in src/core/recovery/recovery_set.h. One run, 3 rounds on a shared machine
# (load 12 to 17 on 2 processors, so the wall times are mostly waiting; processor seconds,
# median): 1 MiB 62.6, 2 MiB 35.9, 4 MiB 21.4, 8 MiB 15.8, 16 MiB 13.6, a block a piece 12.5;
# 4 MiB with -m32 24.3 (peak 40 MiB instead of 120 MiB), with par2's own memory 21.8. 4 MiB
# keeps a flipped byte at 4 MiB of the set and the set for one piece of 102.4 MiB at 112 MiB.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
command -v par2 >/dev/null || { echo "recovery_block_bench: par2 is missing" >&2; exit 1; }
bench_setup recovery_block_bench
mkdir "$work/pieces"
"$cli" equal "$work/source.bin" --count 10 --no-batch --to "$work/pieces/p.bat" >/dev/null
piece=$(stat -c %s "$work/pieces/p.000")
q_pieces=$(printf %q "$work/pieces")

# One set: NAME, block size, memory in MiB ("" for par2's own).
set_command() {
  local name=$1 block=$2 memory=$3
  local per=$(((piece + block - 1) / block))
  local margin=$(((per + 19) / 20))
  [ "$margin" -lt 2 ] && margin=2
  local count=$((per + margin))
  local m=""
  [ -n "$memory" ] && m="-m$memory"
  bench_command "$name (${count} blocks)" \
    "par2 c -s$block -c$count -n1 -u $m -B $q_pieces -- $q_out/s.par2 $q_pieces/p.* >/dev/null" "none"
}

mib=$((1024 * 1024))
for b in 1 2 4 8 16; do
  set_command "par2 c ${b} MiB" $((b * mib)) $(((((piece + b * mib - 1) / (b * mib)) + 2) * b + 32))
done
whole=$(((piece + 3) / 4 * 4))
set_command "par2 c 1 block a piece" "$whole" $((3 * whole / mib + 32))
set_command "par2 c 4 MiB, -m32" $((4 * mib)) 32
set_command "par2 c 4 MiB, par2's memory" $((4 * mib)) ""

bench_run
