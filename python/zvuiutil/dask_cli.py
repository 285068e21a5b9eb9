"""zvui-dask: the zvui tool's analysis over a Dask cluster, written as JSON lines."""

from __future__ import annotations

import argparse
import contextlib
import logging
import math
import os
import sys
import tempfile
import threading
import time
from typing import Iterator, NoReturn, Optional, Sequence

import distributed

from ._zvuiutil import DEFAULT_MAX_PIXELS, find_images
from .batch import Result, run_batch
from .dask import local_cluster, partition_size_for, worker_threads

#: Seconds between redraws of the progress bar.
PROGRESS_INTERVAL = 0.1

#: Exit statuses, as the zvui tool's.
EXIT_FAILED = 1
EXIT_USAGE = 2

#: The defaults of the timeouts, in seconds.
CONNECT_TIMEOUT = 10.0
WORKER_TIMEOUT = 60.0
TASK_TIMEOUT = 300.0


class Failure(Exception):
    """A failure of the run itself (not of an image): its message, after "zvui-dask: "."""


class ArgumentParser(argparse.ArgumentParser):
    """An argument parser that reports a usage error as the zvui tool does."""

    def error(self, message: str) -> NoReturn:
        sys.stderr.write(f"zvui-dask: {message}\nRun 'zvui-dask --help' to see how to use it.\n")
        sys.exit(EXIT_USAGE)


def seconds(text: str) -> float:
    value = float(text)
    if not (value > 0 and math.isfinite(value)):
        raise argparse.ArgumentTypeError(f"{text} is not a positive number of seconds")
    return value


def contrast_ratio(text: str) -> float:
    value = float(text)
    if not 1 <= value <= 21:
        raise argparse.ArgumentTypeError(f"{text} is not a contrast ratio from 1 to 21")
    return value


def parse_arguments(argv: Optional[Sequence[str]]) -> argparse.Namespace:
    parser = ArgumentParser(
        prog="zvui-dask",
        description="Analyse images (files, or folders searched for .png, .jpg, .jpeg, .jpe, "
        ".webp, .gif and .avif files) on a Dask cluster and write one JSON object per image, in "
        "the order zvui analyze gives. The workers read the files at the same paths: use storage "
        "they all share. Exit status 1 if any image failed (or the run did), 2 for a usage error.")
    parser.add_argument("paths", nargs="+", metavar="PATH", help="image files or folders")
    parser.add_argument("-o", "--output", required=True,
                        help="the JSON Lines file to write, whole or not at all; - for standard "
                        "output")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS",
                       help="a running Dask scheduler, e.g. tcp://HOST:8786")
    where.add_argument("--local-workers", type=int, metavar="N",
                       help="start a local cluster of N worker processes on 127.0.0.1 "
                       "(the default, with one per core)")
    parser.add_argument("--max-pixels", type=int, default=DEFAULT_MAX_PIXELS,
                        help="refuse images with more pixels than this; 0 lifts the limit "
                        "(default: %(default)s)")
    parser.add_argument("--min-contrast", type=contrast_ratio, metavar="R",
                        help="also give each text colour made to reach this contrast ratio "
                        "(1 to 21) against the background (accessibleColors), e.g. 4.5")
    parser.add_argument("--partition-size", type=int, metavar="N",
                        help="images per task (default: four tasks per worker thread, at most "
                        "64 images each)")
    parser.add_argument("--connect-timeout", type=seconds, default=CONNECT_TIMEOUT, metavar="S",
                        help="give up on a scheduler not reached in S seconds "
                        "(default: %(default)s)")
    parser.add_argument("--worker-timeout", type=seconds, default=WORKER_TIMEOUT, metavar="S",
                        help="give up when no worker has joined the scheduler after S seconds "
                        "(default: %(default)s)")
    parser.add_argument("--task-timeout", type=seconds, default=TASK_TIMEOUT, metavar="S",
                        help="treat a worker that holds one task for more than S seconds "
                        "(stopped or stuck) as dead, and run its tasks elsewhere "
                        "(default: %(default)s)")
    parser.add_argument("--verbose", action="store_true",
                        help="let Dask log at its INFO level (default: warnings only)")
    arguments = parser.parse_args(argv)
    if arguments.local_workers is not None and arguments.local_workers < 1:
        parser.error("--local-workers must be at least 1")
    if arguments.partition_size is not None and arguments.partition_size < 1:
        parser.error("--partition-size must be at least 1")
    if not 0 <= arguments.max_pixels < 1 << 64:
        parser.error("--max-pixels takes a whole number from 0 to 18446744073709551615")
    return arguments


def quiet_dask() -> None:
    """Dask's logging at warning level, here and in the worker processes started from here."""
    os.environ["DASK_LOGGING__DISTRIBUTED"] = "warning"
    logging.getLogger("distributed").setLevel(logging.WARNING)


