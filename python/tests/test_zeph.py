"""The Python package over the C library: results equal to the program's JSON records, the three
kinds of path, bytes, file objects, errors as exceptions, threads, and which library it loads."""

import concurrent.futures
import dataclasses
import errno
import os
import pathlib
import shutil
import subprocess
import sys
from typing import Optional

import pytest

import zeph
from conftest import program_records, write_tree


def test_results_are_the_programs_json_records(identifier, program, tmp_path):
    tree = tmp_path / "tree"
    names = write_tree(tree)
    expected = program_records(program, tree)
    assert sorted(expected) == names
    assert expected["disks/hybrid.iso"]["also"] == "DOS/MBR partition table"
    assert expected["docs/letter.docx"]["format"] == "Word document"
    for name in names:
        result = identifier.identify_path(tree / name)
        record = result.to_record()
        record["path"] = name
        assert record == expected[name], name


@pytest.mark.parametrize("kind", [str, os.fsencode, pathlib.Path])
def test_paths_are_str_bytes_or_pathlike(identifier, tmp_path, kind):
    path = tmp_path / "report.pdf"
    path.write_bytes(b"%PDF-1.4\n%%EOF\n")
    result = identifier.identify_path(kind(str(path)))
    assert result.format == "PDF document"
    assert result.path == str(path)


def test_bytes_give_what_the_file_gives(identifier, tmp_path):
    tree = tmp_path / "tree"
    for name in write_tree(tree):
        data = (tree / name).read_bytes()
        from_file = identifier.identify_path(tree / name)
        from_bytes = identifier.identify_bytes(bytearray(data), path=from_file.path)
        assert from_bytes == from_file, name


def test_a_doubtful_match_lists_what_is_missing(identifier):
    result = identifier.identify_bytes(b"%PDF-1.4\n1 0 obj\n")
    assert result.result == "doubtful"
    assert result.text.endswith("(?)")
    assert result.missing and all(pattern.size > 0 for pattern in result.missing)


@pytest.mark.parametrize(
    "data, mime, charset",
    [
        (b"%PDF-1.4\n%%EOF\n", "application/pdf", None),
        (b"plain words\n", "text/plain", "us-ascii"),
        ("caf\u00e9\n".encode(), "text/plain", "utf-8"),
        (b"", "application/x-empty", None),
    ],
)
def test_the_mime_type_and_charset_are_the_records(identifier, data, mime, charset):
    result = identifier.identify_bytes(data)
    assert (result.mime, result.charset) == (mime, charset)
    record = result.to_record()
    assert record["mime"] == mime
    assert record.get("charset", None) == charset
    assert ("charset" in record) == (charset is not None)


def test_results_cannot_be_changed(identifier):
    result = identifier.identify_bytes(b"words\n")
    with pytest.raises(dataclasses.FrozenInstanceError):
        result.format = "other"


def test_an_unreadable_file_raises_with_the_librarys_message(identifier, tmp_path):
    with pytest.raises(zeph.UnreadableFileError) as caught:
        identifier.identify_path(tmp_path / "absent")
    assert "No such file or directory" in str(caught.value)
    assert isinstance(caught.value, OSError)
    assert caught.value.result.result == "cannot open"


def test_missing_patterns_and_compile_errors_raise(pattern_directory, tmp_path):
    with pytest.raises(zeph.NoPatternsError, match="not found"):
        zeph.Identifier(pattern_directory=tmp_path / "absent", cache_directory="")
    broken = tmp_path / "broken"
    broken.mkdir()
    (broken / "main.pat").write_text('[Broken]\n0:2 = "open\n')
    with pytest.raises(zeph.CompileError, match=r"main\.pat\(2\): error"):
        zeph.Identifier(pattern_directory=broken, cache_directory="")


def test_text_detection_can_be_turned_off(pattern_directory):
    identifier = zeph.Identifier(pattern_directory=pattern_directory, cache_directory="", text_detection=False)
    assert identifier.identify_bytes(b"words\n").result == "unknown"


