#!/usr/bin/env python3
"""Standard input as "-" in whole runs of the built program, with the shipped pattern files: a
regular file redirected there is identified in place, as by its path, without being copied; a
pipe is read to its end in bounded memory, and gives the file's result wherever identification
reads only its head and tail; an endless pipe is read until the run is interrupted, its memory
staying small; and standard input named twice is a usage error.

Peak memory is the child's own maximum resident size, as wait4 reports it."""
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from program_runner import fail, private_environment, program_copy  # noqa: E402

MIB = 1 << 20
# Far more than any run needs for its catalogue and buffers, far less than a stream held whole.
MEMORY_BOUND = 64 * MIB
# Past the 256 MiB that standard input was once held to, and whose tail was then that of the cut.
LONG_STREAM = 300 * MIB
PDF_HEAD = b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"
PDF_TAIL = b"\ntrailer\n<< /Root 1 0 R >>\nstartxref\n9\n%%EOF\n"

failures = []


def check(label, condition, detail):
    if not condition:
        failures.append(f"{label}: {detail}")


class Runner:
    def __init__(self, program, home, work):
        self.program = program
        self.env = private_environment(home, NO_COLOR="")
        self.work = work

    def start(self, arguments, stdin):
        return subprocess.Popen([self.program, *arguments], cwd=self.work, stdin=stdin,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env)

    def finish(self, child, timeout=120):
        """(exit status, standard output, standard error, peak resident bytes) of a child whose
        standard input has been dealt with."""
        result = {}
        readers = [threading.Thread(target=lambda k=k, s=s: result.__setitem__(k, s.read()))
                   for k, s in (("out", child.stdout), ("err", child.stderr))]
        for reader in readers:
            reader.start()
        deadline = time.monotonic() + timeout
        while True:
            pid, status, usage = os.wait4(child.pid, os.WNOHANG)
            if pid != 0:
                break
            if time.monotonic() > deadline:
                child.kill()
                pid, status, usage = os.wait4(child.pid, 0)
                break
            time.sleep(0.02)
        child.returncode = os.waitstatus_to_exitcode(status)
        for reader in readers:
            reader.join()
        return child.returncode, result["out"], result["err"], usage.ru_maxrss * 1024

    def run(self, arguments, stdin=subprocess.DEVNULL):
        return self.finish(self.start(arguments, stdin))

    def piped(self, arguments, chunks):
        """Runs with standard input a pipe fed with the chunks, then closed."""
        child = self.start(arguments, subprocess.PIPE)
        try:
            for chunk in chunks:
                child.stdin.write(chunk)
            child.stdin.close()
        except BrokenPipeError:
            pass
        return self.finish(child)


def sparse_pdf(path, size):
    """A PDF of `size` bytes whose trailer is in its last bytes, zeros between, holding no disk
    space for them."""
    with open(path, "wb") as out:
        out.write(PDF_HEAD)
        out.seek(size - len(PDF_TAIL))
        out.write(PDF_TAIL)


def pdf_chunks(size):
    """The bytes of sparse_pdf(size), a mebibyte at a time."""
    yield PDF_HEAD
    left = size - len(PDF_HEAD) - len(PDF_TAIL)
    zeros = bytes(MIB)
    while left > 0:
        yield zeros[:min(left, MIB)]
        left -= min(left, MIB)
    yield PDF_TAIL


def file_chunks(path):
    with open(path, "rb") as source:
        while chunk := source.read(MIB):
            yield chunk


def result_of(runner, path):
    code, out, err, _ = runner.run(["-qb", path])
    check(f"by path {path}", code == 0 and err == b"", f"exit {code}, stderr {err!r}")
    return out


def check_large_pdf(runner, work):
    # The trailer lies 300 MiB in, far past the head: by path, redirected and through a pipe the
    # result is the same, and neither way holds the file.
    path = os.path.join(work, "large.pdf")
    sparse_pdf(path, LONG_STREAM)
    wanted = result_of(runner, path)
    check("large pdf by path", wanted == b"PDF document (.pdf)\n", f"{wanted!r}")
    with open(path, "rb") as redirected:
        code, out, err, peak = runner.run(["-qb", "-"], redirected)
    check("large pdf redirected", (code, out, err) == (0, wanted, b""),
          f"exit {code}, stdout {out!r}, stderr {err!r}")
    check("large pdf redirected", peak < MEMORY_BOUND, f"peak {peak >> 20} MiB")
    code, out, err, peak = runner.piped(["-qb", "-"], pdf_chunks(LONG_STREAM))
    check("large pdf piped", (code, out, err) == (0, wanted, b""),
          f"exit {code}, stdout {out!r}, stderr {err!r}")
    check("large pdf piped", peak < MEMORY_BOUND, f"peak {peak >> 20} MiB")
    os.unlink(path)


