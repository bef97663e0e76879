"""zeph.dask on a local cluster of two worker processes gives the program's records, confines
paths to their root, and reads objects only where identification looks."""

import json
import os
import subprocess
import sys

import pytest

from conftest import program_records, write_tree

distributed = pytest.importorskip("distributed")
import dask.dataframe  # noqa: E402
import pandas  # noqa: E402

import zeph.dask  # noqa: E402


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(
        n_workers=2, threads_per_worker=2, processes=True, dashboard_address=None
    )
    with distributed.Client(cluster) as connected:
        yield connected
    cluster.close()


def test_records_on_a_local_cluster_are_the_programs(client, program, pattern_directory, tmp_path):
    tree = tmp_path / "tree"
    names = write_tree(tree)
    options = {"pattern_directory": pattern_directory, "cache_directory": str(tmp_path / "cache")}
    records = zeph.dask.identify_paths(names, root=str(tree), options=options,
                                       npartitions=4).compute()
    assert {record["path"]: record for record in records} == program_records(program, tree)
    # Each worker process loaded the catalogue once, whatever it identified.
    loaded = client.run(lambda: zeph.dask._loaded.cache_info().misses)
    assert sorted(loaded.values()) == [1, 1]


def test_a_dataframe_of_paths(client, pattern_directory, tmp_path):
    tree = tmp_path / "tree"
    names = write_tree(tree)
    frame = dask.dataframe.from_pandas(pandas.DataFrame({"path": names}), npartitions=3)
    options = {"pattern_directory": pattern_directory, "cache_directory": ""}
    lazy = zeph.dask.identify_dataframe(frame, root=str(tree), options=options)
    result = lazy.compute()
    assert sorted(result["path"]) == names
    assert set(result["result"]) <= {"identified", "doubtful", "unknown"}
    # The partitions deliver what the meta declares, and a field a record lacks is None, not NaN.
    assert dict(result.dtypes) == dict(lazy.dtypes)
    rows = sorted(result.to_dict("records"), key=lambda row: row["path"])
    fields = [name for name in zeph.Result.__dataclass_fields__ if name != "errno"]
    expected = [{field: record.get(field) for field in fields}
                for record in (zeph.dask.identify_record(name, str(tree), options)
                               for name in names)]
    assert rows == expected


def test_byte_blocks_read_through_fsspec(client, pattern_directory, tmp_path):
    pytest.importorskip("fsspec")
    tree = tmp_path / "tree"
    write_tree(tree)
    options = {"pattern_directory": pattern_directory, "cache_directory": ""}
    records = zeph.dask.identify_files(str(tree / "docs" / "*"), options=options).compute()
    by_name = {os.path.basename(record["path"]): record for record in records}
    assert by_name["report.pdf"]["text"] == "PDF document (.pdf)"
    assert by_name["cut.pdf"]["result"] == "doubtful"


def _confinement_tree(tmp_path):
    """A root with links that stay inside it and links that lead out to a private key."""
    root = tmp_path / "root"
    secret = tmp_path / "secret"
    (root / "sub").mkdir(parents=True)
    secret.mkdir()
    (secret / "id_key").write_bytes(
        b"-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n"
        b"-----END OPENSSH PRIVATE KEY-----\n")
    (root / "report.pdf").write_bytes(b"%PDF-1.4\n%%EOF\n")
    (root / "link_in").symlink_to("report.pdf")
    (root / "sub" / "link_up").symlink_to("../report.pdf")
    (root / "link_out").symlink_to(secret / "id_key")
    (root / "directory_out").symlink_to("../secret")
    return root, secret


def test_paths_that_leave_the_root_are_not_read(client, pattern_directory, tmp_path):
    root, secret = _confinement_tree(tmp_path)
    options = {"pattern_directory": pattern_directory, "cache_directory": ""}
    outside = ["../secret/id_key", str(secret / "id_key"), "link_out", "directory_out/id_key",
               "sub/../../secret/id_key", "/etc/shadow", ".."]
    inside = ["report.pdf", "link_in", "sub/link_up", str(root / "report.pdf"), "sub/../report.pdf"]
    records = zeph.dask.identify_paths(outside + inside, root=str(root), options=options,
                                       npartitions=3).compute()
    by_path = {record["path"]: record for record in records}
    for path in outside:
        record = by_path[path]
        assert (record["result"], record["error"]) == ("cannot open", "outside the root"), path
        assert record["text"] == "! can not open file !"
    for path in ["report.pdf", "link_in", "sub/link_up", "sub/../report.pdf"]:
        assert by_path[os.path.normpath(path)]["text"] == "PDF document (.pdf)", path
        assert "error" not in by_path[os.path.normpath(path)], path
    # Unconfined, the same paths are read.
    alone = zeph.dask.identify_record(str(root / "link_out"), options=options)
    assert alone["text"].startswith("OpenSSH private key")


