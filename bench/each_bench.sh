#!/usr/bin/env bash
# partivo-cli split with a command after each piece (--each 'cp "$PARTIVO_PIECE" DEST/') against
# the split and then cp of its pieces: the command for a piece runs while the next is written, so
# the copy hides behind the split. Shuffled interleaved rounds, medians and their ratios, every
# copied piece checked against the source.
#
#   bench/each_bench.sh          (settings: see bench/bench_common.sh; BENCH_SIZE_MB=1024)
#
# Goal (ratio of medians in one run): the split with --each at most 0.75 x the split, then cp.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench_setup each_bench

src=$q_work/source.bin
o=$q_out
# Eight pieces of a 1 GiB source: enough pieces for the overlap to count.
piece=$(( (size_mb + 7) / 8 ))MB

# The pieces go to out/s/, their copies to out/ itself, where they are checked. No batch file:
# only the pieces travel, in both rows alike.
bench_command "split, then cp" "mkdir -p $o/s && $q_cli split $src --size $piece --no-batch --to $o/s/p.bat >/dev/null && cp $o/s/p.* $o/" "pieces:p."
bench_command "split --each cp" "mkdir -p $o/s && $q_cli split $src --size $piece --no-batch --to $o/s/p.bat --each 'cp \"\$PARTIVO_PIECE\" $o/' >/dev/null" "pieces:p."
bench_command "split alone" "mkdir -p $o/s && $q_cli split $src --size $piece --no-batch --to $o/p.bat >/dev/null" "pieces:p."

bench_ratio "split --each cp" "split, then cp" 0.75
bench_ratio "split --each cp" "split alone" -

bench_run
