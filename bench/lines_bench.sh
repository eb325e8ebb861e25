#!/usr/bin/env bash
# partivo-cli lines against GNU split on the same text: at line ends under a size (split -C), N
# lines a piece (split -l), N pieces at line ends (split -n l/N), and a CSV file with its header
# in every piece against the shell recipe users are told to use; cp of the text beside them, the
# limit of writing its bytes again. Shuffled interleaved rounds, medians and their ratios,
# processor times, peak memory, and every output checked.
#
#   bench/lines_bench.sh          (settings: see bench/bench_common.sh; BENCH_SIZE_MB=1024)
#
# The sources are real-looking text made by bench/text_source.py: a log of about 150-byte lines
# and a CSV file of about 70-byte records, a quoted field in every one. Partivo and GNU split make
# the same pieces here (the CSV holds no quoted line break, which the recipe would cut), so the
# pieces without a header are checked against the text, and those with one against the recipe's.
#
# Goals (ratios of medians in one run): each mode at most 1.0 x its GNU split; the CSV with the
# header at most 1.0 x the recipe; the search of every CSV record ("--lines" beyond the file's
# records: one piece, every quote and LF looked at) at least 1 GB/s, once the time of the same
# piece without a search (a size beyond the file) is taken off; a peak of a few MiB.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench_setup lines_bench

# The random bytes of the set-up make way for text.
python3 "$bench_root/bench/text_source.py" log "$size_mb" "$work/source.bin"
python3 "$bench_root/bench/text_source.py" csv "$size_mb" "$work/data.csv"
sha256sum <"$work/source.bin" >"$work/expected.txt"
echo "   text: $(wc -l <"$work/source.bin") lines; CSV: $(wc -l <"$work/data.csv") records"

src=$q_work/source.bin
csv=$q_work/data.csv
o=$q_out
floppy=1457664
lines=1000000

# The recipe's pieces, made once untimed: what Partivo's pieces with the header must equal.
recipe="tail -n +2 $csv | split -d -a 4 -l $lines --filter='{ head -n 1 $csv; cat; } > \$FILE' - "
mkdir "$work/recipe"
bash -c "$recipe $q_work/recipe/r."
cat "$work"/recipe/r.* >"$work/csv_header.ref"
rm -r "$work/recipe"

bench_command "cp" "cp $src $o/copy" "file:copy"
bench_command "split -C $floppy" "split -d -a 4 -C $floppy $src $o/g." "pieces:g."
bench_command "partivo lines --size $floppy" "$q_cli lines $src --size ${floppy}B --to $o/p.bat --ext-format 0000 >/dev/null" "pieces:p."
bench_command "split -C 100M" "split -d -a 4 -C 100M $src $o/g." "pieces:g."
bench_command "partivo lines --size 100MB" "$q_cli lines $src --size 100MB --to $o/p.bat >/dev/null" "pieces:p."
bench_command "split -l $lines" "split -d -a 4 -l $lines $src $o/g." "pieces:g."
bench_command "partivo lines --lines $lines" "$q_cli lines $src --lines $lines --to $o/p.bat >/dev/null" "pieces:p."
bench_command "split -n l/4" "split -d -a 4 -n l/4 $src $o/g." "pieces:g."
bench_command "partivo lines --count 4" "$q_cli lines $src --count 4 --to $o/p.bat >/dev/null" "pieces:p."
bench_command "recipe: tail | split -l $lines --filter head" "$recipe $o/g." "pieces:g.:csv_header.ref"
bench_command "partivo lines --lines $lines --csv --header" "$q_cli lines $csv --lines $lines --csv --header --to $o/p.bat >/dev/null" "pieces:p.:csv_header.ref"
bench_command "partivo lines --size 1024GB: one piece, nothing searched" "$q_cli lines $csv --size 1024GB --to $o/p.bat >/dev/null" "pieces:p.:data.csv"
bench_command "partivo lines --csv: one piece, every record searched" "$q_cli lines $csv --lines 1000000000000 --csv --to $o/p.bat >/dev/null" "pieces:p.:data.csv"

bench_ratio "partivo lines --size $floppy" "split -C $floppy" 1.0
bench_ratio "partivo lines --size 100MB" "split -C 100M" 1.0
bench_ratio "partivo lines --lines $lines" "split -l $lines" 1.0
bench_ratio "partivo lines --count 4" "split -n l/4" 1.0
bench_ratio "partivo lines --lines $lines --csv --header" "recipe: tail | split -l $lines --filter head" 1.0
bench_ratio "partivo lines --size 100MB" "cp" -
bench_ratio "partivo lines --csv: one piece, every record searched" "partivo lines --size 1024GB: one piece, nothing searched" -

status=0
bench_run || status=$?
# The search's own speed: the one piece with every record searched, less the same piece without
# a search (the size beyond the file): what reading the CSV for its quotes and LFs costs.
python3 - "$work/medians.tsv" "$size_mb" <<'PY'
import sys
medians = dict(line.rstrip("\n").split("\t") for line in open(sys.argv[1]))
searched = float(medians["partivo lines --csv: one piece, every record searched"])
copied = float(medians["partivo lines --size 1024GB: one piece, nothing searched"])
rate = int(sys.argv[2]) * 1048576 / max(searched - copied, 1e-9) / 1e9
verdict = "ok" if rate >= 1 else "MISSED"
print(f"CSV search: {rate:.2f} GB/s ({searched:.3f} s less {copied:.3f} s), goal >= 1: {verdict}")
PY
exit $status
