#!/usr/bin/env python3
"""File lists (/@FILE, /@-): LF, CR LF and NUL-separated, from a file and from standard input,
with directories, empty entries, missing files and (NUL-separated) names holding line breaks;
entries that cannot be paths (a NUL in a line list, far into it; entries of 131 KB and 1 MB); a
writer that waits for each answer; and a list of a million paths, which must take no more memory
than a short one."""
import json
import os
import pathlib
import select
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from program_runner import fail  # noqa: E402


def run(zeph, work, arguments, stdin=b""):
    done = subprocess.run([zeph, "/nc", *arguments], cwd=work, input=stdin, capture_output=True,
                          timeout=120)
    if done.returncode != 0:
        fail(f"zeph {arguments} ended with {done.returncode}: {done.stderr!r}")
    return done.stdout


def json_results(output):
    return [(r["path"].encode("utf-8", "surrogateescape"), r["result"])
            for r in map(json.loads, output.decode("utf-8").splitlines())]


def check_lists(zeph, work):
    entries = [b"a.txt", b"", b"sub", b"sub/b.txt", b"missing.txt", b"./a.txt", b"sub/../a.txt"]
    # Directories and empty entries are passed over; everything else keeps its place and spelling.
    expected = [(b"a.txt", "identified"), (b"sub/b.txt", "identified"),
                (b"missing.txt", "cannot open"), (b"./a.txt", "identified"),
                (b"sub/../a.txt", "identified")]
    line_break = b"line\nbreak.txt"
    forms = {
        "LF": b"\n".join(entries) + b"\n",
        "CR LF": b"\r\n".join(entries) + b"\r\n",
        "LF, no final separator": b"\n".join(entries),
        "NUL": b"\0".join(entries + [line_break]) + b"\0",
    }
    for form, content in forms.items():
        want = expected + ([(line_break, "identified")] if form == "NUL" else [])
        with open(os.path.join(work, "list"), "wb") as out:
            out.write(content)
        for source, arguments, stdin in (("file", ["/@list"], b""), ("stdin", ["/@-"], content)):
            got = json_results(run(zeph, work, ["/ojson", *arguments], stdin))
            if got != want:
                fail(f"{form} list from {source}: {got}, expected {want}")

    # A line break in a line list splits the name: the halves are two paths that do not exist.
    got = json_results(run(zeph, work, ["/ojson", "/@-"], line_break + b"\n"))
    if got != [(b"line", "cannot open"), (b"break.txt", "cannot open")]:
        fail(f"a line list split at its line break: {got}")

    # Text mode shows the path as listed, after the masks' results; no mask is needed.
    text = run(zeph, work, ["/w0", "/d|", "/@-", "a.*"], b"sub/b.txt\nnowhere\n")
    tail = b"a.txt|Text file (UNIX format)\nsub/b.txt|Text file (UNIX format)\n" \
           b"nowhere|! can not open file !\n"
    if not text.endswith(tail) or b"-- scanning" in text:
        fail(f"text mode with a list:\n{text.decode(errors='replace')}")
    csv = run(zeph, work, ["/ocsv", "/@-"], b"sub/b.txt\n")
    if csv != b"path,result,format,extension,group,text,mime\r\n" \
              b"sub/b.txt,identified,Text file (UNIX format),,,Text file (UNIX format)," \
              b"text/plain\r\n":
        fail(f"csv with a list: {csv!r}")