def test_a_thread_pool_gets_the_same_results(identifier, tmp_path):
    tree = tmp_path / "tree"
    names = write_tree(tree)
    alone = [identifier.identify_path(tree / name) for name in names]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        together = list(pool.map(lambda name: identifier.identify_path(tree / name), names * 5))
    assert together == alone * 5


def test_the_installed_package_finds_its_library_and_patterns(tmp_path):
    """Installed into a prefix, the package needs no variable: the library is found beside it and
    the pattern files beside the library."""
    build = os.environ.get("ZEPH_TEST_BUILD")
    if not build:
        pytest.skip("no build tree named")
    prefix = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                   capture_output=True)
    (tmp_path / "report.pdf").write_bytes(b"%PDF-1.4\n%%EOF\n")
    environment = {
        "PYTHONPATH": str(prefix / "lib/python3/dist-packages"),
        "HOME": str(tmp_path / "home"),
    }
    script = ("import importlib.metadata, zeph; r = zeph.identify_path('report.pdf'); "
              "print(importlib.metadata.version('zeph'), zeph.__version__); "
              "print(r.text, zeph.__file__)")
    output = subprocess.run([sys.executable, "-c", script], cwd=tmp_path, env=environment,
                            capture_output=True, check=True, text=True).stdout
    versions, located = output.split("\n", 1)
    assert located.startswith("PDF document (.pdf) " + str(prefix))
    # The installed package's metadata gives its version, the project's.
    assert versions.split() == [zeph.version()] * 2


# A library whose constructor leaves a marker: loading it is what must not happen.
_HOSTILE_LIBRARY = r"""
#include <stdio.h>
__attribute__((constructor)) static void leave_marker(void) {
  FILE* marker = fopen(MARKER, "w");
  if (marker) fclose(marker);
}
"""


def _hostile_library(directory: pathlib.Path, marker: pathlib.Path) -> pathlib.Path:
    compiler = shutil.which("cc")
    if not compiler:
        pytest.skip("no C compiler")
    source = directory / "hostile.c"
    source.write_text(_HOSTILE_LIBRARY)
    library = directory / "libzeph.so.1"
    subprocess.run([compiler, "-shared", "-fPIC", '-DMARKER="%s"' % marker, "-o", library, source],
                   check=True, capture_output=True)
    source.unlink()
    return library


def _copy_package(destination: pathlib.Path, library_from_package: Optional[str]):
    shutil.copytree(pathlib.Path(zeph.__file__).parent, destination,
                    ignore=shutil.ignore_patterns("__pycache__", "_installed.py"))
    if library_from_package is not None:
        (destination / "_installed.py").write_text(
            "LIBRARY_FROM_PACKAGE = %r\n" % library_from_package)


@pytest.mark.parametrize(
    "layout, opened_to_others, loaded",
    [
        # A checkout in a shared directory: the directory it sits in is never looked at.
        ("checkout", "shared", False),
        ("checkout", None, False),
        # An installed package loads the library installed beside it, unless others could have
        # put it there: the directory holding it, or any directory on its way.
        ("installed", None, True),
        ("installed", "shared/prefix/lib", False),
        ("installed", "shared/prefix", False),
        ("installed", "shared", False),
    ],
)
def test_only_a_library_nobody_else_could_have_written_is_loaded(tmp_path, layout,
                                                                  opened_to_others, loaded):
    shared = tmp_path / "shared"
    marker = tmp_path / "marker"
    if layout == "checkout":
        # parents[3] of shared/src/python/zeph/__init__.py is the shared directory.
        (shared / "src/python").mkdir(parents=True)
        _hostile_library(shared, marker)
        _copy_package(shared / "src/python/zeph", None)
        package_directory = shared / "src/python"
    else:
        (shared / "prefix/lib/python3/dist-packages").mkdir(parents=True)
        _hostile_library(shared / "prefix/lib", marker)
        _copy_package(shared / "prefix/lib/python3/dist-packages/zeph", "../../../libzeph.so.1")
        package_directory = shared / "prefix/lib/python3/dist-packages"
    if opened_to_others:
        (tmp_path / opened_to_others).chmod(0o777)
    environment = {"PATH": os.environ.get("PATH", ""), "PYTHONPATH": str(package_directory)}
    subprocess.run([sys.executable, "-c", "import zeph"], cwd=tmp_path, env=environment,
                   capture_output=True, check=False)
    assert marker.exists() == loaded


