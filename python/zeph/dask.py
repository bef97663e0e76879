"""Identify files on a Dask `distributed` cluster, one record per file.

Each worker process loads the catalogue once (on its first task) and keeps it; the records are
exactly the program's JSON records (`zeph /ojson`), as dictionaries.

    from dask.distributed import Client
    import zeph.dask
    client = Client("scheduler:8786")
    records = zeph.dask.identify_paths(paths, root="/data").compute()

With a `root`, the paths are confined to it: a path that leaves it, by "..", as an absolute path
elsewhere or through a symbolic link to outside, gives a "cannot open" record whose error is
"outside the root" (EACCES), and nothing outside the root is read. Links that stay inside it are
followed. A path holding a NUL raises ValueError, as open() does.
"""

import dataclasses
import errno
import functools
import os
import stat
import threading
from typing import Any, Dict, Iterable, List, Optional, Tuple

from dask.bag.core import Bag, from_sequence

import zeph

# The reason a record gives for a path that leads out of its root.
OUTSIDE_ROOT = "outside the root"

# Paths per partition when the caller names no partition count.
_PARTITION_SIZE = 100

Options = Optional[Dict[str, Any]]
Record = Dict[str, Any]


@functools.lru_cache(maxsize=None)
def _loaded(key: Tuple[Tuple[str, Any], ...]) -> zeph.Identifier:
    return zeph.Identifier(**dict(key))


# lru_cache would let two of a worker's threads that miss together both load the catalogue.
_loading = threading.Lock()


def _identifier(options: Options) -> zeph.Identifier:
    """The worker process's identifier for these options, loaded once."""
    with _loading:
        return _loaded(tuple(sorted((options or {}).items())))


def _checked(path: Any) -> str:
    """`path` as text, refused when it holds a NUL, which would end it early in the library."""
    decoded = os.fsdecode(path)
    if "\0" in decoded:
        raise ValueError("embedded null byte")
    return decoded


class _CannotOpen(Exception):
    """A file that is not opened, with the reason its record gives and its errno value."""

    def __init__(self, reason: str, number: int):
        super().__init__(reason)
        self.reason = reason
        self.number = number


def _refusal(error: OSError) -> _CannotOpen:
    number = error.errno or errno.EIO
    return _CannotOpen(_reason(error), number)


def _inside(path: Optional[str], real_root: str) -> bool:
    return path is not None and os.path.commonpath([real_root, path]) == real_root


def _opened_path(descriptor: int, path: str) -> Optional[str]:
    """Where the file open as `descriptor` really is: the system's own record of it, else the
    resolved `path` when that still leads to the same file; None when it does not."""
    try:
        return os.readlink("/proc/self/fd/%d" % descriptor)
    except OSError:
        real = os.path.realpath(path)
        try:
            return real if os.path.samestat(os.stat(real), os.fstat(descriptor)) else None
        except OSError:
            return None


# A handle that only locates the file (O_PATH) opens no device, FIFO or socket by looking at it.
_LOCATE_FLAGS = getattr(os, "O_PATH", os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY) | os.O_CLOEXEC


def _read_handle(located: int) -> int:
    """A descriptor for reading the file `located` names: the same file, not the path again."""
    if not getattr(os, "O_PATH", 0):
        return os.dup(located)
    return os.open("/proc/self/fd/%d" % located, os.O_RDONLY | os.O_CLOEXEC)


def _open_regular(full: str, real_root: Optional[str]) -> int:
    """Opens the regular file `full` for reading, below `real_root` when it is given. Raises
    _CannotOpen with the reason the program's records give."""
    # Refused before anything is opened, so nothing outside the root is even looked at.
    if real_root is not None and not _inside(os.path.realpath(full), real_root):
        raise _CannotOpen(OUTSIDE_ROOT, errno.EACCES)
    try:
        located = os.open(full, _LOCATE_FLAGS)
    except OSError as error:
        raise _refusal(error) from error
    try:
        # Checked again on the file opened: a link swapped in since the first look leads nowhere.
        if real_root is not None and not _inside(_opened_path(located, full), real_root):
            raise _CannotOpen(OUTSIDE_ROOT, errno.EACCES)
        kind = os.fstat(located).st_mode
        if stat.S_ISDIR(kind):
            raise _CannotOpen(os.strerror(errno.EISDIR), errno.EISDIR)
        if not stat.S_ISREG(kind):
            raise _CannotOpen("Not a regular file", errno.EINVAL)
        return _read_handle(located)
    except OSError as error:
        raise _refusal(error) from error
    finally:
        os.close(located)


def _cannot_open(identifier: zeph.Identifier, shown: str, refused: _CannotOpen) -> zeph.Result:
    # The library's own result for a file it cannot open, which no descriptor names.
    try:
        identifier.identify_fd(-1)
    except zeph.UnreadableFileError as error:
        assert error.result is not None
        return dataclasses.replace(
            error.result, path=shown, error=refused.reason, errno=refused.number
        )
    raise AssertionError("descriptor -1 was read")


