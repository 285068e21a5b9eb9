"""analyze_many keeps order, reports failures in place, and leaves the GIL to others."""

import pathlib
import signal
import subprocess
import sys
import textwrap
import threading

import numpy as np
import pytest

import pngfiles
import zvuiutil


def test_mixed_sources_keep_order_and_failures_stay_in_place(tmp_path, generated):
    missing = tmp_path / "missing.png"
    sources = [generated[0], b"junk", np.zeros((3, 3, 3), np.uint8), missing,
               generated[1].read_bytes(), pathlib.Path(generated[2])]
    results = zvuiutil.analyze_many(sources, jobs=4)
    assert [r.ok for r in results] == [True, False, True, False, True, True]
    assert [r.file for r in results] == [
        str(generated[0]), "<bytes>", "<array>", str(missing), "<bytes>", str(generated[2])]
    assert results[0].to_json() == zvuiutil.analyze(generated[0]).to_json()
    assert isinstance(results[1].exception(), zvuiutil.UnknownFormatError)
    assert isinstance(results[3].exception(), zvuiutil.CannotReadError)


def test_found_images_give_the_tools_output(tmp_path, generated, zvui_lines):
    folder = tmp_path / "folder"
    folder.mkdir()
    for path in generated[:6]:
        (folder / path.name).write_bytes(path.read_bytes())
    (folder / "broken.png").write_bytes(b"\x89PNG\r\n\x1a\n")
    (tmp_path / "empty").mkdir()
    paths = [folder, tmp_path / "missing.jpg", tmp_path / "empty", generated[7]]
    found = zvuiutil.find_images(paths)
    assert [isinstance(f, str) for f in found] == [True] * 7 + [False, False, True]
    for jobs in (1, 3, 16):
        results = zvuiutil.analyze_many(found, jobs=jobs)
        assert [r.to_json() for r in results] == zvui_lines(paths)


def test_names_name_the_bytes_as_the_tool_names_the_files(tmp_path, generated, zvui_lines):
    broken = tmp_path / "broken.png"
    broken.write_bytes(b"\x89PNG\r\n\x1a\n")
    paths = [generated[0], broken, generated[1]]
    names = [str(path) for path in paths]
    results = zvuiutil.analyze_many([path.read_bytes() for path in paths], names=names)
    assert [r.to_json() for r in results] == zvui_lines(paths)
    mixed = zvuiutil.analyze_many([generated[2], generated[3].read_bytes(), b"junk"],
                                  names=["ignored for a path", "", "http://host/junk.png"])
    assert [r.file for r in mixed] == [str(generated[2]), "<bytes>", "http://host/junk.png"]


@pytest.mark.parametrize("names, error, message", [
    (["a", "b"], ValueError, "names has more names than there are sources"),
    ([], ValueError, "names has fewer names than there are sources"),
    ([7], TypeError, "names[0] must be a str, not <class 'int'>"),
    (["a\0b"], ValueError, "embedded null byte"),
    ("a", TypeError, None),
])
def test_names_must_be_one_str_per_source(names, error, message):
    with pytest.raises(error) as raised:
        zvuiutil.analyze_many([b"junk"], names=names)
    if message is not None:
        assert str(raised.value) == message


def test_a_failure_made_in_python_is_the_tools_record_of_an_unreadable_file(tmp_path, zvui_lines):
    missing = tmp_path / "missing.png"
    failure = zvuiutil.AnalysisFailure(missing, "No such file or directory")
    assert failure.to_json() == zvui_lines([missing])[0]
    assert isinstance(failure.exception(), zvuiutil.CannotReadError)
    assert zvuiutil.analyze_many([failure])[0].to_json() == failure.to_json()
    with pytest.raises(ValueError, match="an AnalysisFailure needs an error"):
        zvuiutil.AnalysisFailure("x.png", "")


def test_no_sources_give_no_results():
    assert zvuiutil.analyze_many([]) == []


@pytest.mark.parametrize("jobs", [0, None, 1, 1024])
def test_jobs_zero_is_one_per_core_as_in_the_tool(generated, jobs):
    results = zvuiutil.analyze_many(generated[:3], jobs=jobs)
    assert [r.to_json() for r in results] == [zvuiutil.analyze(p).to_json() for p in generated[:3]]


def test_another_thread_runs_while_it_works(samples):
    ticks = []
    stop = threading.Event()

    def count():
        while not stop.is_set():
            ticks.append(None)

    counter = threading.Thread(target=count)
    counter.start()
    try:
        sources = samples * 4
        before = []

        def mark():
            before.append(len(ticks))
            return iter(sources)

        results = zvuiutil.analyze_many(mark(), jobs=1)
        during = len(ticks) - before[0]
    finally:
        stop.set()
        counter.join()
    assert len(results) == len(sources)
    assert during > 1000


def test_interrupt_stops_it_before_the_end(tmp_path, samples):
    # The child takes Ctrl-C as Python's default does, even when this run inherited it ignored
    # (a background job of a shell without job control).
    script = textwrap.dedent(f"""
        import signal, sys, zvuiutil
        signal.signal(signal.SIGINT, signal.default_int_handler)
        sources = {[str(p) for p in samples]!r} * 2000
        print("started", flush=True)
        try:
            zvuiutil.analyze_many(sources, jobs=1)
        except KeyboardInterrupt:
            print("interrupted", flush=True)
            sys.exit(3)
        print("finished", flush=True)
    """)
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True)
    assert child.stdout.readline() == "started\n"
    threading.Event().wait(0.5)
    child.send_signal(signal.SIGINT)
    output, _ = child.communicate(timeout=120)
    assert (child.returncode, output) == (3, "interrupted\n")
