#!/usr/bin/env python3
"""Runs the commands of a benchmark in shuffled interleaved rounds and prints medians and ratios.

    rounds.py WORK ROUNDS

WORK holds what bench_common.sh wrote: rows.tsv (name, command, output check), ratios.tsv
(numerator, denominator, goal), prepare.tsv (name, a command that lays out/ ready for that
command, untimed, after out/ was emptied), expected.txt (the SHA-256 of the source) and out/, the
folder every command writes to. Each round runs every command once, in an order of its own (shuffled
with a seed that is printed, BENCH_SEED to repeat it), so that a slow moment of a shared machine
hits every command alike. Before every run out/ is emptied and the disk synced, so that no run
pays for another's writeback, and every input is read into the page cache. Times: wall clock and processor time (user + system) of the
command, from wait4. After the last round every command runs once more, untimed, under GNU time
for its peak resident size (a process started from Python would count Python's pages), and its
output is checked against the source.

A command that times only a part of itself (the window bench: from the key to the batch file)
writes "WALL CPU PEAK_KIB" (seconds, seconds, KiB; nan for a peak it could not take) into the
file named by $BENCH_REPORT; these figures then stand for the run instead of those of the whole
command.
"""
import glob
import hashlib
import math
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

SIDE_FILES = (".bat", ".sh", ".sha256", ".ini", ".par2")


def read_table(path, fields):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line:
                parts = line.split("\t")
                if len(parts) != fields:
                    sys.exit(f"rounds.py: {path}: expected {fields} fields: {line!r}")
                rows.append(parts)
    return rows


def clean(out):
    for entry in os.listdir(out):
        path = os.path.join(out, entry)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        else:
            os.unlink(path)
    os.sync()


def warm(work, out):
    """Reads every file the commands read (all of WORK but out/) into the page cache. A machine
    may page out file pages that look cold (this development machine runs a memory reclaimer that
    does): a command that found its input gone would pay for a disk read the others did not."""
    buffer = bytearray(1 << 20)
    for folder, subfolders, files in os.walk(work):
        if os.path.samefile(folder, work):
            subfolders[:] = [d for d in subfolders if not os.path.samefile(os.path.join(folder, d), out)]
        for name in files:
            with open(os.path.join(folder, name), "rb", buffering=0) as f:
                while f.readinto(buffer):
                    pass


def used_bytes(folder):
    """The bytes in use on the file system of folder, once everything written is on it."""
    os.sync()
    st = os.statvfs(folder)
    return (st.f_blocks - st.f_bfree) * st.f_frsize


def self_report(work):
    """What a command that times itself reported ([wall, cpu, peak KiB]), or None; the report
    is taken away, so that the next run starts without one."""
    path = os.path.join(work, "report.txt")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        figures = [float(x) for x in f.read().split()]
    os.unlink(path)
    if len(figures) != 3:
        sys.exit(f"rounds.py: a report holds wall, cpu and peak: {figures}")
    return figures


def run(command, work):
    """Wall seconds and processor seconds of one run of a shell command, or of the part of it
    that the command timed itself."""
    start = time.perf_counter()
    child = subprocess.Popen(["bash", "-c", command])
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"rounds.py: exit code {child.returncode}: {command}")
    report = self_report(work)
    if report is not None:
        return report[0], report[1]
    return wall, usage.ru_utime + usage.ru_stime


def peak_kib(command, work):
    """The peak resident size of one run in KiB (bash execs the command in place), or None
    without GNU time."""
    if not os.access("/usr/bin/time", os.X_OK):
        subprocess.run(["bash", "-c", command], check=True)
        report = self_report(work)
        return int(report[2]) if report is not None and not math.isnan(report[2]) else None
    path = os.path.join(work, "peak.txt")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", path, "bash", "-c", command], check=True)
    report = self_report(work)
    if report is not None:
        return None if math.isnan(report[2]) else int(report[2])
    return int(open(path).read().split()[-1])


def digest(paths):
    h = hashlib.sha256()
    for path in paths:
        with open(path, "rb") as f:
            while chunk := f.read(1 << 20):
                h.update(chunk)
    return h.hexdigest()


def check(rule, out):
    """The digest of what a command wrote. file:NAME is one file in out/; pieces:PREFIX is every
    file in out/ whose name starts with PREFIX (side files such as the batch left out), joined
    in the order of their numbers; none is a command that writes nothing (None). A third part,
    :SOURCE, names the file in WORK that the output must equal, where it is not source.bin."""
    kind, _, name = rule.partition(":")
    name = name.split(":", 1)[0]
    if kind == "none":
        return None
    if kind == "file":
        return digest([os.path.join(out, name)])
    if kind == "pieces":
        found = [p for p in glob.glob(os.path.join(glob.escape(out), glob.escape(name) + "*"))
                 if not p.endswith(SIDE_FILES)]
        if not found:
            return "no pieces"
        found.sort(key=lambda p: (len(p), p))
        return digest(found)
    sys.exit(f"rounds.py: unknown check {rule!r}")


