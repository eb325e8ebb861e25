"""The wait for a batch file that the window bench's runs share (gui_run.py, watched_run.py).

A split writes its batch file after its last piece, beside the pieces: the run is over for the
user when that name appears. The folder is watched through inotify, which wakes the watcher once
for every name created in it, that is for every piece as well: a 1 GiB split into floppy pieces
wakes it some 740 times in half a second. Each wake takes the watcher's own processor time from
the cores the program runs on, and every piece the program creates pays in its open for the event
it queues. So the loop does the least it can per wake (one read, one search of the bytes), and
both sides of a comparison run under the same watch: the window through gui_run.py, partivo-cli
through watched_run.py.
"""
import ctypes
import ctypes.util
import os
import select
import time

IN_CREATE = 0x100
IN_MOVED_TO = 0x80


class FolderWatch:
    """Wakes when a name is created in, or moved into, a folder (inotify, through libc)."""

    def __init__(self, folder):
        libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.fd = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if libc.inotify_add_watch(self.fd, os.fsencode(folder), IN_CREATE | IN_MOVED_TO) < 0:
            os.close(self.fd)
            raise OSError(ctypes.get_errno(), f"inotify_add_watch {folder}")
        self.folder = folder
        self.poll = select.poll()
        self.poll.register(self.fd, select.POLLIN)

    def wait_for(self, name, still_waiting, timeout):
        """Until name is in the folder: True, or False when still_waiting() said no or timeout
        seconds passed. still_waiting is asked only on a quiet wake (every 50 ms without an
        event)."""
        # An event is a 16-byte head whose last field is the name's length (a 32-bit number whose
        # top byte is 0 for any name) and the name, ended by at least one NUL: a zero byte, the
        # name and a NUL find this name and no longer one that ends with it.
        wanted = b"\0" + os.fsencode(name) + b"\0"
        path = os.path.join(self.folder, name)
        deadline = time.monotonic() + timeout
        while True:
            if self.poll.poll(50):
                if wanted in os.read(self.fd, 65536):
                    return True
                continue
            if os.path.exists(path):
                return True
            if not still_waiting() or time.monotonic() > deadline:
                return False

    def close(self):
        os.close(self.fd)
