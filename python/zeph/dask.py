"""Identify files on a Dask `distributed` cluster, one record per file.

Each worker process loads the catalogue once (on its first task) and keeps it; the records are
exactly the program's JSON records (`zeph /ojson`), as dictionaries.

    from dask.distributed import Client
    import zeph.dask
    client = Client("scheduler:8786")
    records = zeph.dask.identify_paths(paths, root="/data").compute()
"""

import os
import threading
from typing import Any, Dict, Iterable, Optional, Tuple

import dask.bag

import zeph

_identifiers: Dict[Tuple[Tuple[str, Any], ...], zeph.Identifier] = {}
_lock = threading.Lock()


def _identifier(options: Optional[dict]) -> zeph.Identifier:
    """The worker process's identifier for these options, loaded once."""
    key = tuple(sorted((options or {}).items()))
    with _lock:
        identifier = _identifiers.get(key)
        if identifier is None:
            identifier = zeph.Identifier(**(options or {}))
            _identifiers[key] = identifier
        return identifier


def _shown(path: str, root: Optional[str]) -> str:
    return os.path.relpath(path, root) if root else path


def identify_record(path, root: Optional[str] = None, options: Optional[dict] = None) -> dict:
    """The JSON record of one file, `path` read below `root` (when given) and named relative to
    it, as the program names the files of a scan started there."""
    full = os.path.join(root, path) if root else path
    identifier = _identifier(options)
    try:
        result = identifier.identify_path(full)
    except zeph.UnreadableFileError as error:
        result = error.result
    record = result.to_record()
    record["path"] = _shown(os.fsdecode(full), root)
    return record


def identify_block(name: str, data: bytes, options: Optional[dict] = None) -> dict:
    """The JSON record of bytes read elsewhere (through fsspec, say), named `name`."""
    return _identifier(options).identify_bytes(data, path=name).to_record()


def _records_of_partition(paths, root, options):
    return [identify_record(path, root, options) for path in paths]


def identify_bag(paths: dask.bag.Bag, root=None, options=None) -> dask.bag.Bag:
    """A bag of records for a bag of paths."""
    return paths.map_partitions(_records_of_partition, root, options)


def identify_paths(paths: Iterable, root=None, options=None, npartitions=None) -> dask.bag.Bag:
    """A bag of records for a list of paths, split in `npartitions` (by default about 100 paths
    each)."""
    paths = [os.fsdecode(path) for path in paths]
    npartitions = npartitions or max(1, len(paths) // 100)
    return identify_bag(dask.bag.from_sequence(paths, npartitions=npartitions), root, options)


def identify_dataframe(frame, column: str = "path", root=None, options=None):
    """A Dask DataFrame of records for the paths in `column` of a Dask DataFrame."""
    import pandas

    meta = pandas.DataFrame(
        {name: pandas.Series(dtype="object") for name in zeph.Result.__dataclass_fields__}
    )

    def partition(part):
        rows = [identify_record(path, root, options) for path in part[column]]
        return pandas.DataFrame(rows, columns=list(meta.columns))

    return frame.map_partitions(partition, meta=meta)


def identify_files(urlpath, options=None, npartitions=None) -> dask.bag.Bag:
    """Records for the files fsspec finds at `urlpath` ("s3://bucket/prefix/**", a local glob),
    each read as one block on the worker that identifies it."""
    import fsspec

    files = fsspec.open_files(urlpath, mode="rb")

    def read(opened):
        with opened as stream:
            return identify_block(opened.path, stream.read(), options)

    bag = dask.bag.from_sequence(files, npartitions=npartitions or max(1, len(files) // 100))
    return bag.map(read)