def main():
    work, rounds = sys.argv[1], int(sys.argv[2])
    out = os.path.join(work, "out")
    rows = read_table(os.path.join(work, "rows.tsv"), 3)
    ratios = read_table(os.path.join(work, "ratios.tsv"), 3)
    prepare_path = os.path.join(work, "prepare.tsv")
    prepare = dict(read_table(prepare_path, 2)) if os.path.exists(prepare_path) else {}

    def ready(name):
        clean(out)
        if name in prepare:
            subprocess.run(["bash", "-c", prepare[name]], check=True)
            os.sync()

    expected = open(os.path.join(work, "expected.txt")).read().split()[0]
    digests = {}

    def expected_of(rule):
        parts = rule.split(":", 2)
        if len(parts) < 3:
            return expected
        if parts[2] not in digests:
            digests[parts[2]] = digest([os.path.join(work, parts[2])])
        return digests[parts[2]]

    os.environ["BENCH_REPORT"] = os.path.join(work, "report.txt")
    names = [name for name, _, _ in rows]
    for numerator, denominator, _ in ratios:
        for name in (numerator, denominator):
            if name not in names:
                sys.exit(f"rounds.py: a ratio names an unknown command: {name}")

    seed = int(os.environ.get("BENCH_SEED", random.randrange(1 << 16)))
    shuffle = random.Random(seed)
    wall = {name: [] for name in names}
    cpu = {name: [] for name in names}
    space = {name: [] for name in names}
    peak = {}
    print(f"load average before: {open('/proc/loadavg').read().split(' ', 3)[:3]}  "
          f"({rounds} rounds, seed {seed})", flush=True)
    for r in range(rounds):
        order = rows[:]
        shuffle.shuffle(order)
        for name, command, _ in order:
            ready(name)
            warm(work, out)
            before = used_bytes(out)
            w, c = run(command, work)
            wall[name].append(w)
            cpu[name].append(c)
            space[name].append(used_bytes(out) - before)
        print(f"  round {r + 1}: " + ", ".join(f"{n} {wall[n][-1]:.2f}" for n, _, _ in order),
              flush=True)
    load_after = open("/proc/loadavg").read().split(" ", 3)[:3]

    failed = []
    for name, command, rule in rows:
        ready(name)
        peak[name] = peak_kib(command, work)
        found = check(rule, out)
        if found is not None and found != expected_of(rule):
            failed.append(name)
    clean(out)

    # The medians for a script that reckons more from them (a speed, say): name, tab, seconds.
    with open(os.path.join(work, "medians.tsv"), "w") as f:
        for name in names:
            f.write(f"{name}\t{statistics.median(wall[name])}\n")

    width = max(len(n) for n in names)
    print()
    print(f"{'command':{width}}  median s   min s  cpu s (median)  peak MiB  disk MiB")
    for name in names:
        median = statistics.median(wall[name])
        # A median more than twice the fastest run: most runs of it were slowed by something.
        flag = "  SLOW RUNS: median > 2 x fastest" if median > 2 * min(wall[name]) else ""
        print(f"{name:{width}}  {median:8.3f} {min(wall[name]):7.3f}"
              f"  {statistics.median(cpu[name]):14.3f}  "
              + (f"{peak[name] / 1024:8.1f}" if peak[name] is not None else "     n/a")
              + f"  {statistics.median(space[name]) / (1 << 20):8.1f}" + flag)
    print("all runs, sorted (s):")
    for name in names:
        print(f"  {name:{width}}  " + " ".join(f"{w:.2f}" for w in sorted(wall[name])))
    print()
    print("ratios of medians (wall; processor time in brackets):")
    missed = 0
    for numerator, denominator, goal in ratios:
        ratio = statistics.median(wall[numerator]) / statistics.median(wall[denominator])
        cpu_ratio = statistics.median(cpu[numerator]) / max(statistics.median(cpu[denominator]), 1e-9)
        verdict = ""
        if goal != "-":
            ok = ratio <= float(goal)
            missed += not ok
            verdict = f"goal <= {goal}: {'ok' if ok else 'MISSED'}"
        print(f"  {numerator} / {denominator}: {ratio:.2f} ({cpu_ratio:.2f})  {verdict}")
    print(f"load average after: {load_after}")
    if failed:
        print("OUTPUT DIFFERS FROM THE SOURCE: " + ", ".join(failed))
        return 1
    checked = sum(rule != "none" for _, _, rule in rows)
    print(f"every output checked against the source's SHA-256 ({checked} commands)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
