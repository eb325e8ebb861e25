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
#
# With par2 installed, the recovery data too, for the source in 10 pieces and one piece to
# rebuild: the split with --recovery against the split and then par2 c by hand with the numbers
# Partivo gives it (read from its log), and partivo-cli repair against par2 r, each after one
# piece was deleted. Goals: at most 1.05 x each (Partivo adds nothing to par2's own time).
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

if command -v par2 >/dev/null; then
  # par2's numbers for this source, as Partivo's log gives them, and a set to repair.
  mkdir "$work/set"
  numbers=$("$cli" equal "$work/source.bin" --count 10 --recovery --to "$work/set/s.bat" |
    sed -n 's/^par2 c //p')
  echo "   par2 c $numbers (Partivo's numbers for 10 pieces, one to rebuild)"
  q_set=$(printf %q "$work/set")
  bench_command "partivo equal 10" "$q_cli equal $src --count 10 --to $o/e.bat >/dev/null" "pieces:e."
  bench_command "partivo equal 10 --recovery" \
    "$q_cli equal $src --count 10 --recovery --to $o/r.bat >/dev/null" "pieces:r."
  bench_command "partivo equal 10, then par2 c" \
    "$q_cli equal $src --count 10 --to $o/h.bat >/dev/null && par2 c $numbers -B $o -- $o/h.par2 $o/h.0* >/dev/null" \
    "pieces:h."
  for name in "partivo repair" "par2 r"; do
    bench_prepare "$name" "cp $q_set/s.* $o/ && rm $o/s.003"
  done
  bench_command "partivo repair" "$q_cli repair $o/s.par2 >/dev/null" "pieces:s."
  bench_command "par2 r" "par2 r $o/s.par2 >/dev/null" "pieces:s."
  bench_ratio "partivo equal 10 --recovery" "partivo equal 10, then par2 c" 1.05
  bench_ratio "partivo equal 10 --recovery" "partivo equal 10" -
  bench_ratio "partivo repair" "par2 r" 1.05
else
  echo "   par2 is not installed: the recovery data is not measured (scripts/setup.sh)"
fi

bench_run

# The checksum file is one sha256sum reads: every piece and the source check.
mkdir "$work/check"
"$cli" split "$work/source.bin" --size "$piece" --checksum --to "$work/check/c.bat" >/dev/null
cp "$work/source.bin" "$work/check/"
(cd "$work/check" && sha256sum -c --quiet c.sha256)
echo "c.sha256 checks with sha256sum -c"
