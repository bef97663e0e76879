#!/usr/bin/env python3
"""Argument forms of whole runs, each against (exit code, standard output, standard error): the
paths form that Unix tools share (files and directories by any path, "-", dash options anywhere)
beside the masks form, which must stay as it was."""
import os
import pathlib
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from program_runner import program_copy  # noqa: E402

PATTERNS = b"""#format_group Samples 11
[Sample format]
extension = .smp
0:4 = "SMPL"
"""

BANNER = b""  # "Zephyra version X.Y\n", X.Y given on the command line
SAMPLE = b"Sample format (.smp)"
TEXT = b"Text file (UNIX format)"
HELP_TAIL = b"see zeph --help)\n"

failures = []


def check(label, condition, detail):
    if not condition:
        failures.append(f"{label}: {detail}")


def build_tree(work):
    os.makedirs(os.path.join(work, "docs", "sub"))
    os.makedirs(os.path.join(work, "with space"))
    os.makedirs(os.path.join(work, "empty"))
    files = {
        "a.smp": b"SMPL....",
        "docs/report": b"SMPL",
        "docs/sub/deep.smp": b"SMPL deep",
        "with space/x y.smp": b"SMPL",
        "notes.txt": b"plain text\n",
        "-dash": b"SMPL",
        "line\nbreak": b"SMPL",
        "blob": b"\x00\x01\x02\xff",
    }
    for name, content in files.items():
        with open(os.path.join(work, name), "wb") as out:
            out.write(content)


class Runner:
    def __init__(self, program, work):
        self.program = program
        self.work = work

    def run(self, arguments, stdin=b"", user=None, extra_env=None):
        env = dict(os.environ, NO_COLOR="", XDG_CONFIG_HOME="/nonexistent/zeph-tests",
                   XDG_CACHE_HOME="/nonexistent/zeph-tests")
        env.update(extra_env or {})
        command = [self.program, *arguments]
        if user is not None:
            command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups",
                       "--", *command]
        done = subprocess.run(command, cwd=self.work, input=stdin, capture_output=True,
                              env=env, timeout=60)
        return done.returncode, done.stdout, done.stderr


def lines(*pairs, width=22):
    return b"".join(name.ljust(width) + b": " + text + b"\n" for name, text in pairs)


def main():
    global BANNER
    zeph = sys.argv[1]
    BANNER = b"Zephyra version " + sys.argv[2].encode() + b"\n"
    with tempfile.TemporaryDirectory() as scratch:
        program_dir = os.path.join(scratch, "bin")
        work = os.path.join(scratch, "work")
        os.makedirs(work)
        program = program_copy(zeph, program_dir, PATTERNS)
        build_tree(work)
        runner = Runner(program, work)
        # The first run compiles and writes the datafile; every later one reads it.
        runner.run(["-q", "a.smp"])
        absolute = os.path.join(work, "docs", "report").encode()
        run_cases(runner, absolute)
        run_streams(runner)
        run_unreadable(runner, work)
        run_walk_reasons(runner, work)
        run_find(runner, work)
        run_progress(runner)
    if failures:
        print("\n".join(failures))
        sys.exit(1)


