"""The package's Python face: the inputs it takes, the results' properties, the identifier's
lifetime, its version and its own examples."""

import array
import doctest
import mmap
import os
import pathlib
import re
import shutil
import tracemalloc

import pytest

import zeph

_PDF = b"%PDF-1.4\n1 0 obj\n<<>>\nendobj\n%%EOF\n"


@pytest.mark.parametrize("not_a_buffer", [5, [0x25, 0x50, 0x44, 0x46], "%PDF-1.4", None, 2.5])
def test_what_is_not_a_buffer_is_refused(identifier, not_a_buffer):
    with pytest.raises(TypeError):
        identifier.identify_bytes(not_a_buffer)


@pytest.mark.parametrize(
    "wrap",
    [bytes, bytearray, memoryview, lambda data: memoryview(b"xx" + data + b"yy")[2:-2],
     lambda data: array.array("B", data), lambda data: memoryview(bytearray(data)).toreadonly()],
    ids=["bytes", "bytearray", "memoryview", "slice", "array", "readonly"],
)
def test_every_buffer_gives_what_its_bytes_give(identifier, wrap):
    assert identifier.identify_bytes(wrap(_PDF)) == identifier.identify_bytes(_PDF)


def test_a_strided_view_gives_the_bytes_it_shows(identifier):
    spread = bytes(byte for pair in zip(_PDF, b"\xff" * len(_PDF)) for byte in pair)
    assert identifier.identify_bytes(memoryview(spread)[::2]) == identifier.identify_bytes(_PDF)


def test_a_mapped_file_is_read_in_place(identifier, tmp_path):
    path = tmp_path / "report.pdf"
    path.write_bytes(_PDF)
    with open(path, "rb") as file, mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ) as mapped:
        assert identifier.identify_bytes(mapped).text == "PDF document (.pdf)"


def test_a_large_buffer_is_not_copied(identifier):
    big = bytearray(64 << 20)
    big[: len(_PDF)] = _PDF
    identifier.identify_bytes(b"warm up the workspace")
    tracemalloc.start()
    try:
        result = identifier.identify_bytes(memoryview(big))
        peak = tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()
    assert result.format == "PDF document"
    assert peak < (1 << 20), "identify_bytes allocated %d bytes" % peak
    # The buffer is released once identified: the bytearray can be resized again.
    big.extend(b"more")


def test_a_file_object_or_its_descriptor(identifier, tmp_path):
    path = tmp_path / "report.pdf"
    path.write_bytes(_PDF)
    with open(path, "rb") as file:
        file.seek(3)
        by_object = identifier.identify_fd(file)
        by_number = identifier.identify_fd(file.fileno())
        assert file.tell() == 3
    assert by_object == by_number
    assert by_object.text == "PDF document (.pdf)"


def test_results_tell_their_kind(identifier, tmp_path):
    cases = {
        "identified": (_PDF, zeph.Kind.identified, False, False),
        "doubtful": (b"%PDF-1.4\n1 0 obj\n<<>>\n", zeph.Kind.doubtful, True, False),
        "text": (b"plain words\n", None, False, True),
        "unknown": (bytes(range(256)) * 4, zeph.Kind.unknown, False, False),
    }
    for name, (data, kind, doubtful, is_text) in cases.items():
        result = identifier.identify_bytes(data)
        assert result.kind.value == result.result, name
        if kind is not None:
            assert result.kind is kind, name
        assert (result.doubtful, result.is_text) == (doubtful, is_text), name
        assert str(result) == result.text, name
    with pytest.raises(zeph.UnreadableFileError) as raised:
        identifier.identify_path(tmp_path / "absent")
    assert raised.value.result.kind is zeph.Kind.cannot_open
    assert raised.value.result.result == "cannot open"


def test_a_programs_detail_is_a_dict_in_the_records_order(identifier):
    samples = pathlib.Path(__file__).resolve().parents[2] / "tests" / "samples" / "executables"
    result = identifier.identify_path(samples / "true-s390x")
    assert list(result.detail.items())[:6] == [
        ("bits", "64"),
        ("endian", "big"),
        ("machine", "s390"),
        ("kind", "pie executable"),
        ("linking", "dynamic"),
        ("interpreter", "/lib/ld64.so.1"),
    ]
    assert result.to_record()["detail"] == result.detail
    hash(result)
    plain = identifier.identify_bytes(b"no fact to state\n")
    assert plain.detail == {}
    assert "detail" not in plain.to_record()


