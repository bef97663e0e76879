"""What the scripts that run the built program share: ending a check with its message, a copy of
the program in a directory of its own beside the pattern files a check needs (so the datafile it
saves is that check's alone), and an environment that keeps the tester's own zeph files out.

A script in a directory below tests/ imports it after
    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
"""
import os
import pathlib
import shutil
import sys


def fail(message):
    """Ends the check: the message on standard output, exit status 1."""
    print(message)
    sys.exit(1)


def program_copy(zeph, directory, patterns=None):
    """Copies the program `zeph` into `directory` (made when missing) and returns the copy's path.
    `patterns` is the text of its main.pat (bytes or str); without it, every pattern file beside
    `zeph` (the shipped set of a build) comes along."""
    source = pathlib.Path(zeph)
    directory = pathlib.Path(directory)
    directory.mkdir(parents=True, exist_ok=True)
    program = directory / "zeph"
    shutil.copy2(source, program)
    if patterns is None:
        for pattern_file in source.parent.glob("*.pat"):
            shutil.copy2(pattern_file, directory / pattern_file.name)
    else:
        text = patterns if isinstance(patterns, bytes) else patterns.encode("utf-8")
        (directory / "main.pat").write_bytes(text)
    return str(program)


def private_environment(home, **more):
    """The environment with HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME inside `home`, so that no
    run reads the tester's pattern file or writes to the tester's cache; `more` is added."""
    home = str(home)
    return dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                XDG_CACHE_HOME=os.path.join(home, "cache"), **more)