# (arguments, exit code, standard output, standard error or None when only its absence of a
# banner matters, stdin). Standard error is compared whole where it is given.
def cases(absolute):
    missing = b"zeph: missing.smp: No such file or directory\n"
    return [
        # Files and directories by relative and absolute paths, named as given.
        (["-q", "a.smp", "docs/report"], 0, lines((b"a.smp", SAMPLE), (b"docs/report", SAMPLE)),
         b""),
        (["-q", absolute.decode()], 0, lines((absolute, SAMPLE)), b""),
        ([absolute.decode()], 0, lines((absolute, SAMPLE)), None),
        (["-q", "docs"], 0, lines((b"docs/report", SAMPLE)), b""),
        (["-q", "-r", "docs"], 0,
         lines((b"docs/report", SAMPLE), (b"docs/sub/deep.smp", SAMPLE)), b""),
        (["-q", "--recursive=1", "docs/"], 0, lines((b"docs/report", SAMPLE)), b""),
        (["-q", "with space"], 0, lines((b"with space/x y.smp", SAMPLE)), b""),
        (["-q", "with space/x y.smp"], 0, lines((b"with space/x y.smp", SAMPLE)), b""),
        (["-q", "empty"], 0, b"", b""),
        # Options after operands, clusters, values in both spellings.
        (["docs", "-q", "-r"], 0,
         lines((b"docs/report", SAMPLE), (b"docs/sub/deep.smp", SAMPLE)), b""),
        (["-qb", "a.smp", "notes.txt"], 0, SAMPLE + b"\n" + TEXT + b"\n", b""),
        (["-b", "a.smp"], 0, SAMPLE + b"\n", b""),
        # The MIME type in place of the result text, alone with -b, with parameters by --mime.
        (["-q", "-i", "notes.txt", "blob"], 0,
         lines((b"notes.txt", b"text/plain"), (b"blob", b"application/octet-stream")), b""),
        (["-bi", "notes.txt"], 0, b"text/plain\n", b""),
        (["-q", "--mime-type", "-b", "a.smp"], 0, b"application/octet-stream\n", b""),
        (["-qb", "--mime", "notes.txt"], 0, b"text/plain; charset=us-ascii\n", b""),
        (["-q", "--mime", "notes.txt"], 0, lines((b"notes.txt", b"text/plain; charset=us-ascii")),
         b""),
        (["-q", "-w", "6", "-d", " = ", "a.smp"], 0, b"a.smp  = " + SAMPLE + b"\n", b""),
        (["-q", "--width=0", "--separator=|", "a.smp"], 0, b"a.smp|" + SAMPLE + b"\n", b""),
        (["-q", "/w0", "a.smp"], 0, b"a.smp: " + SAMPLE + b"\n", b""),
        # The dash options' grammar: an optional value attached, words in any case, digits only,
        # a separator as the shell hands it over (a slash switch drops its quotes).
        (["-q", "-r1", "docs"], 0, lines((b"docs/report", SAMPLE)), b""),
        (["-q", "--output=JSON", "blob"], 0,
         b'{"path":"blob","result":"unknown","format":"Binary file","extension":null,'
         b'"group":"","text":"Binary file","mime":"application/octet-stream"}\n', b""),
        (["-q", "-w0", "-d", '" "', "a.smp"], 0, b'a.smp" "' + SAMPLE + b"\n", b""),
        (["-q", "/w0", '/d" "', "a.smp"], 0, b"a.smp " + SAMPLE + b"\n", b""),
        # "--" ends the options: a file named like one is a path after it.
        (["-q", "--", "-dash"], 0, lines((b"-dash", SAMPLE)), b""),
        (["-q", "a.smp", "--", "-q"], 1, lines((b"a.smp", SAMPLE)),
         b"zeph: -q: No such file or directory\n"),
        # Missing paths: named on standard error, the rest still reported, exit code 1.
        (["-q", "missing.smp", "a.smp"], 1, lines((b"a.smp", SAMPLE)), missing),
        (["-q", "/nonexistent/dir/x.pdf"], 1, b"",
         b"zeph: /nonexistent/dir/x.pdf: No such file or directory\n"),
        (["/nonexistent/dir/x.pdf"], 1, b"", None),
        (["-b", "missing.smp"], 1, b"", missing),
        # Records carry the reason.
        (["-q", "--json", "missing.smp"], 1,
         b'{"path":"missing.smp","result":"cannot open","format":null,"extension":null,'
         b'"group":"","text":"! can not open file !","mime":null,'
         b'"error":"No such file or directory"}\n',
         missing),
        # Bytes that are only "not text" name no format.
        (["-q", "--json", "blob"], 0,
         b'{"path":"blob","result":"unknown","format":"Binary file","extension":null,'
         b'"group":"","text":"Binary file","mime":"application/octet-stream"}\n', b""),
        (["-q", "--output=csv", "a.smp"], 0,
         b"path,result,format,extension,group,text,mime\r\n"
         b"a.smp,identified,Sample format,.smp,Samples,Sample format (.smp),"
         b"application/octet-stream\r\n", b""),
        # Standard input, read once.
        (["-q", "-"], 0, lines((b"-", SAMPLE)), b"", b"SMPL from a pipe"),
        (["-b", "-"], 0, TEXT + b"\n", b"", b"words\n"),
        (["-q", "-f", "-"], 0, lines((b"a.smp", SAMPLE), (b"notes.txt", TEXT)), b"",
         b"a.smp\nnotes.txt\n"),
        (["-q", "--files-from=-"], 1, lines((b"a.smp", SAMPLE)),
         b"zeph: nope: No such file or directory\n", b"a.smp\nnope\n"),
        # Names that a line-based reader cannot take are escaped in text and brief output.
        (["-q", "line\nbreak"], 0, lines((b"line\\012break", SAMPLE)), b""),
        # Usage errors: one line naming the option and --help, exit code 2, nothing scanned.
        (["--bogus", "a.smp"], 2, b"", b"zeph: unrecognized option '--bogus' (" + HELP_TAIL),
        (["a.smp", "-x"], 2, b"", b"zeph: invalid option '-x' (" + HELP_TAIL),
        (["-j"], 2, b"", b"zeph: option '-j' needs a value (" + HELP_TAIL),
        (["--jobs=many", "a.smp"], 2, b"",
         b"zeph: invalid value 'many' for '--jobs' (" + HELP_TAIL),
        (["-j0", "a.smp"], 2, b"", b"zeph: invalid value '0' for '-j' (" + HELP_TAIL),
        (["--output=xml", "a.smp"], 2, b"",
         b"zeph: invalid value 'xml' for '--output' (" + HELP_TAIL),
        (["--brief=yes", "a.smp"], 2, b"", b"zeph: option '--brief' takes no value (" + HELP_TAIL),
        (["--color=sometimes", "a.smp"], 2, b"",
         b"zeph: invalid value 'sometimes' for '--color' (" + HELP_TAIL),
        (["-q", "/x", "a.smp"], 2, b"", b"zeph: bad switch '/x' (" + HELP_TAIL),
        (["-q"], 2, b"", b"zeph: no file or directory given (" + HELP_TAIL),
        # Help and version on standard output.
        (["-V"], 0, BANNER, b""),
        (["a.smp", "--version"], 0, BANNER, b""),
    ]


