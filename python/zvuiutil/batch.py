"""The batch runner of zvui-dask: partitions of images as tasks on a Dask cluster, with the images
that kill their workers and the workers that stop answering found and set aside.

Dask gives up on a task whose workers died while running it more than its allowed-failures
setting (distributed.scheduler.allowed-failures) allows. Such a partition is run again one image a
task; an image given up on again runs once more at the end, alone on the cluster, so that an image
lost only beside one that kills its workers is not lost. Only the images that kill their workers
when alone get an error record in their place. A worker that holds a task (or a result to be
fetched) for longer than the task timeout (a worker stopped, or stuck) is removed from the
scheduler, which runs its tasks elsewhere.
"""

from __future__ import annotations

import json
import os
import time
from typing import Callable, Optional, Sequence

import distributed
from distributed.scheduler import KilledWorker

from .dask import analyze_partition
from .inputs import Item, file_of

#: Seconds between the runner's looks at the tasks' progress.
POLL_INTERVAL = 0.5

#: One result: the JSON line of an image and "FILE: REASON" for a failure, else None.
Result = tuple[str, Optional[str]]


def lost_reason(deaths: int) -> str:
    """The error of an image whose workers all died while analysing it."""
    return f"analysis lost: the worker running it died {deaths} times"


def lost_result(item: Item, deaths: int) -> Result:
    """The error record of a lost image, as the zvui tool writes {"file", "error"} objects."""
    file = file_of(item)
    reason = lost_reason(deaths)
    name = os.fsencode(file).decode("utf-8", "replace")
    line = json.dumps({"file": name, "error": reason}, ensure_ascii=False, separators=(",", ":"))
    return line, f"{file}: {reason}"


async def _remove_worker(dask_scheduler: distributed.Scheduler, address: str) -> None:
    await dask_scheduler.remove_worker(address=address, close=True,
                                       stimulus_id=f"zvui-dask-stalled-{time.time()}")


class StalledWorkers:
    """Removes the workers that hold a task for longer than `timeout` seconds, from when the
    task was first seen on them; `report` is told each worker's address."""

    def __init__(self, client: distributed.Client, timeout: float,
                 report: Callable[[str], None]) -> None:
        self.client = client
        self.timeout = timeout
        self.report = report
        self.since: dict[tuple[str, str], float] = {}

    def check(self) -> None:
        now = time.monotonic()
        seen = {(worker, key) for worker, keys in self.client.processing().items()
                for key in keys}
        self.since = {task: self.since.get(task, now) for task in seen}
        stalled = {worker for (worker, _), since in self.since.items()
                   if now - since > self.timeout}
        for worker in sorted(stalled):
            self.remove(worker)

    def remove(self, worker: str) -> None:
        """Reports `worker` and removes it from the scheduler."""
        self.report(worker)
        self.client.run_on_scheduler(_remove_worker, address=worker)
        self.since = {task: since for task, since in self.since.items() if task[0] != worker}


def run_batch(
    client: distributed.Client,
    items: Sequence[Item],
    *,
    partition_size: int,
    task_timeout: float,
    on_stalled: Callable[[str], None],
    on_started: Callable[[list[distributed.Future]], None] = lambda futures: None,
    prepare: Callable[[Item], Item] = lambda item: item,
    **options: object,
) -> list[Result]:
    """The results of `items` (find_inputs' list) in order, each partition of `partition_size`
    one task of analyze_partition(`options`, as_json=True) on its items made by `prepare` when
    the task is submitted (inputs.ship reads them); `on_started` is given the first tasks'
    futures. A partition Dask gives up on runs again an image a task; an image it gives
    up on alone is a lost_result. Workers that hold a task for longer than `task_timeout` seconds
    are removed (`on_stalled` is told each)."""
    results: list[Optional[Result]] = [None] * len(items)
    pending: dict[distributed.Future, range] = {}
    suspects: list[int] = []  # single images given up on beside others, to run alone
    alone: set[int] = set()

    def submit(span: range) -> None:
        future = client.submit(analyze_partition, [prepare(items[i]) for i in span], as_json=True,
                               pure=False, **options)
        pending[future] = span

    for start in range(0, len(items), partition_size):
        submit(range(start, min(start + partition_size, len(items))))
    on_started(list(pending))
    stalled = StalledWorkers(client, task_timeout, on_stalled)
    while pending or suspects:
        if not pending:
            alone.add(suspects[0])
            submit(range(suspects[0], suspects.pop(0) + 1))
        try:
            done, _ = distributed.wait(list(pending), timeout=POLL_INTERVAL,
                                       return_when="FIRST_COMPLETED")
        except distributed.TimeoutError:
            done = set()
        for future in done:
            span = pending.pop(future)
            if future.status not in ("finished", "error"):  # its result was lost with a worker
                pending[future] = span
                continue
            error = future.exception() if future.status == "error" else None
            if future.status == "finished":
                try:
                    results[span.start:span.stop] = future.result(timeout=task_timeout)
                except distributed.TimeoutError:  # its holder stopped since it finished
                    for worker in client.who_has([future]).get(future.key, ()):
                        stalled.remove(worker)
                    pending[future] = span
                    continue
            elif not isinstance(error, KilledWorker):
                raise error
            elif len(span) > 1:
                for index in span:
                    submit(range(index, index + 1))
            elif span.start not in alone:
                suspects.append(span.start)
            else:
                results[span.start] = lost_result(items[span.start], error.allowed_failures + 1)
        stalled.check()
    return [result for result in results if result is not None]
