#!/usr/bin/env bash
# partivo-cli join against cat on the pieces of one file, and the special restore's cut of the
# joined file against GNU split of it, both beside cp of the whole file, the limit of writing its
# bytes again on this machine: shuffled interleaved rounds, medians and their ratios, processor
# times, peak memory, and every output checked against the source.
#
#   bench/join_bench.sh           (settings: see bench/bench_common.sh; BENCH_SIZE_MB=1024,
#                                  BENCH_PIECE=100M, the pieces' size for split -b)
#
# Goals (ratios of medians in one run): join at most 1.0 x cat; a peak of a few MiB whatever the
# buffer setting.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench_setup join_bench
piece=${BENCH_PIECE:-100M}

# The pieces, and the joined file with its combine data for the restore; none of them in out/.
mkdir "$work/pieces" "$work/joined"
(cd "$work/pieces" && split -d -a 4 -b "$piece" ../source.bin piece.)
pieces=("$work"/pieces/piece.*)
echo "   ${#pieces[@]} pieces of $piece"
"$cli" join --overwrite yes "$work/joined/whole.bin" "${pieces[@]}" >/dev/null

src=$q_work/source.bin
o=$q_out
quoted=$(printf ' %q' "${pieces[@]}")
joined=$(printf %q "$work/joined/whole.bin")

# The commands, in one place: name, command line, what to check.
bench_command "cp" "cp $src $o/copy" "file:copy"
bench_command "cat" "cat$quoted > $o/cat.out" "file:cat.out"
bench_command "partivo join" "$q_cli join --overwrite yes $o/join.out$quoted >/dev/null" "file:join.out"
bench_command "partivo join --no-combine-data" "$q_cli join --overwrite yes --no-combine-data $o/plain.out$quoted >/dev/null" "file:plain.out"
bench_command "partivo join --buffer 1024MB" "$q_cli join --overwrite yes --buffer 1024MB $o/big.out$quoted >/dev/null" "file:big.out"
bench_command "split -b $piece (joined file)" "split -d -a 4 -b $piece $joined $o/piece." "pieces:piece."
bench_command "partivo restore --into" "$q_cli restore $(printf %q "$work/joined/whole.ini") --into $o --overwrite yes >/dev/null" "pieces:piece."

bench_ratio "partivo join" "cat" 1.0
bench_ratio "partivo join --no-combine-data" "cat" 1.0
bench_ratio "partivo join --buffer 1024MB" "cat" 1.0
bench_ratio "partivo join" "cp" -
bench_ratio "cat" "cp" -
bench_ratio "partivo restore --into" "split -b $piece (joined file)" -
bench_ratio "partivo restore --into" "cp" -

bench_run