def test_a_link_swapped_in_after_the_first_look_is_still_refused(pattern_directory, tmp_path,
                                                                 monkeypatch):
    root, _ = _confinement_tree(tmp_path)
    options = {"pattern_directory": pattern_directory, "cache_directory": ""}
    real_realpath = os.path.realpath

    # The first look resolves the link as the harmless file it was a moment before.
    def stale_realpath(path, **keywords):
        if os.fspath(path).endswith("link_out"):
            return str(root / "report.pdf")
        return real_realpath(path, **keywords)

    monkeypatch.setattr(os.path, "realpath", stale_realpath)
    record = zeph.dask.identify_record("link_out", root=str(root), options=options)
    assert (record["result"], record["error"]) == ("cannot open", "outside the root")


def test_files_that_cannot_be_opened_say_why(pattern_directory, tmp_path):
    directory = tmp_path / "files"
    directory.mkdir()
    (directory / "sub").mkdir()
    os.mkfifo(directory / "pipe")
    (directory / "dangling").symlink_to("absent")
    options = {"pattern_directory": pattern_directory, "cache_directory": ""}
    # The reasons the program gives for the files its command line names.
    reasons = {"pipe": "Not a regular file", "dangling": "No such file or directory",
               "sub": "Is a directory", "absent": "No such file or directory"}
    for name, reason in reasons.items():
        record = zeph.dask.identify_record(name, root=str(directory), options=options)
        assert record == {"path": name, "result": "cannot open", "format": None,
                          "extension": None, "group": "", "text": "! can not open file !",
                          "mime": None, "error": reason}


@pytest.mark.parametrize(
    "call",
    [
        lambda path, root: zeph.dask.identify_record(path),
        lambda path, root: zeph.dask.identify_record("report.pdf", root=path),
        lambda path, root: zeph.dask.identify_record(os.path.basename(path), root=root),
        lambda path, root: zeph.dask.identify_paths([path]),
        lambda path, root: zeph.dask.identify_paths(["report.pdf"], root=path),
        lambda path, root: zeph.dask.identify_files(path),
    ],
)
def test_a_nul_in_a_path_is_refused(tmp_path, call):
    (tmp_path / "report.pdf").write_bytes(b"%PDF-1.4\n%%EOF\n")
    with pytest.raises(ValueError, match="embedded null byte"):
        call(str(tmp_path / "report.pdf") + "\0garbage", str(tmp_path))


def test_objects_read_through_fsspec_give_what_their_paths_give(client, pattern_directory, tmp_path):
    pytest.importorskip("fsspec")
    tree = tmp_path / "tree"
    names = write_tree(tree)
    options = {"pattern_directory": pattern_directory, "cache_directory": ""}
    paths = [str(tree / name) for name in names]
    records = zeph.dask.identify_files(paths, options=options, npartitions=3).compute()
    by_path = {record["path"]: record for record in records}
    identifier = zeph.Identifier(**options)
    for path in paths:
        assert by_path[path] == identifier.identify_path(path).to_record(), path


_LARGE_OBJECT_SCRIPT = r"""
import json, resource, sys
import dask, fsspec, zeph.dask
options = json.loads(sys.argv[2])
zeph.dask._identifier(options)
with open("/proc/self/status") as status:
    mapped = next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmSize:"))
# Room for identification, a fraction of the object itself.
resource.setrlimit(resource.RLIMIT_AS, (mapped + (256 << 20), resource.RLIM_INFINITY))
with dask.config.set(scheduler="synchronous"):
    print(json.dumps(zeph.dask.identify_files(sys.argv[1], options=options).compute()))
"""


def test_a_large_object_costs_what_a_small_one_does(pattern_directory, tmp_path):
    pytest.importorskip("fsspec")
    large = tmp_path / "large.pdf"
    with open(large, "wb") as file:
        file.write(b"%PDF-1.4\n")
        file.seek((1 << 30) - 6)
        file.write(b"%%EOF\n")
    options = {"pattern_directory": pattern_directory, "cache_directory": ""}
    output = subprocess.run(
        [sys.executable, "-c", _LARGE_OBJECT_SCRIPT, str(large), json.dumps(options)],
        capture_output=True, check=True, text=True,
    ).stdout
    expected = zeph.Identifier(**options).identify_path(large).to_record()
    assert expected["format"] == "PDF document"
    assert json.loads(output) == [expected]
