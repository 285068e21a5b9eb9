"""zvuiutil.dask and zvui-dask over fsspec URLs: the tool's records under the URLs' names, fetch
failures as error records in the tool's style, retries, output through fsspec, shipped bytes."""

import asyncio
import errno
import json
import os
import pathlib
import shutil
import ssl
import subprocess
import sys
import uuid

import pytest

distributed = pytest.importorskip("distributed")
aiohttp = pytest.importorskip("aiohttp")
fsspec = pytest.importorskip("fsspec")

import httpfolder  # noqa: E402
import pngfiles  # noqa: E402
import zvuiutil.dask  # noqa: E402
from zvuiutil.fetch import FetchSettings, failure_reason  # noqa: E402
from zvuiutil.output import ObjectOutput, OutputError  # noqa: E402

# Local clusters of worker processes under a preloaded sanitizer take long and add nothing: the
# workers run the module that test_analyze_many covers.
pytestmark = pytest.mark.not_for_sanitizers

COMMAND = pathlib.Path(sys.executable).parent / "zvui-dask"


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    """Thirty generated images, five more in a subfolder, and a text file."""
    folder = tmp_path_factory.mktemp("served")
    pngfiles.write_generated(folder, 30)
    pngfiles.write_generated(folder / "more", 5)
    (folder / "notes.txt").write_text("not an image\n")
    return folder


@pytest.fixture(scope="module")
def server(folder):
    with httpfolder.serving(folder) as server:
        yield server


@pytest.fixture(scope="module")
def client():
    """A local cluster of two worker processes on the loopback interface."""
    with zvuiutil.dask.local_cluster(2) as cluster, distributed.Client(cluster) as client:
        yield client


def renamed(lines: list[str], folder: pathlib.Path, base: str) -> list[str]:
    """The tool's lines for files below `folder` with their names below `base` instead."""
    out = []
    for line in lines:
        path = json.loads(line)["file"]
        url = base.rstrip("/") + "/" + os.path.relpath(path, folder)
        out.append(line.replace(json.dumps(path), json.dumps(url), 1))
    return out


def error_line(file: str, reason: str) -> str:
    return json.dumps({"file": file, "error": reason}, separators=(",", ":"))


def test_an_http_folder_gives_the_tools_records_under_the_urls_names(client, server, folder,
                                                                     zvui_lines):
    expected = renamed(zvui_lines([folder]), folder, server.url)
    assert len(expected) == 35
    for given in (server.url + "/", server.url):
        bag = zvuiutil.dask.analyze_paths([given], client=client, partition_size=8)
        assert bag.compute() == [json.loads(line) for line in expected]


def test_the_command_reads_a_list_and_gives_fetch_failures_as_records(server, folder, tmp_path,
                                                                      zvui_lines):
    image = "generated-0003.png"
    listed = [f"{server.url}/more/", f"{server.url}/missing.png", f"{server.url}/slow/{image}",
              f"{server.url}/flaky/{image}", "http://127.0.0.1:1/refused.png", str(folder / image)]
    listing = tmp_path / "urls.txt"
    listing.write_text("\n".join(listed[1:]) + "\n\n")
    output = tmp_path / "out.jsonl"
    completed = subprocess.run(
        [COMMAND, listed[0], "--from-list", listing, "-o", output, "--local-workers", "2",
         "--retries", "1", "--fetch-timeout", str(httpfolder.FETCH_TIMEOUT)],
        capture_output=True, text=True, check=False, timeout=300)
    timed_out = f"timed out after {httpfolder.FETCH_TIMEOUT:g} s"
    expected = [
        *renamed(zvui_lines([folder / "more"]), folder, server.url),
        error_line(listed[1], "HTTP 404"),
        error_line(listed[2], timed_out),
        zvui_lines([folder / image])[0].replace(str(folder / image), listed[3]),
        error_line(listed[4], "Connection refused"),
        zvui_lines([folder / image])[0],
    ]
    assert output.read_text().splitlines() == expected
    assert (completed.returncode, completed.stderr) == (1, "".join(
        f"zvui-dask: {file}: {reason}\n" for file, reason in
        [(listed[1], "HTTP 404"), (listed[2], timed_out), (listed[4], "Connection refused")]))
    # A missing image is asked for once; a slow or failing one once more (--retries 1).
    assert [server.requests[f"/{kind}/{image}"] for kind in ("slow", "flaky")] == [2, 2]
    assert server.requests["/missing.png"] == 1


