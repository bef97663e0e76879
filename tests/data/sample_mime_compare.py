#!/usr/bin/env python3
"""zeph's MIME type for every sample of tests/samples/<domain>/ against the one `file` gives
(the manifest's mime column). They agree, or `file` knows only application/octet-stream, or
the two are one type to shared-mime-info's database (one an alias of the other); any other
difference must be explained by the sample's note, which names zeph's type and says why. Prints
the four counts.

    sample_mime_compare.py PROGRAM_DIRECTORY SAMPLES_DIRECTORY [FREEDESKTOP.ORG.XML]
"""
import csv
import json
import pathlib
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from program_runner import program_copy  # noqa: E402

UNKNOWN = "application/octet-stream"
SHARED_MIME_INFO = "{http://www.freedesktop.org/standards/shared-mime-info}"


def aliases_of(path):
    """Alias to the type shared-mime-info gives for it."""
    aliases = {}
    for entry in ElementTree.parse(path).getroot().iter(SHARED_MIME_INFO + "mime-type"):
        for alias in entry.iter(SHARED_MIME_INFO + "alias"):
            aliases[alias.get("type").lower()] = entry.get("type").lower()
    return aliases


def zeph_types(program, directory):
    done = subprocess.run([str(program), "/ojson", "*"], cwd=directory, capture_output=True,
                          text=True, check=True)
    records = (json.loads(line) for line in done.stdout.splitlines())
    return {record["path"]: record["mime"] for record in records}


def manifest_rows(manifest):
    with manifest.open(newline="", encoding="utf-8") as stream:
        yield from csv.DictReader(stream, delimiter="\t", quoting=csv.QUOTE_NONE)


def kind_of(ours, theirs, aliases):
    if ours == theirs:
        return "same"
    if theirs == UNKNOWN:
        return "octet-stream"
    # Either name may be the alias: IANA's registered name comes first where shared-mime-info
    # keeps it as one.
    if aliases.get(theirs) == ours or aliases.get(ours) == theirs:
        return "alias"
    return "other"


def main():
    source, samples = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    desktop = pathlib.Path(sys.argv[3] if len(sys.argv) > 3 else
                           "/usr/share/mime/packages/freedesktop.org.xml")
    if not desktop.is_file():
        print(f"{desktop} is missing: scripts/install-deps installs shared-mime-info")
        return 1
    aliases = aliases_of(desktop)
    counts = {"same": 0, "octet-stream": 0, "alias": 0, "other": 0}
    problems = []
    with tempfile.TemporaryDirectory() as directory:
        program = program_copy(source / "zeph", directory)
        for manifest in sorted(samples.glob("*/manifest.tsv")):
            ours = zeph_types(program, manifest.parent)
            for row in manifest_rows(manifest):
                where = f"{manifest.parent.name}/{row['file']}"
                mime = ours.get(row["file"])
                if mime is None:
                    problems.append(f"{where}: zeph gives no MIME type")
                    continue
                kind = kind_of(mime, row["mime"].lower(), aliases)
                counts[kind] += 1
                if kind == "other" and mime not in (row.get("note") or ""):
                    problems.append(f"{where}: zeph says {mime}, file {row['mime']}; the note "
                                    "must name zeph's type and say why they differ")
    for problem in problems:
        print(problem)
    print(", ".join(f"{count} {kind}" for kind, count in counts.items()) +
          f"; {len(problems)} problem(s)")
    return 1 if problems or counts["same"] == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
