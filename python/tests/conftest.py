"""Shared fixtures: the built program and its pattern directory, named by the test run."""

import os
import pathlib
import subprocess

import pytest


@pytest.fixture(scope="session")
def pattern_directory():
    return os.environ["ZEPH_TEST_PATTERNS"]


@pytest.fixture(scope="session")
def program():
    return os.environ["ZEPH_TEST_PROGRAM"]


@pytest.fixture
def identifier(pattern_directory, tmp_path):
    import zeph

    return zeph.Identifier(pattern_directory=pattern_directory, cache_directory=tmp_path / "cache")


def write_tree(root: pathlib.Path):
    """A small tree of files of several kinds, some in sub-directories."""
    files = {
        "notes.txt": b"plain words\n",
        "dos.txt": b"line one\r\nline two\r\n",
        "empty.log": b"",
        "random.bin": bytes(range(256)) * 4,
        "docs/report.pdf": b"%PDF-1.4\n1 0 obj\n<<>>\nendobj\n%%EOF\n",
        "docs/cut.pdf": b"%PDF-1.4\n1 0 obj\n<<>>\n",
        "docs/archive.gz": b"\x1f\x8b\x08\x00" + bytes(20),
        "media/logo.png": b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR" + bytes(17),
        "media/deep/run.sh": b"#!/bin/sh\necho hi\n",
        "media/deep/data.zip": b"PK\x03\x04" + bytes(26) + b"PK\x05\x06" + bytes(18),
        "odd name \xe9.txt".encode("latin-1").decode("utf-8", "surrogateescape"): b"text\n",
    }
    # A hybrid ISO 9660 image: a partition table in its first sector, the file system at 32 KiB.
    hybrid = bytearray(40960)
    hybrid[446] = 0x80
    hybrid[510:512] = b"\x55\xaa"
    hybrid[32768:32775] = b"\x01CD001\x01"
    files["disks/hybrid.iso"] = bytes(hybrid)
    files["docs/letter.docx"] = _word_document()
    for index in range(40):
        files["bulk/file%02d.txt" % index] = b"bulk text %d\n" % index
    for name, data in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    return sorted(files)


def _word_document() -> bytes:
    """A ZIP whose members make it a Word document (the container stage's business), with a
    large member between them, so that its central directory lies far from its head."""
    import io
    import zipfile

    data = io.BytesIO()
    with zipfile.ZipFile(data, "w") as archive:
        members = [
            ("[Content_Types].xml", b'<?xml version="1.0"?><Types xmlns="http://schemas.'
                                    b'openxmlformats.org/package/2006/content-types"/>'),
            ("word/media/padding.bin", bytes(2 << 20)),
            ("word/document.xml", b'<?xml version="1.0"?><w:document/>'),
        ]
        for name, member in members:
            archive.writestr(zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0)), member)
    return data.getvalue()


def program_records(program, directory):
    """The program's JSON records for every file below `directory`, by path."""
    import json

    environment = {"PATH": os.environ.get("PATH", ""), "HOME": str(directory.parent / "home")}
    output = subprocess.run(
        [program, "/ojson", "/r", "/nc", "*"],
        cwd=directory,
        env=environment,
        capture_output=True,
        check=False,
    ).stdout
    records = [json.loads(line) for line in output.decode().splitlines()]
    return {record["path"]: record for record in records}
