#!/usr/bin/env python3
"""Text kinds through the built program: the result text, the JSON record's MIME type, charset and
newline, and the switches that keep plain text results (--no-text-kinds, /nk) or turn text
detection off (/u). A catalogue without kinds (an empty main.pat) gives the plain results."""
import json
import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from program_runner import fail, private_environment, program_copy  # noqa: E402

# Name -> (bytes, result text, MIME type, newline, the result with --no-text-kinds).
FILES = {
    "tool": (b"#!/usr/bin/env -S python3 -u\nprint('hi')\r\n", "Python script (.py)",
             "text/x-python3", "mixed", "Interpreter script"),
    "data": (b'{\r\n  "name": "caf\xc3\xa9",\r\n  "list": [1, 2]\r\n}\r\n', "JSON data (.json)",
             "application/json", "crlf", "Text file (DOS format)"),
    "table": (b'id,name\n1,"a\nb"\n2,c\n3,d\n4,e\n', "CSV table (.csv)", "text/csv", "lf",
              "Text file (UNIX format)"),
    "notes": (b"Remember: {\"a\": 1} goes in the file, with commas, quotes and all.\n",
              "Text file (UNIX format)", "text/plain", "lf", "Text file (UNIX format)"),
    "word": (b"single", "Text file", "text/plain", "none", "Text file"),
    "noise": (bytes(range(256)), "Binary file", "application/octet-stream", None, "Binary file"),
}


def run(program, work, home, *arguments):
    done = subprocess.run([program, *arguments, "/c", "/w0", "/d\t", *sorted(FILES)], cwd=work,
                          capture_output=True, timeout=60, env=private_environment(home))
    if done.returncode != 0:
        fail(f"zeph {arguments} ended with {done.returncode}: {done.stderr!r}")
    return done.stdout.decode("utf-8")


def results(output):
    return dict(line.split("\t", 1) for line in output.splitlines() if "\t" in line)


def main():
    source = sys.argv[1]
    with tempfile.TemporaryDirectory() as root:
        root = pathlib.Path(root)
        work, home = root / "work", root / "home"
        work.mkdir()
        home.mkdir()
        for name, (content, *_rest) in FILES.items():
            (work / name).write_bytes(content)
        shipped = program_copy(source, root / "shipped")
        bare = program_copy(source, root / "bare", "; nothing but the built-in formats\n")

        named = results(run(shipped, work, home))
        plain_results = {name: row[4] for name, row in FILES.items()}
        for name, (_, text, *_rest) in FILES.items():
            if named.get(name) != text:
                fail(f"{name}: {named.get(name)!r}, expected {text!r}")
        for switch in ("--no-text-kinds", "/nk"):
            if results(run(shipped, work, home, switch)) != plain_results:
                fail(f"{switch} does not keep the plain text results")
        # Without the shipped set no pattern names the interpreter line either.
        if results(run(bare, work, home)) != dict(plain_results, tool="Text file"):
            fail("a catalogue without kinds does not give the plain text results")
        off = results(run(shipped, work, home, "/u"))
        if off != dict({name: "Unknown format" for name in FILES}, tool="Interpreter script"):
            fail(f"/u leaves a text named: {off}")

        for line in run(shipped, work, home, "/ojson").splitlines():
            record = json.loads(line)
            _, text, mime, newline, _ = FILES[record["path"]]
            if (record["text"], record["mime"], record.get("newline")) != (text, mime, newline):
                fail(f"JSON record {line}")
            if ("charset" in record) != (newline is not None):
                fail(f"a text without a charset, or a charset for another file: {line}")
        if json.loads(run(shipped, work, home, "/ojson").splitlines()[0])["charset"] != "utf-8":
            fail("the JSON text's charset is not utf-8")
    print(f"{len(FILES)} files checked")


main()
