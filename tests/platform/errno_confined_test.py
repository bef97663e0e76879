#!/usr/bin/env python3
"""Only the platform touches `errno`: an error travels above it with the handle or the result it
belongs to, never through the global. Every C and C++ source outside platform/ is searched for the
word in code, with comments and string and character literals left out; tests/support, which
stands in for the operating system in tests, is the platform's peer and may use it too.

Usage: errno_confined_test.py SOURCE_DIR [BUILD_DIR]"""
import os
import pathlib
import re
import sys

SOURCE_SUFFIXES = {".c", ".cc", ".cpp", ".h", ".hpp"}
# Relative to the source directory; everything below each is allowed the global.
ALLOWED = [pathlib.PurePosixPath("platform"), pathlib.PurePosixPath("tests/support")]
ERRNO = re.compile(r"\berrno\b")
IDENTIFIER_CHARACTER = re.compile(r"[A-Za-z0-9_]")
RAW_STRING_PREFIXES = {"R", "LR", "uR", "UR", "u8R"}


def token_before(text, position):
    """The identifier or number that ends right before `position`."""
    start = position
    while start > 0 and IDENTIFIER_CHARACTER.match(text[start - 1]):
        start -= 1
    return text[start:position]


def end_of_quoted(text, position, quote):
    """The index just past the literal whose opening quote is at `position`."""
    index = position + 1
    while index < len(text) and text[index] != quote and text[index] != "\n":
        index += 2 if text[index] == "\\" else 1
    return index + 1


def code_only(text):
    """The text with comments and string and character literals blanked out, lines kept."""
    kept = []
    index = 0
    while index < len(text):
        character = text[index]
        if text.startswith("//", index):
            end = text.find("\n", index)
            end = len(text) if end < 0 else end
        elif text.startswith("/*", index):
            end = text.find("*/", index + 2)
            end = len(text) if end < 0 else end + 2
        elif character == '"' and token_before(text, index) in RAW_STRING_PREFIXES:
            delimiter = text[index + 1:text.find("(", index)]
            end = text.find(")" + delimiter + '"', index)
            end = len(text) if end < 0 else end + len(delimiter) + 2
        elif character == '"':
            end = end_of_quoted(text, index, '"')
        elif character == "'" and not token_before(text, index)[:1].isdigit():
            # A quote after a digit separates the digits of a number (10'000).
            end = end_of_quoted(text, index, "'")
        else:
            kept.append(character)
            index += 1
            continue
        kept.append(re.sub(r"[^\n]", " ", text[index:end]))
        index = end
    return "".join(kept)


def errno_lines(text):
    """The line numbers where code names `errno`."""
    code = code_only(text)
    return [code.count("\n", 0, found.start()) + 1 for found in ERRNO.finditer(code)]


def check_the_reader():
    """The search finds what it must and only that, so an empty answer means something."""
    cases = [
        ("errno = 0;", [1]),
        ("int e = errno;\n", [1]),
        ("x;\n  return errno != 0;", [2]),
        ("// errno is set\n/* errno\n errno */ f();", []),
        ('s = "errno = EIO"; t = "\\"errno";', []),
        ("c = '\"'; errno = 1;", [1]),
        ("n = 10'000'000; errno = 1;", [1]),
        ('r = R"x(errno ")" )x"; e = errno;', [1]),
        ("#include <cerrno>\nint error = EIO; std::errc code;", []),
        ("foo.errno_value = 1; my_errno = 2;", []),
    ]
    for text, expected in cases:
        found = errno_lines(text)
        if found != expected:
            sys.exit(f"the search found errno on lines {found} of {text!r}, not {expected}")


def sources_above_the_platform(source, build):
    for directory, directories, files in os.walk(source):
        here = pathlib.Path(directory)
        relative = pathlib.PurePosixPath(here.relative_to(source).as_posix())
        # Hidden directories and build directories hold no sources of the project.
        directories[:] = sorted(name for name in directories
                            if not name.startswith(".") and here / name != build
                            and not (here / name / "CMakeCache.txt").exists()
                            and relative / name not in ALLOWED)
        for name in sorted(files):
            if pathlib.PurePosixPath(name).suffix in SOURCE_SUFFIXES:
                yield here / name, relative / name


def main():
    source = pathlib.Path(sys.argv[1]).resolve()
    build = pathlib.Path(sys.argv[2]).resolve() if len(sys.argv) > 2 else None
    check_the_reader()
    searched = 0
    offences = []
    for path, relative in sources_above_the_platform(source, build):
        searched += 1
        for line in errno_lines(path.read_text(encoding="utf-8", errors="replace")):
            offences.append(f"{relative}:{line}")
    if searched < 50:
        sys.exit(f"only {searched} source files found under {source}: the wrong directory?")
    if offences:
        sys.exit("errno is read or written above platform/ (let the platform hand the error over "
                 "with its handle or result):\n  " + "\n  ".join(offences))
    print(f"{searched} source files above the platform leave errno alone")


if __name__ == "__main__":
    main()
