#!/usr/bin/env python3
"""The also format of a layered image in the JSON record, with the shipped set: a hybrid ISO image is
named for its file system and its partition table is its "also"; images of one layer have no such
field, and the text and CSV outputs stay as they were."""
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile

# Sample (in tests/samples/disk-images) -> the "also" its record must have, or None for none.
WANT = {
    "hybrid.iso": "DOS/MBR partition table",
    "gpt-hybrid.iso": "GPT partition table",
    "gpt.img": "DOS/MBR partition table",
    "hello.iso": None,
    "mbr.img": None,
    "btrfs.img": None,
}


def fail(message):
    print(message)
    sys.exit(1)


def run(program, work, *arguments):
    done = subprocess.run([program, *arguments, *WANT], cwd=work, capture_output=True,
                          timeout=60)
    if done.returncode != 0:
        fail(f"zeph {arguments} ended with {done.returncode}: {done.stderr!r}")
    return done.stdout.decode("utf-8")


def main():
    zeph, samples = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        for name in WANT:
            shutil.copy(os.path.join(samples, name), work)
        for line in run(zeph, work, "/ojson").splitlines():
            record = json.loads(line)
            want = WANT[record["path"]]
            if record.get("also") != want:
                fail(f"{record['path']}: also {record.get('also')!r}, expected {want!r}")
            if want is not None and list(record)[-1] != "also":
                fail(f"{record['path']}: 'also' is not the last field: {line}")
        rows = list(csv.reader(io.StringIO(run(zeph, work, "/ocsv"), newline="")))
        if any(len(row) != 7 for row in rows):
            fail(f"a CSV row with other than 7 fields: {rows}")
        text = run(zeph, work, "/nc", "/w0")
        if "partition table" in text.replace("DOS/MBR partition table (.img)", "").replace(
                "GPT partition table (.img)", ""):
            fail(f"the text output shows the also format:\n{text}")
    print(f"{len(WANT)} images checked")


main()
