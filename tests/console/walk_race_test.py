#!/usr/bin/env python3
"""Runs of `zeph /r` over a tree whose entries are swapped while it is walked: sub-directories
trade places with symbolic links to a directory outside the tree, regular files with symbolic
links to a FIFO outside it (renameat2 with RENAME_EXCHANGE, in a loop of another process). Between
the listing and the descent or the open, a name may stand for the other entry; whatever the
moment, nothing outside the tree may be listed (its marker file never shows in the output), and
the FIFO must never be opened (a writer waits in its open, which returns once a reader opens it)."""
import ctypes
import multiprocessing
import os
import pathlib
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from program_runner import fail, private_environment, program_copy  # noqa: E402

AT_FDCWD = -100
RENAME_EXCHANGE = 2
PAIRS = 12
RUNS = 200
# The runs stop early once this many seconds have passed (a slow build: sanitizers).
TIME_BUDGET = 15.0
FEWEST_RUNS = 20
SKIPPED = 77
MARKER = "outside-marker"
PATTERNS = b"""[Sample box]
extension = .box
0:4 = "BOX1"
"""


def build(scratch):
    """The tree, and outside it a directory holding the marker file and a FIFO; returns their
    paths and the pairs of names to swap."""
    tree = os.path.join(scratch, "tree")
    outside = os.path.join(scratch, "outside")
    os.makedirs(os.path.join(outside, MARKER + "-dir"))
    with open(os.path.join(outside, MARKER), "wb") as out:
        out.write(b"BOX1 outside\n")
    fifo = os.path.join(outside, "fifo")
    os.mkfifo(fifo)
    os.mkdir(tree)
    pairs = []
    for index in range(PAIRS):
        directory = os.path.join(tree, f"d{index:02d}")
        os.mkdir(directory)
        with open(os.path.join(directory, "inside"), "wb") as out:
            out.write(b"BOX1 inside\n")
        os.symlink(outside, os.path.join(tree, f"d{index:02d}-link"))
        pairs.append((directory, directory + "-link"))
        regular = os.path.join(tree, f"f{index:02d}")
        with open(regular, "wb") as out:
            out.write(b"plain text\n")
        os.symlink(fifo, regular + "-link")
        pairs.append((regular, regular + "-link"))
    return tree, fifo, pairs


def renameat2_function():
    libc = ctypes.CDLL(None, use_errno=True)
    renameat2 = getattr(libc, "renameat2", None)
    if renameat2 is not None:
        renameat2.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p,
                              ctypes.c_uint]
    return renameat2


def exchange_supported(first, second):
    """Whether the system and the file system can swap two entries (twice: as they were)."""
    renameat2 = renameat2_function()
    if renameat2 is None:
        return False
    for _ in range(2):
        if renameat2(AT_FDCWD, first.encode(), AT_FDCWD, second.encode(), RENAME_EXCHANGE) != 0:
            return False
    return True


def swap_forever(pairs, swaps):
    renameat2 = renameat2_function()
    encoded = [(a.encode(), b.encode()) for a, b in pairs]
    count = 0
    while True:
        for first, second in encoded:
            if renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE) != 0:
                os._exit(3)
            count += 1
        swaps.value = count


class FifoWatch:
    """A writer waiting in open() on the FIFO: each time it returns, something opened the FIFO for
    reading."""

    def __init__(self, fifo):
        self.fifo = fifo
        self.opened = 0
        self.stopping = False
        self.thread = threading.Thread(target=self.watch)
        self.thread.start()

    def watch(self):
        while True:
            descriptor = os.open(self.fifo, os.O_WRONLY)
            if self.stopping:
                os.close(descriptor)
                return
            self.opened += 1
            os.close(descriptor)

    def stop(self):
        self.stopping = True
        # The writer leaves its open once a reader comes; this one is the test's own.
        reader = os.open(self.fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.thread.join()
        os.close(reader)


def run_once(program, tree, environment):
    done = subprocess.run([program, "/nc", "/r", "/c", "/w0", "/d|", "*"], cwd=tree,
                          capture_output=True, timeout=60, env=environment)
    if done.returncode < 0 or done.returncode > 1:
        fail(f"zeph ended with {done.returncode}: {done.stderr[-400:]!r}")
    return done.stdout + done.stderr


def main():
    zeph = sys.argv[1]
    with tempfile.TemporaryDirectory() as scratch:
        program = program_copy(zeph, scratch, PATTERNS)
        # The user's own pattern files and cache stay out of the runs.
        home = os.path.join(scratch, "home")
        os.mkdir(home)
        environment = private_environment(home)
        tree, fifo, pairs = build(scratch)
        if not exchange_supported(*pairs[0]):
            print("renameat2(RENAME_EXCHANGE) is not available here")
            sys.exit(SKIPPED)
        # Once before the swaps: the datafile is written, and the tree as it stands is walked.
        calm = run_once(program, tree, environment)
        if b"inside" not in calm or MARKER.encode() in calm:
            fail(f"the calm run did not walk the tree alone: {calm[-400:]!r}")

        watch = FifoWatch(fifo)
        swaps = multiprocessing.Value("q", 0, lock=False)
        swapper = multiprocessing.get_context("fork").Process(target=swap_forever,
                                                             args=(pairs, swaps))
        swapper.start()
        escapes = []
        runs = 0
        started = time.monotonic()
        try:
            while runs < RUNS and time.monotonic() - started < TIME_BUDGET:
                output = run_once(program, tree, environment)
                runs += 1
                if MARKER.encode() in output:
                    escapes.append(output)
        finally:
            swapper.kill()
            swapper.join()
            watch.stop()
        if swapper.exitcode not in (-9, None) or swaps.value == 0:
            fail(f"the swapper did not swap (exit {swapper.exitcode}, {swaps.value} swaps)")
        if runs < FEWEST_RUNS:
            fail(f"only {runs} runs in {TIME_BUDGET} s")
        faults = []
        if escapes:
            faults.append(f"{len(escapes)} of {runs} runs listed the directory outside the tree, "
                          f"for instance:\n{escapes[0][-800:].decode(errors='replace')}")
        if watch.opened:
            faults.append(f"the FIFO outside the tree was opened for reading: its waiting "
                          f"writer got through {watch.opened} times in {runs} runs")
        if faults:
            fail("\n".join(faults))
    print(f"{runs} runs, {swaps.value} swaps: nothing outside the tree was listed or opened")


main()