def test_a_list_from_standard_input_and_a_file_url_output(server, folder, tmp_path, zvui_lines):
    output = tmp_path / "out.jsonl"
    completed = subprocess.run(
        [COMMAND, "--from-list", "-", "-o", output.as_uri(), "--local-workers", "1"],
        input=f"{server.url}/generated-0001.png\n", capture_output=True, text=True,
        check=False, timeout=300)
    assert (completed.returncode, completed.stderr) == (0, "")
    assert output.read_text().splitlines() == renamed(
        zvui_lines([folder / "generated-0001.png"]), folder, server.url)
    assert list(tmp_path.iterdir()) == [output]


# (the module's cluster may be running meanwhile)
@pytest.mark.filterwarnings("ignore:Running on a single-machine scheduler")
def test_memory_and_file_urls_through_the_python_api(folder, tmp_path, zvui_lines):
    memory = f"memory://zvui-{uuid.uuid4().hex}"
    fs = fsspec.filesystem("memory")
    for path in folder.rglob("*"):
        if path.is_file():
            fs.pipe_file(f"{memory}/{path.relative_to(folder)}", path.read_bytes())
    (tmp_path / "empty").mkdir()
    inputs = [memory, f"{memory}/more/missing.png", folder.as_uri(), (tmp_path / "empty").as_uri()]
    expected = [
        *renamed(zvui_lines([folder]), folder, memory),
        error_line(inputs[1], "No such file or directory"),
        *renamed(zvui_lines([folder]), folder, inputs[2]),
        error_line(inputs[3], "no PNG, JPEG, WebP, GIF or AVIF images in this folder"),
    ]
    # memory:// lives in this process: the bag runs here.
    bag = zvuiutil.dask.analyze_paths(inputs, partition_size=8)
    assert bag.compute(scheduler="sync") == [json.loads(line) for line in expected]
    fs.rm(memory, recursive=True)


def test_an_unknown_protocol_fails_the_run_before_the_batch(tmp_path, samples):
    with pytest.raises(ValueError, match="^nosuch://x: Protocol not known: nosuch$"):
        zvuiutil.dask.analyze_paths(["nosuch://x"])
    cases = [
        (["nosuch://x", "-o", tmp_path / "out.jsonl"], "nosuch://x"),
        ([samples[0], "-o", "nosuch://x/out.jsonl"], "nosuch://x/out.jsonl"),
    ]
    for arguments, url in cases:
        completed = subprocess.run([COMMAND, *arguments], capture_output=True, text=True,
                                   check=False, timeout=300)
        assert (completed.returncode, completed.stderr) == (
            1, f"zvui-dask: {url}: Protocol not known: nosuch\n")
    assert list(tmp_path.iterdir()) == []


def test_an_object_output_is_moved_in_whole_and_its_temporary_object_never_stays():
    folder = f"memory://zvui-{uuid.uuid4().hex}"
    fs = fsspec.filesystem("memory")
    target = f"{folder}/out.jsonl"
    fs.pipe_file(target, b"earlier\n")
    output = ObjectOutput(target, FetchSettings())
    assert output.temporary.startswith(fs._strip_protocol(f"{folder}/.out.jsonl."))
    assert fs.cat_file(output.temporary) == b""  # made at once, so that a failure comes early
    assert fs.cat_file(target) == b"earlier\n"
    output.write("line\n")
    assert (fs.cat_file(target), fs.find(folder)) == (b"line\n", [fs._strip_protocol(target)])
    discarded = ObjectOutput(f"{folder}/other.jsonl", FetchSettings())
    assert discarded.discard() == "the output was not written"
    assert fs.find(folder) == [fs._strip_protocol(target)]
    fs.rm(folder, recursive=True)


