# What the bench scripts share; sourced, not run. A bench script calls
# bench_setup, makes its files in "$work" (the source is "$work/source.bin"), lists its commands
# with bench_command and its ratios with bench_ratio, then calls bench_run.
#
# Settings (environment):
#   PARTIVO_CLI    the program (default build/src/cli/partivo-cli)
#   BENCH_SIZE_MB  the source's size in MiB (default 1024)
#   BENCH_ROUNDS   interleaved rounds (default 9)
#   BENCH_SEED     the seed of the rounds' orders (default: random, printed)
#   BENCH_DIR      the folder for the files (default build/bench; needs three times the size
#                  free, on a disk, not tmpfs: the bench measures writing files)
#   BENCH_FS       ext4 (default: the files go to BENCH_DIR as it is), xfs or btrfs: the files go
#                  to a loop image of that file system made in BENCH_DIR, mounted for the run and
#                  removed after it (needs root, and xfsprogs or btrfs-progs: scripts/setup.sh
#                  bench)
#   BENCH_BUSY     busy loops at nice 19 that run beside the rounds (default 0): a machine with
#                  other work on it. On a machine with more cores than the one measured, run the
#                  bench under taskset (taskset -c 0,1 bench/gui_bench.sh) so that the loop takes
#                  one of the cores the programs have.

bench_setup() {  # NAME
  bench_name=$1
  cd "$(dirname "${BASH_SOURCE[0]}")/.."
  bench_root=$PWD
  cli=${PARTIVO_CLI:-build/src/cli/partivo-cli}
  [ -x "$cli" ] || { echo "$bench_name: build partivo-cli first ($cli)" >&2; exit 1; }
  cli=$(realpath "$cli")
  size_mb=${BENCH_SIZE_MB:-1024}
  rounds=${BENCH_ROUNDS:-9}
  for tool in python3 sha256sum split cat cp head sync; do
    command -v "$tool" >/dev/null || { echo "$bench_name: $tool is missing" >&2; exit 1; }
  done
  local dir=${BENCH_DIR:-build/bench}
  mkdir -p "$dir"
  bench_fs=${BENCH_FS:-ext4}
  case "$bench_fs" in
    ext4)
      work=$(mktemp -d "$(realpath "$dir")/partivo-$bench_name.XXXXXX")
      trap 'rm -rf "$work"' EXIT
      ;;
    xfs | btrfs)
      # Room for the source, two outputs and the file system's own: four times the source.
      image=$(mktemp "$(realpath "$dir")/partivo-$bench_name-$bench_fs.XXXXXX")
      mount_dir=$image.mnt
      trap 'umount "$mount_dir" 2>/dev/null; rmdir "$mount_dir" 2>/dev/null; rm -f "$image"' EXIT
      truncate -s $((size_mb * 4 + 512))M "$image"
      if [ "$bench_fs" = xfs ]; then
        mkfs.xfs -q -f -m reflink=1 "$image"
      else
        mkfs.btrfs -q -f "$image"
      fi
      mkdir "$mount_dir"
      mount -o loop "$image" "$mount_dir"
      work=$(mktemp -d "$mount_dir/partivo-$bench_name.XXXXXX")
      ;;
    *)
      echo "$bench_name: BENCH_FS is ext4, xfs or btrfs, not $bench_fs" >&2
      exit 1
      ;;
  esac
  mkdir "$work/out"
  : >"$work/rows.tsv"
  : >"$work/ratios.tsv"
  # Quoted once, for the command lines below.
  q_cli=$(printf %q "$cli")
  q_work=$(printf %q "$work")
  q_out=$(printf %q "$work/out")
  echo "== $bench_name: ${size_mb} MiB of random bytes in $work"
  echo "   $(uname -r), $(nproc) processors; $(findmnt -no FSTYPE -T "$work" 2>/dev/null || echo '?') at $work"
  head -c "$((size_mb * 1024 * 1024))" /dev/urandom >"$work/source.bin"
  sha256sum <"$work/source.bin" >"$work/expected.txt"
}

# NAME, a shell command line (paths already quoted; it writes into $work/out only), and what it
# leaves there to check against the source: file:NAME (one file), pieces:PREFIX (the files whose
# names start with PREFIX, in the order of their numbers) or none (it writes nothing).
bench_command() {
  case "$1$2$3" in *$'\t'* | *$'\n'*) echo "$bench_name: no tab or line break in a row" >&2; exit 1 ;; esac
  printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$work/rows.tsv"
}

# NAME COMMAND: a shell command line run before every run of the command NAME, untimed, once out/
# is empty: it lays out what that run finds there (the pieces a stopped split left, say).
bench_prepare() {
  case "$1$2" in *$'\t'* | *$'\n'*) echo "$bench_name: no tab or line break in a row" >&2; exit 1 ;; esac
  printf '%s\t%s\n' "$1" "$2" >>"$work/prepare.tsv"
}

# NUMERATOR DENOMINATOR GOAL: the ratio of their median wall times, at most GOAL ("-": no goal).
bench_ratio() {
  printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$work/ratios.tsv"
}

bench_run() {
  local busy_pids=() pid status=0
  for _ in $(seq "${BENCH_BUSY:-0}"); do
    nice -n 19 sh -c 'while :; do :; done' &
    busy_pids+=($!)
  done
  [ ${#busy_pids[@]} -eq 0 ] || echo "   ${#busy_pids[@]} busy loop(s) at nice 19 beside the rounds"
  python3 "$bench_root/bench/rounds.py" "$work" "$rounds" || status=$?
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  return "$status"
}