@contextlib.contextmanager
def connect(arguments: argparse.Namespace) -> Iterator[distributed.Client]:
    """A client of the given scheduler, or of a local cluster that lives as long as it, once a
    worker has joined."""
    if not arguments.scheduler:
        workers = arguments.local_workers or os.cpu_count() or 1
        with local_cluster(workers, verbose=arguments.verbose) as cluster, \
                distributed.Client(cluster) as client:
            yield client
        return
    try:
        client = distributed.Client(arguments.scheduler, timeout=arguments.connect_timeout)
    except ValueError as error:
        raise Failure(f"{arguments.scheduler}: not a scheduler's address ({error})") from None
    except (OSError, TimeoutError):
        raise Failure(f"{arguments.scheduler}: cannot reach the scheduler within "
                      f"{arguments.connect_timeout:g} s") from None
    with client:
        if not client.scheduler_info()["workers"]:
            print(f"zvui-dask: waiting for workers at {arguments.scheduler}", file=sys.stderr,
                  flush=True)
            try:
                client.wait_for_workers(1, timeout=arguments.worker_timeout)
            except TimeoutError:
                raise Failure(f"{arguments.scheduler}: no worker joined the scheduler within "
                              f"{arguments.worker_timeout:g} s") from None
        yield client


class Output:
    """Where the lines go: standard output, a device or pipe written as it is, or a file
    written to a temporary file in its folder and renamed over it once whole."""

    def __init__(self, path: str) -> None:
        self.path = path
        self.in_place = path == "-" or (os.path.exists(path) and not os.path.isfile(path))
        folder = os.path.dirname(path) or "."
        if not self.in_place and not os.path.isdir(folder):
            raise Failure(f"{path}: its folder does not exist")
        if not self.in_place and not os.access(folder, os.W_OK | os.X_OK):
            raise Failure(f"{path}: its folder cannot be written")

    def write(self, text: str) -> None:
        try:
            if self.path == "-":
                sys.stdout.write(text)
                sys.stdout.flush()
            elif self.in_place:
                with open(self.path, "w", encoding="utf-8") as stream:
                    stream.write(text)
            else:
                self._replace(text)
        except OSError as error:
            raise Failure(f"{self.path}: {error.strerror}") from None

    def _replace(self, text: str) -> None:
        folder, name = os.path.split(self.path)
        descriptor, temporary = tempfile.mkstemp(prefix=f".{name}.", suffix=".tmp",
                                                 dir=folder or ".")
        try:
            with open(descriptor, "w", encoding="utf-8") as stream:
                stream.write(text)
            os.chmod(temporary, 0o666 & ~current_umask())
            os.replace(temporary, self.path)
        except BaseException:
            os.unlink(temporary)
            raise


def current_umask() -> int:
    mask = os.umask(0)
    os.umask(mask)
    return mask


def analyze(arguments: argparse.Namespace, output: Output) -> int:
    items = find_images(arguments.paths)
    bars: list[threading.Thread] = []

    def draw_progress(futures: list[distributed.Future]) -> None:
        bars.append(threading.Thread(target=distributed.progress, args=(futures,),
                                     kwargs={"interval": PROGRESS_INTERVAL}, daemon=True))
        bars[0].start()

    def report_stalled(worker: str) -> None:
        print(f"zvui-dask: {worker}: held a task for more than {arguments.task_timeout:g} s; "
              "its tasks run elsewhere", file=sys.stderr, flush=True)

    with connect(arguments) as client:
        size = arguments.partition_size or partition_size_for(len(items), worker_threads(client))
        on_terminal = sys.stdout.isatty() and output.path != "-"
        results: list[Result] = run_batch(
            client, items, partition_size=size, task_timeout=arguments.task_timeout,
            on_stalled=report_stalled, on_started=draw_progress if on_terminal else lambda f: None,
            max_pixels=arguments.max_pixels, min_contrast=arguments.min_contrast)
        for bar in bars:
            bar.join()
            print(file=sys.stdout)
            # The scheduler stops feeding the bar at its next tick, when it finds the stream
            # closed; a local cluster closed before then logs the feed's cancellation as an error.
            time.sleep(2 * PROGRESS_INTERVAL)
    failures = [failure for _, failure in results if failure is not None]
    for failure in failures:
        print(f"zvui-dask: {failure}", file=sys.stderr)
    output.write("".join(line + "\n" for line, _ in results))
    return EXIT_FAILED if failures else 0


def main(argv: Optional[Sequence[str]] = None) -> int:
    arguments = parse_arguments(argv)
    if not arguments.verbose:
        quiet_dask()
    try:
        return analyze(arguments, Output(arguments.output))
    except Failure as failure:
        print(f"zvui-dask: {failure}", file=sys.stderr)
        return EXIT_FAILED


if __name__ == "__main__":
    sys.exit(main())
