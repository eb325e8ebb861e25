#!/usr/bin/env bash
# partivo-cli split with and without --checksum beside sha256sum of the same file: shuffled
# interleaved rounds, medians and their ratios, processor times, peak memory, every output
# checked against the source, and the checksum file read back by sha256sum -c.
#
#   bench/checksum_bench.sh       (settings: see bench/bench_common.sh; BENCH_SIZE_MB=1024,
#                                  BENCH_PIECE=100MB, the pieces' size)
#
# Goals (ratios of medians in one run): the split with --checksum at most 1.25 x sha256sum
# alone; the split without the option as fast as in split_bench.sh.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench_setup checksum_bench
piece=${BENCH_PIECE:-100MB}

src=$q_work/source.bin
o=$q_out

bench_command "sha256sum" "sha256sum $src >/dev/null" "none"
bench_command "partivo split" "$q_cli split $src --size $piece --to $o/p.bat >/dev/null" "pieces:p."
bench_command "partivo split --checksum" "$q_cli split $src --size $piece --checksum --to $o/c.bat >/dev/null" "pieces:c."

bench_ratio "partivo split --checksum" "sha256sum" 1.25
bench_ratio "partivo split" "sha256sum" -
bench_ratio "partivo split --checksum" "partivo split" -

bench_run

# The checksum file is one sha256sum reads: every piece and the source check.
mkdir "$work/check"
"$cli" split "$work/source.bin" --size "$piece" --checksum --to "$work/check/c.bat" >/dev/null
cp "$work/source.bin" "$work/check/"
(cd "$work/check" && sha256sum -c --quiet c.sha256)
echo "c.sha256 checks with sha256sum -c"
