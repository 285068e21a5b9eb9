"""Reading images behind fsspec URLs on a worker: every fetch retried with backoff, every failure
a reason in the zvui tool's style ("HTTP 404", "timed out after 30 s", "Connection refused")."""

from __future__ import annotations

import asyncio
import concurrent.futures
import dataclasses
import os
import time
from types import ModuleType
from typing import Any, Optional, Sequence, Union

import fsspec  # type: ignore[import]  # (no type hints)

aiohttp: Optional[ModuleType]
try:
    import aiohttp
except ImportError:  # no HTTP through fsspec then, nor its errors
    aiohttp = None

__all__ = [
    "BACKOFF", "FETCH_TIMEOUT", "RETRIES", "FetchSettings", "UnsupportedURL", "failure_reason",
    "fetch_all", "file_system",
]

#: How many times a fetch that failed for a reason that may pass is tried again.
RETRIES = 3

#: Seconds before the first retry; each further retry waits twice as long as the one before.
BACKOFF = 0.5

#: Seconds an HTTP(S) request may take in all, connection included.
FETCH_TIMEOUT = 30.0

#: The most fetches one task runs at once.
MAX_CONCURRENT_FETCHES = 64

#: The HTTP statuses below 500 worth a retry: a request timeout, too early, a rate limit.
_PASSING_STATUSES = frozenset({408, 425, 429})

#: The errors no retry mends: nothing there, no right to it.
_LASTING_ERRORS = (FileNotFoundError, PermissionError, IsADirectoryError, NotADirectoryError,
                   ValueError, ImportError)


@dataclasses.dataclass(frozen=True)
class FetchSettings:
    """How a worker fetches: `storage_options` for every URL's file system, `retries` and
    `backoff` as RETRIES and BACKOFF, `timeout` as FETCH_TIMEOUT (HTTP and HTTPS; the other
    protocols take theirs from their storage options)."""

    storage_options: dict[str, Any] = dataclasses.field(default_factory=dict)
    retries: int = RETRIES
    backoff: float = BACKOFF
    timeout: float = FETCH_TIMEOUT

    def options_for(self, protocol: str) -> dict[str, Any]:
        """The storage options of a URL of `protocol`, with the HTTP timeout where it applies."""
        options = dict(self.storage_options)
        if protocol in ("http", "https") and aiohttp is not None:
            client = dict(options.get("client_kwargs", {}))
            client.setdefault("timeout", aiohttp.ClientTimeout(total=self.timeout))
            options["client_kwargs"] = client
        return options


class UnsupportedURL(ValueError):
    """A URL of a protocol fsspec does not know, or whose package is not installed."""


def protocol_of(url: str) -> str:
    return url.split("://", 1)[0].lower()


def file_system(url: str, settings: FetchSettings) -> tuple[Any, str]:
    """fsspec's file system of `url` with the storage options of `settings`, and the path in it.
    Raises UnsupportedURL."""
    protocol = protocol_of(url)
    try:
        return fsspec.core.url_to_fs(url, **settings.options_for(protocol))
    except ImportError as error:
        raise UnsupportedURL(f"{url}: the {protocol} protocol needs a package that is not "
                             f"installed ({error})") from None
    except ValueError as error:
        raise UnsupportedURL(f"{url}: {error}") from None


def _http_status(error: BaseException) -> Optional[int]:
    if aiohttp is not None and isinstance(error, aiohttp.ClientResponseError):
        return error.status
    return None


def _os_reason(error: OSError) -> str:
    if error.errno is not None and error.errno > 0:
        return os.strerror(error.errno)
    return error.strerror or str(error) or type(error).__name__


def failure_reason(error: BaseException, protocol: str, timeout: float) -> tuple[str, bool]:
    """The reason a fetch over `protocol` failed with `error`, and whether a retry may mend it."""
    web = protocol in ("http", "https")
    status = _http_status(error)
    if status is not None:
        return f"HTTP {status}", status >= 500 or status in _PASSING_STATUSES
    if isinstance(error, FileNotFoundError):
        return ("HTTP 404" if web else os.strerror(2)), False
    if isinstance(error, (asyncio.TimeoutError, TimeoutError)):
        return (f"timed out after {timeout:g} s" if web else "timed out"), True
    if aiohttp is not None and isinstance(error, aiohttp.ClientConnectorCertificateError):
        certificate = error.certificate_error
        return f"TLS error: {getattr(certificate, 'verify_message', None) or certificate}", False
    if aiohttp is not None and isinstance(error, aiohttp.ClientSSLError):
        return f"TLS error: {getattr(error.os_error, 'reason', None) or error.os_error}", False
    if aiohttp is not None and isinstance(error, aiohttp.ClientConnectorError):
        return _os_reason(error.os_error), True
    if aiohttp is not None and isinstance(error, aiohttp.ServerDisconnectedError):
        return "the server closed the connection", True
    if aiohttp is not None and isinstance(error, aiohttp.ClientPayloadError):
        return "the response was cut short", True
    if isinstance(error, OSError):
        return _os_reason(error), not isinstance(error, _LASTING_ERRORS)
    return str(error) or type(error).__name__, not isinstance(error, _LASTING_ERRORS)


def fetch_one(url: str, settings: FetchSettings) -> Union[bytes, str]:
    """The bytes at `url`, or the reason they could not be had after the retries."""
    protocol = protocol_of(url)
    attempt = 0
    while True:
        try:
            fs, path = file_system(url, settings)
            return bytes(fs.cat_file(path))
        except Exception as error:  # every backend raises its own
            reason, passing = failure_reason(error, protocol, settings.timeout)
            if not passing or attempt >= settings.retries:
                return reason
        time.sleep(settings.backoff * 2**attempt)
        attempt += 1


def fetch_all(urls: Sequence[str], settings: FetchSettings) -> list[Union[bytes, str]]:
    """fetch_one of every URL, up to MAX_CONCURRENT_FETCHES at once, in order."""
    if not urls:
        return []
    threads = min(len(urls), MAX_CONCURRENT_FETCHES)
    with concurrent.futures.ThreadPoolExecutor(threads, thread_name_prefix="zvui-fetch") as pool:
        return list(pool.map(lambda url: fetch_one(url, settings), urls))
