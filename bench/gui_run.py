#!/usr/bin/env python3
"""One run of the window program as a user makes it, timed from the key to the batch file.

    gui_run.py PROGRAM SOURCE BATCH

Starts PROGRAM with SOURCE on its command line on the X display in $DISPLAY (a window manager
running there), waits until its main window shows and has the focus, then presses Alt+E
(処理実行) through xdotool and waits, woken by inotify (folder_watch.py), until BATCH, which
the program writes after the last piece, appears. Once the run has ended (the main window is back after the end pause), the window is closed with Alt+F4
and the program must end.

The key goes to an xdotool started beforehand that reads its commands from its input: a new
xdotool for the key would put its own start (some 20 ms here) into the program's time.

Writes "WALL CPU PEAK_KIB" into $BENCH_REPORT (see rounds.py): the seconds from the key to the
batch file, the processor seconds of the program's threads in that time, and the program's peak
resident size.
"""
import glob
import os
import subprocess
import sys
import time

from folder_watch import FolderWatch

TIMEOUT = 600  # seconds, for any one wait


def fail(message, program=None):
    if program is not None and program.poll() is None:
        program.kill()
        program.wait()
    sys.exit(f"gui_run.py: {message}")


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=True, capture_output=True,
                          text=True).stdout.split()


def visible_windows(pid):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True)
    return found.stdout.split()


def processor_seconds(pid):
    """The time on a processor of every thread of the process so far, from the scheduler's
    nanosecond counts (the process's own ticks count in 10 ms steps)."""
    total = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total / 1e9


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def wait_for(condition, what, program):
    deadline = time.monotonic() + TIMEOUT
    while not condition():
        if program.poll() is not None:
            fail(f"the program ended (exit code {program.returncode}) while waiting for {what}")
        if time.monotonic() > deadline:
            fail(f"no {what} within {TIMEOUT} s", program)
        time.sleep(0.05)


def main():
    program_path, source, batch = sys.argv[1:4]
    report = os.environ["BENCH_REPORT"]
    program = subprocess.Popen([program_path, source])
    pid = program.pid

    # The main window, shown and active, with the event loop idle.
    wait_for(lambda: visible_windows(pid), "main window", program)
    main_window = visible_windows(pid)[0]
    xdotool("windowactivate", "--sync", main_window)
    wait_for(lambda: xdotool("getactivewindow") == [main_window], "active main window", program)
    time.sleep(0.5)

    keys = subprocess.Popen(["xdotool", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            text=True)
    # Ready once it answers (a command that prints at once, unlike those that name windows).
    keys.stdin.write("getmouselocation\n")
    keys.stdin.flush()
    if not keys.stdout.readline():
        fail("xdotool does not answer", program)

    # Watched before the key, so that no name can come unseen; a wake every 50 ms looks after
    # the program too.
    watch = FolderWatch(os.path.dirname(os.path.abspath(batch)))
    batch_name = os.path.basename(batch)
    cpu_before = processor_seconds(pid)
    start = time.perf_counter()
    keys.stdin.write("key alt+e\n")
    keys.stdin.flush()
    if not watch.wait_for(batch_name, lambda: program.poll() is None, TIMEOUT):
        if program.poll() is not None:
            fail(f"the program ended (exit code {program.returncode}) before {batch}")
        fail(f"no {batch} within {TIMEOUT} s", program)
    wall = time.perf_counter() - start
    watch.close()
    cpu = processor_seconds(pid) - cpu_before
    peak = peak_kib(pid)
    keys.stdin.close()
    keys.wait()

    # The run ends after its pause: only the main window shows again. Then it is closed as a user
    # closes it, and the program ends.
    wait_for(lambda: visible_windows(pid) == [main_window], "main window after the run", program)
    xdotool("windowactivate", "--sync", main_window)
    xdotool("key", "alt+F4")
    try:
        program.wait(timeout=30)
    except subprocess.TimeoutExpired:
        fail("the program did not end after Alt+F4", program)
    if program.returncode != 0:
        fail(f"exit code {program.returncode}")
    with open(report, "w") as f:
        f.write(f"{wall} {cpu} {peak}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
