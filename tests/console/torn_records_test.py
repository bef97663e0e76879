#!/usr/bin/env python3
"""Runs ended by SIGTERM, SIGINT or SIGQUIT while writing JSON Lines, CSV or text to a file, at
moments spread over the run: whatever the moment, the file must hold whole records only (every
JSON line parses, every CSV row has its six fields, every line ends)."""
import csv
import io
import json
import os
import pathlib
import resource
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from program_runner import fail, program_copy  # noqa: E402

PATTERNS = b"""[Sample box]
extension = .box
0:4 = "BOX1"
8:2 = "OK"
"""
DIRECTORIES = 20
FILES_PER_DIRECTORY = 1000
# Long names make long records, so the output buffer fills many times over a run.
NAME_PADDING = "n" * 120
KILLS = 30
SIGNALS = [signal.SIGTERM, signal.SIGINT, signal.SIGQUIT]
# Each form with the check of its output; /u: a file that is no box is "Unknown format".
FORMATS = {
    "json": ["/u", "/ojson", "/r", "*"],
    "csv": ["/u", "/ocsv", "/r", "*"],
    "text": ["/u", "/w0", "/d\x01", "/r", "*"],
}
TEXT_RESULTS = {b"Sample box (.box)", b"Sample box (.box) (?)", b"Unknown format"}


def build_tree(root):
    for directory in range(DIRECTORIES):
        directory = os.path.join(root, f"d{directory:02d}")
        os.mkdir(directory)
        for index in range(FILES_PER_DIRECTORY):
            name = f"f{index:04d}-{NAME_PADDING}.box"
            content = b"BOX1....OK" if index % 3 else b"BOX1....no"
            with open(os.path.join(directory, name), "wb") as out:
                out.write(content if index % 5 else b"plain")


def default_termination_signals():
    # A test runner may start its children with SIGINT or SIGQUIT ignored, which zeph keeps.
    for number in SIGNALS:
        signal.signal(number, signal.SIG_DFL)
    # SIGQUIT would leave a core file in the scanned tree.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def start(program, work, form, output_path):
    with open(output_path, "wb") as output:
        return subprocess.Popen([program, *FORMATS[form]], cwd=work, stdout=output,
                                stderr=subprocess.DEVNULL, preexec_fn=default_termination_signals)


def check_json(data):
    for line in data.split(b"\n")[:-1]:
        try:
            json.loads(line.decode("utf-8"))
        except ValueError:
            fail(f"a JSON line does not parse: {line[-200:]!r}")


def check_csv(data):
    if not data:
        return
    if not data.endswith(b"\r\n"):
        fail(f"the last CSV row is cut: {data[-200:]!r}")
    rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline=""), strict=True))
    for row in rows:
        if len(row) != 7:
            fail(f"a CSV row of {len(row)} fields: {row}")


def check_text(data):
    for line in data.split(b"\n")[:-1]:
        if b"\x01" in line and line.split(b"\x01", 1)[1] not in TEXT_RESULTS:
            fail(f"a text line is cut: {line[-200:]!r}")


CHECKS = {"json": check_json, "csv": check_csv, "text": check_text}


def wait_for_size(child, path, size):
    """Returns once the file has reached `size` bytes or the child has ended."""
    deadline = time.monotonic() + 60
    while child.poll() is None and os.stat(path).st_size < size:
        if time.monotonic() > deadline:
            fail(f"the output did not reach {size} bytes in time")
        time.sleep(0.0002)


def check_output(form, data, moment):
    if data and not data.endswith(b"\n"):
        fail(f"{form}, killed at {moment}: the last line is cut: {data[-200:]!r}")
    CHECKS[form](data)


def main():
    zeph = sys.argv[1]
    with tempfile.TemporaryDirectory() as scratch:
        program = program_copy(zeph, scratch, PATTERNS)
        work = os.path.join(scratch, "work")
        os.mkdir(work)
        build_tree(work)
        output_path = os.path.join(scratch, "records")

        # Whole runs first: the first writes the datafile, and each gives the size its form's
        # output grows to, over which the kills below are spread.
        whole_size = {}
        for form in FORMATS:
            if start(program, work, form, output_path).wait(timeout=300) != 0:
                fail(f"the whole {form} run failed")
            data = open(output_path, "rb").read()
            check_output(form, data, "the end")
            whole_size[form] = len(data)

        killed = 0
        for attempt in range(KILLS):
            form = list(FORMATS)[attempt % len(FORMATS)]
            number = SIGNALS[(attempt // len(FORMATS)) % len(SIGNALS)]
            target = int(whole_size[form] * 0.9 * (attempt + 0.5) / KILLS)
            child = start(program, work, form, output_path)
            wait_for_size(child, output_path, target)
            child.send_signal(number)
            ending = child.wait(timeout=60)
            if ending == -number:
                killed += 1
            elif ending != 0:
                fail(f"{form}: ended with {ending} after {number.name}")
            check_output(form, open(output_path, "rb").read(), f"{target} bytes")
        # Runs that finished before their signal prove nothing; most must have been cut short.
        if killed < KILLS * 2 // 3:
            fail(f"only {killed} of {KILLS} runs were still going when their signal came")
    print(f"{killed} of {KILLS} runs ended by a signal, every record whole")


main()