def run_cases(runner, absolute):
    for case in cases(absolute):
        arguments, code, out, err = case[:4]
        stdin = case[4] if len(case) > 4 else b""
        got_code, got_out, got_err = runner.run(arguments, stdin)
        label = f"zeph {arguments!r}"
        check(label, got_code == code, f"exit code {got_code}, wanted {code}; stderr {got_err!r}")
        check(label, got_out == out, f"stdout {got_out!r}, wanted {out!r}")
        if err is not None:
            check(label, got_err == err, f"stderr {got_err!r}, wanted {err!r}")
        else:
            check(label, got_err.startswith(BANNER), f"no banner on stderr: {got_err!r}")
            check(label, BANNER not in got_out, f"banner on stdout: {got_out!r}")


def run_streams(runner):
    # Help shows both forms, with examples, on standard output.
    for help_option in (["--help"], ["-h"], ["a.smp", "--help"], ["-q", "/?"]):
        code, out, err = runner.run(help_option)
        label = f"zeph {help_option!r}"
        check(label, code == 0 and err == b"", f"exit {code}, stderr {err!r}")
        for part in (b"Usage: zeph [OPTION]", b"zeph [switches] <file_masks>", b"--recursive",
                     b"/r[depth]", b"Examples:"):
            check(label, part in out, f"help lacks {part!r}")
    # The masks form keeps its streams and codes: banner and results on standard output, exit 0
    # when a mask matches nothing.
    code, out, err = runner.run(["*.smp"])
    check("masks", code == 0 and err == b"" and out.startswith(BANNER), f"{code} {out!r} {err!r}")
    check("masks", out.endswith(lines((b"a.smp", SAMPLE))), f"{out!r}")
    code, out, err = runner.run(["nothing*"])
    check("masks none", code == 0 and out.endswith(b"No files found!\n\n"), f"{code} {out!r}")
    # A mask with a directory part names the file by its name alone; an absolute mask after
    # "--" stays a mask, while a directory anywhere makes the run the paths form.
    for masks in (["docs/rep*"], ["docs/report"], ["--", os.path.join(runner.work, "docs/report")]):
        code, out, err = runner.run(masks)
        check(f"masks {masks!r}", code == 0 and out.startswith(BANNER) and
              out.endswith(lines((b"report", SAMPLE))), f"{code} {out!r} {err!r}")
    code, out, err = runner.run(["--", "docs"])
    check("-- directory", code == 0 and out == lines((b"docs/report", SAMPLE)), f"{out!r}")


def run_unreadable(runner, work):
    if os.geteuid() != 0:
        print("unreadable cases skipped: not root")
        return
    locked_dir = os.path.join(work, "locked")
    locked_file = os.path.join(work, "secret.smp")
    os.makedirs(locked_dir)
    with open(locked_file, "wb") as out:
        out.write(b"SMPL")
    with open(os.path.join(locked_dir, "inner.smp"), "wb") as out:
        out.write(b"SMPL")
    os.chmod(locked_dir, 0)
    os.chmod(locked_file, 0)
    os.chmod(work, 0o777)
    os.chmod(os.path.dirname(work), 0o755)
    try:
        code, out, err = runner.run(["-q", "secret.smp", "a.smp", "locked"], user=65534)
        check("unreadable", code == 1, f"exit {code}")
        check("unreadable", out == lines((b"a.smp", SAMPLE)), f"{out!r}")
        check("unreadable", err == b"zeph: secret.smp: Permission denied\n"
              b"zeph: locked/: Permission denied\n", f"{err!r}")
        code, out, err = runner.run(["-q", "--json", "secret.smp"], user=65534)
        check("unreadable json", code == 1 and b'"error":"Permission denied"' in out, f"{out!r}")
    finally:
        os.chmod(locked_dir, 0o755)
        os.chmod(locked_file, 0o644)


