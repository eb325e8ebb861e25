#!/usr/bin/env bash
# partivo-cli split and two against GNU split and against cp of the same file, the limit of
# writing its bytes again on this machine: shuffled interleaved rounds, medians and their ratios,
# processor times, peak memory, and every output checked against the source.
#
#   bench/split_bench.sh          (settings: see bench/bench_common.sh; BENCH_SIZE_MB=1024)
#
# Goals (ratios of medians in one run): split with 1457664-byte and with 300 MiB pieces at most
# 0.75 x GNU split; split with 300 MiB pieces and the two-part split at most 1.15 x cp; a peak of
# a few MiB whatever the buffer setting.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench_setup split_bench

src=$q_work/source.bin
o=$q_out
floppy=1457664
large=$((300 * 1024 * 1024))
half=$((size_mb / 2))

# The commands, in one place: name, command line, what to check. More rows (the split with
# --checksum beside sha256sum, say) go here and into the ratios below.
bench_command "cp" "cp $src $o/copy" "file:copy"
bench_command "split -b $floppy" "split -d -a 4 -b $floppy $src $o/g." "pieces:g."
bench_command "partivo split $floppy" "$q_cli split $src --size ${floppy}B --to $o/p.bat --ext-format 0000 >/dev/null" "pieces:p."
bench_command "split -b 300M" "split -d -a 4 -b $large $src $o/g." "pieces:g."
bench_command "partivo split 300MB" "$q_cli split $src --size 300MB --to $o/p.bat >/dev/null" "pieces:p."
bench_command "partivo split 300MB --buffer 1024MB" "$q_cli split $src --size 300MB --buffer 1024MB --to $o/p.bat >/dev/null" "pieces:p."
bench_command "split -n 2" "split -d -n 2 $src $o/g." "pieces:g."
bench_command "partivo two ${half}MB" "$q_cli two $src --offset ${half}MB --to $o/p.bat >/dev/null" "pieces:p."

bench_ratio "partivo split $floppy" "split -b $floppy" 0.75
bench_ratio "partivo split 300MB" "split -b 300M" 0.75
bench_ratio "partivo split 300MB" "cp" 1.15
bench_ratio "partivo split 300MB --buffer 1024MB" "cp" 1.15
bench_ratio "partivo two ${half}MB" "cp" 1.15
bench_ratio "partivo two ${half}MB" "split -n 2" -
bench_ratio "split -b $floppy" "cp" -
bench_ratio "split -b 300M" "cp" -

bench_run
