"""zvuiutil.dask and zvui-dask give the zvui tool's results, also when a worker dies."""

import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import threading

import pytest

distributed = pytest.importorskip("distributed")

import pngfiles  # noqa: E402
import zvuiutil.dask  # noqa: E402


@pytest.fixture(scope="module")
def client():
    """A local cluster of two worker processes on the loopback interface."""
    with zvuiutil.dask.local_cluster(2) as cluster, distributed.Client(cluster) as client:
        yield client


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    """Two hundred generated images."""
    folder = tmp_path_factory.mktemp("batch")
    pngfiles.write_generated(folder, 200)
    return folder


def test_workers_tune_their_allocator_once(client, samples):
    assert set(client.run(lambda: zvuiutil.dask._allocator_tuned).values()) == {False}
    client.run(zvuiutil.dask.analyze_partition, [str(samples[0])])
    assert set(client.run(lambda: zvuiutil.dask._allocator_tuned).values()) == {True}


def test_bag_gives_the_tools_records(client, folder, tmp_path, zvui_lines):
    paths = [folder, tmp_path / "missing.png"]
    bag = zvuiutil.dask.analyze_paths(paths, client=client, partition_size=16)
    assert bag.npartitions == 13
    assert bag.compute() == [json.loads(line) for line in zvui_lines(paths)]


@pytest.mark.parametrize("options", [[], ["--max-pixels", "300000"]])
def test_command_writes_the_tools_lines(options, folder, samples, tmp_path, zvui_tool):
    paths = [str(folder), str(tmp_path / "missing.png"), *map(str, samples)]
    command = pathlib.Path(sys.executable).parent / "zvui-dask"
    output = tmp_path / "results.jsonl"
    completed = subprocess.run(
        [command, *paths, "-o", output, "--local-workers", "2", "--partition-size", "25",
         *options], capture_output=True, text=True, check=False, timeout=300)
    expected = subprocess.run([zvui_tool, "analyze", "--format", "jsonl", *options, *paths],
                              capture_output=True, text=True, check=False)
    assert (completed.returncode, expected.returncode) == (1, 1)
    assert output.read_text() == expected.stdout
    assert completed.stderr == expected.stderr.replace("zvui: ", "zvui-dask: ")


def test_command_draws_dasks_progress_bar_on_a_terminal(folder, tmp_path):
    leader, follower = os.openpty()
    drawn = []
    reader = threading.Thread(target=lambda: drawn.extend(iter(lambda: read(leader), b"")))
    reader.start()
    command = pathlib.Path(sys.executable).parent / "zvui-dask"
    completed = subprocess.run([command, folder, "-o", tmp_path / "out.jsonl", "--local-workers",
                                "2"], stdout=follower, stderr=subprocess.PIPE, text=True,
                               check=False, timeout=300)
    os.close(follower)
    reader.join()
    os.close(leader)
    assert (completed.returncode, completed.stderr) == (0, "")
    assert b"| 100% Completed |" in b"".join(drawn)


def read(descriptor: int) -> bytes:
    """What a terminal shows next; empty once its other side is closed."""
    try:
        return os.read(descriptor, 4096)
    except OSError:  # EIO: no writer left
        return b""


@pytest.mark.parametrize("count, threads, size", [
    (0, 2, 1), (1, 2, 1), (200, 2, 25), (201, 2, 26), (10_000, 2, 64), (100, 0, 25),
])
def test_partition_size_gives_each_thread_four_tasks_at_most_64_images(count, threads, size):
    assert zvuiutil.dask.partition_size_for(count, threads) == size


def test_default_partitions_follow_the_client(client, folder):
    assert zvuiutil.dask.worker_threads(client) == 2
    assert zvuiutil.dask.analyze_paths([folder], client=client).npartitions == 8
    assert zvuiutil.dask.analyze_paths([folder]).npartitions == 4


def test_a_killed_worker_costs_no_image(client, samples, tmp_path, zvui_lines):
    folder = tmp_path / "photos"
    folder.mkdir()
    for copy in range(25):
        for sample in samples:
            shutil.copyfile(sample, folder / f"{copy:02d}-{sample.name}")
    expected = zvui_lines([folder])
    futures = client.compute(
        zvuiutil.dask.analyze_paths([folder], partition_size=4).to_delayed())
    distributed.wait(futures, return_when="FIRST_COMPLETED")
    victim, processing = next(
        (worker, tasks) for worker, tasks in client.processing().items() if tasks)
    pid = client.run(os.getpid, workers=[victim])[victim]
    assert processing and not all(f.done() for f in futures)
    os.kill(pid, signal.SIGKILL)
    results = [record for part in client.gather(futures) for record in part]
    assert results == [json.loads(line) for line in expected]
    assert victim not in client.scheduler_info()["workers"]
    client.wait_for_workers(2)  # the nanny's replacement, for whoever uses the cluster next
