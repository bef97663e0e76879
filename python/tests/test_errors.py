"""One error model: a file that cannot be read raises an exception that is both
zeph.UnreadableFileError and the OSError its errno calls for, with errno, filename and the
program's reason, that survives pickling; batch functions return its reason in the record."""

import errno
import json
import os
import pickle
import subprocess

import pytest

import zeph


def _unreadable_paths(directory):
    """Paths that cannot be read, with the exception class each must raise besides
    UnreadableFileError, and its errno."""
    (directory / "sub").mkdir()
    os.mkfifo(directory / "pipe")
    (directory / "plain").write_bytes(b"x")
    (directory / "dangling").symlink_to("absent")
    return {
        "absent": (FileNotFoundError, errno.ENOENT),
        "dangling": (FileNotFoundError, errno.ENOENT),
        "sub": (IsADirectoryError, errno.EISDIR),
        "plain/below": (NotADirectoryError, errno.ENOTDIR),
        # Nothing but a regular file is opened; no builtin class stands for that.
        "pipe": (OSError, errno.EINVAL),
    }


def _program_reasons(program, directory, names):
    """The "error" of the program's JSON record for each of `names`, named as operands."""
    output = subprocess.run(
        [program, "--json", *names], cwd=directory, capture_output=True, check=False,
        env={"PATH": os.environ.get("PATH", ""), "HOME": str(directory / "home")},
    ).stdout
    records = [json.loads(line) for line in output.decode().splitlines()]
    reasons = {record["path"]: record.get("error") for record in records}
    # A directory operand is walked, not refused; a file in a walk that turns out to be a
    # directory is told as the system tells it.
    reasons.setdefault("sub", os.strerror(errno.EISDIR))
    return reasons


def test_an_unreadable_file_raises_the_oserror_its_errno_calls_for(identifier, program,
                                                                     tmp_path):
    cases = _unreadable_paths(tmp_path)
    reasons = _program_reasons(program, tmp_path, list(cases))
    for name, (kind, number) in cases.items():
        path = str(tmp_path / name)
        with pytest.raises(zeph.UnreadableFileError) as caught:
            identifier.identify_path(path)
        error = caught.value
        assert isinstance(error, kind), name
        assert (error.errno, error.filename, error.strerror) == (number, path, reasons[name]), name
        assert error.result.kind is zeph.Kind.cannot_open, name
        assert (error.result.errno, error.result.error) == (number, reasons[name]), name
        assert error.result.to_record()["error"] == reasons[name], name
        copy = pickle.loads(pickle.dumps(error))
        assert type(copy) is type(error), name
        assert (copy.errno, copy.filename, copy.strerror, copy.result) == (
            error.errno, error.filename, error.strerror, error.result), name


def test_a_file_this_user_may_not_read_is_a_permission_error(identifier, tmp_path):
    if os.geteuid() == 0:
        pytest.skip("root reads every file")
    secret = tmp_path / "secret"
    secret.write_bytes(b"x")
    secret.chmod(0)
    with pytest.raises(PermissionError) as caught:
        identifier.identify_path(secret)
    assert isinstance(caught.value, zeph.UnreadableFileError)
    assert caught.value.errno == errno.EACCES


def test_a_descriptor_that_cannot_be_read_names_the_path_given(identifier):
    with pytest.raises(zeph.UnreadableFileError) as caught:
        identifier.identify_fd(-1, path="named")
    assert (caught.value.errno, caught.value.filename) == (errno.EBADF, "named")
    with pytest.raises(OSError) as caught:
        identifier.identify_fd(-1)
    assert caught.value.filename is None


def test_identify_paths_returns_the_reason_instead_of_raising(identifier, program, tmp_path):
    cases = _unreadable_paths(tmp_path)
    (tmp_path / "notes.txt").write_bytes(b"plain words\n")
    names = ["notes.txt", *cases]
    reasons = _program_reasons(program, tmp_path, names)
    results = list(identifier.identify_paths(tmp_path / name for name in names))
    assert [result.error for result in results] == [reasons[name] for name in names]
    assert [result.errno for result in results] == [None] + [n for _, n in cases.values()]


def test_an_exception_on_a_dask_worker_arrives_as_raised(pattern_directory, tmp_path):
    distributed = pytest.importorskip("distributed")
    absent = str(tmp_path / "absent")
    with distributed.Client(n_workers=1, threads_per_worker=1, processes=True,
                            dashboard_address=None) as client:
        future = client.submit(
            lambda path, directory: zeph.Identifier(pattern_directory=directory,
                                                 cache_directory="").identify_path(path),
            absent, pattern_directory)
        with pytest.raises(FileNotFoundError) as caught:
            future.result()
    assert isinstance(caught.value, zeph.UnreadableFileError)
    assert (caught.value.errno, caught.value.filename) == (errno.ENOENT, absent)
    assert caught.value.result.error == "No such file or directory"