def test_identify_paths_gives_every_result_in_order(identifier, tmp_path):
    (tmp_path / "report.pdf").write_bytes(_PDF)
    (tmp_path / "notes.txt").write_bytes(b"plain words\n")
    names = ["notes.txt", "absent", "report.pdf"]
    results = list(identifier.identify_paths(tmp_path / name for name in names))
    assert [os.path.basename(result.path) for result in results] == names
    assert [result.kind for result in results] == [
        zeph.Kind.identified, zeph.Kind.cannot_open, zeph.Kind.identified]
    with pytest.raises(ValueError):
        list(identifier.identify_paths(["a\0b"]))


def test_a_closed_identifier_refuses_to_identify(pattern_directory, tmp_path):
    with zeph.Identifier(pattern_directory=pattern_directory, cache_directory=tmp_path) as identifier:
        assert identifier.identify_bytes(_PDF).kind is zeph.Kind.identified
    calls = [lambda: identifier.identify_bytes(_PDF), lambda: identifier.identify_path("x"),
             lambda: identifier.format_count]
    for call in calls:
        with pytest.raises(ValueError):
            call()
    identifier.close()


def _copied_patterns(pattern_directory, destination: pathlib.Path) -> pathlib.Path:
    destination.mkdir(mode=0o755)
    for pattern_file in pathlib.Path(pattern_directory).glob("*.pat"):
        shutil.copy(pattern_file, destination)
    return destination


def test_no_cache_directory_writes_no_datafile_anywhere(pattern_directory, tmp_path):
    patterns = _copied_patterns(pattern_directory, tmp_path / "patterns")
    zeph.Identifier(pattern_directory=patterns, cache_directory="").close()
    assert sorted(os.listdir(patterns)) == sorted(
        path.name for path in pathlib.Path(pattern_directory).glob("*.pat"))
    # With a cache directory, the same trusted pattern directory does get its datafile.
    zeph.Identifier(pattern_directory=patterns, cache_directory=tmp_path / "cache").close()
    assert (patterns / "zeph.ptt").exists()


def test_the_package_version_is_the_projects():
    assert zeph.__version__ == zeph.version()
    project = os.environ.get("ZEPH_TEST_VERSION")
    if project:
        assert zeph.__version__ == project
        pyproject = (pathlib.Path(zeph.__file__).parent.parent / "pyproject.toml").read_text()
        assert re.search(r'^version = "([^"]*)"$', pyproject, re.M).group(1) == project


def test_the_docstring_examples_hold(identifier, monkeypatch):
    """The examples run against the test's pattern files: the default identifier would load the
    installed ones."""
    monkeypatch.setattr(zeph, "_default", identifier)
    failures, attempted = doctest.testmod(zeph, verbose=False)
    assert (failures, attempted > 0) == (0, True)


def test_identify_paths_over_several_chunks_equals_each_path_alone(identifier, tmp_path):
    names = []
    for index in range(150):
        name = "file%03d" % index
        # Every seventh is missing, every fifth a cut PDF (doubtful, with missing patterns).
        if index % 7:
            (tmp_path / name).write_bytes(_PDF[:20] if index % 5 == 0 else b"text %d\n" % index)
        names.append(str(tmp_path / name))
    alone = []
    for name in names:
        try:
            alone.append(identifier.identify_path(name))
        except zeph.UnreadableFileError as error:
            alone.append(error.result)
    assert list(identifier.identify_paths(iter(names))) == alone
    assert {result.kind for result in alone} >= {zeph.Kind.cannot_open, zeph.Kind.doubtful}


@pytest.mark.parametrize("kind", ["pipe", "socket"])
def test_a_pipe_or_socket_is_identified_as_a_stream(identifier, kind):
    import socket
    import threading

    # Far more than a pipe holds, so the writer must be read while it writes; the end of the
    # PDF lies past any head.
    data = _PDF[:9] + bytes(3 << 20) + b"\n%%EOF\n"
    if kind == "pipe":
        reading, writing = os.pipe()
        reader, writer = os.fdopen(reading, "rb"), os.fdopen(writing, "wb")
    else:
        one, other = socket.socketpair()
        reader, writer = one.makefile("rb"), other.makefile("wb")
        one.close()
        other.close()

    def write() -> None:
        with writer:
            writer.write(data)

    thread = threading.Thread(target=write)
    thread.start()
    with reader:
        result = identifier.identify_fd(reader)
    thread.join()
    assert result == identifier.identify_bytes(data)
    assert result.format == "PDF document"