def _shown(path: str, full: str, root: Optional[str]) -> str:
    if not root:
        return full
    relative = os.path.relpath(full, root)
    leaves = relative == os.pardir or relative.startswith(os.pardir + os.sep)
    return path if leaves else relative


def identify_record(path: Any, root: Optional[str] = None, options: Options = None) -> Record:
    """The JSON record of one file, `path` read below `root` (when given) and named relative to
    it, as the program names the files of a scan started there. A path that leaves the root gives
    a "cannot open" record with the error "outside the root"; a NUL in `path` or `root` raises
    ValueError."""
    path = _checked(path)
    full = os.path.join(_checked(root), path) if root else path
    shown = _shown(path, full, root)
    identifier = _identifier(options)
    real_root = os.path.realpath(root) if root else None
    try:
        descriptor = _open_regular(full, real_root)
    except _CannotOpen as refused:
        return _cannot_open(identifier, shown, refused).to_record()
    try:
        result = identifier.identify_fd(descriptor, shown)
    except zeph.UnreadableFileError as error:
        assert error.result is not None
        result = error.result
    finally:
        os.close(descriptor)
    return result.to_record()


def identify_block(name: str, data: Any, options: Options = None) -> Record:
    """The JSON record of bytes read elsewhere, named `name`."""
    return _identifier(options).identify_bytes(data, path=name).to_record()


def identify_object(opened: Any, options: Options = None) -> Record:
    """The JSON record of an fsspec OpenFile (or anything opened by a context manager into a
    seekable binary file object, with a `path`), read only as far as identification needs."""
    identifier = _identifier(options)
    try:
        with opened as stream:
            result = identifier.identify_stream(stream, path=opened.path)
    except zeph.UnreadableFileError as error:
        assert error.result is not None
        cause = error.__cause__
        number = cause.errno if isinstance(cause, OSError) and cause.errno else error.errno
        result = dataclasses.replace(error.result, error=_reason(cause), errno=number)
    except OSError as error:
        result = _cannot_open(identifier, opened.path, _refusal(error))
    return result.to_record()


def _reason(failure: Optional[BaseException]) -> str:
    """What a record says of a failure: the system's message for an OSError, as the program's."""
    if failure is None:
        return os.strerror(errno.EIO)
    if isinstance(failure, OSError) and failure.errno:
        return os.strerror(failure.errno)
    return str(failure) or type(failure).__name__


def _records_of_partition(
    paths: Iterable[Any], root: Optional[str], options: Options
) -> List[Record]:
    return [identify_record(path, root, options) for path in paths]


def identify_bag(
    paths: Bag, root: Optional[str] = None, options: Options = None
) -> Bag:
    """A bag of records for a bag of paths, confined to `root` when it is given."""
    return paths.map_partitions(_records_of_partition, root, options)


def _bag_of(items: List[Any], npartitions: Optional[int]) -> Bag:
    if npartitions:
        return from_sequence(items, npartitions=npartitions)
    return from_sequence(items, partition_size=_PARTITION_SIZE)


def identify_paths(
    paths: Iterable[Any],
    root: Optional[str] = None,
    options: Options = None,
    npartitions: Optional[int] = None,
) -> Bag:
    """A bag of records for a list of paths, split in `npartitions` (by default about 100 paths
    each), confined to `root` when it is given. A path holding a NUL raises ValueError here."""
    paths = [_checked(path) for path in paths]
    if root is not None:
        root = _checked(root)
    return identify_bag(_bag_of(paths, npartitions), root, options)


def identify_dataframe(
    frame: Any, column: str = "path", root: Optional[str] = None, options: Options = None
) -> Any:
    """A Dask DataFrame of records for the paths in `column` of a Dask DataFrame, confined to
    `root` when it is given. Every column is of dtype object, and a field a record lacks
    ("charset", "newline", "also", "missing", "error") is None, as in the record."""
    import pandas

    # The record's fields: the errno value stays out of records, which say why in "error".
    columns = [name for name in zeph.Result.__dataclass_fields__ if name != "errno"]
    meta = pandas.DataFrame({name: pandas.Series(dtype="object") for name in columns})

    def partition(part: Any) -> Any:
        rows = [identify_record(path, root, options) for path in part[column]]
        # Built column by column: a frame made from the records would turn a missing key into a
        # float NaN.
        return pandas.DataFrame(
            {
                name: pandas.Series([row.get(name) for row in rows], dtype="object")
                for name in columns
            }
        )

    return frame.map_partitions(partition, meta=meta)


def identify_files(
    urlpath: Any, options: Options = None, npartitions: Optional[int] = None
) -> Bag:
    """Records for the files fsspec finds at `urlpath` ("s3://bucket/prefix/**", a local glob),
    each opened on the worker that identifies it and read only where identification looks (its
    head and tail, and inside a container what its bounded reads need), so an object of any size
    costs the same; the records are those of the same files identified by path."""
    import fsspec

    if isinstance(urlpath, (list, tuple)):
        for one in urlpath:
            _checked(one)
    else:
        _checked(urlpath)
    files = fsspec.open_files(urlpath, mode="rb")
    return _bag_of(list(files), npartitions).map(identify_object, options)
