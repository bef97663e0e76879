#!/usr/bin/python3
"""scripts/train-text-kinds with a user's own kinds: a directory of labelled files alone (no Debian
package) trains a model that names new texts of those kinds, leaves prose plain, is written the
same byte for byte on a second run, and is refused by the script once damaged.

  train_text_kinds_test.py SCRIPT
"""

import os
import random
import subprocess
import sys
import tempfile

WORDS = ("the river crossed a valley where old farms stood near quiet roads and people walked "
         "slowly every morning to markets that sold bread cheese and apples from nearby hills").split()
ACCOUNTS = ["Assets:Bank", "Assets:Cash", "Expenses:Food", "Expenses:Rent", "Income:Salary"]


def fortran(rng):
    name = rng.choice(["solve", "grid", "flux", "heat"])
    lines = [f"program {name}", "  implicit none", "  integer :: i, n", "  real :: total"]
    for _ in range(rng.randint(3, 8)):
        lines += [f"  do i = 1, {rng.randint(2, 99)}",
                  f"    total = total + real(i) * {rng.random():.3f}", "  end do"]
    lines += ["  print *, total", f"end program {name}"]
    return "\n".join(lines) + "\n"


def ledger(rng):
    entries = []
    for _ in range(rng.randint(3, 9)):
        day = f"2024-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}"
        amount = f"{rng.randint(1, 900)}.{rng.randint(0, 99):02d}"
        first, second = rng.sample(ACCOUNTS, 2)
        entries.append(f"{day} * {rng.choice(WORDS).title()} {rng.choice(WORDS)}\n"
                       f"    {first}    {amount} EUR\n    {second}\n")
    return "\n".join(entries)


def prose(rng):
    paragraphs = []
    for _ in range(rng.randint(2, 4)):
        sentences = [" ".join(rng.choice(WORDS) for _ in range(rng.randint(6, 14))).capitalize()
                     + "." for _ in range(rng.randint(2, 5))]
        paragraphs.append(" ".join(sentences))
    return "\n\n".join(paragraphs) + "\n"


MAKERS = {"fortran": fortran, "ledger": ledger, "prose": prose}


def write_directory(directory, rng, count):
    for label, make in MAKERS.items():
        os.makedirs(os.path.join(directory, label))
        for index in range(count):
            with open(os.path.join(directory, label, f"{index:03d}.txt"), "w") as out:
                out.write(make(rng))


def train(script, extra, model, work):
    return subprocess.run([script, "--no-debian", "--extra", extra, "--model", model,
                           "--report", os.path.join(work, "report"), "--work", work],
                          capture_output=True, text=True)


def main():
    script = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        extra = os.path.join(work, "extra")
        write_directory(extra, random.Random(7), 80)
        model = os.path.join(work, "own.model")
        run = train(script, extra, model, work)
        if run.returncode != 0:
            sys.exit(f"training failed: {run.stderr}")
        for label in ("fortran", "ledger"):
            if label not in run.stdout:
                failures.append(f"the report leaves out {label}:\n{run.stdout}")

        fresh = os.path.join(work, "fresh")
        os.makedirs(fresh)
        rng = random.Random(11)
        expected = {}
        for label, make in MAKERS.items():
            for index in range(5):
                path = os.path.join(fresh, f"{label}-{index}")
                with open(path, "w") as out:
                    out.write(make(rng))
                expected[path] = "-" if label == "prose" else label
        guessed = subprocess.run([script, "--guess", model, *sorted(expected)],
                                 capture_output=True, text=True, check=True).stdout
        said = dict(line.split("\t") for line in guessed.splitlines())
        for path, label in sorted(expected.items()):
            if said.get(path) != label:
                failures.append(f"{os.path.basename(path)}: {said.get(path)}, not {label}")

        again = os.path.join(work, "again.model")
        if train(script, extra, again, work).returncode != 0:
            failures.append("the second training failed")
        else:
            with open(model, "rb") as first, open(again, "rb") as second:
                if first.read() != second.read():
                    failures.append("two trainings on the same files wrote different models")

        with open(model, "r+b") as damaged:
            damaged.seek(40)
            byte = damaged.read(1)
            damaged.seek(40)
            damaged.write(bytes((byte[0] ^ 1,)))
        refused = subprocess.run([script, "--guess", model, path], capture_output=True, text=True)
        if refused.returncode == 0 or "not a sound text-kind model" not in refused.stderr:
            failures.append(f"a damaged model was read: {refused.stdout}{refused.stderr}")
    if failures:
        sys.exit("\n".join(failures))
    print("train-text-kinds: own kinds trained and named")


if __name__ == "__main__":
    main()
