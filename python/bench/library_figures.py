"""Figures for the library, not tests: the Python package's cost per file (identify_path,
identify_bytes and the batch identify_paths) on the sample files, and zeph.dask on a local cluster of two worker processes
against the program over one generated tree, with the cluster's start-up apart.

    PYTHONPATH=python ZEPH_LIBRARY=build/lib/libzeph.so.1 /usr/bin/python3 \\
        python/bench/library_figures.py build/bin [FILES]
"""

import os
import pathlib
import subprocess
import sys
import tempfile
import time

import dask.distributed

import zeph
import zeph.dask


def per_file(label, call, items, rounds=5):
    best = None
    for _ in range(rounds):
        start = time.perf_counter()
        for item in items:
            call(item)
        elapsed = (time.perf_counter() - start) / len(items)
        best = elapsed if best is None else min(best, elapsed)
    print("%-28s %8.2f us/file" % (label, best * 1e6))


def make_tree(root, count):
    kinds = [
        b"plain text line\n" * 20,
        b"%PDF-1.4\n1 0 obj\n<<>>\nendobj\n%%EOF\n",
        b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR" + bytes(200),
        bytes(range(256)) * 8,
        b"PK\x03\x04" + bytes(60),
    ]
    for index in range(count):
        path = root / ("d%02d" % (index % 50)) / ("f%05d" % index)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(kinds[index % len(kinds)])


def main():
    patterns = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    source = pathlib.Path(__file__).resolve().parents[2]
    samples = sorted(p for p in (source / "tests/samples").rglob("*") if p.is_file())
    identifier = zeph.Identifier(pattern_directory=patterns, cache_directory="")
    paths = [str(p) for p in samples]
    blocks = [p.read_bytes() for p in samples]
    per_file("identify_path", identifier.identify_path, paths)
    per_file("identify_bytes", identifier.identify_bytes, blocks)
    # The batch: one call into the library per chunk of paths.
    per_file("identify_paths", lambda chunk: list(identifier.identify_paths(chunk)), [paths])
    print("%-28s (the line above is per %d files)" % ("", len(paths)))

    with tempfile.TemporaryDirectory() as scratch:
        tree = pathlib.Path(scratch) / "tree"
        make_tree(tree, count)
        names = sorted(str(p.relative_to(tree)) for p in tree.rglob("*") if p.is_file())
        program = os.path.join(patterns, "zeph")
        start = time.perf_counter()
        subprocess.run([program, "/ojson", "/r", "/nc", "*"], cwd=tree, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        print("%-28s %8.2f s for %d files" % ("program /ojson /r", time.perf_counter() - start,
                                              count))
        start = time.perf_counter()
        cluster = dask.distributed.LocalCluster(n_workers=2, threads_per_worker=1,
                                                processes=True, dashboard_address=None)
        client = dask.distributed.Client(cluster)
        print("%-28s %8.2f s" % ("cluster start-up", time.perf_counter() - start))
        options = {"pattern_directory": patterns, "cache_directory": ""}
        start = time.perf_counter()
        records = zeph.dask.identify_paths(names, root=str(tree), options=options,
                                           npartitions=8).compute()
        print("%-28s %8.2f s for %d files" % ("zeph.dask, 2 workers", time.perf_counter() - start,
                                              len(records)))
        client.close()
        cluster.close()


if __name__ == "__main__":
    main()
