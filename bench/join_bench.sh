#!/usr/bin/env bash
# partivo-cli join against cat on the pieces of a 2 GiB file: wall time with hyperfine, the
# ratio of the means, and the peak memory of each with /usr/bin/time -v.
#
# Goal: partivo-cli join no slower than cat (ratio <= 1.0) and a peak resident size below the
# buffer size plus 32 MiB.
#
# Settings (environment): PARTIVO_CLI (default build/src/cli/partivo-cli), BENCH_SIZE_MB (2048),
# BENCH_PIECE (size of each piece for split -b, 100M), BENCH_BUFFER (1MB), BENCH_RUNS (6; the
# interleaved rounds go through six orders, so a multiple of 6 weighs them equally),
# BENCH_DIR (the folder for the files, /tmp; needs about three times the size free).
set -euo pipefail
cd "$(dirname "$0")/.."

cli=$(realpath "${PARTIVO_CLI:-build/src/cli/partivo-cli}")
size_mb=${BENCH_SIZE_MB:-2048}
piece=${BENCH_PIECE:-100M}
buffer=${BENCH_BUFFER:-1MB}
runs=${BENCH_RUNS:-6}

for tool in hyperfine /usr/bin/time split python3 bc; do
  command -v "$tool" >/dev/null || { echo "join_bench: $tool is missing" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "join_bench: build partivo-cli first ($cli)" >&2; exit 1; }

work=$(mktemp -d "${BENCH_DIR:-/tmp}/partivo-join-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "== ${size_mb} MiB of random bytes in pieces of $piece, buffer $buffer"
head -c "$((size_mb * 1024 * 1024))" /dev/urandom > "$work/source"
(cd "$work" && split -b "$piece" -d -a 3 source piece.)
expected=$(sha256sum < "$work/source")
rm "$work/source"
pieces=("$work"/piece.*)
echo "   ${#pieces[@]} pieces"

quoted=$(printf ' %q' "${pieces[@]}")
cat_cmd="cat$quoted > $(printf %q "$work/cat.out")"
join_cmd="$(printf %q "$cli") join --overwrite yes --buffer $buffer $(printf %q "$work/join.out")$quoted >/dev/null"
join_plain_cmd="$(printf %q "$cli") join --overwrite yes --no-combine-data --buffer $buffer $(printf %q "$work/plain.out")$quoted >/dev/null"

# Every run starts with no output files and nothing waiting to be written back: a file replaced
# through truncation makes ext4 flush it at close, and the previous run's dirty pages being
# written back would slow whichever command comes next.
w=$(printf %q "$work")
clean="rm -f $w/cat.out $w/join.out $w/join.ini $w/plain.out; sync"
hyperfine --warmup 1 --runs "$runs" --export-json "$work/result.json" --prepare "$clean" \
  -n cat "$cat_cmd" -n "partivo-cli join" "$join_cmd" -n "partivo-cli join --no-combine-data" "$join_plain_cmd"

python3 - "$work/result.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
cat = results["cat"]
for name in ("partivo-cli join", "partivo-cli join --no-combine-data"):
    r = results[name]
    print(f"ratio {name} / cat: mean {r['mean'] / cat['mean']:.3f}, median {r['median'] / cat['median']:.3f},"
          f" min {r['min'] / cat['min']:.3f}"
          f"  ({name}: mean {r['mean']:.3f} s ± {r['stddev']:.3f}; cat: mean {cat['mean']:.3f} s ± {cat['stddev']:.3f})")
    cpu, cat_cpu = r["user"] + r["system"], cat["user"] + cat["system"]
    print(f"   cpu time (user + system) {name} / cat: {cpu / cat_cpu:.3f}  ({cpu:.3f} s and {cat_cpu:.3f} s)")
PY

# The same commands again, interleaved round by round: on a shared machine the load drifts, and
# hyperfine runs all of one command before the next, so the two views together tell load from speed.
interleaved="$work/interleaved.txt"
: > "$interleaved"
# Each round takes the next of the six orders: the run that follows the deletion of cat's 2 GiB
# output was seen to be slow whatever it runs, so every command follows every other one equally.
orders=("cat join plain" "cat plain join" "join cat plain" "join plain cat" "plain cat join" "plain join cat")
for round in $(seq 0 $((runs - 1))); do
  for name in ${orders[$((round % 6))]}; do
    case $name in cat) cmd=$cat_cmd ;; join) cmd=$join_cmd ;; plain) cmd=$join_plain_cmd ;; esac
    bash -c "$clean"
    start=$(date +%s.%N)
    bash -c "$cmd"
    echo "$name $(echo "$(date +%s.%N) - $start" | bc)" >> "$interleaved"
  done
done
python3 - "$interleaved" <<'PY'
import statistics, sys
times = {}
for line in open(sys.argv[1]):
    name, seconds = line.split()
    times.setdefault(name, []).append(float(seconds))
cat = statistics.median(times["cat"])
for name, label in (("join", "partivo-cli join"), ("plain", "partivo-cli join --no-combine-data")):
    print(f"interleaved ratio {label} / cat: median {statistics.median(times[name]) / cat:.3f},"
          f" min {min(times[name]) / min(times['cat']):.3f}  (medians {statistics.median(times[name]):.3f} s"
          f" and {cat:.3f} s over {len(times[name])} rounds)")
PY

# One more run of each under /usr/bin/time -v: its peak resident size, and its output checked
# against the source.
peak() {  # command, output file; prints the peak resident size in KiB
  bash -c "$clean"
  /usr/bin/time -v bash -c "exec $1" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'
  [ "$(sha256sum < "$work/$2")" = "$expected" ] || { echo "join_bench: $2 differs from the source" >&2; exit 1; }
}
cat_kib=$(peak "$cat_cmd" cat.out)
join_kib=$(peak "$join_cmd" join.out)
echo "== outputs identical to the source"
buffer_bytes=$(python3 -c "
import re,sys
m=re.fullmatch(r'(\d+)\s*([KMG]?B?)', sys.argv[1].upper())
print(int(m.group(1)) * {'':1,'B':1,'K':1024,'KB':1024,'M':1<<20,'MB':1<<20,'G':1<<30,'GB':1<<30}[m.group(2)])" "$buffer")
limit_kib=$(( (buffer_bytes + 32 * 1024 * 1024) / 1024 ))
echo "peak memory: cat ${cat_kib} KiB, partivo-cli join ${join_kib} KiB (limit ${limit_kib} KiB = buffer + 32 MiB)"
if [ "$join_kib" -ge "$limit_kib" ]; then echo "join_bench: memory above the limit" >&2; exit 1; fi
