#!/usr/bin/env python3
"""One run of a command with its batch file's folder watched as gui_run.py watches the window's.

    watched_run.py BATCH COMMAND [ARGUMENT...]

Watches the folder of BATCH (folder_watch.py), starts COMMAND and waits for BATCH to appear, then
for COMMAND to end: the watcher wakes for every piece as it does beside the window, so that the
window's run and this one pay alike for being watched. COMMAND's output goes nowhere.

Writes "WALL CPU PEAK_KIB" into $BENCH_REPORT (see rounds.py): the seconds from COMMAND's start to
its end (its whole run, as rounds.py times a command of its own) and its processor seconds, from
wait4, and its peak resident size from GNU time, which COMMAND runs under: a process forked from
Python counts Python's pages in its peak until its exec ("nan" without GNU time).
"""
import os
import subprocess
import tempfile
import sys
import time

from folder_watch import FolderWatch

TIMEOUT = 600  # seconds


def main():
    batch = sys.argv[1]
    command = sys.argv[2:]
    report = os.environ["BENCH_REPORT"]
    gnu_time = "/usr/bin/time"
    peak_file = None
    if os.access(gnu_time, os.X_OK):
        peak_file = tempfile.NamedTemporaryFile(prefix="watched_run-peak.", delete=False)
        peak_file.close()
        command = [gnu_time, "-f", "%M", "-o", peak_file.name, *command]
    watch = FolderWatch(os.path.dirname(os.path.abspath(batch)))
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    seen = watch.wait_for(os.path.basename(batch), lambda: child.poll() is None, TIMEOUT)
    if child.returncode is None:
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
    else:
        usage = None  # reaped by poll(): it ended without the batch file, a failure below
    wall = time.perf_counter() - start
    watch.close()
    if child.returncode != 0:
        sys.exit(f"watched_run.py: exit code {child.returncode}: {' '.join(command)}")
    if not seen or usage is None:
        sys.exit(f"watched_run.py: no {batch} from {' '.join(command)}")
    peak = "nan"
    if peak_file is not None:
        with open(peak_file.name) as f:
            peak = f.read().split()[-1]
        os.unlink(peak_file.name)
    with open(report, "w") as f:
        f.write(f"{wall} {usage.ru_utime + usage.ru_stime} {peak}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
