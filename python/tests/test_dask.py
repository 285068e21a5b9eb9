"""zvuiutil.dask and zvui-dask give the zvui tool's results, also when a worker dies."""

import json
import os
import pathlib
import shutil
import signal
import socket
import subprocess
import sys
import threading

import pytest

distributed = pytest.importorskip("distributed")

import dask  # noqa: E402
import dask_hooks  # noqa: E402
import httpfolder  # noqa: E402
import pngfiles  # noqa: E402
import zvuiutil.batch  # noqa: E402
import zvuiutil.dask  # noqa: E402

# Local clusters of worker processes under a preloaded sanitizer take long and add nothing: the
# workers run the module that test_analyze_many covers.
pytestmark = pytest.mark.not_for_sanitizers

COMMAND = pathlib.Path(sys.executable).parent / "zvui-dask"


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
    bag = zvuiutil.dask.analyze_paths(paths, client=client, min_contrast=7)
    assert bag.compute() == [json.loads(line) for line in zvui_lines(paths, "--min-contrast", "7")]


@pytest.mark.parametrize("options", [[], ["--max-pixels", "300000"], ["--min-contrast", "4.5"]])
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


@pytest.fixture
def hostile_cluster(tmp_path):
    """A local cluster of two workers of two threads whose scheduler gives up on a task after
    two deaths, with dask_hooks.HostileImages; a worker it stopped is let go on teardown."""
    stopped = tmp_path / "stopped.pid"
    with dask.config.set({"distributed.scheduler.allowed-failures": 1}), \
            distributed.LocalCluster(n_workers=2, threads_per_worker=2, host="127.0.0.1",
                                     dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        client.register_worker_plugin(dask_hooks.HostileImages(str(stopped)))
        try:
            yield cluster.scheduler_address
        finally:
            if stopped.exists():
                os.kill(int(stopped.read_text()), signal.SIGKILL)


def own_lines(stderr: str) -> list[str]:
    """The lines of zvui-dask itself, without Dask's warnings (a result lost with its worker)."""
    return [line for line in stderr.splitlines() if line.startswith("zvui-dask: ")]


def run_command(*arguments, cwd=None):
    return subprocess.run([COMMAND, *map(str, arguments)], capture_output=True, text=True,
                          check=False, timeout=300, cwd=cwd)


def test_an_image_that_kills_its_workers_is_the_only_one_lost(hostile_cluster, tmp_path,
                                                              zvui_lines):
    folder = tmp_path / "batch"
    generated = pngfiles.write_generated(folder, 30)
    poison = folder / "poison-0012.png"
    shutil.copyfile(generated[12], poison)
    output = tmp_path / "results.jsonl"
    completed = run_command(folder, "-o", output, "--scheduler", hostile_cluster,
                            "--partition-size", "8")
    reason = "analysis lost: the worker running it died 2 times"
    expected = [json.dumps({"file": str(poison), "error": reason}, separators=(",", ":"))
                if json.loads(line)["file"] == str(poison) else line
                for line in zvui_lines([folder])]
    assert (completed.returncode, own_lines(completed.stderr)) == (
        1, [f"zvui-dask: {poison}: {reason}"])
    assert output.read_text().splitlines() == expected


def test_an_image_url_that_kills_its_workers_is_the_only_one_lost(hostile_cluster, tmp_path,
                                                                  zvui_lines):
    folder = tmp_path / "batch"
    generated = pngfiles.write_generated(folder, 12)
    shutil.copyfile(generated[5], folder / "poison-0005.png")
    with httpfolder.serving(folder) as server:
        completed = run_command(server.url + "/", "-o", tmp_path / "results.jsonl",
                                "--scheduler", hostile_cluster, "--partition-size", "4")
    poison = f"{server.url}/poison-0005.png"
    reason = "analysis lost: the worker running it died 2 times"
    expected = [json.dumps({"file": poison, "error": reason}, separators=(",", ":"))
                if json.loads(line)["file"] == str(folder / "poison-0005.png")
                else line.replace(f'"file":"{folder}/', f'"file":"{server.url}/', 1)
                for line in zvui_lines([folder])]
    assert (completed.returncode, own_lines(completed.stderr)) == (
        1, [f"zvui-dask: {poison}: {reason}"])
    assert (tmp_path / "results.jsonl").read_text().splitlines() == expected


def test_a_stopped_worker_has_its_tasks_run_elsewhere(hostile_cluster, tmp_path, zvui_lines):
    folder = tmp_path / "batch"
    generated = pngfiles.write_generated(folder, 12)
    shutil.copyfile(generated[5], folder / "stall-0005.png")
    output = tmp_path / "results.jsonl"
    completed = run_command(folder, "-o", output, "--scheduler", hostile_cluster,
                            "--partition-size", "4", "--task-timeout", "2")
    assert completed.returncode == 0, completed.stderr
    (line,) = own_lines(completed.stderr)
    assert line.endswith(" held a task for more than 2 s; its tasks run elsewhere")
    assert output.read_text().splitlines() == zvui_lines([folder])


def free_port() -> int:
    with socket.socket() as listener:
        listener.bind(("127.0.0.1", 0))
        return listener.getsockname()[1]


def test_a_scheduler_without_workers_is_waited_for_then_given_up(tmp_path, samples):
    with distributed.LocalCluster(n_workers=0, host="127.0.0.1",
                                  dashboard_address=None) as cluster:
        address = cluster.scheduler_address
        completed = run_command(samples[0], "-o", tmp_path / "out.jsonl", "--scheduler", address,
                                "--worker-timeout", "1")
    assert (completed.returncode, completed.stderr) == (
        1, f"zvui-dask: waiting for workers at {address}\n"
        f"zvui-dask: {address}: no worker joined the scheduler within 1 s\n")
    assert not (tmp_path / "out.jsonl").exists()


def test_failures_of_the_run_are_one_line_and_leave_the_output_as_it_was(tmp_path, samples):
    kept = tmp_path / "kept.jsonl"
    kept.write_text("earlier\n")
    address = f"tcp://127.0.0.1:{free_port()}"
    usage = "Run 'zvui-dask --help' to see how to use it.\n"
    cases = [
        ([samples[0], "-o", kept, "--scheduler", address, "--connect-timeout", "1"], 1,
         f"zvui-dask: {address}: cannot reach the scheduler within 1 s\n"),
        ([samples[0], "-o", tmp_path / "missing" / "out.jsonl", "--local-workers", "1"], 1,
         f"zvui-dask: {tmp_path / 'missing' / 'out.jsonl'}: its folder does not exist\n"),
        ([samples[0], "-o", "/dev/full", "--local-workers", "1"], 1,
         "zvui-dask: /dev/full: No space left on device\n"),
        ([samples[0], "-o", kept, "--min-contrast", "22"], 2,
         "zvui-dask: argument --min-contrast: 22 is not a contrast ratio from 1 to 21\n" + usage),
        ([samples[0], "-o", kept, "--task-timeout", "0"], 2,
         "zvui-dask: argument --task-timeout: 0 is not a positive number of seconds\n" + usage),
        ([samples[0], "-o", kept, "--max-pixels", "-1"], 2,
         "zvui-dask: --max-pixels takes a whole number from 0 to 18446744073709551615\n" + usage),
    ]
    for arguments, status, message in cases:
        completed = run_command(*arguments)
        assert (completed.returncode, completed.stderr) == (status, message)
        assert kept.read_text() == "earlier\n"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["kept.jsonl"]


def test_dash_is_standard_output_and_a_file_is_replaced_whole(tmp_path, samples, zvui_lines):
    expected = "".join(line + "\n" for line in zvui_lines(samples))
    completed = run_command(*samples, "-o", "-", "--local-workers", "1", cwd=tmp_path)
    assert (completed.returncode, completed.stdout, completed.stderr) == (0, expected, "")
    assert list(tmp_path.iterdir()) == []
    output = tmp_path / "out.jsonl"
    output.write_text("earlier\n" * 1000)
    completed = run_command(*samples, "-o", output, "--local-workers", "1", "--verbose")
    assert completed.returncode == 0 and "INFO" in completed.stderr
    assert output.read_text() == expected
    assert list(tmp_path.iterdir()) == [output]


def test_a_reader_that_stops_reading_is_a_failure_not_a_short_output(samples):
    # More than a pipe holds, so that the reader is gone while the lines are written.
    process = subprocess.Popen([COMMAND, *map(str, samples * 4), "-o", "-", "--local-workers", "1"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    process.stdout.read(100)
    process.stdout.close()
    _, errors = process.communicate(timeout=300)
    assert (process.returncode, errors) == (1, "zvui-dask: standard output: Broken pipe\n")


def test_workers_all_killed_until_dask_gives_up_lose_no_image(samples, tmp_path, zvui_lines):
    folder = tmp_path / "photos"
    folder.mkdir()
    for copy in range(60):
        for sample in samples:
            (folder / f"{copy:02d}-{sample.name}").symlink_to(sample)
    items = zvuiutil.find_images([folder])
    with dask.config.set({"distributed.scheduler.allowed-failures": 1}), \
            zvuiutil.dask.local_cluster(2) as cluster, distributed.Client(cluster) as client:

        kills = []
        finished = threading.Event()

        def kill_every_worker_twice():
            while len(kills) < 2 and not finished.is_set():
                client.wait_for_workers(2)
                if sum(map(len, client.processing().values())) < 2:
                    finished.wait(0.05)
                    continue
                try:
                    pids = client.run(os.getpid).values()
                except OSError:  # a worker of the last round still going
                    continue
                for pid in pids:
                    os.kill(pid, signal.SIGKILL)
                kills.append(len(pids))

        killer = threading.Thread(target=kill_every_worker_twice)
        killer.start()
        results = zvuiutil.batch.run_batch(
            client, items, partition_size=len(items) // 2, task_timeout=300,
            on_stalled=pytest.fail)
        finished.set()
        killer.join()
    assert kills == [2, 2]
    assert [line for line, _ in results] == zvui_lines([folder])