def test_an_output_that_cannot_be_written_fails_before_the_batch(server, tmp_path):
    fetched = server.requests.get("/generated-0002.png", 0)
    with pytest.raises(OutputError) as raised:
        ObjectOutput(f"{server.url}/out.jsonl", FetchSettings())
    assert str(raised.value) == (f"{server.url}/out.jsonl: cannot be written (fsspec's http "
                                 "protocol cannot write)")
    completed = subprocess.run(
        [COMMAND, f"{server.url}/generated-0002.png", "-o", f"{server.url}/out.jsonl"],
        capture_output=True, text=True, check=False, timeout=300)
    assert (completed.returncode, completed.stderr) == (1, f"zvui-dask: {raised.value}\n")
    assert server.requests.get("/generated-0002.png", 0) == fetched


def test_shipped_bytes_reach_workers_that_do_not_see_the_files(folder, tmp_path, zvui_tool):
    shutil.copytree(folder / "more", tmp_path / "photos")
    expected = subprocess.run(
        [zvui_tool.resolve(), "analyze", "--format", "jsonl", "photos"],
        cwd=tmp_path, capture_output=True, text=True, check=False).stdout
    with distributed.LocalCluster(n_workers=1, threads_per_worker=1, host="127.0.0.1",
                                  dashboard_address=None) as cluster:
        # The workers' folder is another: "photos" there is missing.
        arguments = [COMMAND, "photos", "-o", "-", "--scheduler", cluster.scheduler_address]
        unshipped = subprocess.run(arguments, cwd=tmp_path, capture_output=True, text=True,
                                   check=False, timeout=300)
        shipped = subprocess.run([*arguments, "--ship-bytes"], cwd=tmp_path,
                                 capture_output=True, text=True, check=False, timeout=300)
    assert unshipped.returncode == 1 and "No such file or directory" in unshipped.stderr
    assert (shipped.returncode, shipped.stdout, shipped.stderr) == (0, expected, "")


@pytest.fixture
def tls_server(tmp_path):
    """An HTTPS server of a folder on the loopback, with a self-signed certificate."""
    if shutil.which("openssl") is None:
        pytest.skip("openssl makes the certificate")
    key, certificate = tmp_path / "key.pem", tmp_path / "certificate.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                    "-out", certificate, "-days", "2", "-subj", "/CN=127.0.0.1"],
                   capture_output=True, check=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    with httpfolder.serving(tmp_path, context) as server:
        yield server


@pytest.mark.filterwarnings("ignore:Running on a single-machine scheduler")
def test_a_certificate_that_fails_is_the_images_record(tls_server):
    url = tls_server.url.replace("http://", "https://") + "/image.png"
    bag = zvuiutil.dask.analyze_paths([url], retries=2)
    assert bag.compute(scheduler="sync") == [
        {"file": url, "error": "TLS error: self-signed certificate"}]
    assert tls_server.requests == {}  # refused at the handshake, and not tried again


def certificate_error() -> ssl.SSLCertVerificationError:
    error = ssl.SSLCertVerificationError(1, "certificate verify failed")
    error.verify_message = "self-signed certificate"
    return error


def response_error(status: int) -> aiohttp.ClientResponseError:
    return aiohttp.ClientResponseError(None, (), status=status)


@pytest.mark.parametrize("error, protocol, reason, retried", [
    (FileNotFoundError("http://host/x.png"), "http", "HTTP 404", False),
    (FileNotFoundError(errno.ENOENT, "No such file or directory"), "file",
     "No such file or directory", False),
    (response_error(403), "https", "HTTP 403", False),
    (response_error(429), "http", "HTTP 429", True),
    (response_error(503), "http", "HTTP 503", True),
    (asyncio.TimeoutError(), "http", "timed out after 2.5 s", True),
    (aiohttp.ClientConnectorError(None, ConnectionRefusedError(errno.ECONNREFUSED, "Connect call "
                                                               "failed")),
     "http", "Connection refused", True),
    (aiohttp.ClientConnectorCertificateError(None, certificate_error()), "https",
     "TLS error: self-signed certificate", False),
    (aiohttp.ServerDisconnectedError(), "http", "the server closed the connection", True),
    (PermissionError(errno.EACCES, "Permission denied"), "s3", "Permission denied", False),
    (OSError(errno.ENETUNREACH, "unreachable"), "s3", "Network is unreachable", True),
    (RuntimeError("throttled"), "gs", "throttled", True),
])
def test_fetch_failures_have_the_tools_kind_of_reason(error, protocol, reason, retried):
    assert failure_reason(error, protocol, 2.5) == (reason, retried)
