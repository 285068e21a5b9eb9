"""Batch analysis on a Dask cluster: partitions of paths or fsspec URLs, each analysed by
analyze_many.

Each worker fetches the images of its URLs itself, through fsspec: no image passes through the
client or the scheduler. Plain paths are opened by the workers at the paths the client found (the
same files at the same paths, shared storage), unless their bytes are shipped with their tasks
(ship_bytes). A worker that dies mid-run costs only time: Dask runs its partitions again
elsewhere, and each image still gives exactly one result.
"""

from __future__ import annotations

import ctypes
import logging
import math
import os
from typing import Any, Iterable, Optional, Union

import dask.bag
import distributed
from dask.bag import Bag

from ._zvuiutil import DEFAULT_MAX_PIXELS, AnalysisFailure, analyze_many
from .fetch import FETCH_TIMEOUT, RETRIES, FetchSettings
from .inputs import Item, find_inputs, ship, to_sources

__all__ = [
    "MAX_PARTITION_SIZE", "analyze_partition", "analyze_paths", "local_cluster",
    "partition_size_for", "worker_threads",
]

#: The most images one task analyses by default: enough to hide the scheduler's cost per task
#: (a few milliseconds, against tens for a photograph), few enough to spread a batch evenly.
MAX_PARTITION_SIZE = 64

#: glibc's allocator thresholds for worker processes (mallopt M_TRIM_THRESHOLD, M_MMAP_THRESHOLD).
#: Dask's nanny starts its workers with MALLOC_TRIM_THRESHOLD_=65536, which also fixes the mmap
#: threshold at 128 KiB: every decoded image and square canvas is then fresh memory whose pages
#: fault in, and analysis runs about 1.5 times slower. With these, the buffers of photographs up
#: to about 4000 x 4000 pixels are reused from the heap, and up to 128 MiB of free memory is kept.
ALLOCATOR_THRESHOLDS = {"M_TRIM_THRESHOLD": 128 << 20, "M_MMAP_THRESHOLD": 64 << 20}

_MALLOPT_PARAMETERS = {"M_TRIM_THRESHOLD": -1, "M_MMAP_THRESHOLD": -3}  # glibc's malloc.h

_allocator_tuned = False


def _tune_allocator() -> None:
    """Applies ALLOCATOR_THRESHOLDS once per process, where the C library has mallopt."""
    global _allocator_tuned
    if _allocator_tuned:
        return
    _allocator_tuned = True
    mallopt = getattr(ctypes.CDLL(None), "mallopt", None)
    if mallopt is not None:
        for name, value in ALLOCATOR_THRESHOLDS.items():
            mallopt(_MALLOPT_PARAMETERS[name], value)


PathArgument = Union[str, "os.PathLike[str]", "os.PathLike[bytes]"]


def analyze_partition(
    items: Iterable[Item],
    *,
    max_pixels: int = DEFAULT_MAX_PIXELS,
    min_contrast: Optional[float] = None,
    jobs: int = 1,
    as_json: bool = False,
    fetch: Optional[FetchSettings] = None,
) -> Union[list[dict[str, Any]], list[tuple[str, Optional[str]]]]:
    """Analyses one partition on a worker: find_inputs() items to result dicts, in order.

    The images of URLs are fetched here first, with `fetch`'s settings (the defaults without
    it); one that cannot be fetched is a failure with the reason. With `as_json` each result is
    instead a pair: the JSON line, byte for byte what `zvui analyze --format jsonl` prints, and
    "FILE: REASON" for a failure or None. `jobs` threads per task; the default of one leaves the
    parallelism to the worker's own threads. `max_pixels` and `min_contrast` are as in analyze.
    The first call in a process sets its allocator's thresholds (ALLOCATOR_THRESHOLDS).
    """
    _tune_allocator()
    sources, names = to_sources(list(items), fetch or FetchSettings())
    results = analyze_many(sources, jobs=jobs, max_pixels=max_pixels, min_contrast=min_contrast,
                           names=names)
    if as_json:
        return [(r.to_json(), f"{r.file}: {r.error}" if isinstance(r, AnalysisFailure) else None)
                for r in results]
    return [r.to_dict() for r in results]


def partition_size_for(count: int, threads: int) -> int:
    """Images per task for `count` images on `threads` worker threads: four tasks a thread at
    least, so that a slow image or worker does not leave the others idle at the end, and at most
    MAX_PARTITION_SIZE."""
    return max(1, min(MAX_PARTITION_SIZE, math.ceil(count / (4 * max(1, threads)))))


def worker_threads(client: distributed.Client) -> int:
    """The threads of the workers connected to `client` now."""
    return sum(w["nthreads"] for w in client.scheduler_info()["workers"].values())


def local_cluster(workers: int, *, verbose: bool = False) -> distributed.LocalCluster:
    """A cluster of `workers` single-threaded worker processes on the loopback interface; the
    scheduler's HTTP server (the dashboard, where bokeh is installed) takes a free port there.
    Its logging is at warning level, or Dask's own with `verbose`."""
    return distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                    host="127.0.0.1", dashboard_address="127.0.0.1:0",
                                    silence_logs=False if verbose else logging.WARNING)


def analyze_paths(
    paths: Iterable[PathArgument],
    *,
    client: Optional[distributed.Client] = None,
    partition_size: Optional[int] = None,
    max_pixels: int = DEFAULT_MAX_PIXELS,
    min_contrast: Optional[float] = None,
    jobs: int = 1,
    storage_options: Optional[dict[str, Any]] = None,
    retries: int = RETRIES,
    fetch_timeout: float = FETCH_TIMEOUT,
    ship_bytes: bool = False,
) -> Bag:
    """A Dask bag of result dicts, one per image found below `paths`, in the zvui tool's order.

    `paths` are plain paths and fsspec URLs (file://, http://, https://, memory://, s3:// where
    s3fs is installed, ...). They are expanded here (find_inputs): plain paths as the tool does,
    URL folders where their protocol lists them, with `storage_options` for every URL's file
    system; an input that yields no image gives its error dict in its place. Each partition of
    `partition_size` images is one task that fetches the images of its URLs on its worker
    (`retries` times more with backoff for a failure that may pass, `fetch_timeout` seconds an
    HTTP request), then analyses them with analyze_many (`jobs` threads, `max_pixels` and
    `min_contrast` as in analyze). With `ship_bytes` the images of plain paths are read here and
    travel in the graph, for a folder the workers do not see. Each dict equals the tool's JSON
    object for the same bytes under the same name. Without `client` the bag is lazy and runs on
    whatever scheduler computes it; with one, it is persisted on that client at once. The
    default partition size is partition_size_for the client's worker threads, or
    MAX_PARTITION_SIZE without a client. Raises UnsupportedURL (a ValueError) for a URL whose
    protocol is not available.
    """
    if retries < 0:
        raise ValueError("retries must be at least 0")
    if not fetch_timeout > 0:
        raise ValueError("fetch_timeout must be positive")
    fetch = FetchSettings(dict(storage_options or {}), retries=retries, timeout=fetch_timeout)
    items = find_inputs(paths, fetch)
    if ship_bytes:
        items = [ship(item) for item in items]
    if partition_size is None:
        partition_size = (MAX_PARTITION_SIZE if client is None
                          else partition_size_for(len(items), worker_threads(client)))
    if partition_size < 1:
        raise ValueError("partition_size must be at least 1")
    bag = dask.bag.from_sequence(items, partition_size=partition_size).map_partitions(
        analyze_partition, max_pixels=max_pixels, min_contrast=min_contrast, jobs=jobs,
        fetch=fetch)
    return client.persist(bag) if client is not None else bag
