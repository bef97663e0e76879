#!/usr/bin/env python3
"""The MIME types of the record outputs, end to end: the built program with the shipped pattern
files over a directory of real files, read back with Python's JSON and CSV parsers. A text carries
its charset in JSON; every record carries its type, CSV in its last column.

    mime_output_test.py PROGRAM_DIRECTORY
"""
import csv
import io
import json
import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from program_runner import fail, program_copy  # noqa: E402

# Name -> (content, MIME type, charset or None).
FILES = {
    "ascii.txt": (b"plain words\n" * 4, "text/plain", "us-ascii"),
    "utf8.txt": ("caf\u00e9 \u20ac\n".encode() * 4, "text/plain", "utf-8"),
    "latin1.txt": ("caf\u00e9\n".encode("latin-1") * 4, "text/plain", "iso-8859-1"),
    "dos.txt": (b"\x82t\x82 words\r\n" * 4, "text/plain", "unknown-8bit"),
    "bom.txt": (b"\xef\xbb\xbfwords after a mark\n", "text/plain", "utf-8"),
    "wide.txt": (b"\xff\xfe" + "wide words\n".encode("utf-16-le"), "text/plain", "utf-16le"),
    # Only texts carry a charset: text/ types, and text kinds whatever their type.
    "run.sh": (b"#!/bin/sh\necho hello\n", "application/x-shellscript", "us-ascii"),
    "data.json": (b'{"caf\xc3\xa9": [1, 2]}\n', "application/json", "utf-8"),
    "page.html": (b"<!DOCTYPE html>\n<p>caf\xc3\xa9</p>\n", "text/html", "utf-8"),
    "empty": (b"", "application/x-empty", None),
    "noise.bin": (bytes(range(256)) * 2, "application/octet-stream", None),
    "tiny.gz": (b"\x1f\x8b\x08\x00" + bytes(16), "application/gzip", None),
}


def run(program, work, *arguments):
    done = subprocess.run([str(program), *arguments, "*"], cwd=work, capture_output=True)
    if done.returncode != 0:
        fail(f"{arguments}: exit status {done.returncode}: {done.stderr!r}")
    return done.stdout.decode("utf-8")


def check_json(output):
    seen = set()
    for line in output.splitlines():
        record = json.loads(line)
        _content, mime, charset = FILES[record["path"]]
        if (record["mime"], record.get("charset")) != (mime, charset):
            fail(f"{record['path']}: {record['mime']}, {record.get('charset')}; "
                 f"expected {mime}, {charset}")
        seen.add(record["path"])
    if seen != set(FILES):
        fail(f"JSON records for {sorted(seen)}")


def check_csv(output):
    rows = list(csv.DictReader(io.StringIO(output, newline="")))
    if list(rows[0].keys())[-1] != "mime":
        fail(f"the last column is {list(rows[0].keys())[-1]}")
    for row in rows:
        if row["mime"] != FILES[row["path"]][1]:
            fail(f"{row['path']}: CSV mime {row['mime']}")
    if len(rows) != len(FILES):
        fail(f"{len(rows)} CSV rows")


def main():
    source = pathlib.Path(sys.argv[1])
    with tempfile.TemporaryDirectory() as scratch:
        directory = pathlib.Path(scratch)
        program_copy(source / "zeph", directory)
        work = directory / "work"
        work.mkdir()
        for name, (content, _mime, _charset) in FILES.items():
            (work / name).write_bytes(content)
        check_json(run(directory / "zeph", work, "/ojson"))
        check_csv(run(directory / "zeph", work, "/ocsv"))
    print(f"{len(FILES)} files checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