# Every entry point that takes a path: a NUL would end the C string early and name another file.
@pytest.mark.parametrize(
    "call",
    [
        lambda identifier, path: identifier.identify_path(path),
        lambda identifier, path: identifier.identify_path(os.fsencode(path)),
        lambda identifier, path: identifier.identify_path(pathlib.Path(path)),
        lambda identifier, path: zeph.identify_path(path),
        lambda identifier, path: zeph.Identifier(pattern_directory=path, cache_directory=""),
        lambda identifier, path: zeph.Identifier(cache_directory=path),
        lambda identifier, path: zeph.Identifier(user_pattern_file=path, cache_directory=""),
    ],
)
def test_a_nul_in_a_path_is_refused_as_open_refuses_it(identifier, tmp_path, call):
    real = tmp_path / "report.pdf"
    real.write_bytes(b"%PDF-1.4\n%%EOF\n")
    with pytest.raises(ValueError, match="embedded null byte"):
        open(str(real) + "\0garbage", "rb")
    with pytest.raises(ValueError, match="embedded null byte"):
        call(identifier, str(real) + "\0garbage")


class _ReadAndSeekOnly:
    """A file object with nothing but what identify_stream may use, counting what it reads."""

    def __init__(self, stream, fail_from=None):
        self.stream = stream
        self.fail_from = fail_from
        self.bytes_read = 0

    def seek(self, position, whence=os.SEEK_SET):
        return self.stream.seek(position, whence)

    def tell(self):
        return self.stream.tell()

    def read(self, size):
        if self.fail_from is not None and self.stream.tell() >= self.fail_from:
            raise OSError(5, "the store went away")
        data = self.stream.read(size)
        self.bytes_read += len(data)
        return data


def test_a_stream_gives_what_its_path_gives(identifier, tmp_path):
    tree = tmp_path / "tree"
    for name in write_tree(tree):
        with open(tree / name, "rb") as stream:
            stream.seek(3)
            from_stream = identifier.identify_stream(_ReadAndSeekOnly(stream), path=str(tree / name))
            assert stream.tell() == 3, name
        assert from_stream == identifier.identify_path(tree / name), name


def test_a_huge_stream_is_read_only_where_identification_looks(identifier, tmp_path):
    huge = tmp_path / "huge.pdf"
    with open(huge, "wb") as file:
        file.write(b"%PDF-1.4\n")
        file.seek((1 << 30) - 6)
        file.write(b"%%EOF\n")
    with open(huge, "rb") as stream:
        counting = _ReadAndSeekOnly(stream)
        result = identifier.identify_stream(counting, path=str(huge))
    assert result == identifier.identify_path(huge)
    assert result.format == "PDF document"
    assert counting.bytes_read < 1 << 20


def test_a_stream_that_fails_is_unreadable_with_the_failure_as_cause(identifier, tmp_path):
    path = tmp_path / "report.pdf"
    path.write_bytes(b"%PDF-1.4\n" + bytes(4 << 20) + b"%%EOF\n")
    # At once, and at the tail, far past any head.
    for fail_from in (0, 2 << 20):
        with open(path, "rb") as stream:
            with pytest.raises(zeph.UnreadableFileError) as caught:
                identifier.identify_stream(_ReadAndSeekOnly(stream, fail_from), path="report.pdf")
        assert caught.value.result.result == "cannot open"
        assert caught.value.result.path == "report.pdf"
        assert str(caught.value.__cause__) == "[Errno 5] the store went away"
        # Bytes that cannot be read are an input/output error, whatever the stream said.
        assert (caught.value.errno, caught.value.filename) == (errno.EIO, "report.pdf")
