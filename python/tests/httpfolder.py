"""An HTTP server of a folder on the loopback, in a thread of the tests, with slow and failing
paths and a count of the requests."""

import contextlib
import functools
import http.server
import pathlib
import ssl
import threading
from typing import Iterator, Optional

#: Seconds the server holds a request below /slow/, against the fetch timeout of the tests.
SLOW = 3.0
FETCH_TIMEOUT = 0.5


class Server(http.server.ThreadingHTTPServer):
    """Serves `folder`; a path below /slow/ answers after SLOW seconds, one below /flaky/ is a
    503 the first time it is asked for, then the file of the same name. `requests` counts the
    requests by path."""

    daemon_threads = True

    def __init__(self, folder: pathlib.Path) -> None:
        self.folder = folder
        self.requests: dict[str, int] = {}
        self.lock = threading.Lock()
        super().__init__(("127.0.0.1", 0), functools.partial(Handler, directory=str(folder)))

    @property
    def url(self) -> str:
        return f"http://127.0.0.1:{self.server_address[1]}"


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self) -> None:
        with self.server.lock:
            count = self.server.requests.get(self.path, 0) + 1
            self.server.requests[self.path] = count
        if self.path.startswith("/slow/"):
            threading.Event().wait(SLOW)
        if self.path.startswith("/flaky/"):
            if count == 1:
                self.send_error(503)
                return
            self.path = self.path[len("/flaky"):]
        super().do_GET()

    def log_message(self, format, *arguments) -> None:  # noqa: A002 (the base class's name)
        pass


@contextlib.contextmanager
def serving(folder: pathlib.Path, context: Optional[ssl.SSLContext] = None) -> Iterator[Server]:
    """A Server of `folder` in a thread of its own while the block runs, over TLS with
    `context`."""
    server = Server(folder)
    if context is not None:
        server.socket = context.wrap_socket(server.socket, server_side=True)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield server
    finally:
        server.shutdown()
        server.server_close()
        thread.join()
