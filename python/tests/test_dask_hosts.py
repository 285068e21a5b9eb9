"""zvui-dask across hosts with no shared disk: network namespaces on a bridge made here (a Dask
scheduler, two workers and an HTTP image server, each a host of its own), one worker cut off
mid-run; every image in the output once, the tool's record under its URL."""

import contextlib
import ipaddress
import os
import pathlib
import secrets
import signal
import subprocess
import sys
import threading
import time

import pytest

distributed = pytest.importorskip("distributed")
pytest.importorskip("aiohttp")

import pngfiles  # noqa: E402

# Four hosts of Dask and Python processes: slow under a preloaded sanitizer, and the workers run
# the module that test_analyze_many covers there.
pytestmark = pytest.mark.not_for_sanitizers

COMMAND = pathlib.Path(sys.executable).parent / "zvui-dask"

IMAGES = 300
PARTITION_SIZE = 4

#: Seconds the image server holds each request, so that the batch lasts past the cut.
REQUEST_DELAY = 0.05

#: The images the first worker fetches before its link is cut.
FETCHED_BEFORE_CUT = 20

#: Quick detection of a vanished worker: the scheduler drops one silent for 5 s.
DASK_SETTINGS = {
    "DASK_DISTRIBUTED__SCHEDULER__WORKER_TTL": "5s",
    "DASK_DISTRIBUTED__COMM__TIMEOUTS__CONNECT": "5s",
}

#: An HTTP server of a folder (argv: address, port, folder, delay) that holds each request,
#: logs each with the client's address to standard error, and says "ready" once listening.
IMAGE_SERVER = """
import functools, http.server, sys, time
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        time.sleep(float(sys.argv[4]))
        super().do_GET()
server = http.server.ThreadingHTTPServer(
    (sys.argv[1], int(sys.argv[2])), functools.partial(Handler, directory=sys.argv[3]))
print("ready", flush=True)
server.serve_forever()
"""


def ip(*arguments: str) -> subprocess.CompletedProcess:
    return subprocess.run(["ip", *arguments], capture_output=True, text=True, check=False)


def why_namespaces_cannot_be_made() -> str:
    """Empty when this run can make network namespaces, else the reason it cannot."""
    if os.geteuid() != 0:
        return "making network namespaces needs root"
    probe = f"zvui-probe-{os.getpid()}-{secrets.token_hex(3)}"
    try:
        added = ip("netns", "add", probe)
    except FileNotFoundError:
        return "iproute2's ip is not installed"
    if added.returncode != 0:
        return f"ip netns is refused: {added.stderr.strip()}"
    try:
        for kind, arguments in [("bridge", ["type", "bridge"]),
                                ("veth", ["type", "veth", "peer", "name", "peer"])]:
            made = ip("-n", probe, "link", "add", kind, *arguments)
            if made.returncode != 0:
                return f"a {kind} link is refused: {made.stderr.strip()}"
    finally:
        ip("netns", "del", probe)
    return ""


def unused_subnet() -> ipaddress.IPv4Network:
    """A /24 of 10.231.0.0/16 that no address or route of this host's own network touches."""
    used = [ipaddress.ip_network(word, strict=False)
            for listing in (ip("-4", "-o", "addr").stdout, ip("-4", "route").stdout)
            for word in listing.split() if word[:1].isdigit() and "/" in word]
    for third in [secrets.randbelow(250) + 2 for _ in range(50)]:
        subnet = ipaddress.ip_network(f"10.231.{third}.0/24")
        if not any(subnet.overlaps(network) for network in used):
            return subnet
    pytest.skip("no /24 of 10.231.0.0/16 is free")