def check_entries_that_are_no_paths(zeph, work):
    # The first separator decides: a NUL 64 KiB into a line list is part of its entry, which names
    # no file; cut at the NUL it would name a.txt, whose result it must not take.
    lines = b"a.txt\n" * 12000
    nul_entry = b"a.txt\0/no/such/file"
    got = json_results(run(zeph, work, ["/ojson", "/@-"], lines + nul_entry + b"\nsub/b.txt\n"))
    if len(got) != 12002 or got[-2:] != [(nul_entry, "cannot open"), (b"sub/b.txt", "identified")]:
        fail(f"a NUL in a line list after 64 KiB: {got[-3:]} of {len(got)} records")
    for mode in (["/d|"], ["/ocsv"]):
        shown = run(zeph, work, mode + ["/@-"], lines + nul_entry + b"\n")
        if b"\0" in shown or b"a.txt?/no/such/file" not in shown:
            fail(f"{mode} showed the NUL entry as {shown[-80:]!r}")
    # Every entry gives a record, however long; the ones around it keep theirs.
    for length in (131_000, 1_000_000):
        for separator in (b"\n", b"\0"):
            content = separator.join([b"a.txt", b"x" * length, b"sub/b.txt"])
            got = [(len(path), result) for path, result in
                   json_results(run(zeph, work, ["/ojson", "/@-"], content))]
            if [result for _, result in got] != ["identified", "cannot open", "identified"] \
                    or got[1][0] > length or got[1][0] < 4096:
                fail(f"an entry of {length} bytes ({separator!r}): {got}")


def read_line_within(stream, seconds):
    """One line from the pipe, or None when it does not come in time."""
    line = b""
    while not line.endswith(b"\n"):
        ready, _, _ = select.select([stream], [], [], seconds)
        if not ready:
            return None
        chunk = os.read(stream.fileno(), 1)
        if not chunk:
            return line or None
        line += chunk
    return line


def check_waiting_writer(zeph, work):
    """A co-process writes one path and waits for its record before the next: each answer must
    come while the list is still open."""
    for mode, wanted in ((["/ojson"], b'"path":"%s"'), (["/w0", "/d|"], b"%s|")):
        zeph_process = subprocess.Popen([zeph, "/nc", *mode, "/@-"], cwd=work,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        try:
            for path in (b"a.txt", b"missing.txt", b"sub/b.txt"):
                zeph_process.stdin.write(path + b"\n")
                zeph_process.stdin.flush()
                line = read_line_within(zeph_process.stdout, 20)
                while line is not None and mode[0] == "/w0" and b"|" not in line:
                    line = read_line_within(zeph_process.stdout, 20)  # the banner
                if line is None or (wanted % path) not in line:
                    fail(f"{mode}: no record for {path!r} while the list stays open: {line!r}")
            zeph_process.stdin.close()
            zeph_process.wait(timeout=20)
        finally:
            if zeph_process.poll() is None:
                zeph_process.kill()
                zeph_process.wait()


def peak_memory_of_run(zeph, work, entries):
    """Peak resident size in KiB of one run over a list of `entries` paths. GNU time measures it:
    a child forked from Python would count the interpreter's own pages as well."""
    name = os.path.join(work, f"list-{entries}")
    with open(name, "wb") as out:
        for _ in range(entries // 1000):
            out.write(b"missing\n" * 1000)
    # AddressSanitizer keeps freed memory aside up to a bound, which a long run reaches: only the
    # program's own memory is compared here.
    environment = dict(os.environ)
    environment["ASAN_OPTIONS"] = environment.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=0"
    done = subprocess.run(["/usr/bin/time", "-f", "%M", zeph, "/nc", "/ojson", "/@" + name],
                          cwd=work, env=environment, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, check=True, timeout=300)
    return int(done.stderr.splitlines()[-1])


def main():
    zeph = sys.argv[1]
    if not os.access("/usr/bin/time", os.X_OK):
        fail("/usr/bin/time is missing: run scripts/install-deps")
    with tempfile.TemporaryDirectory() as work:
        os.mkdir(os.path.join(work, "sub"))
        for name in (b"a.txt", b"sub/b.txt", b"line\nbreak.txt"):
            with open(os.path.join(os.fsencode(work), name), "wb") as out:
                out.write(b"plain text\n")
        check_lists(zeph, work)
        check_entries_that_are_no_paths(zeph, work)
        check_waiting_writer(zeph, work)
        small = peak_memory_of_run(zeph, work, 1000)
        large = peak_memory_of_run(zeph, work, 1_000_000)
        # A list held whole would take 8 MB as bytes and several times that as strings.
        if large > small * 1.25:
            fail(f"a million-path list took {large} KiB at peak, a thousand-path one {small} KiB")
    print(f"file lists checked; peak memory {small} KiB for 1000 paths, {large} KiB for 1000000")


main()