def run_walk_reasons(runner, work):
    # What a walk meets and cannot read is named with the reason an operand of it would give.
    odd = os.path.join(work, "odd")
    os.makedirs(odd)
    os.symlink("nowhere", os.path.join(odd, "dangling"))
    os.mkfifo(os.path.join(odd, "fifo"))
    os.symlink("/dev/null", os.path.join(odd, "null-link"))
    os.symlink("loop", os.path.join(odd, "loop"))
    try:
        reasons = [(b"odd/dangling", b"No such file or directory"),
                   (b"odd/fifo", b"Not a regular file"),
                   (b"odd/loop", b"Too many levels of symbolic links"),
                   (b"odd/null-link", b"Not a regular file")]
        wanted = b"".join(b"zeph: " + name + b": " + reason + b"\n" for name, reason in reasons)
        for arguments in (["-q", "-r", "odd"], ["-q", "odd"], ["-q", "-j2", "-r", "odd"]):
            code, out, err = runner.run(arguments)
            label = f"walk reasons {arguments!r}"
            check(label, code == 1, f"exit {code}")
            check(label, out == b"", f"{out!r}")
            check(label, err == wanted, f"{err!r}")
        for name, reason in reasons:
            code, _, err = runner.run(["-q", name.decode()])
            check(f"operand {name!r}", err == b"zeph: " + name + b": " + reason + b"\n", f"{err!r}")
    finally:
        shutil.rmtree(odd)


def run_find(runner, work):
    # Every file by an absolute path from find, one line each, and NUL-separated through xargs.
    found = subprocess.run(["find", work, "-name", "*.smp", "-type", "f", "-perm", "-004",
                            "-exec", runner.program, "-b", "{}", "+"],
                           capture_output=True, env=dict(os.environ, NO_COLOR=""), timeout=60)
    wanted = subprocess.run(["find", work, "-name", "*.smp", "-type", "f", "-perm", "-004"],
                            capture_output=True).stdout.count(b"\n")
    check("find -exec", found.returncode == 0, f"exit {found.returncode}: {found.stderr!r}")
    check("find -exec", found.stdout == (SAMPLE + b"\n") * wanted, f"{found.stdout!r}")
    listed = subprocess.run(f"find . -type f -perm -004 -print0 | xargs -0 '{runner.program}' -q",
                            shell=True, cwd=work, capture_output=True, timeout=60)
    names = subprocess.run("find . -type f -perm -004", shell=True, cwd=work,
                           capture_output=True).stdout
    check("xargs -0", listed.returncode == 0, f"exit {listed.returncode}: {listed.stderr!r}")
    got = len(listed.stdout.splitlines())
    check("xargs -0", got == len(names.splitlines()) - 1,  # one name holds a newline
          f"{got} lines for {names!r}: {listed.stdout!r}")
    check("xargs -0", b"./line\\012break" in listed.stdout, f"{listed.stdout!r}")
    brief = subprocess.run(f"find . -type f -perm -004 -print0 | xargs -0 '{runner.program}' -b",
                           shell=True, cwd=work, capture_output=True, timeout=60)
    results = brief.stdout.splitlines()
    check("xargs -0 -b", brief.returncode == 0 and len(results) == got and
          all(r in (SAMPLE, TEXT, b"Binary file") for r in results), f"{brief.stdout!r}")


def progress_run(runner, arguments):
    """Runs zeph with records to a pipe and standard error on a terminal, feeding a file list
    slowly; returns (standard output, what the terminal got)."""
    master, slave = pty.openpty()
    env = dict(os.environ, NO_COLOR="", XDG_CONFIG_HOME="/nonexistent/zeph-tests",
               XDG_CACHE_HOME="/nonexistent/zeph-tests")
    child = subprocess.Popen([runner.program, *arguments], cwd=runner.work, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=slave, env=env)
    os.close(slave)
    for _ in range(3):
        child.stdin.write(b"a.smp\n")
        child.stdin.flush()
        time.sleep(0.4)
    child.stdin.close()
    out = child.stdout.read()
    child.wait(timeout=60)
    terminal = b""
    while select.select([master], [], [], 0.2)[0]:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        terminal += chunk
    os.close(master)
    return out, terminal


def run_progress(runner):
    out, terminal = progress_run(runner, ["-b", "-f", "-"])
    check("progress", out == (SAMPLE + b"\n") * 3, f"stdout {out!r}")
    check("progress", b"files identified" in terminal and b"files/s" in terminal,
          f"no progress line on the terminal: {terminal!r}")
    check("progress", terminal.endswith(b"\r\x1b[K"), f"progress line not erased: {terminal!r}")
    for quiet in (["-q"], ["--no-progress"]):
        out, terminal = progress_run(runner, [*quiet, "-b", "-f", "-"])
        check(f"progress {quiet}", b"files identified" not in terminal, f"{terminal!r}")


if __name__ == "__main__":
    main()
