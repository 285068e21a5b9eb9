"""zvui-dask: the zvui tool's analysis over a Dask cluster, written as JSON lines."""

from __future__ import annotations

import argparse
import contextlib
import os
import sys
import time
from typing import Iterator, Optional, Sequence

import dask.bag
import distributed

from ._zvuiutil import DEFAULT_MAX_PIXELS, find_images
from .dask import analyze_partition, local_cluster, partition_size_for, worker_threads


#: Seconds between redraws of the progress bar.
PROGRESS_INTERVAL = 0.1


def parse_arguments(argv: Optional[Sequence[str]]) -> argparse.Namespace:
    parser = argparse.ArgumentParser(
        prog="zvui-dask",
        description="Analyse images (files, or folders searched for .png, .jpg, .jpeg, .jpe, "
        ".webp, .gif and .avif files) on a Dask cluster and write one JSON object per image, in the order "
        "zvui analyze gives. The workers read the files at the same paths: use storage they "
        "all share. Exit status 1 if any image failed.")
    parser.add_argument("paths", nargs="+", metavar="PATH", help="image files or folders")
    parser.add_argument("-o", "--output", required=True, help="the JSON Lines file to write")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS",
                       help="a running Dask scheduler, e.g. tcp://HOST:8786")
    where.add_argument("--local-workers", type=int, metavar="N",
                       help="start a local cluster of N worker processes on 127.0.0.1 "
                       "(the default, with one per core)")
    parser.add_argument("--max-pixels", type=int, default=DEFAULT_MAX_PIXELS,
                        help="refuse images with more pixels than this; 0 lifts the limit "
                        "(default: %(default)s)")
    parser.add_argument("--partition-size", type=int, metavar="N",
                        help="images per task (default: four tasks per worker thread, at most "
                        "64 images each)")
    arguments = parser.parse_args(argv)
    if arguments.local_workers is not None and arguments.local_workers < 1:
        parser.error("--local-workers must be at least 1")
    if arguments.partition_size is not None and arguments.partition_size < 1:
        parser.error("--partition-size must be at least 1")
    if arguments.max_pixels < 0:
        parser.error("--max-pixels must not be negative")
    return arguments


@contextlib.contextmanager
def connect(arguments: argparse.Namespace) -> Iterator[distributed.Client]:
    """A client of the given scheduler, or of a local cluster that lives as long as it."""
    if arguments.scheduler:
        with distributed.Client(arguments.scheduler) as client:
            yield client
        return
    workers = arguments.local_workers or os.cpu_count() or 1
    with local_cluster(workers) as cluster, distributed.Client(cluster) as client:
        yield client


def main(argv: Optional[Sequence[str]] = None) -> int:
    arguments = parse_arguments(argv)
    items = find_images(arguments.paths)
    failures = 0
    with connect(arguments) as client, open(arguments.output, "w", encoding="utf-8") as output:
        size = arguments.partition_size or partition_size_for(len(items), worker_threads(client))
        partitions = dask.bag.from_sequence(items, partition_size=size)
        futures = client.compute(partitions.map_partitions(
            analyze_partition, max_pixels=arguments.max_pixels, as_json=True).to_delayed())
        if sys.stdout.isatty():
            distributed.progress(futures, interval=PROGRESS_INTERVAL)
            print(file=sys.stdout)
            # The scheduler stops feeding the bar at its next tick, when it finds the stream
            # closed; a local cluster closed before then logs the feed's cancellation as an error.
            time.sleep(2 * PROGRESS_INTERVAL)
        for future in futures:
            for line, failure in future.result():
                output.write(line + "\n")
                if failure is not None:
                    failures += 1
                    print(f"zvui-dask: {failure}", file=sys.stderr)
            future.release()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
