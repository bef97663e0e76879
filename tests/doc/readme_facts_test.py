#!/usr/bin/env python3
"""The README's figures are the program's: the version in its sample output and package names,
the number of formats the sample run reports, and the pattern and built-in formats it counts (the
table of pattern files adding up to the same number); and every long option of the help is named."""
import pathlib
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from program_runner import fail, private_environment  # noqa: E402


def formats_the_program_counts(zeph):
    with tempfile.TemporaryDirectory() as home:
        environment = private_environment(home)
        done = subprocess.run([zeph, "/nc", "nothing-matches-this"], cwd=home, env=environment,
                              capture_output=True, timeout=120)
    found = re.search(rb"(\d+) format\(s\)\.", done.stdout)
    if not found:
        fail(f"no format count in the program's output: {done.stdout!r} {done.stderr!r}")
    return int(found.group(1))


def options_the_help_lists(zeph):
    done = subprocess.run([zeph, "--help"], capture_output=True, text=True, timeout=60, check=True)
    return re.findall(r"^ +(?:-[A-Za-z], )?(--[a-z-]+)", done.stdout, re.MULTILINE)


def main():
    zeph, version, readme_path = sys.argv[1:4]
    with open(readme_path, encoding="utf-8") as readme_file:
        readme = readme_file.read()
    for written in re.findall(r"Zephyra version (\S+)", readme):
        if written != version:
            fail(f"README shows version {written}, the project is {version}")
    for written in re.findall(r"zeph_([0-9.]+)_amd64\.deb", readme):
        if written != version:
            fail(f"README names package version {written}, the project is {version}")

    counted = formats_the_program_counts(zeph)
    shown = [int(n) for n in re.findall(r"Reading datafile\.\.\. (\d+) format\(s\)\.", readme)]
    if not shown or any(n != counted for n in shown):
        fail(f"README's sample run reports {shown} format(s), the program {counted}")
    ships = re.search(r"ships (\d+) pattern formats beside its (\d+) built-in executable formats",
                      readme)
    if not ships:
        fail("README no longer says how many formats it ships")
    patterns, builtin = int(ships.group(1)), int(ships.group(2))
    if patterns + builtin != counted:
        fail(f"README: {patterns} pattern and {builtin} built-in formats, the program {counted}")
    table = sum(int(n) for n in re.findall(r"^\| `[^|]*\.pat`[^|]* \| [^|]+ \| (\d+) \|$", readme,
                                           re.MULTILINE))
    if table != patterns:
        fail(f"README's table of pattern files adds up to {table}, its text says {patterns}")
    options = options_the_help_lists(zeph)
    if not options:
        fail("no option found in the program's help")
    for option in options:
        if not re.search(re.escape(option) + r"(?![a-z-])", readme):
            fail(f"README does not mention the option {option}")
    print(f"README checked: version {version}, {counted} formats, {len(options)} options")


main()
