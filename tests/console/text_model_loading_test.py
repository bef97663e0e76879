#!/usr/bin/env python3
"""The text-kind model beside the pattern files, end to end: the built program runs with the
shipped model, without one, with a damaged one and with one others can write. Only a model that
cannot serve is told of, on standard error, and the results are then those without a model.

    text_model_loading_test.py PROGRAM
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from program_runner import fail, private_environment, program_copy  # noqa: E402

MODEL = "text-kinds.model"


def damage(path):
    data = bytearray(path.read_bytes())
    data[len(data) // 2] ^= 0x40
    path.write_bytes(bytes(data))


CASES = [
    # (what, how the model is spoilt, what standard error must hold, or "" for nothing)
    ("the shipped model", None, ""),
    ("no model", lambda path: path.unlink(), ""),
    ("a damaged model", damage,
     'ignoring text-kind model "{path}": the file is damaged (its checksum does not match)'),
    ("a cut model", lambda path: path.write_bytes(path.read_bytes()[:100]),
     'ignoring text-kind model "{path}": the file is damaged'),
    ("a group-writable model", lambda path: path.chmod(0o664),
     'ignoring text-kind model "{path}": it is not owned by you or root'),
]


def main():
    zeph = pathlib.Path(sys.argv[1])
    results = {}
    with tempfile.TemporaryDirectory() as temp:
        temp = pathlib.Path(temp)
        files = temp / "files"
        files.mkdir()
        (files / "notes.txt").write_text("Some plain words for a reader.\n" * 3)
        (files / "tool.py").write_text("import os\n\n\ndef main():\n    print(os.getcwd())\n")
        for index, (what, spoil, told) in enumerate(CASES):
            directory = temp / f"zeph{index}"
            program = program_copy(zeph, directory)
            model = directory / MODEL
            shutil.copy2(zeph.parent / MODEL, model)
            model.chmod(0o644)
            if spoil is not None:
                spoil(model)
            done = subprocess.run([program, "*"], cwd=files, capture_output=True, text=True,
                                  env=private_environment(temp / f"home{index}"))
            if done.returncode != 0:
                fail(f"{what}: exit status {done.returncode}: {done.stderr}")
            expected = told.format(path=model)
            if expected and expected not in done.stderr:
                fail(f"{what}: standard error lacks {expected!r}: {done.stderr!r}")
            if not expected and "text-kind model" in done.stderr:
                fail(f"{what}: a warning about a sound or missing model: {done.stderr!r}")
            results[what] = [line for line in done.stdout.splitlines() if "notes.txt" in line
                             or "tool.py" in line]
    reference = results["no model"]
    if not reference:
        fail(f"no result lines: {results}")
    # A model that cannot serve leaves the results of no model; a sound one may name kinds.
    for what, lines in results.items():
        if what != "the shipped model" and lines != reference:
            fail(f"{what}: {lines}, not {reference}")
    print("text-kind model: loaded, left out and warned of as it must be")


if __name__ == "__main__":
    main()
