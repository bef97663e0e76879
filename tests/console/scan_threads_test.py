#!/usr/bin/env python3
"""/j1 identifies on the walking thread alone; /j2 (and the default) start an identifying thread
with the first files handed over, before any result is written. The threads are counted once
results arrive while the run cannot finish: they go to a small pipe that nobody reads and would
fill it many times over, so every thread the run started is still alive."""
import fcntl
import os
import pathlib
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from program_runner import fail  # noqa: E402

# Linux's fcntl number, which Python names only from 3.10 on.
F_SETPIPE_SZ = 1031
PIPE_SIZE = 4096
# About 80 bytes of result each: far more than the pipe and any output buffer hold.
FILE_COUNT = 3000
NAME_LEAD = b"file-with-a-long-name-"


def pending_bytes(descriptor):
    buffer = bytearray(4)
    fcntl.ioctl(descriptor, termios.FIONREAD, buffer)
    return int.from_bytes(buffer, sys.byteorder)


def runs_thread_sanitizer(pid):
    with open(f"/proc/{pid}/maps", encoding="utf-8", errors="replace") as maps:
        return any("/libtsan.so" in line for line in maps)


def threads_of_stalled_run(zeph, work, switches):
    """The threads of a run of `switches` over `work`, counted once its first results arrive."""
    reader, writer = os.pipe()
    fcntl.fcntl(writer, F_SETPIPE_SZ, PIPE_SIZE)
    run = subprocess.Popen([zeph, "/nc", *switches, "*"], cwd=work, stdout=writer,
                           stderr=subprocess.DEVNULL)
    os.close(writer)
    try:
        # A bound against a run that hangs, not a measure: the count is read once results
        # arrive, whatever the time it took.
        # The banner comes before any file is handed over: only a result line tells that the
        # files were.
        deadline = time.monotonic() + 60
        received = b""
        while NAME_LEAD not in received:
            if time.monotonic() > deadline:
                fail(f"zeph {switches} wrote no result: {received!r}")
            if pending_bytes(reader) == 0:
                if run.poll() is not None:
                    fail(f"zeph {switches} ended without writing a result: {received!r}")
                time.sleep(0.01)
                continue
            received += os.read(reader, 256)
        count = len(os.listdir(f"/proc/{run.pid}/task"))
        # ThreadSanitizer's runtime starts a thread of its own with the program's second one.
        if count > 1 and runs_thread_sanitizer(run.pid):
            count -= 1
        if run.poll() is not None:
            fail(f"zeph {switches} finished with its results unread")
        return count
    finally:
        run.kill()
        run.wait()
        os.close(reader)


def main():
    zeph = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        for number in range(FILE_COUNT):
            with open(os.path.join(work, f"{NAME_LEAD.decode()}{number:04}.txt"), "wb") as out:
                out.write(b"plain text\n")
        # Threads beyond the first start only while files queue up, so a pool may hold fewer
        # than it is allowed.
        cases = (("/j1", 1, 1), ("/j2", 2, 3), (None, 2, None))
        for switch, fewest, most in cases:
            count = threads_of_stalled_run(zeph, work, [switch] if switch else [])
            if count < fewest or (most is not None and count > most):
                fail(f"zeph {switch or 'without /j'}: {count} thread(s), expected "
                     f"{fewest} to {most or 'any number'}")
    print("scan threads checked")


main()
