"""zvui-dask: the zvui tool's analysis over a Dask cluster, written as JSON lines."""

from __future__ import annotations

import argparse
import contextlib
import json
import logging
import math
import os
import sys
import threading
import time
from typing import Any, Iterator, NoReturn, Optional, Sequence, Union

import distributed

from ._zvuiutil import DEFAULT_MAX_PIXELS
from .batch import Result, run_batch
from .dask import local_cluster, partition_size_for, worker_threads
from .fetch import FETCH_TIMEOUT, RETRIES, FetchSettings, UnsupportedURL
from .inputs import find_inputs, read_list, ship
from .output import FileOutput, ObjectOutput, OutputError, open_output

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


def retry_count(text: str) -> int:
    value = int(text)
    if value < 0:
        raise argparse.ArgumentTypeError(f"{text} is not a number of retries (0 or more)")
    return value


def storage_option(text: str) -> tuple[str, Any]:
    key, equals, value = text.partition("=")
    if not equals or not key:
        raise argparse.ArgumentTypeError(f"{text} is not KEY=VALUE")
    try:
        return key, json.loads(value)
    except ValueError:
        return key, value


def parse_arguments(argv: Optional[Sequence[str]]) -> argparse.Namespace:
    parser = ArgumentParser(
        prog="zvui-dask",
        description="Analyse images (files, or folders searched for .png, .jpg, .jpeg, .jpe, "
        ".webp, .gif and .avif files, as paths or as fsspec URLs such as http://, file://, s3://) "
        "on a Dask cluster and write one JSON object per image, in the order zvui analyze gives. "
        "Each worker fetches the images of URLs itself; plain paths are opened by the workers at "
        "the same paths (shared storage) unless --ship-bytes. Exit status 1 if any image failed "
        "(or the run did), 2 for a usage error.")
    parser.add_argument("paths", nargs="*", metavar="PATH|URL", help="image files or folders")
    parser.add_argument("--from-list", metavar="FILE",
                        help="also the paths or URLs listed in FILE, one a line (- for standard "
                        "input), after those given")
    parser.add_argument("-o", "--output", required=True, metavar="FILE|URL",
                        help="the JSON Lines file or fsspec URL to write, whole or not at all; "
                        "- for standard output")
    parser.add_argument("--storage-option", type=storage_option, action="append", default=[],
                        metavar="KEY=VALUE",
                        help="an fsspec storage option for every URL, input or output (VALUE "
                        "as JSON where it parses, else a string); may be repeated")
    parser.add_argument("--ship-bytes", action="store_true",
                        help="read the images of plain paths here and send them with their "
                        "tasks, for files the workers do not see")
    parser.add_argument("--retries", type=retry_count, default=RETRIES, metavar="N",
                        help="fetch a URL up to N more times, with backoff, after a failure that "
                        "may pass (not a missing image) (default: %(default)s)")
    parser.add_argument("--fetch-timeout", type=seconds, default=FETCH_TIMEOUT, metavar="S",
                        help="give up on an HTTP(S) request after S seconds "
                        "(default: %(default)s)")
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
    if not arguments.paths and arguments.from_list is None:
        parser.error("give a PATH or URL, or --from-list")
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


def fetch_settings(arguments: argparse.Namespace) -> FetchSettings:
    return FetchSettings(dict(arguments.storage_option), retries=arguments.retries,
                         timeout=arguments.fetch_timeout)


def inputs(arguments: argparse.Namespace) -> list[str]:
    if arguments.from_list is None:
        return list(arguments.paths)
    try:
        return [*arguments.paths, *read_list(arguments.from_list)]
    except OSError as error:
        raise Failure(f"{arguments.from_list}: {error.strerror}") from None


def analyze(arguments: argparse.Namespace, output: Union[FileOutput, ObjectOutput]) -> int:
    try:
        items = find_inputs(inputs(arguments), fetch_settings(arguments))
    except UnsupportedURL as error:
        raise Failure(str(error)) from None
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
        on_terminal = sys.stdout.isatty() and output.target != "-"
        results: list[Result] = run_batch(
            client, items, partition_size=size, task_timeout=arguments.task_timeout,
            on_stalled=report_stalled, on_started=draw_progress if on_terminal else lambda f: None,
            prepare=ship if arguments.ship_bytes else lambda item: item,
            max_pixels=arguments.max_pixels, min_contrast=arguments.min_contrast,
            fetch=fetch_settings(arguments))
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
        output = open_output(arguments.output, fetch_settings(arguments))
    except OutputError as failure:
        print(f"zvui-dask: {failure}", file=sys.stderr)
        return EXIT_FAILED
    try:
        return analyze(arguments, output)
    except (Failure, OutputError) as failure:
        output.discard()
        print(f"zvui-dask: {failure}", file=sys.stderr)
        return EXIT_FAILED
    except BaseException:
        output.discard()
        raise


if __name__ == "__main__":
    sys.exit(main())
