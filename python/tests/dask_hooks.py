"""A worker plugin for the tests: images that kill or stop the worker that analyses them."""

import os
import signal

import distributed


class HostileImages(distributed.WorkerPlugin):
    """On the workers, an image named poison-* (a path, or the name of fetched bytes) kills
    (SIGKILL) the worker analysing it, every time; the first image named stall-* stops (SIGSTOP)
    it, and `stopped` records its pid."""

    name = "hostile-images"

    def __init__(self, stopped: str) -> None:
        self.stopped = stopped

    def setup(self, worker: distributed.Worker) -> None:
        import zvuiutil.dask

        analyze_many = zvuiutil.dask.analyze_many
        stopped = self.stopped

        def hostile_analyze_many(items, **options):
            names = options.get("names") or [""] * len(items)
            for item, given in zip(items, names):
                name = os.path.basename(item if isinstance(item, str) else given)
                if name.startswith("poison-"):
                    os.kill(os.getpid(), signal.SIGKILL)
                if name.startswith("stall-") and first_to_stop(stopped):
                    os.kill(os.getpid(), signal.SIGSTOP)
            return analyze_many(items, **options)

        zvuiutil.dask.analyze_many = hostile_analyze_many


def first_to_stop(record: str) -> bool:
    """Writes this process's pid to `record` unless a process did already."""
    try:
        descriptor = os.open(record, os.O_CREAT | os.O_EXCL | os.O_WRONLY)
    except FileExistsError:
        return False
    os.write(descriptor, str(os.getpid()).encode())
    os.close(descriptor)
    return True
