#!/usr/bin/env bash
# The split with and without --checksum beside sha256sum of the same file, in the same run:
# wall time with hyperfine, then the same commands interleaved round by round, and the ratios.
#
# Goals: partivo-cli split --checksum at most 1.25 x sha256sum alone; the split without the
# option as fast as before (compare the plain split here with split_bench.sh's rows).
#
# Settings (environment): PARTIVO_CLI (default build/src/cli/partivo-cli), BENCH_SIZE_MB (1024),
# BENCH_PIECE (100MB), BENCH_RUNS (6; the interleaved rounds go through six orders),
# BENCH_DIR (the folder for the files, /tmp; needs about twice the size free).
set -euo pipefail
cd "$(dirname "$0")/.."

cli=$(realpath "${PARTIVO_CLI:-build/src/cli/partivo-cli}")
size_mb=${BENCH_SIZE_MB:-1024}
piece=${BENCH_PIECE:-100MB}
runs=${BENCH_RUNS:-6}

for tool in hyperfine sha256sum python3 bc; do
  command -v "$tool" >/dev/null || { echo "checksum_bench: $tool is missing" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "checksum_bench: build partivo-cli first ($cli)" >&2; exit 1; }

work=$(mktemp -d "${BENCH_DIR:-/tmp}/partivo-checksum-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
w=$(printf %q "$work")
c=$(printf %q "$cli")

echo "== ${size_mb} MiB of random bytes, pieces of $piece"
head -c "$((size_mb * 1024 * 1024))" /dev/urandom > "$work/source.bin"
mkdir "$work/out"
cat "$work/source.bin" > /dev/null  # every command reads the source from the page cache

sum_cmd="sha256sum $w/source.bin >/dev/null"
plain_cmd="$c split $w/source.bin --size $piece --to $w/out/p.bat >/dev/null"
check_cmd="$c split $w/source.bin --size $piece --checksum --to $w/out/c.bat >/dev/null"
# No run pays for the previous one's pieces being written back.
clean="rm -f $w/out/*; sync"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
hyperfine --warmup 1 --runs "$runs" --export-json "$work/result.json" --prepare "$clean" \
  -n sha256sum "$sum_cmd" -n "split" "$plain_cmd" -n "split --checksum" "$check_cmd"

python3 - "$work/result.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
s = r["sha256sum"]
for name in ("split", "split --checksum"):
    x = r[name]
    print(f"ratio {name} / sha256sum: mean {x['mean'] / s['mean']:.3f}, median {x['median'] / s['median']:.3f},"
          f" min {x['min'] / s['min']:.3f}  ({x['mean']:.3f} s and {s['mean']:.3f} s;"
          f" cpu {x['user'] + x['system']:.3f} s and {s['user'] + s['system']:.3f} s)")
print(f"ratio split --checksum / split: mean {r['split --checksum']['mean'] / r['split']['mean']:.3f}")
PY

# Interleaved, round by round through all six orders: the load of a shared machine drifts.
interleaved="$work/interleaved.txt"
: > "$interleaved"
orders=("sum plain check" "sum check plain" "plain sum check" "plain check sum" "check sum plain" "check plain sum")
for round in $(seq 0 $((runs - 1))); do
  for name in ${orders[$((round % 6))]}; do
    case $name in sum) cmd=$sum_cmd ;; plain) cmd=$plain_cmd ;; check) cmd=$check_cmd ;; esac
    bash -c "$clean"
    start=$(date +%s.%N)
    bash -c "$cmd"
    echo "$name $(echo "$(date +%s.%N) - $start" | bc)" >> "$interleaved"
  done
done
python3 - "$interleaved" <<'PY'
import statistics, sys
t = {}
for line in open(sys.argv[1]):
    name, seconds = line.split()
    t.setdefault(name, []).append(float(seconds))
s = statistics.median(t["sum"])
for name, label in (("plain", "split"), ("check", "split --checksum")):
    print(f"interleaved ratio {label} / sha256sum: median {statistics.median(t[name]) / s:.3f},"
          f" min {min(t[name]) / min(t['sum']):.3f}  (medians {statistics.median(t[name]):.3f} s and {s:.3f} s"
          f" over {len(t[name])} rounds)")
print(f"interleaved ratio split --checksum / split: median "
      f"{statistics.median(t['check']) / statistics.median(t['plain']):.3f}")
PY
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

# The last checksum file, read back by sha256sum.
bash -c "$clean"
bash -c "$check_cmd"
cp "$work/source.bin" "$work/out/"
(cd "$work/out" && sha256sum -c --quiet c.sha256) && echo "== c.sha256 checks with sha256sum -c"
