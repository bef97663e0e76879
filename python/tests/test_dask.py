"""zeph.dask on a local cluster of two worker processes gives the program's records."""

import os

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


def test_records_on_a_local_cluster_are_the_programs(client, program, pattern_folder, tmp_path):
    tree = tmp_path / "tree"
    names = write_tree(tree)
    options = {"pattern_folder": pattern_folder, "cache_folder": str(tmp_path / "cache")}
    records = zeph.dask.identify_paths(names, root=str(tree), options=options,
                                       npartitions=4).compute()
    assert {record["path"]: record for record in records} == program_records(program, tree)
    # Each worker process loaded the catalogue once, whatever it identified.
    loaded = client.run(lambda: len(zeph.dask._identifiers))
    assert sorted(loaded.values()) == [1, 1]


def test_a_dataframe_of_paths(client, pattern_folder, tmp_path):
    tree = tmp_path / "tree"
    names = write_tree(tree)
    frame = dask.dataframe.from_pandas(pandas.DataFrame({"path": names}), npartitions=3)
    options = {"pattern_folder": pattern_folder, "cache_folder": ""}
    result = zeph.dask.identify_dataframe(frame, root=str(tree), options=options).compute()
    assert sorted(result["path"]) == names
    assert set(result["result"]) <= {"identified", "doubtful", "unknown"}


def test_byte_blocks_read_through_fsspec(client, pattern_folder, tmp_path):
    pytest.importorskip("fsspec")
    tree = tmp_path / "tree"
    write_tree(tree)
    options = {"pattern_folder": pattern_folder, "cache_folder": ""}
    records = zeph.dask.identify_files(str(tree / "docs" / "*"), options=options).compute()
    by_name = {os.path.basename(record["path"]): record for record in records}
    assert by_name["report.pdf"]["text"] == "PDF document (.pdf)"
    assert by_name["cut.pdf"]["result"] == "doubtful"
