#!/usr/bin/env python3
"""Second opinion on the samples: `file --mime-type -b` must give, for every sample of
tests/samples/<domain>/, the MIME type its manifest line records. A line where `file` knows no
more than application/octet-stream must say why in its note.

    sample_mime_check.py SAMPLES_DIRECTORY
"""
import csv
import pathlib
import subprocess
import sys

UNKNOWN = "application/octet-stream"


def manifest_rows(manifest):
    with manifest.open(newline="", encoding="utf-8") as stream:
        yield from csv.DictReader(stream, delimiter="\t", quoting=csv.QUOTE_NONE)


def mime_types(directory, names):
    """Asks `file` once for a whole directory; the answers come back in the order asked."""
    if not names:
        return []
    paths = [str(directory / name) for name in names]
    done = subprocess.run(["file", "--mime-type", "-b", "--", *paths],
                          capture_output=True, text=True, check=True)
    return done.stdout.splitlines()


def check_domain(manifest):
    directory = manifest.parent
    rows = [row for row in manifest_rows(manifest) if (directory / row["file"]).is_file()]
    problems = []
    answers = mime_types(directory, [row["file"] for row in rows])
    for row, answer in zip(rows, answers):
        where = f"{directory.name}/{row['file']}"
        if answer != row["mime"]:
            problems.append(f"{where}: file says {answer}, the manifest {row['mime']}")
        elif answer == UNKNOWN and not (row.get("note") or "").strip():
            problems.append(f"{where}: file does not know it, and the note does not say why")
    return len(rows), problems


def main():
    samples = pathlib.Path(sys.argv[1])
    checked, problems = 0, []
    for manifest in sorted(samples.glob("*/manifest.tsv")):
        count, found = check_domain(manifest)
        checked += count
        problems += found
    for problem in problems:
        print(problem)
    print(f"{checked - len(problems)} passed, {len(problems)} failed")
    return 1 if problems or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