def check_redirected_in_place(runner, work):
    # Read in place from its start, as by its path, even when something read part of it first.
    path = os.path.join(work, "small.pdf")
    sparse_pdf(path, 200_000)
    with open(path, "rb") as redirected:
        redirected.seek(1000)
        code, out, err, _ = runner.run(["-qb", "-"], redirected)
    check("redirected after a read", (code, out) == (0, result_of(runner, path)),
          f"exit {code}, stdout {out!r}, stderr {err!r}")


def check_samples_piped(runner, samples):
    # Real files with signatures far in (file systems at 64 KiB and more), each through a pipe:
    # every read identification makes lies within the head and tail a pipe keeps.
    for sample in sorted(pathlib.Path(samples).rglob("*.img")):
        if sample.stat().st_size < 64 * 1024:
            continue
        wanted = result_of(runner, str(sample))
        code, out, err, _ = runner.piped(["-qb", "-"], file_chunks(sample))
        check(f"piped {sample.name}", (code, out, err) == (0, wanted, b""),
              f"exit {code}, stdout {out!r} (by path {wanted!r}), stderr {err!r}")


def check_endless_pipe(runner):
    # Fed without end, the run reads on, well past the old bound, holding little; it answers
    # nothing until interrupted.
    child = runner.start(["-q", "-"], subprocess.PIPE)
    chunk = b"y\n" * (MIB // 2)
    written = 0
    try:
        while written < LONG_STREAM:
            child.stdin.write(chunk)
            written += len(chunk)
        child.stdin.flush()
    except BrokenPipeError:
        check("endless pipe", False, f"stopped reading after {written >> 20} MiB")
    check("endless pipe", child.poll() is None, "the run ended while the pipe was still open")
    child.send_signal(signal.SIGTERM)
    try:
        child.stdin.close()
    except BrokenPipeError:
        pass
    code, out, err, peak = runner.finish(child)
    check("endless pipe", out == b"", f"answered {out!r} before its input ended")
    check("endless pipe", peak < MEMORY_BOUND,
          f"peak {peak >> 20} MiB after reading {written >> 20} MiB")


def check_read_twice(runner):
    # Standard input can be read only once: "-" twice, or beside a list from standard input, is
    # a usage error found before anything is read.
    message = b"zeph: standard input ('-') given more than once (see zeph --help)\n"
    for arguments in (["-q", "-", "-"], ["-q", "-f", "-", "-"], ["-q", "-", "--", "-"]):
        code, out, err, _ = runner.run(arguments)
        check(f"zeph {arguments!r}", (code, out, err) == (2, b"", message),
              f"exit {code}, stdout {out!r}, stderr {err!r}")


def check_unreadable(runner):
    # A standard input that cannot be read is named with the reason, as a path would be.
    directory = os.open("/", os.O_RDONLY | os.O_DIRECTORY)
    try:
        code, out, err, _ = runner.run(["-q", "-"], directory)
    finally:
        os.close(directory)
    check("unreadable", (code, out, err) == (1, b"", b"zeph: -: Is a directory\n"),
          f"exit {code}, stdout {out!r}, stderr {err!r}")


def main():
    zeph, samples = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as scratch:
        program = program_copy(zeph, os.path.join(scratch, "bin"))
        home = os.path.join(scratch, "home")
        work = os.path.join(scratch, "work")
        os.makedirs(work)
        runner = Runner(program, home, work)
        # The first run compiles and writes the datafile; every later one reads it.
        runner.run(["-q", "/dev/null"])
        check_read_twice(runner)
        check_unreadable(runner)
        check_redirected_in_place(runner, work)
        check_samples_piped(runner, samples)
        check_large_pdf(runner, work)
        check_endless_pipe(runner)
    if failures:
        fail("\n".join(failures))


if __name__ == "__main__":
    main()
