#!/usr/bin/env python3
"""The JSON Lines and CSV outputs, read back by Python's own parsers, over a tree whose names hold
every awkward byte: each record must describe the file its path names, whatever the name."""
import csv
import io
import json
import os
import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from program_runner import fail, program_copy  # noqa: E402

PATTERNS = b"""[Sample box]
extension = .box
mime = application/x-sample-box
0:4 = "BOX1"
8:2 = "OK"
-3:3 = "END"
"""

# Name (bytes) -> (content, result, format, missing). None as content makes a FIFO, which cannot
# be opened. Every run uses /u, so a file no format matches is "unknown".
FULL = b"BOX1....OK..END"
TREE = {
    b"with space.box": (FULL, "identified", "Sample box", None),
    b"comma,name.box": (b"BOX1....no..END", "doubtful", "Sample box", [[8, 2]]),
    b'quote"name.box': (b"BOX1....no..XYZ", "doubtful", "Sample box", [[8, 2], [-3, 3]]),
    b"tab\tname.box": (b"BOX1....OK..XYZ", "doubtful", "Sample box", [[-3, 3]]),
    b"line\nbreak": (b"\x00\x01\x02", "unknown", None, None),
    b"invalid\xff\xfe utf-8": (FULL, "identified", "Sample box", None),
    b"-leading dash": (FULL, "identified", "Sample box", None),
    b"caf\xc3\xa9 \xe2\x82\xac": (FULL, "identified", "Sample box", None),
    b"fifo": (None, "cannot open", None, None),
    b"sub dir,\"1\"/inner\nfile": (b"BOX1....no..END", "doubtful", "Sample box", [[8, 2]]),
    b"sub dir,\"1\"/deeper\xff/x": (FULL, "identified", "Sample box", None),
}


def build_tree(root):
    for name, (content, *_rest) in TREE.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if content is None:
            os.mkfifo(path)
        else:
            with open(path, "wb") as out:
                out.write(content)


def run(program, work, *arguments):
    done = subprocess.run([program, *arguments], cwd=work, capture_output=True, timeout=60)
    if done.returncode != 0:
        fail(f"zeph {arguments} ended with {done.returncode}: {done.stderr!r}")
    records = any(a.lower() in ("/ojson", "/ocsv") for a in arguments)
    if records and b"Zephyra version" not in done.stderr:
        fail(f"the banner did not go to standard error: {done.stderr!r}")
    return done.stdout


def as_bytes(text):
    return text.encode("utf-8", "surrogateescape")


# The MIME type of each result: the format's, bytes of no known format, nothing for a file that
# cannot be opened.
WANT_MIME = {"identified": "application/x-sample-box", "doubtful": "application/x-sample-box",
             "unknown": "application/octet-stream", "cannot open": None}


def check_record(path, result, format_name, extension, group, text, missing, mime):
    expected = TREE.get(path)
    if expected is None:
        fail(f"a record names {path!r}, which is not in the tree")
    _content, want_result, want_format, want_missing = expected
    if (result, format_name) != (want_result, want_format):
        fail(f"{path!r}: {result}, {format_name}; expected {want_result}, {want_format}")
    if format_name is not None and (extension, group) != (".box", ""):
        fail(f"{path!r}: extension {extension!r}, group {group!r}")
    want_text = {"identified": "Sample box (.box)", "doubtful": "Sample box (.box) (?)",
                 "unknown": "Unknown format", "cannot open": "! can not open file !"}[result]
    if text != want_text:
        fail(f"{path!r}: text {text!r}")
    if missing is not False and missing != want_missing:
        fail(f"{path!r}: missing {missing!r}, expected {want_missing!r}")
    if mime != WANT_MIME[result]:
        fail(f"{path!r}: mime {mime!r}")


def check_json(output):
    paths = []
    for line in output.split(b"\n")[:-1]:
        record = json.loads(line.decode("utf-8"))
        path = as_bytes(record["path"])
        missing = record.get("missing")
        if missing is not None:
            missing = [[entry["offset"], entry["size"]] for entry in missing]
        check_record(path, record["result"], record["format"], record["extension"],
                     record["group"], record["text"], missing, record["mime"])
        if "charset" in record:
            fail(f"{path!r}: a charset on a result that is no text")
        if "missing" in record and record["result"] != "doubtful":
            fail(f"{path!r}: 'missing' on a match that is not doubtful")
        paths.append(path)
    if not output.endswith(b"\n"):
        fail("the last record has no line end")
    return paths


def check_csv(output):
    text = output.decode("utf-8", "surrogateescape")
    if not text.endswith("\r\n"):
        fail("the last row has no CR LF")
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    # Columns are only ever added at the end, so readers by position keep working.
    if rows[0] != ["path", "result", "format", "extension", "group", "text", "mime"]:
        fail(f"header row: {rows[0]}")
    paths = []
    for row in rows[1:]:
        if len(row) != 7:
            fail(f"a row of {len(row)} fields: {row}")
        path, result, format_name, extension, group, row_text, mime = row
        check_record(as_bytes(path), result, format_name or None, extension or None, group,
                     row_text, False, mime or None)
        paths.append(as_bytes(path))
    return paths


def main():
    zeph = sys.argv[1]
    with tempfile.TemporaryDirectory() as scratch:
        program = program_copy(zeph, scratch, PATTERNS)
        work = os.path.join(scratch, "work")
        os.mkdir(work)
        build_tree(os.fsencode(work))

        json_paths = check_json(run(program, work, "/u", "/ojson", "/r", "*"))
        csv_paths = check_csv(run(program, work, "/u", "/OCSV", "/r", "*"))
        if sorted(json_paths) != sorted(TREE):
            fail(f"JSON records for {sorted(json_paths)}, the tree holds {sorted(TREE)}")
        if csv_paths != json_paths:
            fail("CSV rows and JSON records differ in order or paths")
        # The text mode's lines, "-- scanning " lines aside, are the records in the same order.
        records = [json.loads(line) for line in run(program, work, "/u", "/ojson", "/r", "*")
                   .decode("utf-8").splitlines()]
        expected = b"".join(as_bytes(r["path"]).split(b"/")[-1] + b"\x01" + r["text"].encode() +
                            b"\n" for r in records)
        text = run(program, work, "/u", "/w0", "/d\x01", "/r", "*")
        lines = [line for line in text.split(b"\n") if not line.startswith(b"-- scanning ")]
        if not b"\n".join(lines).endswith(expected):
            fail(f"the text mode's lines are not the records in order:\n{text!r}")

        # A mask's own directory part is kept as given, absolute or relative.
        absolute = run(program, work, "/u", "/ojson", "--", os.path.join(work, "w*"))
        record = json.loads(absolute)
        if record["path"] != os.path.join(work, "with space.box"):
            fail(f"an absolute mask gave the path {record['path']!r}")
    print(f"{len(TREE)} awkward names checked in JSON Lines and CSV")


main()