class Network:
    """Hosts as network namespaces, named after this run, each linked to a bridge in a namespace
    of its own: only their addresses exist, and deleting the namespaces removes everything."""

    def __init__(self, hosts: list[str]) -> None:
        self.token = f"{os.getpid()}-{secrets.token_hex(3)}"
        self.bridge = self.name("bridge")
        subnet = unused_subnet()
        self.address = {host: str(subnet[index + 1]) for index, host in enumerate(hosts)}
        self.namespaces: list[str] = []
        self.processes: list[subprocess.Popen] = []

    def name(self, host: str) -> str:
        return f"zvui-{self.token}-{host}"

    def link(self, host: str) -> str:
        return f"to-{list(self.address).index(host)}"

    def command(self, namespace: str, *arguments: str) -> None:
        completed = ip("-n", namespace, *arguments)
        assert completed.returncode == 0, completed.stderr

    def make(self) -> None:
        for namespace in [self.bridge, *map(self.name, self.address)]:
            completed = ip("netns", "add", namespace)
            assert completed.returncode == 0, completed.stderr
            self.namespaces.append(namespace)
        self.command(self.bridge, "link", "add", "bridge", "type", "bridge")
        self.command(self.bridge, "link", "set", "bridge", "up")
        for host, address in self.address.items():
            namespace = self.name(host)
            self.command(self.bridge, "link", "add", self.link(host), "type", "veth", "peer",
                         "name", "eth0", "netns", namespace)
            self.command(self.bridge, "link", "set", self.link(host), "master", "bridge", "up")
            self.command(namespace, "addr", "add", f"{address}/24", "dev", "eth0")
            self.command(namespace, "link", "set", "eth0", "up")
            self.command(namespace, "link", "set", "lo", "up")

    def start(self, host: str, *arguments: str, **options) -> subprocess.Popen:
        """A process on `host`, in a session of its own so that teardown ends it and its
        children."""
        process = subprocess.Popen(["ip", "netns", "exec", self.name(host), *arguments],
                                   start_new_session=True, env={**os.environ, **DASK_SETTINGS},
                                   **options)
        self.processes.append(process)
        return process

    def cut(self, host: str) -> None:
        """Takes `host` off the bridge: its link is deleted, both ends."""
        self.command(self.bridge, "link", "del", self.link(host))

    def remove(self) -> None:
        for process in self.processes:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        for namespace in self.namespaces:
            ip("netns", "del", namespace)


@pytest.fixture
def network():
    reason = why_namespaces_cannot_be_made()
    if reason:
        pytest.skip(reason)
    network = Network(["scheduler", "worker-1", "worker-2", "images"])
    try:  # also on failure and on Ctrl-C (KeyboardInterrupt)
        network.make()
        yield network
    finally:
        network.remove()


class RequestLog:
    """The image server's log read as it comes: the times of the requests by client address."""

    def __init__(self, stream) -> None:
        self.times: dict[str, list[float]] = {}
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self.read, args=(stream,), daemon=True)
        self.reader.start()

    def read(self, stream) -> None:
        for line in stream:
            address = line.split(" ", 1)[0]
            with self.lock:
                self.times.setdefault(address, []).append(time.monotonic())

    def count(self, address: str, after: float = 0.0) -> int:
        with self.lock:
            return sum(1 for at in self.times.get(address, []) if at > after)


def wait_until(condition, timeout: float, what: str) -> None:
    deadline = time.monotonic() + timeout
    while not condition():
        assert time.monotonic() < deadline, f"{what} within {timeout} s"
        time.sleep(0.05)


def test_a_worker_cut_off_mid_run_costs_no_image(network, tmp_path, zvui_lines):
    folder = tmp_path / "images"
    pngfiles.write_generated(folder, IMAGES)
    python = sys.executable
    address = network.address
    scheduler = f"tcp://{address['scheduler']}:8786"
    images = f"http://{address['images']}:8080"
    server = network.start("images", python, "-c", IMAGE_SERVER, address["images"], "8080",
                           str(folder), str(REQUEST_DELAY), stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True)
    assert server.stdout.readline() == "ready\n"
    log = RequestLog(server.stderr)
    network.start("scheduler", python, "-m", "distributed.cli.dask_scheduler", "--host",
                  address["scheduler"], "--port", "8786", "--no-dashboard",
                  stderr=subprocess.DEVNULL)
    for worker in ("worker-1", "worker-2"):
        network.start(worker, python, "-m", "distributed.cli.dask_worker", scheduler, "--host",
                      address[worker], "--nthreads", "1", "--no-dashboard", "--name", worker,
                      stderr=subprocess.DEVNULL)
    joined = network.start("scheduler", python, "-c", "import distributed, sys; "
                           "distributed.Client(sys.argv[1], timeout=60).wait_for_workers(2, 60)",
                           scheduler, stderr=subprocess.PIPE, text=True)
    assert joined.wait(timeout=90) == 0, joined.stderr.read()

    output = tmp_path / "out.jsonl"
    batch = network.start("scheduler", str(COMMAND), f"{images}/", "-o", str(output),
                          "--scheduler", scheduler, "--partition-size", str(PARTITION_SIZE),
                          stderr=subprocess.PIPE, text=True)
    wait_until(lambda: log.count(address["worker-1"]) >= FETCHED_BEFORE_CUT, 60,
               "the first worker fetches its images")
    network.cut("worker-1")
    cut = time.monotonic()
    _, errors = batch.communicate(timeout=120)

    assert batch.returncode == 0, errors
    expected = [line.replace(f'{{"file":"{folder}/', f'{{"file":"{images}/', 1)
                for line in zvui_lines([folder])]
    assert len(expected) == IMAGES
    assert output.read_text().splitlines() == expected
    # The cut came mid-run: the other worker went on fetching after it.
    assert log.count(address["worker-2"], after=cut) > 0
    assert log.count(address["worker-1"], after=cut + 1) == 0
