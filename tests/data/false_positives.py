#!/usr/bin/env python3
"""False positives of the shipped pattern files, measured with the built program.

    false_positives.py PROGRAM_DIRECTORY SAMPLES_DIRECTORY [DOC_DIRECTORY]

Runs zeph twice over the same files: once with the shipped pattern files, once with an empty
main.pat, so what the second run says is the built-in analysis and the text classification
alone. A file the two runs name differently was named by a pattern format.

- Random binary files (fixed seed, 0 to 4 KiB): fewer than 0.1 % may be named by a pattern
  format, and none may get a doubtful answer the built-in analysis alone would not give.
- The text files of DOC_DIRECTORY (default /usr/share/doc; skipped when absent), those that
  `file` calls text/*: fewer than 0.1 % may be named by a pattern format that is not what they
  are. A name counts as right when the samples' manifests give it the MIME type that `file`
  gives this file (an HTML page named "HTML document"); names of formats without a sample in
  the manifests are counted and listed, but cannot be judged, and so are names of text kinds
  (a language, a data or markup format) for a file `file` calls text/plain, naming no language.
"""
import json
import csv
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from program_runner import program_copy  # noqa: E402

RANDOM_FILES = 3000
RANDOM_SEED = 20261213
MAX_RANDOM_SIZE = 4096
LIMIT = 0.001
DOUBTFUL = " (?)"


def program_dir(source, root, shipped):
    """A directory with the program and either the shipped pattern files or an empty main.pat."""
    directory = pathlib.Path(tempfile.mkdtemp(dir=root))
    program_copy(source / "zeph", directory,
                 None if shipped else "; nothing but the built-in formats\n")
    return directory


def identify(program, work):
    done = subprocess.run([str(program / "zeph"), "/c", "/w0", "/d\t", "*"], cwd=work,
                          capture_output=True, text=True, errors="replace", check=True)
    return dict(line.split("\t", 1) for line in done.stdout.splitlines() if "\t" in line)


def write_random_files(work):
    generator = random.Random(RANDOM_SEED)
    for index in range(RANDOM_FILES):
        size = generator.randint(0, MAX_RANDOM_SIZE)
        (work / f"r{index:05}.bin").write_bytes(generator.randbytes(size))


def manifest_mime_types(samples):
    """Result text to the MIME types `file` gives its samples."""
    types = {}
    for manifest in samples.glob("*/manifest.tsv"):
        with manifest.open(newline="", encoding="utf-8") as stream:
            for row in csv.DictReader(stream, delimiter="\t", quoting=csv.QUOTE_NONE):
                types.setdefault(row["result"].removesuffix(DOUBTFUL), set()).add(row["mime"])
    return types


def copy_doc_texts(docs, work):
    """Copies the text files under `docs` flat into `work`; gives name -> MIME type."""
    paths = sorted(p for p in docs.rglob("*") if p.is_file() and not p.is_symlink()
                   and p.suffix != ".gz" and p.stat().st_size > 0)
    mime = {}
    for start in range(0, len(paths), 500):
        chunk = paths[start:start + 500]
        done = subprocess.run(["file", "--mime-type", "-b", "--", *map(str, chunk)],
                              capture_output=True, text=True, check=True)
        for index, (path, kind) in enumerate(zip(chunk, done.stdout.splitlines())):
            if kind.startswith("text/"):
                name = f"d{start + index:05}{path.suffix[:8]}"
                shutil.copy2(path, work / name)
                mime[name] = kind
    return mime


def check_random(shipped, builtin, root):
    work = pathlib.Path(tempfile.mkdtemp(dir=root))
    write_random_files(work)
    full, alone = identify(shipped, work), identify(builtin, work)
    named = sorted(n for n in full if full[n] != alone[n] and not full[n].endswith(DOUBTFUL))
    doubtful = sorted(n for n in full if full[n] != alone[n] and full[n].endswith(DOUBTFUL))
    print(f"random files: {len(full)}, named by a pattern format: {len(named)}, "
          f"doubtful beyond the built-in analysis: {len(doubtful)}")
    for name in named:
        print(f"  {name}: {full[name]}")
    problems = [f"random {n} is doubtful: {full[n]} (built-in alone: {alone[n]})"
                for n in doubtful]
    if len(named) >= LIMIT * len(full):
        problems.append(f"{len(named)} random files named, the limit is {LIMIT:.1%}")
    return len(full), problems


def text_kind_names(program):
    """The results that name a text kind (a format with a "kind" property)."""
    done = subprocess.run([str(program / "zeph"), "--dump-catalogue"], capture_output=True,
                          text=True, check=True)
    names = set()
    for line in done.stdout.splitlines():
        record = json.loads(line) if line.startswith("{") else {}
        if any(p.get("key") == "kind" for p in record.get("properties", [])):
            extension = record["extension"]
            names.add(record["name"] + (f" ({extension})" if extension else ""))
    return names


def check_docs(shipped, builtin, root, docs, samples):
    work = pathlib.Path(tempfile.mkdtemp(dir=root))
    mime = copy_doc_texts(docs, work)
    full, alone = identify(shipped, work), identify(builtin, work)
    known = manifest_mime_types(samples)
    # A longer head read can turn the built-in candidate of a text file into "Text file".
    named = [n for n in mime if full[n] != alone[n] and not full[n].startswith("Text file")]
    kinds = text_kind_names(shipped)
    unverified = [n for n in named if full[n].removesuffix(DOUBTFUL) not in known
                  or (full[n] in kinds and mime[n] == "text/plain")]
    wrong = [n for n in named if n not in unverified
             and mime[n] not in known[full[n].removesuffix(DOUBTFUL)]]
    print(f"text files of {docs}: {len(mime)}, named by a pattern format: {len(named)}, "
          f"of them wrongly: {len(wrong)}, by a format with no sample to compare: "
          f"{len(unverified)} ({', '.join(sorted({full[n] for n in unverified}))})")
    for name in wrong:
        print(f"  {name}: {full[name]} ({mime[name]})")
    if len(mime) and len(wrong) >= LIMIT * len(mime):
        return len(mime), [f"{len(wrong)} text files named wrongly, the limit is {LIMIT:.1%}"]
    return len(mime), []


def main():
    source, samples = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    docs = pathlib.Path(sys.argv[3] if len(sys.argv) > 3 else "/usr/share/doc")
    root = tempfile.mkdtemp(prefix="zeph-false-positives-")
    try:
        shipped, builtin = program_dir(source, root, True), program_dir(source, root, False)
        checked, problems = check_random(shipped, builtin, root)
        if docs.is_dir():
            count, found = check_docs(shipped, builtin, root, docs, samples)
            checked, problems = checked + count, problems + found
        else:
            print(f"{docs} is absent: the text check is skipped")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    for problem in problems:
        print(problem)
    print(f"{checked - len(problems)} passed, {len(problems)} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
